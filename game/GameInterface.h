// What gameplay asks of the main game object, which lives in the shell above it: the game object
// implements this interface and registers itself when it is created.
#pragma once

#include <cstdint>

class CPlayerControls;

class CGameInterface {
public:
    // The ambient force-feedback bits the ship keeps.
    static constexpr uint32_t kShipRunning = 2;
    static constexpr uint32_t kAmbientCatch = 4;
    static constexpr uint32_t kHoldingBallWithCatch = 8;

    virtual ~CGameInterface() = default;

    virtual bool IsPlaying() = 0;
    virtual void SetPlayInputFlags(uint32_t bits) = 0;
    virtual void ClearPlayInputFlags(uint32_t bits) = 0;
    // Has the score board's numbers redrawn.
    virtual void InvalidateScoreNumbers() = 0;
    // The control set of player index 0, 1 or 2.
    virtual CPlayerControls* GetPlayerControls(int index) = 0;
};

// The registered game object; null before one exists.
CGameInterface* GetGameInterface();
void SetGameInterface(CGameInterface* game);
