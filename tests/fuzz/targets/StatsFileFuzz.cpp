// "Stats.dat": loaded as the game's load step does (a compressed block or plain text), a game filed,
// suspended and resumed, the file saved and loaded again. A fatal report is a finding here.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "game/Stats.h"
#include "platform/BackgroundWriter.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void PlayAndFile(CStats& stats, uint32_t score) {
    stats.ResetCurrentGame();
    CGameStats* game = stats.GetCurrentGame();
    game->pointsScored = score;
    game->levelOfDifficulty = score % 5;
    game->secondsPlayed = 61.5f;
    CFiledGameResult result;
    (void)stats.FileFinishedGame(score % 7, &result);
    stats.SuspendCurrentGame(3, 2);
    (void)stats.RestoreSuspendedGame();
    stats.DiscardSuspendedGame();
    if (CPlayerStats* player = stats.GetCurrentPlayer(); player != nullptr) {
        player->SetCheckPointReached(score % 9, 1);
    }
    (void)stats.RemovePlayer(stats.GetPlayerCount() + 3);
}

std::string ContentOf(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void FuzzStatsFile(const uint8_t* data, size_t size) {
    // The player's own record never ends the program: whatever it holds, it loads or is kept aside.
    fuzz::FatalIsFinding fatalIsFinding;
    // The last input's saves in the background must not land on this one's file.
    (void)platform::WaitForBackgroundSaves("Stats.dat");
    (void)fuzz::WriteFile("Stats.dat", data, size);
    {
        CStats stats;
        stats.LoadStats();
        // The record is never lost: a file read whole stays where it is, any other is kept aside whole.
        const std::string input(reinterpret_cast<const char*>(data), size);
        if (ContentOf("Stats.dat") != input && ContentOf("Stats.dat.bad") != input) {
            std::abort();
        }
        PlayAndFile(stats, 1500);
        (void)stats.SaveStats();
    }
    CStats again;
    again.LoadStats();
    PlayAndFile(again, 0);
    // An unreadable file is kept beside under a new name each time: those go, or they would pile up.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        if (entry.path().filename().string().rfind("Stats.dat.bad", 0) == 0) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

std::vector<std::string> StatsFileSeeds() {
    CStats stats;
    stats.ResetProperties();
    auto player = std::make_unique<CPlayerStats>();
    player->ResetProperties();
    player->name = "Seed";
    player->SetCheckPointReached(2, 1);
    auto* game = new CGameStats();
    game->ResetProperties();
    game->pointsScored = 900;
    player->AppendGame(game);
    auto* suspended = new CSuspendedGameStats();
    suspended->ResetProperties();
    suspended->ballsLeft = 2;
    player->SetSuspendedGame(suspended);
    stats.AddPlayer(std::move(player));
    stats.allPlayersTotals.secondsPlayed = 30.25f;
    std::vector<std::string> seeds{WriteObjectText(stats)};

    CStats empty;
    empty.ResetProperties();
    seeds.push_back(WriteObjectText(empty));
    // The saved form: one compressed block of the text.
    const std::string& text = seeds.front();
    CFileStream block;
    (void)block.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    if (WriteCompressedBlock(block, text.data(), static_cast<uint32_t>(text.size()), 6)) {
        const auto* memory = static_cast<const CMemoryFileBuf*>(block.GetBuffer());
        seeds.emplace_back(reinterpret_cast<const char*>(memory->GetData()), static_cast<size_t>(block.GetSize()));
    }
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("stats-file", FuzzStatsFile, StatsFileSeeds);
