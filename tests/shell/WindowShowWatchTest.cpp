// The game program under a window manager that does not carry out the request to show its window at
// once: one that took the window and keeps it hidden is waited for without end (a signal meanwhile ends
// the game with a line naming that wait); one that left the request unread is asked again, and one that
// never reads any ends the start with a line saying so.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include "platform/TestSwitches.h"
#include "tests/support/BuiltSet.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWindowManager.h"
#include "tests/support/VirtualXServer.h"

// After the tests' own headers, whose names Xlib's macros would take.
#include <X11/Xlib.h>
#include "tests/shell/GameOnXServer.h"

namespace {

using Clock = testenv::SteadyClock;
using std::chrono::seconds;

using testenv::MapManner;
using testenv::TestWindowManager;

class WindowShowWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::AreTestSwitchesBuiltIn() || !testenv::HasProgram("Xvfb")) {
            GTEST_SKIP() << "needs Xvfb and the test switches (the main loop's frames are logged only with them)";
        }
        ASSERT_TRUE(testenv::CopyBuiltSet());
    }
};

// A limit the renderer's loading of the OpenGL driver, counted in it, stays far below even on a loaded
// machine (the fixture skips without the test switches).
const std::string kLimitAboveLoading = "CAROMBLE_WINDOW_SHOW_LIMIT=20000";
// The switch that names a thread of the watch that cannot be made.
const std::string kUnmadeThread = "CAROMBLE_UNMADE_WATCH_THREAD=";

// The game on the server as StartGame starts it, with the variables given besides (each in place of the
// default of its name), without waiting for its main loop, which it never reaches here; its standard error
// goes to the file.
pid_t StartUnshownGame(const testenv::VirtualXServer& server, const std::filesystem::path& errors,
                       const std::vector<std::string>& variables = {}) {
    std::vector<std::string> environment = {"DISPLAY=" + server.display,
                                            "SDL_VIDEODRIVER=x11",
                                            "SDL_AUDIODRIVER=dummy",
                                            "CAROMBLE_WINDOWED=1",
                                            "CAROMBLE_SHORT_SPLASH=1",
                                            "CAROMBLE_WINDOW_SHOW_LIMIT=4000",
                                            "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0"};
    for (const std::string& variable : variables) {
        const std::string name = variable.substr(0, variable.find('=') + 1);
        std::erase_if(environment, [&name](const std::string& set) { return set.rfind(name, 0) == 0; });
        environment.push_back(variable);
    }
    return testenv::StartChildProcess({CAROMBLE_GAME_BINARY}, environment, {.file = errors.string()});
}

// A window manager that never reads the requests to show the game's window: the start, held in SDL's
// wait for the window to be mapped, asks again and ends after the limit (4 s here, 60 s for players)
// with 1 and the line, the lock let go. The game must have ended 30 s after the first request.
TEST_F(WindowShowWatchTest, AWindowNeverShownEndsTheStartWithALineSayingSo) {
    testenv::VirtualXServer server;
    ASSERT_TRUE(server.Start());
    const std::filesystem::path errors = testenv::TestFolder() / "errors.txt";
    int requests = 0;
    int code = -1;
    {
        const TestWindowManager manager(server, MapManner::Never);
        ASSERT_TRUE(manager.Ready());
        const pid_t pid = StartUnshownGame(server, errors);
        ASSERT_GT(pid, 0);
        const bool asked =
            WaitWhileRunning(pid, [&] { return manager.FirstRequest() != testenv::SteadyClock::time_point(); });
        code = testenv::WaitForChildUntil(pid, (asked ? manager.FirstRequest() : Clock::now()) + seconds(30));
        requests = manager.RequestsCome();
    }
    server.End();
    EXPECT_EQ(code, 1);
    EXPECT_GE(requests, 2) << "the game asked again to be shown";
    EXPECT_EQ(testenv::ReadFile(errors),
              "The window manager did not show the game's window within 4 s of the request: the game ends.\n");
    EXPECT_FALSE(testenv::GameLockIsHeld());
    if (code >= 0) {  // a start the guard ended has failed already
        testenv::ExpectTheNextStartRuns();
    }
}

// A window manager that frames the game's window at once and keeps it hidden for good (a rule that puts the
// game on a workspace nobody looks at): a termination signal during that wait ends the game on the end
// watch's limit with 1, its line naming the hidden window, the lock let go.
TEST_F(WindowShowWatchTest, ASignalWhileTheWindowIsKeptHiddenEndsWithALineNamingIt) {
    testenv::VirtualXServer server;
    ASSERT_TRUE(server.Start());
    const std::filesystem::path errors = testenv::TestFolder() / "errors.txt";
    int code = -1;
    {
        const TestWindowManager manager(server, MapManner::TakeMapLater, seconds(3600));
        ASSERT_TRUE(manager.Ready());
        const pid_t pid = StartUnshownGame(server, errors, {kLimitAboveLoading});
        ASSERT_GT(pid, 0);
        if (WaitWhileRunning(pid, [&] { return manager.FirstRequest() != testenv::SteadyClock::time_point(); })) {
            kill(pid, SIGTERM);
        }
        code = testenv::WaitForChildUntil(pid, Clock::now() + seconds(60));
    }
    server.End();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(testenv::ReadFile(errors),
              "the end request was not taken within 5 s (the window manager keeps the game's "
              "window hidden): the exit save was not made\n");
    EXPECT_FALSE(testenv::GameLockIsHeld());
}

// A thread of the watch that cannot be made (a limit of processes reached; the test switch stands for it):
// the start ends before the window is asked for, with 1 and a line saying so, the lock let go. It must
// have ended within 120 s.
TEST_F(WindowShowWatchTest, AWatchThatCannotBeMadeEndsTheStartWithALineSayingSo) {
    for (const char* thread : {"asker", "counter"}) {
        SCOPED_TRACE(thread);
        testenv::VirtualXServer server;
        ASSERT_TRUE(server.Start());
        const std::filesystem::path errors = testenv::TestFolder() / "errors.txt";
        const pid_t pid = StartUnshownGame(server, errors, {kUnmadeThread + thread});
        ASSERT_GT(pid, 0);
        const int code = testenv::WaitForChildUntil(pid, Clock::now() + seconds(120));
        server.End();
        EXPECT_EQ(code, 1);
        EXPECT_EQ(testenv::ReadFile(errors),
                  "The game's window cannot be shown: no thread can be made to watch the request to show it "
                  "(Resource temporarily unavailable): the game ends.\n");
        EXPECT_FALSE(testenv::GameLockIsHeld());
    }
}

// The game's run under the window manager, to its main loop, and its end on a termination signal.
struct ShownRun {
    bool runs = false;
    int code = -1;
    std::string said;
    int requests = 0;
    int requestsAfterTaken = 0;
};

ShownRun RunShown(MapManner manner, seconds delay, const std::vector<std::string>& variables) {
    ShownRun shown;
    testenv::VirtualXServer server;
    if (!server.Start()) {
        ADD_FAILURE() << "no X server";
        return shown;
    }
    GameRun run;
    {
        const TestWindowManager manager(server, manner, delay);
        EXPECT_TRUE(manager.Ready());
        run = StartGame(server, PlayScreen::Windowed, variables);
        if (run.pid > 0 && run.other != nullptr) {
            shown.runs = run.window != 0 && Running(run.pid);
            kill(run.pid, SIGTERM);
            shown.code = testenv::WaitForChildUntil(run.pid, Clock::now() + seconds(60));
            XCloseDisplay(run.other);
        }
        shown.requests = manager.RequestsCome();
        shown.requestsAfterTaken = manager.RequestsAfterTaken();
    }
    server.End();
    shown.said = Said(run);
    EXPECT_FALSE(testenv::GameLockIsHeld());
    return shown;
}

// A window manager that shows each window 3 s after the request (the window is made twice at the start):
// the game is waited for, runs its main loop, and ends with 0 on a termination signal, nothing said.
TEST_F(WindowShowWatchTest, AWindowManagerSlowToShowTheWindowIsWaitedFor) {
    const ShownRun shown = RunShown(MapManner::MapLater, seconds(3), {});
    EXPECT_TRUE(shown.runs) << shown.said;
    EXPECT_EQ(shown.code, 0) << shown.said;
    EXPECT_EQ(shown.said, "");
}

// A window manager that frames each window at once and shows it only long after the limit (20 s here;
// each window shown 30 s after its request, as a rule that puts the game on a workspace the player
// looks at later would): the game waits for it without end, runs its main loop and ends with 0 on
// a termination signal, never asking again for a window that was taken.
TEST_F(WindowShowWatchTest, AWindowTheWindowManagerTookIsWaitedForWithoutEnd) {
    const ShownRun shown = RunShown(MapManner::TakeMapLater, seconds(30), {kLimitAboveLoading});
    EXPECT_TRUE(shown.runs) << shown.said;
    EXPECT_EQ(shown.code, 0) << shown.said;
    EXPECT_EQ(shown.said, "");
    EXPECT_EQ(shown.requestsAfterTaken, 0) << "a taken window was asked for again";
}

// A window manager that leaves each window's first request unread (as openbox just after it took the
// root may) and carries out the second: the game asks again within seconds, runs its main loop well
// inside the limit and ends with 0 on a termination signal.
TEST_F(WindowShowWatchTest, ARequestLeftUnreadIsAskedAgain) {
    const ShownRun shown = RunShown(MapManner::SecondRequest, seconds(0), {});
    EXPECT_TRUE(shown.runs) << shown.said;
    EXPECT_EQ(shown.code, 0) << shown.said;
    EXPECT_EQ(shown.said, "");
    EXPECT_GE(shown.requests, 4) << "each of the two windows asked for twice";
}

}  // namespace
