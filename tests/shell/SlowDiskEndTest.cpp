// The game closed by its window's close button, or asked to end by a termination signal, while the disk
// of its folder answers each lookup of Stats.dat slowly (a network folder) or holds the first one long (a
// stalled disk): the exit save waits for the disk however long, the game ends its own way with 0, and
// the statistics hold this session's record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/app/GameWindow.h"
#include "engine/app/ShellHooks.h"
#include "platform/BackgroundWriter.h"
#include "platform/EndRequestWatch.h"
#include "platform/Window.h"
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
    const std::string before =
        "CStats\n{\nPlayers=Array\n{\nItem Count=1\nPlayer=CPlayerStats\n{\nName=Old Hand\n}\n}\n}\n";
    for (const SlowDisk& disk : disks) {
        for (const Ending ending : {Ending::Close, Ending::Request}) {
            SCOPED_TRACE(std::string(disk.what) + (ending == Ending::Close ? ", a close" : ", a termination request"));
            testenv::WriteFile(stats, before);
            g_disk = disk;
            g_ending = ending;
            EXPECT_EXIT(
                {
                    alarm(120);                          // the hang guard
                    platform::WatchEndRequests(kLimit);  // the entry's own start of it is then none
                    ShellHooks hooks = GetShellHooks();
                    hooks.createGame = &CreateTheGameOnASlowDisk;
                    SetShellHooks(hooks);
                    std::exit(WinMain("/ScreenBitDepth 16"));
                },
                ::testing::ExitedWithCode(0),
                ::testing::AllOf(::testing::ContainsRegex("lookups of Stats\\.dat that waited: [1-9]"),
                                 ::testing::Not(::testing::HasSubstr("does not answer"))));
            EXPECT_TRUE(fs::exists(stats)) << "the exit save was not made";
            EXPECT_NE(testenv::ReadFile(stats), before) << "the exit save was not made";
            EXPECT_FALSE(fs::exists(testenv::TestFolder() / "Stats.dat.bad"));
            for (const auto& each : fs::directory_iterator(testenv::TestFolder())) {
                EXPECT_EQ(each.path().filename().string().rfind("Stats.dat.tmp", 0), std::string::npos)
                    << "a temporary was left: " << each.path();
            }
        }
    }
}
