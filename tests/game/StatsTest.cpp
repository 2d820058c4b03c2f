// The statistics: "Stats.dat" loaded and saved (compressed, beside and renamed, plain text read
// too), the guest, adding and removing players, the sum and best rules, filing with ranks and
// result texts, checkpoints, suspending and resuming, and what a damaged file leaves.
#include "game/Stats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/core/FileUtilities.h"
#include "engine/object/ObjectFile.h"
#include "platform/BackgroundWriter.h"
#include "platform/Process.h"
#include "tests/support/ScopedMoveSeam.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<CPlayerStats> NewPlayer(const char* name) {
    auto player = std::make_unique<CPlayerStats>();
    player->ResetProperties();
    player->name = name;
    return player;
}

CGameStats* NewGame(uint32_t score, uint32_t difficulty) {
    auto* game = new CGameStats();
    game->ResetProperties();
    game->pointsScored = score;
    game->levelOfDifficulty = difficulty;
    return game;
}

std::string PlayerNames(const CStats& stats) {
    std::string names;
    for (uint32_t i = 0; i < stats.GetPlayerCount(); ++i) {
        names += std::string(i == 0 ? "" : ",") + stats.GetPlayer(i)->name.GetText();
    }
    return names;
}

// A fresh statistics object loaded from the current folder, as the game's load step makes it.
// A game filed or a player changed saves the statistics in the background, under the name in the
// current folder: each test waits for its saves, which would otherwise land (or fail) after its
// folder is gone and leave their failure to the next test's saves of the same name.
class StatsTest : public ::testing::Test {
protected:
    void TearDown() override { (void)platform::WaitForBackgroundSaves("Stats.dat"); }
};

struct LoadedStats {
    LoadedStats() {
        stats.ResetProperties();
        stats.LoadStats();
    }
    CStats stats;
};

TEST_F(StatsTest, FirstStartHasTheGuestAloneAndTheDefaults) {
    LoadedStats loaded;
    const CStats& stats = loaded.stats;
    ASSERT_EQ(stats.GetPlayerCount(), 1u);
    EXPECT_STREQ(stats.GetPlayer(0)->name.GetText(), "Anonymous Guest");
    EXPECT_EQ(stats.GetCurrentPlayerIndex(), 0u);
    EXPECT_EQ(stats.programLaunchesSinceVersionCheck, 3u);
    EXPECT_EQ(stats.GetPlayer(0)->shipStyle, 1u);
    EXPECT_EQ(stats.GetPlayer(0)->lastSelectedDifficulty, 1u);
}

TEST_F(StatsTest, SavedFileIsACompressedBlockThatLoadsBack) {
    {
        LoadedStats loaded;
        loaded.stats.AddPlayer(NewPlayer("Ada"));
        loaded.stats.GetCurrentPlayer()->SetCheckPointReached(1, 2);
        loaded.stats.GetCurrentPlayer()->AppendGame(NewGame(1234, 2));
        loaded.stats.allPlayersTotals.secondsPlayed = 12.5f;
        ASSERT_TRUE(loaded.stats.SaveStats());
    }
    const std::string bytes = testenv::ReadFile(testenv::TestFolder() / "Stats.dat");
    ASSERT_GT(bytes.size(), 9u);
    EXPECT_EQ(bytes[0], 1);  // the block's marker, not the text's class line
    for (const auto& entry : fs::directory_iterator(testenv::TestFolder())) {
        EXPECT_EQ(entry.path().filename().string().find("Stats.dat."), std::string::npos) << entry.path();
    }

    LoadedStats again;
    EXPECT_EQ(PlayerNames(again.stats), "Ada,Anonymous Guest");
    EXPECT_EQ(again.stats.GetCurrentPlayerIndex(), 0u);
    const CPlayerStats* ada = again.stats.GetPlayer(0);
    EXPECT_TRUE(ada->HasReachedCheckPoint(1, 2));
    ASSERT_EQ(ada->GetGameCount(), 1u);
    EXPECT_EQ(ada->GetGame(0)->pointsScored, 1234u);
    EXPECT_EQ(ada->GetGame(0)->levelOfDifficulty, 2u);
    EXPECT_EQ(again.stats.allPlayersTotals.secondsPlayed, 12.5f);
}

TEST_F(StatsTest, PlainTextFileLoadsAndItsCurrentPlayerIsClamped) {
    testenv::WriteFile("Stats.dat",
                       "CStats\n{\n"
                       "Players=Array\n{\nItem Count=3\n"
                       "Player=CPlayerStats\n{\nName=A\n}\n"
                       "Player=CPlayerStats\n{\nName=B\n}\n"
                       "Player=CPlayerStats\n{\nName=C\n}\n}\n"
                       "Current Player=7\n"
                       "Unknown Line=5\n"
                       "}\n");
    LoadedStats loaded;
    EXPECT_EQ(PlayerNames(loaded.stats), "A,B,C");
    EXPECT_EQ(loaded.stats.GetCurrentPlayerIndex(), 2u);
}

TEST_F(StatsTest, DamagedFileLeavesNoHolesAndNoNonFiniteTime) {
    testenv::WriteFile("Stats.dat",
                       "CStats\n{\n"
                       "Players=Array\n{\nItem Count=3\n"
                       "Player=\n"
                       "Player=CPlayerStats\n{\nName=B\n"
                       "All Games Played=Array\n{\nItem Count=2\nGame Stats=\nGame Stats=CGameStats\n{\n"
                       "Points Scored=9\nSeconds Played=nan\n}\n}\n}\n"
                       "Player=\n}\n"
                       "All Players Totals=CGameStats\n{\nSeconds Played=inf\nPoints Scored=4\n}\n"
                       "}\n");
    LoadedStats loaded;
    ASSERT_EQ(PlayerNames(loaded.stats), "B");
    const CPlayerStats* player = loaded.stats.GetPlayer(0);
    ASSERT_EQ(player->GetGameCount(), 1u);
    EXPECT_EQ(player->GetGame(0)->pointsScored, 9u);
    EXPECT_EQ(player->GetGame(0)->secondsPlayed, 0.0f);
    EXPECT_EQ(loaded.stats.allPlayersTotals.secondsPlayed, 0.0f);
    EXPECT_EQ(loaded.stats.allPlayersTotals.pointsScored, 4u);
}

TEST_F(StatsTest, AStoredShipStyleIsBroughtIntoTheSixStyles) {
    struct Case {
        const char* stored;
        uint32_t read;
    };
    const Case cases[] = {{"0", 0},          {"5", 5},  {"6", 5},  {"300", 5},       {"2147483647", 5},
                          {"4294967295", 0}, {"-1", 0}, {"-7", 0}, {"2147483648", 0}};
    for (const Case& c : cases) {
        testenv::WriteFile("Stats.dat", std::string("CStats\n{\nPlayers=Array\n{\nItem Count=1\n"
                                                    "Player=CPlayerStats\n{\nName=A\nShip Style=") +
                                            c.stored + "\n}\n}\n}\n");
        LoadedStats loaded;
        ASSERT_EQ(loaded.stats.GetPlayerCount(), 1u);
        EXPECT_EQ(loaded.stats.GetPlayer(0)->shipStyle, c.read) << c.stored;
    }
}

// A statistics text with one player, the "Players" array stating the count and naming the class.
std::string Players(const char* count, const char* playerClass) {
    return std::string("CStats\n{\nPlayers=Array\n{\nItem Count=") + count + "\nPlayer=" + playerClass +
           "\n{\nName=Ada\n}\n}\n}\n";
}

// An unreadable file is never lost to the defaults saved at exit: each one is kept beside it under
// a name of its own, the first as "Stats.dat.bad", later ones numbered.
TEST_F(StatsTest, AnUnreadableFileIsKeptBesideUnderANameOfItsOwn) {
    {
        LoadedStats loaded;
        loaded.stats.AddPlayer(NewPlayer("Ada"));
        ASSERT_TRUE(loaded.stats.SaveStats());
    }
    const std::string good = testenv::ReadFile(testenv::TestFolder() / "Stats.dat");
    std::string flipped = good;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
    const struct {
        const char* what;
        std::string bytes;
        const char* keptAs;
        const char* players;  // what was read before the damage, or the guest where nothing was
    } cases[] = {
        {"a cut file", good.substr(0, good.size() - 7), "Stats.dat.bad", "Anonymous Guest"},
        {"one flipped bit", flipped, "Stats.dat.bad1", "Anonymous Guest"},
        {"a wrong class line", "CPlayerStats\n{\nName=Mallory\n}\n", "Stats.dat.bad2", "Anonymous Guest"},
        // A count beyond what the text holds would load as no players at all.
        {"a player count the text cannot hold", Players("5000", "CPlayerStats"), "Stats.dat.bad3", "Anonymous Guest"},
        // Where a definition file ends the program with "Invalid class type".
        {"an unknown class", Players("1", "CMallory"), "Stats.dat.bad4", "Anonymous Guest"},
        {"an abstract class", Players("1", "CClassThatCanNotBeConstructedOrDerivedFrom"), "Stats.dat.bad5",
         "Anonymous Guest"},
        {"a class of another kind", Players("1", "CGameStats"), "Stats.dat.bad6", "Anonymous Guest"},
        {"an unknown class deep inside",
         "CStats\n{\nPlayers=Array\n{\nItem Count=1\nPlayer=CPlayerStats\n{\nName=Ada\nSuspended Game=CMallory\n{\n}\n"
         "}\n}\n}\n",
         "Stats.dat.bad7", "Ada"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testenv::WriteFile("Stats.dat", c.bytes);
        testing::internal::CaptureStderr();
        LoadedStats loaded;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(std::string("Stats.dat could not be read: kept as ") +
                                                              c.keptAs),
                  std::string::npos);
        EXPECT_EQ(PlayerNames(loaded.stats), c.players);
        EXPECT_FALSE(fs::exists(testenv::TestFolder() / "Stats.dat"));
        EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / c.keptAs), c.bytes);
        ASSERT_TRUE(loaded.stats.SaveStats());
    }
    EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / "Stats.dat.bad"), good.substr(0, good.size() - 7));
}

// The statistics of Ada, Bea and Cy before the guest, Bea current, in the writer's text form. Each
// player has ship style 2, career totals of 100 points a place, bests of half that, one stored game,
// the first checkpoint of set 1 and a suspended game with 2 balls left.
std::string ThreePlayersText() {
    CStats stats;
    stats.ResetProperties();
    stats.AddPlayer(NewPlayer("Anonymous Guest"));
    const char* names[] = {"Ada", "Bea", "Cy"};
    for (uint32_t i = 0; i < 3; ++i) {
        auto player = NewPlayer(names[i]);
        player->shipStyle = 2;
        player->careerTotals.pointsScored = 100 * (i + 1);
        player->careerBest.pointsScored = 50 * (i + 1);
        player->AppendGame(NewGame(50 * (i + 1), 1));
        player->SetCheckPointReached(1, 0);
        auto* suspended = new CSuspendedGameStats();
        suspended->ResetProperties();
        suspended->ballsLeft = 2;
        player->SetSuspendedGame(suspended);
        stats.AddPlayer(std::move(player));
    }
    stats.SetCurrentPlayer(1);
    stats.programLaunchesSinceVersionCheck = 7;
    CObjectFileStream text;
    (void)text.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    stats.WriteText(text);
    auto* image = static_cast<CMemoryFileBuf*>(text.GetBuffer());
    return {reinterpret_cast<const char*>(image->GetData()), static_cast<size_t>(image->GetSize())};
}

// The text as the game saves it: one compressed block.
std::string Compressed(const std::string& text) {
    CFileStream block;
    (void)block.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    EXPECT_TRUE(WriteCompressedBlock(block, text.data(), static_cast<uint32_t>(text.size()), 6));
    auto* memory = static_cast<CMemoryFileBuf*>(block.GetBuffer());
    return {reinterpret_cast<const char*>(memory->GetData()), static_cast<size_t>(memory->GetSize())};
}

// Where the line holding the n-th (from 0) occurrence of the mark starts, searching from Bea's record.
size_t LineOf(const std::string& text, const std::string& mark, int n = 0) {
    size_t at = text.find("Name=Bea");
    for (int i = 0; i <= n; ++i) {
        at = text.find(mark, i == 0 ? at : at + 1);
        EXPECT_NE(at, std::string::npos) << mark;
    }
    const size_t lineEnd = text.rfind('\n', at);
    return lineEnd == std::string::npos ? 0 : lineEnd + 1;
}

std::string InsertLine(std::string text, size_t at, const std::string& line) { return text.insert(at, line + "\r\n"); }

std::string RemoveLine(std::string text, size_t at) { return text.erase(at, text.find('\n', at) + 1 - at); }

std::string ReplaceFrom(std::string text, size_t at, const std::string& from, const std::string& to) {
    return text.replace(text.find(from, at), from.size(), to);
}

// What a damaged statistics file leaves: Bea's values when her record is kept.
struct KeptBea {
    uint32_t shipStyle;
    uint32_t totals;
    uint32_t best;
    uint32_t games;
    bool checkPoint;
    bool suspended;
};

// Every damage of the file, of any shape, keeps it aside whole with a line on standard error before
// anything is written over it; the statistics keep what was read before the damage and never use
// the damaged bytes; the guest comes only where no player was read; the current index is kept in
// range; and the exit save writes what was kept.
TEST_F(StatsTest, ADamagedFileKeepsWhatWasReadBeforeTheDamageAndIsKeptAsideWhole) {
    const std::string good = ThreePlayersText();
    const size_t bea = LineOf(good, "Name=Bea");
    const size_t beaName = good.find("Name=Bea");
    const size_t beaPlayerLine = good.rfind("Player=CPlayerStats", bea);
    const size_t beaOpening = good.find('\n', beaPlayerLine) + 1;
    const size_t cyPlayerLine = good.rfind('\n', good.find("Player=CPlayerStats", bea)) + 1;
    const size_t beaTotals = LineOf(good, "Career Totals=");
    const size_t beaTotalsOpening = good.find('\n', beaTotals) + 1;
    const size_t beaGames = LineOf(good, "All Games Played=");
    const size_t beaGamesCount = LineOf(good, "Item Count=");
    const size_t statsFirstLine = good.find('\n', good.find('\n') + 1) + 1;
    const KeptBea whole{2, 200, 100, 1, true, true};
    const KeptBea nameOnly{1, 0, 0, 0, false, false};
    const KeptBea toTotals{2, 0, 0, 0, false, true};
    const KeptBea toBest{2, 200, 100, 0, false, true};
    const struct Case {
        const char* what;
        std::string text;
        const char* players;
        uint32_t current;
        std::optional<KeptBea> bea;
    } cases[] = {
        {"cut after player B", good.substr(0, cyPlayerLine), "Ada,Bea", 0, whole},
        {"cut inside a line", good.substr(0, beaName + 7), "Ada", 0, std::nullopt},
        {"stray } in a player's block", InsertLine(good, good.find('\n', beaName) + 1, "}"), "Ada,Bea", 0, nameOnly},
        {"stray } inside Career Totals", InsertLine(good, good.find('\n', beaTotalsOpening) + 1, "}"), "Ada,Bea", 0,
         toTotals},
        {"stray } after Career Best", InsertLine(good, beaGames, "}"), "Ada,Bea", 0, toBest},
        {"stray } after the last line", good + "}\r\n", "Ada,Bea,Cy,Anonymous Guest", 1, whole},
        {"missing { of a player", RemoveLine(good, beaOpening), "Ada", 0, std::nullopt},
        {"missing { of Career Totals", RemoveLine(good, beaTotalsOpening), "Ada,Bea", 0, toTotals},
        {"unusable class of a player", ReplaceFrom(good, beaPlayerLine, "CPlayerStats", "CMallory"), "Ada", 0,
         std::nullopt},
        {"unusable class of a suspended game", ReplaceFrom(good, bea, "CSuspendedGameStats", "CGameStats"), "Ada,Bea",
         0, KeptBea{2, 0, 0, 0, false, false}},
        {"huge player count", ReplaceFrom(good, 0, "Item Count=4", "Item Count=99999"), "Anonymous Guest", 0,
         std::nullopt},
        {"huge game count", ReplaceFrom(good, beaGamesCount, "Item Count=1", "Item Count=99999"), "Ada,Bea", 0, toBest},
        {"current player read before the cut",
         InsertLine(good.substr(0, cyPlayerLine), statsFirstLine, "Current Player=3"), "Ada,Bea", 1, whole},
        // A NUL would cut the value short, and the next save would write the part before it.
        {"NUL inside a player's name", ReplaceFrom(good, bea, "Name=Bea", std::string("Name=Be\0Second", 14)), "Ada", 0,
         std::nullopt},
        {"NUL inside a value of Career Totals",
         ReplaceFrom(good, beaTotals, "Starting Round Number=0",
                     std::string("Starting Round Number=0\0"
                                 "7",
                                 25)),
         "Ada,Bea", 0, toTotals},
        {"NUL at the start of a line", InsertLine(good, beaGames, std::string("\0Ballast=1", 10)), "Ada,Bea", 0,
         toBest},
    };
    for (const Case& c : cases) {
        for (const bool compressed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (compressed ? ", compressed" : ", text"));
            ASSERT_NE(c.text, good);
            const std::string bytes = compressed ? Compressed(c.text) : c.text;
            testenv::WriteFile("Stats.dat", bytes);
            testing::internal::CaptureStderr();
            {
                LoadedStats loaded;
                const std::string said = testing::internal::GetCapturedStderr();
                EXPECT_NE(said.find("Stats.dat could not be read: kept as Stats.dat.bad,"), std::string::npos) << said;
                EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / "Stats.dat.bad"), bytes);
                EXPECT_EQ(PlayerNames(loaded.stats), c.players);
                EXPECT_EQ(loaded.stats.GetCurrentPlayerIndex(), c.current);
                const CPlayerStats* ada = loaded.stats.GetPlayer(0);
                if (std::string(c.players).starts_with("Ada")) {
                    EXPECT_EQ(ada->careerTotals.pointsScored, 100u);
                    EXPECT_EQ(ada->GetGameCount(), 1u);
                    EXPECT_NE(ada->GetSuspendedGame(), nullptr);
                }
                if (c.bea.has_value()) {
                    ASSERT_GE(loaded.stats.GetPlayerCount(), 2u);
                    const CPlayerStats* player = loaded.stats.GetPlayer(1);
                    EXPECT_EQ(player->shipStyle, c.bea->shipStyle);
                    EXPECT_EQ(player->careerTotals.pointsScored, c.bea->totals);
                    EXPECT_EQ(player->careerBest.pointsScored, c.bea->best);
                    EXPECT_EQ(player->GetGameCount(), c.bea->games);
                    EXPECT_EQ(player->HasReachedCheckPoint(1, 0), c.bea->checkPoint);
                    EXPECT_EQ(player->GetSuspendedGame() != nullptr, c.bea->suspended);
                }
                // The exit save.
                ASSERT_TRUE(loaded.stats.SaveStats());
            }
            EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / "Stats.dat.bad"), bytes);
            testing::internal::CaptureStderr();
            LoadedStats again;
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(PlayerNames(again.stats), c.players);
            fs::remove(testenv::TestFolder() / "Stats.dat.bad");
        }
    }
}

// An unchanged file is not written again, and what a killed save left beside it goes with the next
// save, written or not.
TEST_F(StatsTest, AnUnchangedFileIsNotRewrittenAndLeftoversGo) {
    LoadedStats loaded;
    ASSERT_TRUE(loaded.stats.SaveStats());
    const fs::path file = testenv::TestFolder() / "Stats.dat";
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    testenv::WriteFile("Stats.dat.tmp999999-3", "half a save");
    ASSERT_TRUE(loaded.stats.SaveStats());
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(fs::exists(testenv::TestFolder() / "Stats.dat.tmp999999-3"));
}

TEST_F(StatsTest, SaveReplacesAReadOnlyFileAndAFailedWriteKeepsTheOldOne) {
    LoadedStats loaded;
    ASSERT_TRUE(loaded.stats.SaveStats());
    SetFileReadOnly("Stats.dat", true);
    loaded.stats.AddPlayer(NewPlayer("Bo"));
    ASSERT_TRUE(loaded.stats.SaveStats());
    EXPECT_EQ(PlayerNames(LoadedStats().stats), "Bo,Anonymous Guest");

    // A folder that refuses the new file makes the write fail; the old file stays whole.
    const std::string before = testenv::ReadFile(testenv::TestFolder() / "Stats.dat");
    platform::SetFolderNotWritableForTests(testenv::TestFolder().string(), true);
    loaded.stats.AddPlayer(NewPlayer("Cy"));
    EXPECT_FALSE(loaded.stats.SaveStats());
    platform::SetFolderNotWritableForTests(testenv::TestFolder().string(), false);
    EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / "Stats.dat"), before);
}

// However many damaged files were kept before, the next is kept too. One that cannot be kept aside is
// said once in a run, and no save writes over it until it can be kept: each save tries again, and the
// one that manages is said.
TEST_F(StatsTest, ADamagedFileThatCannotBeKeptAsideIsSaidAndNotWrittenOver) {
    const std::string damaged = ThreePlayersText() + "}\r\n";
    for (int n = 0; n < 1000; ++n) {
        testenv::WriteFile(n == 0 ? "Stats.dat.bad" : "Stats.dat.bad" + std::to_string(n), "kept before");
    }
    testenv::WriteFile("Stats.dat", damaged);
    testing::internal::CaptureStderr();
    {
        LoadedStats loaded;
        EXPECT_NE(
            testing::internal::GetCapturedStderr().find("Stats.dat could not be read: kept as Stats.dat.bad1000,"),
            std::string::npos);
    }
    EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / "Stats.dat.bad1000"), damaged);
    for (int n = 0; n <= 1000; ++n) {
        fs::remove(testenv::TestFolder() / (n == 0 ? "Stats.dat.bad" : "Stats.dat.bad" + std::to_string(n)));
    }

    testenv::WriteFile("Stats.dat", damaged);
    platform::SetFolderNotWritableForTests(testenv::TestFolder().string(), true);
    testing::internal::CaptureStderr();
    LoadedStats loaded;
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find(
            "Stats.dat could not be read nor kept aside (Permission denied): the statistics are not saved over it"),
        std::string::npos);
    EXPECT_EQ(PlayerNames(loaded.stats), "Ada,Bea,Cy,Anonymous Guest");
    loaded.stats.AddPlayer(NewPlayer("Dee"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loaded.stats.SaveStatsInBackground());
    EXPECT_FALSE(loaded.stats.SaveStats());
    EXPECT_FALSE(loaded.stats.SaveStats());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / "Stats.dat"), damaged);
    EXPECT_FALSE(fs::exists(testenv::TestFolder() / "Stats.dat.bad"));

    // The next run says it again, once.
    testing::internal::CaptureStderr();
    {
        LoadedStats next;
        EXPECT_FALSE(next.stats.SaveStats());
    }
    const std::string nextRun = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nextRun.find("Stats.dat could not be read nor kept aside"),
              nextRun.rfind("Stats.dat could not be read nor kept aside"));
    EXPECT_NE(nextRun.find("Stats.dat could not be read nor kept aside"), std::string::npos) << nextRun;

    // The folder takes files again: the damaged one goes aside before the save lands, and that is said.
    platform::SetFolderNotWritableForTests(testenv::TestFolder().string(), false);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(loaded.stats.SaveStats());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Stats.dat could not be read: kept as Stats.dat.bad at a later save, the statistics are saved again\n");
    EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / "Stats.dat.bad"), damaged);
    EXPECT_EQ(PlayerNames(LoadedStats().stats), "Ada,Bea,Cy,Dee,Anonymous Guest");
}

// A file made at the kept file's name while the damaged one is moved there is never replaced: the
// damaged file takes the next name, where the file system renames without replacing and where it makes
// a second link in its place.
TEST_F(StatsTest, AFileMadeAtTheKeptNameDuringTheMoveIsKept) {
    const std::string damaged = ThreePlayersText() + "}\r\n";
    for (const platform::MoveRefusal refusal : {platform::MoveRefusal::None, platform::MoveRefusal::NoReplaceRename}) {
        SCOPED_TRACE(static_cast<int>(refusal));
        testenv::WriteFile("Stats.dat", damaged);
        testing::internal::CaptureStderr();
        {
            const testenv::ScopedMoveSeam seam(testenv::MakeNameDuringFirstMove(refusal, "made meanwhile"));
            LoadedStats loaded;
            EXPECT_NE(
                testing::internal::GetCapturedStderr().find("Stats.dat could not be read: kept as Stats.dat.bad1,"),
                std::string::npos);
            EXPECT_TRUE(loaded.stats.SaveStats());
        }
        EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / "Stats.dat.bad"), "made meanwhile");
        EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / "Stats.dat.bad1"), damaged);
        EXPECT_EQ(PlayerNames(LoadedStats().stats), "Ada,Bea,Cy,Anonymous Guest");
        fs::remove(testenv::TestFolder() / "Stats.dat.bad");
        fs::remove(testenv::TestFolder() / "Stats.dat.bad1");
    }
}

// A link at the file's name, to another statistics file, to a read-only one or to nothing, is replaced
// by the save, in play or at exit; its target keeps its bytes and its mode, and a dangling link's
// target is never made.
TEST_F(StatsTest, ALinkAtTheNameIsReplacedAndItsTargetKeepsItsBytesAndMode) {
    const std::string targetBytes = Compressed(ThreePlayersText());
    const fs::perms writable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const struct {
        const char* what;
        bool targetExists;
        fs::perms mode;
        const char* players;  // read through the link
        const char* saved;    // with a player added
    } cases[] = {
        {"a link to a statistics file", true, writable, "Ada,Bea,Cy,Anonymous Guest", "Ada,Bea,Cy,Dee,Anonymous Guest"},
        {"a link to a read-only statistics file", true, readOnly, "Ada,Bea,Cy,Anonymous Guest",
         "Ada,Bea,Cy,Dee,Anonymous Guest"},
        {"a dangling link", false, writable, "Anonymous Guest", "Dee,Anonymous Guest"},
    };
    const fs::path name = testenv::TestFolder() / "Stats.dat";
    const fs::path target = testenv::TestFolder() / "elsewhere" / "Stats.dat";
    for (const auto& c : cases) {
        for (const bool inPlay : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (inPlay ? ", a save in play" : ", the exit save"));
            fs::remove_all(testenv::TestFolder() / "elsewhere");
            fs::remove(name);
            fs::create_directories(testenv::TestFolder() / "elsewhere");
            if (c.targetExists) {
                testenv::WriteFile(target, targetBytes);
                fs::permissions(target, c.mode, fs::perm_options::replace);
            }
            fs::create_symlink(target, name);
            {
                testing::internal::CaptureStderr();
                LoadedStats loaded;
                EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
                EXPECT_EQ(PlayerNames(loaded.stats), c.players);
                loaded.stats.AddPlayer(NewPlayer("Dee"));
                if (inPlay) {
                    EXPECT_TRUE(loaded.stats.SaveStatsInBackground());
                    EXPECT_TRUE(platform::WaitForBackgroundSaves("Stats.dat"));
                } else {
                    EXPECT_TRUE(loaded.stats.SaveStats());
                }
            }
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
            EXPECT_NE(fs::status(name).permissions() & fs::perms::owner_write, fs::perms::none);
            EXPECT_EQ(PlayerNames(LoadedStats().stats), c.saved);
            if (c.targetExists) {
                EXPECT_EQ(testenv::ReadFile(target), targetBytes);
                EXPECT_EQ(fs::status(target).permissions(), c.mode);
            } else {
                EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
            }
        }
    }
}

TEST_F(StatsTest, NewPlayersGoBeforeTheGuest) {
    CStats stats;
    stats.AddPlayer(NewPlayer("First"));
    EXPECT_EQ(stats.GetCurrentPlayerIndex(), 0u);

    LoadedStats loaded;
    loaded.stats.AddPlayer(NewPlayer("A"));
    loaded.stats.AddPlayer(NewPlayer("New"));
    EXPECT_EQ(PlayerNames(loaded.stats), "A,New,Anonymous Guest");
    EXPECT_EQ(loaded.stats.GetCurrentPlayerIndex(), 1u);
}

TEST_F(StatsTest, RemovingAPlayerKeepsTheCurrentOneOrFallsBackToTheFirst) {
    LoadedStats loaded;
    CStats& stats = loaded.stats;
    stats.AddPlayer(NewPlayer("A"));
    stats.AddPlayer(NewPlayer("B"));
    stats.AddPlayer(NewPlayer("C"));  // A, B, C, Guest
    stats.SetCurrentPlayer(2);
    EXPECT_EQ(stats.RemovePlayer(0), 1u);
    EXPECT_EQ(PlayerNames(stats), "B,C,Anonymous Guest");
    EXPECT_STREQ(stats.GetCurrentPlayer()->name.GetText(), "C");
    EXPECT_EQ(stats.RemovePlayer(2), 1u);  // above the current one
    EXPECT_EQ(stats.RemovePlayer(1), 0u);  // the current one
    EXPECT_EQ(PlayerNames(stats), "B");
    // Out of range: nothing is deleted.
    EXPECT_EQ(stats.RemovePlayer(1), 0u);
    EXPECT_EQ(stats.RemovePlayer(0xFFFFFFFFu), 0u);
    EXPECT_EQ(PlayerNames(stats), "B");
}

TEST_F(StatsTest, SumAndBestRules) {
    CGameStats total;
    CGameStats best;
    total.ResetProperties();
    best.ResetProperties();
    total.startTime = 5;
    const struct {
        uint32_t start, end, bricks, points, difficulty;
        float seconds;
        uint8_t cheat;
    } games[] = {{3, 7, 10, 500, 2, 30.0f, 0}, {1, 4, 25, 300, 3, 45.5f, 1}};
    for (const auto& g : games) {
        CGameStats game;
        game.ResetProperties();
        game.startingRoundNumber = g.start;
        game.endingRoundNumber = g.end;
        game.bricksDestroyed = g.bricks;
        game.ballsLost = 1;
        game.pointsScored = g.points;
        game.levelOfDifficulty = g.difficulty;
        game.secondsPlayed = g.seconds;
        game.usedCheat = g.cheat;
        game.gamesFinished = 1;
        game.endTime = 99;
        total.AddToTotals(game);
        best.KeepBest(game);
    }
    EXPECT_EQ(total.startingRoundNumber, 0u);
    EXPECT_EQ(total.endingRoundNumber, 7u);
    EXPECT_EQ(total.bricksDestroyed, 35u);
    EXPECT_EQ(total.ballsLost, 2u);
    EXPECT_EQ(total.pointsScored, 800u);
    EXPECT_EQ(total.secondsPlayed, 75.5f);
    EXPECT_EQ(total.levelOfDifficulty, 0u);
    EXPECT_EQ(total.usedCheat, 1);
    EXPECT_EQ(total.gamesFinished, 2u);
    EXPECT_EQ(total.startTime, 5);
    EXPECT_EQ(total.endTime, 0);

    EXPECT_EQ(best.endingRoundNumber, 7u);
    EXPECT_EQ(best.bricksDestroyed, 25u);
    EXPECT_EQ(best.ballsLost, 1u);
    EXPECT_EQ(best.pointsScored, 500u);
    EXPECT_EQ(best.levelOfDifficulty, 3u);
    EXPECT_EQ(best.secondsPlayed, 45.5f);
    EXPECT_EQ(best.usedCheat, 1);
    EXPECT_EQ(best.gamesFinished, 2u);
}

TEST_F(StatsTest, AGameWithoutPointsIsNotFiled) {
    LoadedStats loaded;
    CStats& stats = loaded.stats;
    stats.ResetCurrentGame();
    stats.GetCurrentGame()->bricksDestroyed = 40;
    CFiledGameResult result;
    EXPECT_FALSE(stats.FileFinishedGame(3, &result));
    EXPECT_EQ(stats.allPlayersTotals.bricksDestroyed, 0u);
    EXPECT_EQ(stats.GetCurrentPlayer()->careerTotals.bricksDestroyed, 0u);
    EXPECT_EQ(stats.GetCurrentPlayer()->GetGameCount(), 0u);
    EXPECT_FALSE(fs::exists(testenv::TestFolder() / "Stats.dat"));
    EXPECT_EQ(result.storedGame, nullptr);
}

TEST_F(StatsTest, FiledGamesRankAndTheFileIsWritten) {
    LoadedStats loaded;
    CStats& stats = loaded.stats;
    stats.ResetCurrentGame();
    stats.GetCurrentGame()->pointsScored = 1234567;
    stats.GetCurrentGame()->levelOfDifficulty = 1;
    CFiledGameResult result;
    ASSERT_TRUE(stats.FileFinishedGame(12, &result));
    EXPECT_STREQ(result.message.GetText(),
                 "Your score of 1,234,567 ranks number 1 in the high scores list and is your personal best.");
    ASSERT_NE(result.storedGame, nullptr);
    EXPECT_EQ(result.storedGame->endingRoundNumber, 12u);
    EXPECT_EQ(result.storedGame->gamesFinished, 1u);
    EXPECT_EQ(stats.allPlayersTotals.pointsScored, 1234567u);
    EXPECT_EQ(stats.GetCurrentPlayer()->careerBest.pointsScored, 1234567u);
    // The filing's saves were handed to the background writer.
    EXPECT_TRUE(platform::WaitForBackgroundSaves("Stats.dat"));
    EXPECT_TRUE(fs::exists(testenv::TestFolder() / "Stats.dat"));

    // An equal score takes the same rank, and no own game is better either.
    ASSERT_TRUE(stats.FileFinishedGame(12, &result));
    EXPECT_STREQ(result.message.GetText(),
                 "Your score of 1,234,567 ranks number 1 in the high scores list and is your personal best.");
    stats.GetCurrentGame()->pointsScored = 99;
    ASSERT_TRUE(stats.FileFinishedGame(12, &result));
    EXPECT_STREQ(result.message.GetText(), "Your score of 99 ranks number 3 in the high scores list.");
    EXPECT_EQ(stats.GetCurrentPlayer()->GetGameCount(), 3u);
    EXPECT_EQ(stats.CountBetterScores(1234566, 1), 2u);
    EXPECT_EQ(stats.CountBetterScores(1234566, 2), 0u);
}

TEST_F(StatsTest, CheatedGamesAreFoldedInButNeverListed) {
    LoadedStats loaded;
    CStats& stats = loaded.stats;
    stats.ResetCurrentGame();
    stats.GetCurrentGame()->pointsScored = 50;
    stats.GetCurrentGame()->usedCheat = 1;
    CFiledGameResult result;
    ASSERT_TRUE(stats.FileFinishedGame(0, &result));
    EXPECT_STREQ(result.message.GetText(),
                 "Your score of 50 does not qualify you for the high scores list because you cheated.");
    EXPECT_EQ(result.storedGame, nullptr);
    EXPECT_EQ(stats.GetCurrentPlayer()->GetGameCount(), 0u);
    EXPECT_EQ(stats.allPlayersTotals.pointsScored, 50u);
    EXPECT_EQ(stats.allPlayersTotals.usedCheat, 1);
}

TEST_F(StatsTest, AGameQualifiesByEitherList) {
    LoadedStats loaded;
    CStats& stats = loaded.stats;
    stats.AddPlayer(NewPlayer("Others"));
    for (int i = 0; i < 60; ++i) {
        stats.GetPlayer(0)->AppendGame(NewGame(1000, 1));
    }
    stats.SetCurrentPlayer(1);  // the guest, with 24 own Normal games above the score
    for (int i = 0; i < 24; ++i) {
        stats.GetCurrentPlayer()->AppendGame(NewGame(900, 1));
    }
    stats.ResetCurrentGame();
    stats.GetCurrentGame()->pointsScored = 800;
    stats.GetCurrentGame()->levelOfDifficulty = 1;
    CFiledGameResult result;
    ASSERT_TRUE(stats.FileFinishedGame(0, &result));
    EXPECT_STREQ(result.message.GetText(), "Your score of 800 ranks number 85 in the high scores list.");
    EXPECT_NE(result.storedGame, nullptr);

    // Now 25 own games are better: neither rank is within its list.
    stats.GetCurrentPlayer()->AppendGame(NewGame(900, 1));
    ASSERT_TRUE(stats.FileFinishedGame(0, &result));
    EXPECT_STREQ(result.message.GetText(),
                 "Your score of 800 is not high enough to qualify you for the high scores list.");
    EXPECT_EQ(result.storedGame, nullptr);
    // Games of other difficulties do not count.
    EXPECT_EQ(stats.GetCurrentPlayer()->CountBetterScores(800, 2), 0u);
}

TEST_F(StatsTest, CheckPointsReachedGrowWithZeros) {
    CPlayerStats player;
    player.ResetProperties();
    player.SetCheckPointReached(0, 0);
    player.SetCheckPointReached(1, 3);
    EXPECT_FALSE(player.HasReachedCheckPoint(5, 0));
    player.SetCheckPointReached(5, 1);
    ASSERT_EQ(player.GetCheckPointCount(), 6u);
    EXPECT_EQ(player.GetCheckPointsReached(1), 4u);
    for (uint32_t set = 2; set < 5; ++set) {
        EXPECT_EQ(player.GetCheckPointsReached(set), 0u);
    }
    EXPECT_EQ(player.GetCheckPointsReached(5), 2u);
    EXPECT_TRUE(player.HasReachedCheckPoint(5, 1));
    EXPECT_FALSE(player.HasReachedCheckPoint(5, 2));
    EXPECT_TRUE(player.HasReachedCheckPoint(0, 0));

    // A set index no array can hold changes nothing.
    player.SetCheckPointReached(0xFFFFFFFFu, 1);
    player.SetCheckPointReached(0x7FFFFFFFu, 1);
    EXPECT_EQ(player.GetCheckPointCount(), 6u);
}

TEST_F(StatsTest, ASuspendedGameComesBackWithItsBalls) {
    LoadedStats loaded;
    CStats& stats = loaded.stats;
    stats.ResetCurrentGame();
    stats.GetCurrentGame()->pointsScored = 4200;
    stats.GetCurrentGame()->levelOfDifficulty = 2;
    stats.GetCurrentGame()->startingRoundNumber = 3;
    stats.SuspendCurrentGame(7, 2);
    const CSuspendedGameStats* suspended = stats.GetCurrentPlayer()->GetSuspendedGame();
    ASSERT_NE(suspended, nullptr);
    EXPECT_EQ(suspended->endingRoundNumber, 7u);
    EXPECT_EQ(suspended->pointsScored, 4200u);
    EXPECT_EQ(suspended->ballsLeft, 2u);
    EXPECT_NE(suspended->endTime, 0);

    // The next run finds it in the file.
    LoadedStats next;
    CStats& later = next.stats;
    ASSERT_NE(later.GetCurrentPlayer()->GetSuspendedGame(), nullptr);
    later.ResetCurrentGame();
    EXPECT_EQ(later.RestoreSuspendedGame(), 2u);
    EXPECT_EQ(later.GetCurrentGame()->pointsScored, 4200u);
    EXPECT_EQ(later.GetCurrentGame()->levelOfDifficulty, 2u);
    EXPECT_EQ(later.GetCurrentGame()->endingRoundNumber, 7u);
    EXPECT_EQ(later.GetCurrentGame()->startingRoundNumber, 3u);
    later.DiscardSuspendedGame();
    EXPECT_EQ(later.GetCurrentPlayer()->GetSuspendedGame(), nullptr);
    EXPECT_EQ(LoadedStats().stats.GetCurrentPlayer()->GetSuspendedGame(), nullptr);
}

TEST_F(StatsTest, TheHolderAnswersWhatWasRegistered) {
    CStats stats;
    SetStats(&stats);
    EXPECT_EQ(GetStats(), &stats);
    SetStats(nullptr);
    EXPECT_EQ(GetStats(), nullptr);
}

}  // namespace
