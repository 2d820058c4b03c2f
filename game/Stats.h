// The statistics kept between runs in "Stats.dat": players with their choices, high-score records,
// career totals and bests, checkpoints reached and suspended games; the totals and bests of all
// players; the record of the game being played.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/String.h"
#include "engine/object/ClassRegistration.h"
#include "engine/object/Object.h"

// The statistics of one game; also used for totals and bests.
class CGameStats : public CObject {
    CAROMBLE_OBJECT_CLASS(CGameStats)

public:
    CGameStats() { ConstructOwnProperties(); }
    ~CGameStats() override { DestructOwnProperties(); }

    // The sum rule: a total takes a finished game.
    void AddToTotals(const CGameStats& game);
    // The best rule: a best takes a finished game.
    void KeepBest(const CGameStats& game);

    uint32_t startingRoundNumber = 0;  // global round index
    uint32_t endingRoundNumber = 0;
    uint32_t bricksDestroyed = 0;
    uint32_t ballsLost = 0;
    uint32_t pointsScored = 0;
    float secondsPlayed = 0.0f;
    int64_t startTime = 0;  // FILETIME ticks
    int64_t endTime = 0;
    uint32_t levelOfDifficulty = 0;  // 0 Easy, 1 Normal, 2 Hard, 3 Insane
    uint8_t usedCheat = 0;
    uint32_t gamesFinished = 0;
};

class CSuspendedGameStats : public CGameStats {
    CAROMBLE_OBJECT_CLASS(CSuspendedGameStats)

public:
    CSuspendedGameStats() { ConstructOwnProperties(); }
    ~CSuspendedGameStats() override { DestructOwnProperties(); }

    uint32_t ballsLeft = 0;
};

class CPlayerStats : public CObject {
    CAROMBLE_OBJECT_CLASS(CPlayerStats)

public:
    CPlayerStats() { ConstructOwnProperties(); }
    ~CPlayerStats() override { DestructOwnProperties(); }

    // Games of this player at the difficulty with a higher score.
    uint32_t CountBetterScores(uint32_t score, uint32_t difficulty) const;
    bool HasReachedCheckPoint(uint32_t roundSet, uint32_t checkPoint) const;
    // Grows the list with zeros up to the set, then records the checkpoint.
    void SetCheckPointReached(uint32_t roundSet, uint32_t checkPoint);

    uint32_t GetGameCount() const { return gameCount; }
    // Null only for a hole a damaged file left, which loading removes.
    CGameStats* GetGame(uint32_t i) const { return games[i]; }
    // Takes the record over and appends it.
    void AppendGame(CGameStats* game);
    CSuspendedGameStats* GetSuspendedGame() const { return suspendedGame; }
    // Deletes the held record and takes this one (or none) over.
    void SetSuspendedGame(CSuspendedGameStats* game);
    uint32_t GetCheckPointCount() const { return checkPointCount; }
    uint32_t GetCheckPointsReached(uint32_t roundSet) const {
        return roundSet < checkPointCount ? checkPoints[roundSet] : 0;
    }
    // Drops the holes a damaged file can leave in the game records.
    void RemoveMissingGames();

    static constexpr int32_t kShipStyleCount = 6;
    // The stored style brought into 0 to 5: a negative one (as 32 bits) gives 0, a larger one 5.
    static uint32_t ShipStyleInRange(uint32_t stored);

    CString name;
    uint32_t lastSelectedDifficulty = 1;
    uint32_t lastSelectedRoundSet = 0;
    uint32_t lastSelectedCheckPoint = 0;
    CGameStats careerTotals;
    CGameStats careerBest;
    uint32_t shipStyle = 1;

private:
    uint32_t gameCount = 0;
    uint32_t gameCapacity = 0;
    CGameStats** games = nullptr;
    CSuspendedGameStats* suspendedGame = nullptr;
    uint32_t checkPointCount = 0;
    uint32_t checkPointCapacity = 0;
    uint32_t* checkPoints = nullptr;
};

// What filing a finished game leaves for the statistics dialog.
struct CFiledGameResult {
    CString message;
    uint32_t difficulty = 0;
    CGameStats* storedGame = nullptr;  // owned by the statistics; null when not stored
};

class CStats : public CObject {
    CAROMBLE_OBJECT_CLASS(CStats)

public:
    static constexpr uint32_t kOverallListLength = 50;
    static constexpr uint32_t kPersonalListLength = 25;

    CStats() { ConstructOwnProperties(); }
    ~CStats() override { DestructOwnProperties(); }

    // Reads "Stats.dat" from the program folder; adds the guest when there is no player and keeps
    // the current index in range. A file that does not read whole is kept aside under a name of its own.
    void LoadStats();
    // Writes "Stats.dat" beside the old file and renames it over, so a failed write keeps the old one.
    // A link at the name is replaced, its target left as it is. While a damaged file could not be kept
    // aside, each save tries again and, failing, writes nothing and returns false; the failure is said
    // on standard error once, and the try that works is said too.
    bool SaveStats();
    // The same save with the bytes made now and written by the background writer: true when they were
    // handed over. A later load or SaveStats waits for it; the exit's SaveStats stores the whole record
    // again when it was not stored, and reports its own failure.
    bool SaveStatsInBackground();

    uint32_t GetPlayerCount() const { return playerCount; }
    CPlayerStats* GetPlayer(uint32_t i) const { return players[i]; }
    // Null only when there is no player.
    CPlayerStats* GetCurrentPlayer() const { return currentPlayer < playerCount ? players[currentPlayer] : nullptr; }
    void SetCurrentPlayer(uint32_t i) { currentPlayer = i; }
    uint32_t GetCurrentPlayerIndex() const { return currentPlayer; }
    // Puts the record before the last player (the guest) and makes it current; a record the
    // statistics cannot hold is deleted.
    void AddPlayer(std::unique_ptr<CPlayerStats> player);
    // Deletes the player; an index out of range changes nothing. Returns the current index.
    uint32_t RemovePlayer(uint32_t i);

    CGameStats* GetCurrentGame() { return &currentGame; }
    void ResetCurrentGame() { currentGame.ResetProperties(); }
    // Folds the current game into the player's and everyone's totals and bests, then saves (in the
    // background, as the filing, suspending and discarding below do).
    bool FinishCurrentGame();
    // Appends a copy of the current game to the current player's records; returns it.
    CGameStats* StoreCurrentGame();
    // Games of every player at the difficulty with a higher score.
    uint32_t CountBetterScores(uint32_t score, uint32_t difficulty) const;

    // The game end: false when the score is 0 (nothing filed, saved or shown). Otherwise the game is
    // folded in and saved, stored when it ranks, and the result text made.
    bool FileFinishedGame(uint32_t roundIndex, CFiledGameResult* result);
    // Replaces the current player's suspended game by the current game ending at the round, with
    // the spare balls, and saves.
    void SuspendCurrentGame(uint32_t roundIndex, uint32_t ballsLeft);
    // The suspended game becomes the current one (shared fields); returns its spare balls.
    uint32_t RestoreSuspendedGame();
    // Deletes the current player's suspended game and saves.
    void DiscardSuspendedGame();

    uint32_t programLaunchesSinceVersionCheck = 3;
    CGameStats allPlayersTotals;
    CGameStats allPlayersBest;

private:
    void AddGuestWhenEmpty();
    [[nodiscard]] bool KeepDamagedFile();
    // False while the damaged file the load found is still in its place.
    [[nodiscard]] bool MayWriteStatsFile();
    void RemoveMissingPlayers();

    CGameStats currentGame;
    uint32_t playerCount = 0;
    uint32_t playerCapacity = 0;
    CPlayerStats** players = nullptr;
    uint32_t currentPlayer = 0;
    bool damagedFileInPlace = false;
    bool keepAsideFailureSaid = false;
};

// The statistics the game object holds; null until it registers them.
CStats* GetStats();
void SetStats(CStats* stats);
