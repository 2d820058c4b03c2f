// The game program under a window manager on a virtual X server, another window focused, the pointer
// swept over the game's window (a move queued for each step), then a termination signal, as a logout
// sends it: the game ends with 0 and its exit save made.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/TestSwitches.h"
#include "tests/support/BuiltSet.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualXServer.h"

// After the tests' own headers, whose names Xlib's macros would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "tests/shell/GameOnXServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = testenv::SteadyClock;

constexpr int kMoves = 500;

bool IsShown(::Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

Window FocusedWindow(::Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

// Whether the game's main thread sleeps in its pump: a relative sleep on the real-time clock (its paced
// frames wait on the monotonic clock until a deadline), as an inactive window's pump does.
bool MainThreadSleepsInThePump(pid_t pid) {
    const std::string call =
        testenv::ReadFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/syscall");
    return call.rfind("230 0x0 0x0 ", 0) == 0;  // clock_nanosleep(CLOCK_REALTIME, no flags, ...)
}

// How often the game's main thread has given up the processor of its own accord: once for each sleep.
long SleepsOfTheMainThread(pid_t pid) {
    const std::string status =
        testenv::ReadFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    const std::string field = "voluntary_ctxt_switches:";
    const size_t at = status.find(field);
    return at == std::string::npos ? -1 : std::stol(status.substr(at + field.size()));
}

// At the menu under openbox, another window takes the focus; once the game's window is inactive (its
// pump sleeps), the pointer sweeps over it, 500 steps, and SIGTERM follows at once. The game ends with 0,
// its statistics saved, nothing said, the lock let go. The limits only guard against a hang.
TEST(UnfocusedEndTest, ASweptUnfocusedGameEndsOnASignalWithItsExitSave) {
    if (!platform::AreTestSwitchesBuiltIn() || !testenv::HasProgram("Xvfb") || !testenv::HasProgram("openbox")) {
        GTEST_SKIP() << "needs Xvfb, openbox and the test switches (the main loop's frames are logged only with them)";
    }
    ASSERT_TRUE(testenv::CopyBuiltSet());
    const fs::path stats = testenv::TestFolder() / "Stats.dat";
    fs::remove(stats);
    testenv::VirtualXServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.StartWindowManager("openbox"));
    // At the menu once its main loop runs frames.
    const GameRun run = StartGame(server);
    ASSERT_GT(run.pid, 0);
    const pid_t pid = run.pid;
    ::Display* other = run.other;
    const Window game = run.window;
    Window focused = 0;
    bool inactive = false;
    if (other != nullptr && game != 0) {
        // Another program's small window in the screen's far corner, away from the sweep, takes the focus.
        focused = XCreateSimpleWindow(other, DefaultRootWindow(other), 600, 440, 30, 30, 0, 0, 0);
        XSizeHints hints;
        std::memset(&hints, 0, sizeof hints);
        hints.flags = USPosition;
        hints.x = 600;
        hints.y = 440;
        XSetWMNormalHints(other, focused, &hints);
        XMapWindow(other, focused);
        XSync(other, False);
        inactive = WaitWhileRunning(pid, [&] { return IsShown(other, focused); });
        if (inactive) {
            XSetInputFocus(other, focused, RevertToParent, CurrentTime);
            XSync(other, False);
            inactive = WaitWhileRunning(pid, [&] { return FocusedWindow(other) == focused; }) &&
                       WaitWhileRunning(pid, [&] { return MainThreadSleepsInThePump(pid); });
        }
    }
    if (inactive) {
        for (int move = 0; move < kMoves; ++move) {
            XWarpPointer(other, None, game, 0, 0, 0, 0, 20 + (move * 7) % 400, 60 + move % 200);
        }
        XSync(other, False);
        // The server has sent the moves; the game has read them once its main thread has woken from a
        // sleep and slept again (its pump reads all that has come at each look at the queue).
        const long sleeps = SleepsOfTheMainThread(pid);
        inactive = WaitWhileRunning(pid, [&] { return SleepsOfTheMainThread(pid) >= sleeps + 3; });
    }
    kill(pid, SIGTERM);
    const int code = testenv::WaitForChildUntil(pid, Clock::now() + std::chrono::seconds(60));
    if (other != nullptr) {
        XCloseDisplay(other);
    }
    server.End();
    const std::string report = testenv::ReadFile(run.errors);
    ASSERT_TRUE(inactive) << "the game never ran inactive under the window manager: " << report;
    EXPECT_EQ(code, 0) << report;
    EXPECT_EQ(report, "") << "nothing is said";
    EXPECT_TRUE(fs::exists(stats)) << "the exit save was not made";
    EXPECT_FALSE(testenv::GameLockIsHeld());
}

}  // namespace
