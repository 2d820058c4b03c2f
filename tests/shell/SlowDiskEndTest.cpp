// The game closed by its window's close button, or asked to end by a termination signal, while the disk
// of its folder answers each lookup of Stats.dat slowly (a network folder) or holds the first one long (a
// stalled disk): the exit save waits for the disk however long, the game ends its own way with 0, and
// the statistics hold this session's record. And a signal that comes while a save made in play (the
// suspended game's, a registry value's, a settings value's) makes its first looks at such a disk: that
// save and the exit save are both made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/app/Application.h"
#include "engine/app/GameWindow.h"
#include "engine/app/ShellHooks.h"
#include "engine/core/Settings.h"
#include "game/Stats.h"
#include "platform/BackgroundWriter.h"
#include "platform/EndRequestWatch.h"
#include "platform/Window.h"
#include "shell/Game.h"
#include "tests/shell/BuiltSetGameTest.h"
#include "tests/support/SlowLookups.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The watch's limit, lowered from the game's 5 s as far as a child that must end its own way on a busy
// machine allows; the disks' times scale with it.
constexpr milliseconds kLimit{2000};

enum class Ending { Close, Request };

struct SlowDisk {
    const char* what;
    milliseconds first;
    milliseconds later;
};

// What the death test's child meets: the row the loop runs, as the child runs the test again up to it.
Ending g_ending = Ending::Close;
SlowDisk g_disk{};

void SayHowManyLookupsWaited() {
    std::fprintf(stderr, "lookups of Stats.dat that waited: %d\n", testenv::SlowLookups::Waited());
}

// The game started as the entry starts it; from then on its folder's disk is slow, and the player closes
// it, or a signal asks it to end, before its first frame.
std::unique_ptr<CApplication> CreateTheGameOnASlowDisk() {
    std::unique_ptr<CApplication> game = CreateGameOnRunningClock();
    platform::FinishBackgroundSaves();
    static const testenv::SlowLookups slow("Stats.dat", g_disk.first, g_disk.later);  // until the exit handlers
    std::atexit(SayHowManyLookupsWaited);
    if (g_ending == Ending::Close) {
        platform::Message close;
        close.type = platform::MessageType::Close;
        platform::PostMessage(close);
    } else {
        kill(getpid(), SIGTERM);
    }
    return game;
}

// The statistics' file as an earlier session left it.
constexpr const char* kOldStats =
    "CStats\n{\nPlayers=Array\n{\nItem Count=1\nPlayer=CPlayerStats\n{\nName=Old Hand\n}\n}\n}\n";

// The death test's child: the game run through its entry, made by `create`, on the lowered limit.
[[noreturn]] void RunTheEntryWith(std::unique_ptr<CApplication> (*create)()) {
    alarm(120);                          // the hang guard
    platform::WatchEndRequests(kLimit);  // the entry's own start of it is then none
    ShellHooks hooks = GetShellHooks();
    hooks.createGame = create;
    SetShellHooks(hooks);
    std::exit(WinMain("/ScreenBitDepth 16"));
}

// What the child says when the game ended its own way after lookups of the file waited on the slow disk.
::testing::Matcher<const std::string&> EndedItsOwnWayAfterSlowLookupsOf(const std::string& file) {
    return ::testing::AllOf(::testing::ContainsRegex("lookups of " + file + " that waited: [1-9]"),
                            ::testing::Not(::testing::HasSubstr("does not answer")));
}

constexpr const char* kRegistryKey = "SOFTWARE\\Quillon Entertainment\\Caromble";
constexpr const char* kRegistryValueName = "Slow Disk";
constexpr const char* kLateName = "Late Hand";  // a change to the statistics that only the exit save stores

// A save the player's play makes, the file whose lookups the disk slows, how slow the disk is, and
// whether the files read back after the end hold what the save stored.
struct SaveInPlay {
    const char* what;
    const char* file;
    SlowDisk disk;
    void (*save)(CApplication* game);
    bool (*kept)(const CStats& stored);
};

const SaveInPlay* g_save = nullptr;

// Once the slow disk holds the save's first lookup, a termination signal asks the game to end.
void SignalDuringTheFirstLookup() {
    std::thread([] {
        while (testenv::SlowLookups::Waited() == 0) {
            std::this_thread::sleep_for(milliseconds(1));
        }
        kill(getpid(), SIGTERM);
    }).detach();
}

// The game started as the entry starts it; the row's save made on its slow disk, the signal coming during
// its first lookup, then a change to the statistics that only the exit save stores.
std::unique_ptr<CApplication> CreateTheGameThatSavesInPlay() {
    std::unique_ptr<CApplication> game = CreateGameOnRunningClock();
    platform::FinishBackgroundSaves();
    {
        // The exit save on such a disk is the test above's: the disk answers again once this save is made.
        const testenv::SlowLookups slow(g_save->file, g_save->disk.first, g_save->disk.later);
        SignalDuringTheFirstLookup();
        g_save->save(game.get());
        std::fprintf(stderr, "lookups of %s that waited: %d\n", g_save->file, testenv::SlowLookups::Waited());
    }
    GetStats()->GetCurrentPlayer()->name = kLateName;
    return game;
}

}  // namespace

class SlowDiskEndTest : public BuiltSetGameTest {};

// Every lookup of the file takes 0.5 s, a tenth of the game's limit; the first takes 8 s of the game's
// 5 s, scaled with the limit here. The old file's bytes give way to the session's.
TEST_F(SlowDiskEndTest, TheExitSaveWaitsForASlowDiskAndTheGameEndsItsOwnWay) {
    const SlowDisk disks[] = {
        {"every lookup slow", milliseconds(500), milliseconds(500)},
        {"the first lookup held long", kLimit * 8 / 5, milliseconds(0)},
    };
    const fs::path stats = testenv::TestFolder() / "Stats.dat";
    for (const SlowDisk& disk : disks) {
        for (const Ending ending : {Ending::Close, Ending::Request}) {
            SCOPED_TRACE(std::string(disk.what) + (ending == Ending::Close ? ", a close" : ", a termination request"));
            testenv::WriteFile(stats, kOldStats);
            g_disk = disk;
            g_ending = ending;
            EXPECT_EXIT(RunTheEntryWith(&CreateTheGameOnASlowDisk), ::testing::ExitedWithCode(0),
                        EndedItsOwnWayAfterSlowLookupsOf("Stats\\.dat"));
            EXPECT_TRUE(fs::exists(stats)) << "the exit save was not made";
            EXPECT_NE(testenv::ReadFile(stats), kOldStats) << "the exit save was not made";
            EXPECT_FALSE(fs::exists(testenv::TestFolder() / "Stats.dat.bad"));
            for (const auto& each : fs::directory_iterator(testenv::TestFolder())) {
                EXPECT_EQ(each.path().filename().string().rfind("Stats.dat.tmp", 0), std::string::npos)
                    << "a temporary was left: " << each.path();
            }
        }
    }
}

// A queued save of the statistics whose checks look Stats.dat up before it is handed to the background
// writer (more than ten lookups, each 0.5 s: longer than the limit together), and a registry value and a
// settings value on a disk that holds their file's first lookup 8 s of the game's 5 s (scaled with the
// limit) and every later one 0.5 s: a termination signal during the save's first look at the file waits
// for the save, and the game ends its own way with 0, that save and the exit save both made.
TEST_F(SlowDiskEndTest, ASignalDuringTheFirstLooksOfASaveMadeInPlayWaitsForItAndTheExitSave) {
    const SlowDisk everyLookup{"every lookup slow", milliseconds(500), milliseconds(500)};
    const SlowDisk stalled{"the first lookup held long, every later one slow", kLimit * 8 / 5, milliseconds(500)};
    const SaveInPlay saves[] = {
        {"the suspended game's queued save", "Stats.dat", everyLookup,
         [](CApplication* game) { dynamic_cast<CGame*>(game)->SuspendGame(); },
         [](const CStats& stored) { return stored.GetCurrentPlayer()->GetSuspendedGame() != nullptr; }},
        {"a registry value", "registry-hklm.ini", stalled,
         [](CApplication*) { (void)RegWriteString(kRegistryKey, kRegistryValueName, "stored"); },
         [](const CStats&) { return RegReadString(kRegistryKey, kRegistryValueName, nullptr) == "stored"; }},
        {"a settings value", "Caromble.CFG", stalled, [](CApplication* game) { game->SetShowFrameRate(true); },
         [](const CStats&) {
             const CString file = ChooseSettingsFile(kProductName, true);  // as the game names it
             return ReadIniInt(file.GetText(), SettingsLocation.section, "Show Frame Rate", 0) == 1;
         }},
    };
    for (const SaveInPlay& save : saves) {
        SCOPED_TRACE(std::string(save.what) + ", " + save.disk.what);
        testenv::WriteFile("Stats.dat", kOldStats);
        g_save = &save;
        EXPECT_EXIT(RunTheEntryWith(&CreateTheGameThatSavesInPlay), ::testing::ExitedWithCode(0),
                    EndedItsOwnWayAfterSlowLookupsOf(save.file));
        CStats stored;
        stored.LoadStats();
        ASSERT_NE(stored.GetCurrentPlayer(), nullptr);
        EXPECT_STREQ(stored.GetCurrentPlayer()->name.GetText(), kLateName) << "the exit save was not made";
        EXPECT_TRUE(save.kept(stored)) << "the save made in play was lost";
    }
}
