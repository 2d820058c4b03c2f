// The game program on a virtual X server that stops answering under it (held with SIGSTOP): a
// termination signal still ends it. And the game whose failed exit save's box is up when the display
// stops answering: the watch's line says that the save failed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/BackgroundWriter.h"
#include "platform/EndRequestWatch.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/TerminationSignals.h"
#include "platform/TestSwitches.h"
#include "tests/shell/BuiltSetGameTest.h"
#include "tests/support/BuiltSet.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualXServer.h"

// After the tests' own headers, whose names Xlib's macros would take.
#include "tests/shell/GameOnXServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = testenv::SteadyClock;

constexpr char kNotTakenLine[] =
    "the end request was not taken within 5 s (the display or a disk does not answer): the exit save was not made";

// Whether the process's main thread sits in poll, as it does while it waits for the server's reply.
bool MainThreadWaitsInPoll(pid_t pid) {
    const std::string call =
        testenv::ReadFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/syscall");
    const std::string number = call.substr(0, call.find(' '));
#ifdef SYS_poll
    if (number == std::to_string(SYS_poll)) {
        return true;
    }
#endif
    return number == std::to_string(SYS_ppoll);
}

// The server stops answering at the menu (the main loop has run frames) or as the game starts (before
// its window is up); SIGTERM comes once the main thread waits for the server. The game ends with 1 and
// the watch's line, its statistics as they were, the lock let go; with the server going on again, the
// next start runs. The 5 s are the game's own; the test's limits only guard against a hang.
TEST(StuckDisplayEndTest, ATerminationSignalEndsTheGameWhoseDisplayStoppedAnswering) {
    if (!platform::AreTestSwitchesBuiltIn() || !testenv::HasProgram("Xvfb")) {
        GTEST_SKIP() << "needs Xvfb and the test switches (the main loop's frames are logged only with them)";
    }
    ASSERT_TRUE(testenv::CopyBuiltSet());
    const fs::path stats = testenv::TestFolder() / "Stats.dat";
    const bool hadStats = fs::exists(stats);
    const std::string statsBefore = hadStats ? testenv::ReadFile(stats) : std::string();
    for (const bool atTheMenu : {true, false}) {
        SCOPED_TRACE(atTheMenu ? "at the menu" : "as the game starts");
        testenv::VirtualXServer server;
        ASSERT_TRUE(server.Start());
        const fs::path frames = testenv::TestFolder() / "frames.txt";
        const fs::path errors = testenv::TestFolder() / "stuck.txt";
        fs::remove(frames);
        const pid_t pid = testenv::StartChildProcess(
            {CAROMBLE_GAME_BINARY},
            {"DISPLAY=" + server.display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "CAROMBLE_WINDOWED=1",
             "CAROMBLE_SHORT_SPLASH=1", "CAROMBLE_PRESENT_GAPS=" + frames.string()},
            {.file = errors.string()});
        ASSERT_GT(pid, 0);
        if (atTheMenu) {
            // The log's first line is its heading; each frame of the main loop adds one.
            const bool framesRun = WaitWhileRunning(pid, [&] {
                const std::string log = fs::exists(frames) ? testenv::ReadFile(frames) : std::string();
                return log.find('\n') != std::string::npos && log.find('\n') + 1 < log.size();
            });
            if (!framesRun) {
                kill(pid, SIGKILL);
                server.End();
                FAIL() << "the main loop never ran: " << testenv::ReadFile(errors);
            }
        }
        server.Stop();
        const bool waits = WaitWhileRunning(pid, [&] { return MainThreadWaitsInPoll(pid); });
        kill(pid, SIGTERM);
        const int code = testenv::WaitForChildUntil(pid, Clock::now() + std::chrono::seconds(60));
        server.Continue();
        server.End();
        const std::string report = testenv::ReadFile(errors);
        EXPECT_TRUE(waits) << report;
        EXPECT_EQ(code, 1) << report;
        EXPECT_NE(report.find(kNotTakenLine), std::string::npos) << report;
        EXPECT_EQ(report.find("Sanitizer"), std::string::npos) << report;
        EXPECT_EQ(fs::exists(stats), hadStats);
        EXPECT_TRUE(!hadStats || testenv::ReadFile(stats) == statsBefore) << "Stats.dat changed";
        EXPECT_FALSE(testenv::GameLockIsHeld());
    }
    testenv::ExpectTheNextStartRuns();
}

}  // namespace

class StuckDisplayBoxTest : public BuiltSetGameTest {};

// The player closes the game, its exit save fails, and the box that says so is up when the display
// stops answering (the box never returns) and SIGTERM comes: the watch, on a short limit here, ends the
// game with 1 and says that the exit save failed, not that it was not made.
TEST_F(StuckDisplayBoxTest, TheWatchSaysTheExitSaveFailedWhenTheDisplayStopsUnderItsBox) {
    EXPECT_EXIT(
        {
            alarm(120);  // the hang guard
            platform::CatchTerminationSignals(true);
            platform::WatchEndRequests(std::chrono::milliseconds(300));
            std::unique_ptr<CApplication> game = CreateGameOnRunningClock();
            platform::FinishBackgroundSaves();
            platform::SetMessageBoxHook([](const char*, const char*, int) -> int {
                kill(getpid(), SIGTERM);
                for (;;) {
                    pause();
                }
            });
            platform::SetFolderNotWritableForTests(fs::current_path().string(), true);
            platform::NoteEndBegun();  // as the window's close does
            game.reset();
            std::_Exit(4);  // never reached: the box holds the end
        },
        ::testing::ExitedWithCode(1),
        "the end request was not taken within 0\\.3 s \\(the display or a disk does not answer\\): the exit save "
        "failed");
}
