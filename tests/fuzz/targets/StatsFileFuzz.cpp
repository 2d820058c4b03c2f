// "Stats.dat": loaded as the game's load step does (a compressed block or plain text), a game filed,
// suspended and resumed, the file saved and loaded again; the same text as a block and as plain text
// loads alike. A fatal report is a finding here.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

void RemoveKeptFiles() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        if (entry.path().filename().string().rfind("Stats.dat.bad", 0) == 0) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

std::string BytesOf(CFileStream& stream) {
    const auto* memory = static_cast<const CMemoryFileBuf*>(stream.GetBuffer());
    return {reinterpret_cast<const char*>(memory->GetData()), static_cast<size_t>(stream.GetSize())};
}

std::string Compressed(const std::string& text) {
    CFileStream block;
    (void)block.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    return WriteCompressedBlock(block, text.data(), static_cast<uint32_t>(text.size()), 6) ? BytesOf(block)
                                                                                           : std::string();
}

// The text a compressed block holds; none when the bytes are no intact block.
std::optional<std::string> Inflated(const std::string& bytes) {
    CFileStream stream;
    (void)stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    (void)stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    (void)stream.Seek(0);
    uint32_t size = 0;
    uint8_t* raw = ReadCompressedBlock(stream, &size);
    if (raw == nullptr) {
        return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(raw), size);
    std::free(raw);
    return text;
}

// What loading the file makes of the bytes: whether they were kept aside as damaged, and the record.
std::pair<bool, std::string> Loaded(const std::string& bytes) {
    (void)fuzz::WriteFile("Stats.dat", bytes);
    CStats stats;
    stats.LoadStats();
    const bool kept = std::filesystem::exists("Stats.dat.bad");
    RemoveKeptFiles();
    return {kept, WriteObjectText(stats)};
}

// One text read as plain text and from its compressed block: the same verdict and the same record, so
// that no damage passes in one form that the other keeps aside.
void CheckBothFormsAlike(const std::string& input) {
    const std::optional<std::string> inflated = Inflated(input);
    const std::string text = inflated.value_or(input);
    const std::string block = inflated.has_value() ? input : Compressed(input);
    // A text that is itself a block is read as the block it is.
    if (block.empty() || Inflated(text).has_value()) {
        return;
    }
    if (Loaded(text) != Loaded(block)) {
        std::abort();
    }
}

void FuzzStatsFile(const uint8_t* data, size_t size) {
    // The player's own record never ends the program: whatever it holds, it loads or is kept aside.
    fuzz::FatalIsFinding fatalIsFinding;
    // The last input's saves in the background must not land on this one's file.
    (void)platform::WaitForBackgroundSaves("Stats.dat");
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckBothFormsAlike(input);
    (void)fuzz::WriteFile("Stats.dat", data, size);
    {
        CStats stats;
        stats.LoadStats();
        // The record is never lost: a file read whole stays where it is, any other is kept aside whole.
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
    RemoveKeptFiles();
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
    if (std::string block = Compressed(seeds.front()); !block.empty()) {
        seeds.push_back(std::move(block));
    }
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("stats-file", FuzzStatsFile, StatsFileSeeds);
