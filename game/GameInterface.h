// What gameplay asks of the main game object, which lives in the shell above it: the game object
// implements this interface and registers itself when it is created.
#pragma once

#include <cstdint>

#include "game/BackgroundDetail.h"

class CMessageBanner;
class CMusicMixer;
class CPlayerControls;
enum class PlayerIndex : int32_t;
struct CRect;
struct CFiledGameResult;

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
    virtual CPlayerControls* GetPlayerControls(PlayerIndex player) = 0;

    // Rounds and the game's end. The game object overrides what it has; the rest does nothing.
    virtual void SetIdle() {}
    virtual void GoToMainMenu() {}
    // Builds the scrolling round title of the score board.
    virtual void SetRoundTitle(const char* title) {}
    // Adds a rectangle of the static background, or the whole screen, to the redraw region.
    virtual void InvalidateRect(const CRect& rect) {}
    virtual void InvalidateScreen() {}
    virtual BackgroundDetail GetBackgroundDetailLevel() { return BackgroundDetail::Animated; }
    virtual CMusicMixer* GetMusicMixer() { return nullptr; }
    virtual CMessageBanner* GetMessageBanner() { return nullptr; }
    // Shows the statistics dialog with the filed game's message, difficulty and stored record.
    virtual void OpenStatsDialog(const CFiledGameResult& result) {}
    // Shows the completed-game picture until its minimum time has passed or a key cuts it short.
    virtual void ShowCompletedGame() {}
};

// The registered game object; null before one exists.
CGameInterface* GetGameInterface();
void SetGameInterface(CGameInterface* game);
