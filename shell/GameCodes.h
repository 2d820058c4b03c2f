// The twenty typed codes: secret words that, typed anywhere, change the game (cheats) or switch
// debugging displays.
#pragma once

#include <cstdint>

#include "game/ScoreDisplay.h"

class CSprite;

// What the codes act on: the game object answers for its playfield, ship, balls and displays. The
// codes find it as the registered game object (game/GameInterface.h); without one, or when that
// is no code target, the codes that need one do nothing.
class CGameCodeTarget {
public:
    CGameCodeTarget() = default;
    CGameCodeTarget(const CGameCodeTarget&) = delete;
    CGameCodeTarget& operator=(const CGameCodeTarget&) = delete;
    virtual ~CGameCodeTarget() = default;

    // The sprite of the ship list and the first of the ball list; null when the list is empty.
    virtual CSprite* GetShip() = 0;
    virtual CSprite* GetFirstBall() = 0;
    // The ball the ship's catcher holds, if any.
    virtual CSprite* GetHeldBall() = 0;
    // While a round is played: the game's score becomes 0 and it is marked as cheated.
    virtual void OnCheatUsed() = 0;

    virtual void GrowShield(CSprite* ship) = 0;
    virtual void ShrinkShield(CSprite* ship) = 0;
    virtual void EnableCatcher(CSprite* ship) = 0;
    virtual void FlipReversedControls(CSprite* ship) = 0;
    // Kind 1 the laser gun, 2 the big gun; with the deploy sound.
    virtual void SetGun(CSprite* ship, int kind) = 0;

    virtual void SplitBall(CSprite* ball, int count) = 0;
    virtual void MakeFireBall(CSprite* ball) = 0;
    virtual void MakeSmallBall(CSprite* ball) = 0;
    virtual void MakeRailBall(CSprite* ball) = 0;

    virtual int GetCurrentRound() = 0;
    virtual int GetTotalRounds() = 0;
    virtual void SkipToNextRound() = 0;

    virtual void ShowNextAdvertisement() = 0;
    // As F5 does: 2, 1, 0, 2 ...
    virtual void CycleBackgroundDetailLevel() = 0;
    // In the message display's font 1 for 4 s, not blinking.
    virtual void ShowMessage(const char* text) = 0;
};

// Registers the twenty codes with the keyboard's sequence list, in the load step's order.
void RegisterGameCodes();

struct GameCode {
    const char* text;
    void (*action)();
};
// The codes in the order they are registered.
const GameCode* GetGameCodes(int* count);
