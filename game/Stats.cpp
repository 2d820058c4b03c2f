// The statistics classes, their file, filing finished games and suspending and resuming them.
#include "game/Stats.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/core/FileStream.h"
#include "engine/core/FileUtilities.h"
#include "engine/core/LocalizedString.h"
#include "engine/core/SaveStep.h"
#include "engine/object/ArrayProperties.h"
#include "engine/object/ConvertedProperties.h"
#include "engine/object/ObjectFile.h"
#include "engine/object/ObjectProperties.h"
#include "engine/object/ScalarProperties.h"
#include "engine/object/StringProperties.h"

CAROMBLE_REGISTER_CLASS(CGameStats, CObject, 1.0f)
CAROMBLE_REGISTER_CLASS(CSuspendedGameStats, CGameStats, 1.0f)
CAROMBLE_REGISTER_CLASS(CPlayerStats, CObject, 1.0f)
CAROMBLE_REGISTER_CLASS(CStats, CObject, 1.0f)

namespace {

constexpr const char* kStatsFile = "Stats.dat";
constexpr const char* kDamagedSuffix = ".bad";
// Saved as one compressed block of the text form, by its literal name; read whole, plain text too. A
// link at the name is replaced by the save, never written through: its target is no file of ours.
constexpr uint32_t kSaveFlags = kOpenLiteral | kOpenCompressed | kOpenReplaceLink;
constexpr uint32_t kLoadFlags = kOpenLiteral | kOpenWholeFile | kOpenCompressed;

CValueArrayProperty* g_players = nullptr;
CValueArrayProperty* g_gamesPlayed = nullptr;
CValueArrayProperty* g_checkPointsReached = nullptr;

const CLocalizedString kGuestName("Anonymous Guest", "");
const CLocalizedString kCheated("Your score of %s does not qualify you for the high scores list because you cheated.",
                                "");
const CLocalizedString kNotHighEnough("Your score of %s is not high enough to qualify you for the high scores list.",
                                      "");
const CLocalizedString kRanks("Your score of %s ranks number %d in the high scores list", "");
const CLocalizedString kPersonalBest(" and is your personal best", "");

CStats* g_stats = nullptr;

// An array of owned records: each element a pointer to an object of the class, or none.
std::unique_ptr<CValueArrayProperty> OwnedArray(const char* name, const CArrayFields& fields, const char* elementName,
                                                CClassDescriptor* elementClass) {
    auto element = std::make_unique<COwnedObjectProperty>(elementName, StorageField<CObject*>(), elementClass, 0,
                                                          nullptr, nullptr, nullptr);
    return std::make_unique<CValueArrayProperty>(name, fields, true, std::move(element), 0, nullptr);
}

uint32_t CountHigher(const CPlayerStats& player, uint32_t score, uint32_t difficulty) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < player.GetGameCount(); ++i) {
        const CGameStats* game = player.GetGame(i);
        if (game != nullptr && game->pointsScored > score && game->levelOfDifficulty == difficulty) {
            ++n;
        }
    }
    return n;
}

// The texts are translatable, so their markers are filled in by replacement, never used as formats.
CString FillIn(const CLocalizedString& text, const CString& score, const CString* rank) {
    CString out = text.GetText();
    (void)out.ReplaceFirst("%s", score);
    if (rank != nullptr) {
        (void)out.ReplaceFirst("%d", *rank);
    }
    return out;
}

// A link at the name is not the file: the save replaces it, and its target keeps its mode.
void MakeStatsFileWritable() {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(kStatsFile, error)) &&
        IsFileReadOnly(kStatsFile)) {
        SetFileReadOnly(kStatsFile, false);
    }
}

// Moves the file to the first free name of "<file>.bad", "<file>.bad1", ...; the error that stopped it
// otherwise. A taken name is never replaced, even one made while the move runs: the next is tried. No
// count of kept files ends the search: each is a damaged record the player may want.
std::error_code MoveToFreeName(const char* file, std::string* kept) {
    std::error_code error;
    for (uint64_t n = 0;; ++n) {
        *kept = std::string(file) + kDamagedSuffix + (n > 0 ? std::to_string(n) : std::string());
        if (MoveFileWithoutReplacing(file, kept->c_str(), &error) != MoveResult::NameTaken) {
            return error;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CGameStats

void CGameStats::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    const auto unsignedProperty = [d](const char* name, TField<uint32_t> field) {
        d->AddProperty(std::make_unique<CUIntProperty>(name, field, 0, 0, nullptr, 0, 0));
    };
    unsignedProperty("Starting Round Number", FieldOf(&CGameStats::startingRoundNumber));
    unsignedProperty("Ending Round Number", FieldOf(&CGameStats::endingRoundNumber));
    unsignedProperty("Bricks Destroyed", FieldOf(&CGameStats::bricksDestroyed));
    unsignedProperty("Balls Lost", FieldOf(&CGameStats::ballsLost));
    unsignedProperty("Points Scored", FieldOf(&CGameStats::pointsScored));
    // A damaged file must not carry a non-finite time into the totals.
    d->AddProperty(std::make_unique<CConvertedFloatProperty>("Seconds Played", "", FieldOf(&CGameStats::secondsPlayed),
                                                             0, 0.0f, 0.0f, 0.0f, nullptr));
    d->AddProperty(
        std::make_unique<CInt64Property>("Start Time", FieldOf(&CGameStats::startTime), 0, 0, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CInt64Property>("End Time", FieldOf(&CGameStats::endTime), 0, 0, nullptr, 0, 0));
    unsignedProperty("Level Of Difficulty", FieldOf(&CGameStats::levelOfDifficulty));
    d->AddProperty(std::make_unique<CBoolProperty>("Used Cheat", FieldOf(&CGameStats::usedCheat), 0, 0, nullptr));
    unsignedProperty("Games Finished", FieldOf(&CGameStats::gamesFinished));
}

void CGameStats::AddToTotals(const CGameStats& game) {
    startingRoundNumber = 0;
    endingRoundNumber = std::max(endingRoundNumber, game.endingRoundNumber);
    bricksDestroyed += game.bricksDestroyed;
    ballsLost += game.ballsLost;
    pointsScored += game.pointsScored;
    secondsPlayed += game.secondsPlayed;
    levelOfDifficulty = 0;
    usedCheat = (usedCheat | game.usedCheat) != 0 ? 1 : 0;
    gamesFinished += game.gamesFinished;
}

void CGameStats::KeepBest(const CGameStats& game) {
    startingRoundNumber = 0;
    endingRoundNumber = std::max(endingRoundNumber, game.endingRoundNumber);
    bricksDestroyed = std::max(bricksDestroyed, game.bricksDestroyed);
    ballsLost = std::max(ballsLost, game.ballsLost);
    pointsScored = std::max(pointsScored, game.pointsScored);
    levelOfDifficulty = std::max(levelOfDifficulty, game.levelOfDifficulty);
    secondsPlayed = std::max(secondsPlayed, game.secondsPlayed);
    usedCheat = (usedCheat | game.usedCheat) != 0 ? 1 : 0;
    gamesFinished += game.gamesFinished;
}

void CSuspendedGameStats::BuildPropertyList() {
    GetStaticClassDescriptor()->AddProperty(
        std::make_unique<CUIntProperty>("Balls Left", FieldOf(&CSuspendedGameStats::ballsLeft), 0, 0, nullptr, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// CPlayerStats

void CPlayerStats::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(std::make_unique<CStringProperty>("Name", FieldOf(&CPlayerStats::name), 0, "New Player", nullptr));
    d->AddProperty(
        std::make_unique<CUIntProperty>("Ship Style", FieldOf(&CPlayerStats::shipStyle), 0, 1, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CUIntProperty>(
        "Last Selected Difficulty", FieldOf(&CPlayerStats::lastSelectedDifficulty), 0, 1, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CUIntProperty>("Last Selected Round Set",
                                                   FieldOf(&CPlayerStats::lastSelectedRoundSet), 0, 0, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CUIntProperty>(
        "Last Selected Check Point", FieldOf(&CPlayerStats::lastSelectedCheckPoint), 0, 0, nullptr, 0, 0));
    d->AddProperty(std::make_unique<COwnedObjectProperty>("Suspended Game", FieldOf(&CPlayerStats::suspendedGame),
                                                          CSuspendedGameStats::GetStaticClassDescriptor(), 0, nullptr,
                                                          nullptr, nullptr));
    d->AddProperty(std::make_unique<CEmbeddedObjectProperty>("Career Totals", FieldOf(&CPlayerStats::careerTotals), 0));
    d->AddProperty(std::make_unique<CEmbeddedObjectProperty>("Career Best", FieldOf(&CPlayerStats::careerBest), 0));
    g_gamesPlayed =
        d->AddProperty(OwnedArray("All Games Played",
                                  CArrayFields{FieldOf(&CPlayerStats::gameCount), FieldOf(&CPlayerStats::gameCapacity),
                                               FieldOf(&CPlayerStats::games)},
                                  "Game Stats", CGameStats::GetStaticClassDescriptor()));
    g_checkPointsReached = d->AddProperty(std::make_unique<CValueArrayProperty>(
        "Check Points Reached",
        CArrayFields{FieldOf(&CPlayerStats::checkPointCount), FieldOf(&CPlayerStats::checkPointCapacity),
                     FieldOf(&CPlayerStats::checkPoints)},
        true, std::make_unique<CUIntProperty>("Num Check Points", StorageField<uint32_t>(), 0, 0, nullptr, 0, 0), 0,
        nullptr));
}

uint32_t CPlayerStats::CountBetterScores(uint32_t score, uint32_t difficulty) const {
    return CountHigher(*this, score, difficulty);
}

uint32_t CPlayerStats::ShipStyleInRange(uint32_t stored) {
    return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(stored), 0, kShipStyleCount - 1));
}

bool CPlayerStats::HasReachedCheckPoint(uint32_t roundSet, uint32_t checkPoint) const {
    return roundSet < checkPointCount && checkPoint < checkPoints[roundSet];
}

void CPlayerStats::SetCheckPointReached(uint32_t roundSet, uint32_t checkPoint) {
    // The last set index has no count that holds it.
    if (roundSet == UINT32_MAX || (roundSet >= checkPointCount && !g_checkPointsReached->Resize(this, roundSet + 1))) {
        return;
    }
    checkPoints[roundSet] = checkPoint + 1;
}

void CPlayerStats::AppendGame(CGameStats* game) {
    if (!g_gamesPlayed->Resize(this, gameCount + 1)) {
        delete game;
        return;
    }
    games[gameCount - 1] = game;
}

void CPlayerStats::SetSuspendedGame(CSuspendedGameStats* game) {
    delete suspendedGame;
    suspendedGame = game;
}

void CPlayerStats::RemoveMissingGames() {
    for (uint32_t i = gameCount; i-- > 0;) {
        if (games[i] == nullptr) {
            (void)g_gamesPlayed->Resize(this, gameCount - 1, static_cast<int>(i));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// CStats

void CStats::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    g_players = d->AddProperty(OwnedArray(
        "Players",
        CArrayFields{FieldOf(&CStats::playerCount), FieldOf(&CStats::playerCapacity), FieldOf(&CStats::players)},
        "Player", CPlayerStats::GetStaticClassDescriptor()));
    d->AddProperty(
        std::make_unique<CUIntProperty>("Current Player", FieldOf(&CStats::currentPlayer), 0, 0, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CUIntProperty>("Program Launches Since Version Check",
                                                   FieldOf(&CStats::programLaunchesSinceVersionCheck), 0, 3, nullptr, 0,
                                                   0));
    d->AddProperty(
        std::make_unique<CEmbeddedObjectProperty>("All Players Totals", FieldOf(&CStats::allPlayersTotals), 0));
    d->AddProperty(std::make_unique<CEmbeddedObjectProperty>("All Players Best", FieldOf(&CStats::allPlayersBest), 0));
    d->AddProperty(std::make_unique<CEmbeddedObjectProperty>("Current Game", FieldOf(&CStats::currentGame), 0));
}

// A statistics file that exists but cannot be read whole is moved aside before a save writes what was
// read over it: "Stats.dat.bad", or the first free "Stats.dat.bad<n>" when earlier ones are kept.
// False when it stays in its place. Every save tries again, so the failure is said once in a run, and
// a later try that works is said too.
bool CStats::KeepDamagedFile() {
    std::error_code error;
    // No file, or a link to none, holds nothing to keep: the load keeps the defaults, the save a new file.
    if (std::filesystem::status(kStatsFile, error).type() == std::filesystem::file_type::not_found) {
        return true;
    }
    const std::filesystem::file_type type = std::filesystem::symlink_status(kStatsFile, error).type();
    std::string kept;
    if (type != std::filesystem::file_type::none) {
        error = MoveToFreeName(kStatsFile, &kept);
    }
    if (!error) {
        if (keepAsideFailureSaid) {
            std::fprintf(stderr, "%s could not be read: kept as %s at a later save, the statistics are saved again\n",
                         kStatsFile, kept.c_str());
        } else {
            std::fprintf(stderr,
                         "%s could not be read: kept as %s, the statistics keep what was read before the damage\n",
                         kStatsFile, kept.c_str());
        }
        return true;
    }
    if (!keepAsideFailureSaid) {
        std::fprintf(stderr,
                     "%s could not be read nor kept aside (%s): the statistics are not saved over it; each save "
                     "tries again\n",
                     kStatsFile, error.message().c_str());
        keepAsideFailureSaid = true;
    }
    return false;
}

bool CStats::MayWriteStatsFile() {
    if (damagedFileInPlace) {
        damagedFileInPlace = !KeepDamagedFile();
    }
    return !damagedFileInPlace;
}

void CStats::LoadStats() {
    // The player's own record: damage of any kind stops the read where a definition file would end
    // the program or read on past it. What was read before the damage stays, and the file is kept
    // aside whole before a save can write over it.
    damagedFileInPlace = !LoadFromTextFile(kStatsFile, kLoadFlags, ReadDamage::Stop) && !KeepDamagedFile();
    RemoveMissingPlayers();
    // A damaged or hand-edited file must not pick another sequence as the hull.
    for (uint32_t i = 0; i < playerCount; ++i) {
        players[i]->shipStyle = CPlayerStats::ShipStyleInRange(players[i]->shipStyle);
    }
    AddGuestWhenEmpty();
    if (currentPlayer >= playerCount) {
        currentPlayer = playerCount - 1;
    }
}

void CStats::RemoveMissingPlayers() {
    for (uint32_t i = playerCount; i-- > 0;) {
        if (players[i] == nullptr) {
            (void)g_players->Resize(this, playerCount - 1, static_cast<int>(i));
        } else {
            players[i]->RemoveMissingGames();
        }
    }
}

void CStats::AddGuestWhenEmpty() {
    if (playerCount != 0) {
        return;
    }
    auto* guest = new CPlayerStats();
    guest->ResetProperties();
    guest->name = kGuestName.GetText();
    if (!g_players->Resize(this, 1)) {
        delete guest;
        return;
    }
    players[0] = guest;
}

bool CStats::SaveStats() {
    // One step from the first look at the file (a damaged one moved aside, the read-only check) to the
    // last sync: the end of the program waits for it, however slow the disk.
    const CSaveStep saving;
    if (!MayWriteStatsFile()) {
        return false;
    }
    MakeStatsFileWritable();
    // Written beside and renamed over the old file by the one save every file goes through; an
    // unchanged file is not written again.
    return SaveObjectToFile(this, kStatsFile, kSaveFlags);
}

bool CStats::SaveStatsInBackground() {
    // The checks made here before the save is handed over look at the disk too: they are the save's
    // step, as the writing is, so a termination request on a slow disk waits for them.
    const CSaveStep queuing;
    if (!MayWriteStatsFile()) {
        return false;
    }
    MakeStatsFileWritable();
    // A lost game must not wait for the disk within its frame; the next load or save of the file waits.
    return SaveObjectToFileInBackground(this, kStatsFile, kSaveFlags);
}

void CStats::AddPlayer(std::unique_ptr<CPlayerStats> player) {
    const uint32_t at = playerCount == 0 ? 0 : playerCount - 1;
    if (!g_players->Resize(this, playerCount + 1, static_cast<int>(at))) {
        return;
    }
    players[at] = player.release();
    currentPlayer = at;
}

uint32_t CStats::RemovePlayer(uint32_t i) {
    if (i >= playerCount) {
        return currentPlayer;
    }
    (void)g_players->Resize(this, playerCount - 1, static_cast<int>(i));
    if (i == currentPlayer) {
        currentPlayer = 0;
    } else if (i < currentPlayer) {
        currentPlayer -= 1;
    }
    return currentPlayer;
}

bool CStats::FinishCurrentGame() {
    currentGame.gamesFinished = 1;
    if (CPlayerStats* player = GetCurrentPlayer(); player != nullptr) {
        player->careerTotals.AddToTotals(currentGame);
        player->careerBest.KeepBest(currentGame);
    }
    allPlayersTotals.AddToTotals(currentGame);
    allPlayersBest.KeepBest(currentGame);
    return SaveStatsInBackground();
}

CGameStats* CStats::StoreCurrentGame() {
    CPlayerStats* player = GetCurrentPlayer();
    if (player == nullptr) {
        return nullptr;
    }
    auto* copy = static_cast<CGameStats*>(currentGame.Clone());
    const uint32_t before = player->GetGameCount();
    player->AppendGame(copy);
    return player->GetGameCount() > before ? copy : nullptr;
}

uint32_t CStats::CountBetterScores(uint32_t score, uint32_t difficulty) const {
    uint32_t n = 0;
    for (uint32_t i = 0; i < playerCount; ++i) {
        n += CountHigher(*players[i], score, difficulty);
    }
    return n;
}

bool CStats::FileFinishedGame(uint32_t roundIndex, CFiledGameResult* result) {
    const uint32_t score = currentGame.pointsScored;
    const uint32_t difficulty = currentGame.levelOfDifficulty;
    *result = CFiledGameResult();
    result->difficulty = difficulty;
    if (score == 0) {
        return false;
    }
    currentGame.endingRoundNumber = roundIndex;
    currentGame.endTime = static_cast<int64_t>(GetSystemFileTime());
    (void)FinishCurrentGame();
    const uint32_t overall = CountBetterScores(score, difficulty);
    const CPlayerStats* player = GetCurrentPlayer();
    const uint32_t personal = player != nullptr ? player->CountBetterScores(score, difficulty) : 0;
    CString points;
    points.FormatThousands(static_cast<int>(score));
    if (currentGame.usedCheat != 0) {
        result->message = FillIn(kCheated, points, nullptr);
    } else if (overall + 1 > kOverallListLength && personal + 1 > kPersonalListLength) {
        result->message = FillIn(kNotHighEnough, points, nullptr);
    } else {
        result->storedGame = StoreCurrentGame();
        // The stored record is what the high-score lists show: it goes to disk with the totals.
        (void)SaveStatsInBackground();
        CString rank;
        rank.Format("%u", overall + 1);
        result->message = FillIn(kRanks, points, &rank);
        if (personal == 0) {
            result->message += kPersonalBest.GetText();
        }
        result->message += ".";
    }
    return true;
}

void CStats::SuspendCurrentGame(uint32_t roundIndex, uint32_t ballsLeft) {
    CPlayerStats* player = GetCurrentPlayer();
    if (player == nullptr) {
        return;
    }
    player->SetSuspendedGame(nullptr);
    auto* suspended = new CSuspendedGameStats();
    suspended->ResetProperties();
    currentGame.endingRoundNumber = roundIndex;
    currentGame.endTime = static_cast<int64_t>(GetSystemFileTime());
    suspended->CopyPropertiesFrom(currentGame);
    suspended->ballsLeft = ballsLeft;
    player->SetSuspendedGame(suspended);
    (void)SaveStatsInBackground();
}

uint32_t CStats::RestoreSuspendedGame() {
    const CPlayerStats* player = GetCurrentPlayer();
    const CSuspendedGameStats* suspended = player != nullptr ? player->GetSuspendedGame() : nullptr;
    if (suspended == nullptr) {
        return 0;
    }
    currentGame.CopyPropertiesFrom(*suspended);
    return suspended->ballsLeft;
}

void CStats::DiscardSuspendedGame() {
    if (CPlayerStats* player = GetCurrentPlayer(); player != nullptr) {
        player->SetSuspendedGame(nullptr);
    }
    (void)SaveStatsInBackground();
}

// ---------------------------------------------------------------------------------------------
// The holder

CStats* GetStats() { return g_stats; }

void SetStats(CStats* stats) { g_stats = stats; }
