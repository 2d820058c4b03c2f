// The statistics the play code writes: the current game's record inside the statistics object.
#pragma once

#include <cstdint>

class CGameStats {
public:
    uint32_t startingRoundNumber = 0;
    uint32_t endingRoundNumber = 0;
    uint32_t bricksDestroyed = 0;
    uint32_t ballsLost = 0;
    uint32_t pointsScored = 0;
    float secondsPlayed = 0.0f;
    int64_t startTime = 0;
    int64_t endTime = 0;
    uint32_t levelOfDifficulty = 0;  // 0 Easy, 1 Normal, 2 Hard, 3 Insane
    uint8_t usedCheat = 0;
    uint32_t gamesFinished = 0;
};

class CStats {
public:
    CGameStats& GetCurrentGame() { return currentGame; }
    // Every field of the current game back to its default.
    void ResetCurrentGame() { currentGame = CGameStats(); }

private:
    CGameStats currentGame;
};

// The statistics the game object holds; null before it has made them.
CStats* GetStats();
void SetStats(CStats* stats);
