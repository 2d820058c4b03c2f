// The game program under a window manager that does not carry out the request to show its window (as
// openbox, started at the same moment as the game, may leave it unread for good): the start ends with a
// line saying so instead of waiting unseen for good; a window manager that is only slow is waited for.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <poll.h>
#include <sys/wait.h>

#include "platform/TestSwitches.h"
#include "tests/support/BuiltSet.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualXServer.h"

// After the tests' own headers, whose names Xlib's macros would take.
#include <X11/Xlib.h>
#include "tests/shell/GameOnXServer.h"

namespace {

using Clock = testenv::SteadyClock;

// A window manager of the test's own: it takes the requests to map the root's children and carries
// each out once `delay` has passed since it came, or never.
class TestWindowManager {
public:
    TestWindowManager(const testenv::VirtualXServer& server, std::optional<std::chrono::seconds> delay)
        : display_(XOpenDisplay(server.display.c_str())), delay_(delay) {
        if (display_ == nullptr) {
            return;
        }
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureRedirectMask);
        XSync(display_, False);
        serving_ = std::thread([this] { Serve(); });
    }
    ~TestWindowManager() {
        stop_.store(true);
        if (serving_.joinable()) {
            serving_.join();
        }
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    TestWindowManager(const TestWindowManager&) = delete;
    TestWindowManager& operator=(const TestWindowManager&) = delete;

    bool Ready() const { return display_ != nullptr; }
    int RequestsCome() const { return requests_.load(); }

private:
    void Serve() {
        const QuietXErrors quiet;  // a window the game destroyed meanwhile
        std::deque<std::pair<Window, Clock::time_point>> waiting;
        while (!stop_.load()) {
            pollfd readable{ConnectionNumber(display_), POLLIN, 0};
            (void)poll(&readable, 1, 10);
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == MapRequest) {
                    requests_.fetch_add(1);
                    waiting.emplace_back(event.xmaprequest.window, Clock::now());
                }
            }
            while (delay_.has_value() && !waiting.empty() && Clock::now() - waiting.front().second >= *delay_) {
                XMapWindow(display_, waiting.front().first);
                XFlush(display_);
                waiting.pop_front();
            }
        }
    }

    ::Display* display_;
    std::optional<std::chrono::seconds> delay_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread serving_;
};

class WindowShowWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::AreTestSwitchesBuiltIn() || !testenv::HasProgram("Xvfb")) {
            GTEST_SKIP() << "needs Xvfb and the test switches (the main loop's frames are logged only with them)";
        }
        ASSERT_TRUE(testenv::CopyBuiltSet());
    }
};

// A window manager that never shows the game's window: the start, held in SDL's wait for the window to
// be mapped, ends after the limit (60 s) with 1 and the line, the lock let go. The guard only guards
// against a hang.
TEST_F(WindowShowWatchTest, AWindowNeverShownEndsTheStartWithALineSayingSo) {
    testenv::VirtualXServer server;
    ASSERT_TRUE(server.Start());
    int requests = 0;
    GameRun run;
    {
        const TestWindowManager manager(server, std::nullopt);
        ASSERT_TRUE(manager.Ready());
        run = StartGame(server);
        ASSERT_TRUE(run.pid > 0 && run.other != nullptr);
        const int code = testenv::WaitForChildUntil(run.pid, Clock::now() + std::chrono::seconds(300));
        requests = manager.RequestsCome();
        XCloseDisplay(run.other);
        EXPECT_EQ(code, 1);
    }
    server.End();
    EXPECT_EQ(run.window, 0u);
    EXPECT_EQ(requests, 1) << "the game asked once to be shown";
    EXPECT_EQ(Said(run),
              "The window manager did not show the game's window within 60 s of the request: the game ends.\n");
    EXPECT_FALSE(testenv::GameLockIsHeld());
    testenv::ExpectTheNextStartRuns();
}

// A window manager that shows each window 3 s after the request (the window is made twice at the start):
// the game is waited for, runs its main loop, and ends with 0 on a termination signal, nothing said.
TEST_F(WindowShowWatchTest, AWindowManagerSlowToShowTheWindowIsWaitedFor) {
    testenv::VirtualXServer server;
    ASSERT_TRUE(server.Start());
    GameRun run;
    bool runs = false;
    int code = 0;
    {
        const TestWindowManager manager(server, std::chrono::seconds(3));
        ASSERT_TRUE(manager.Ready());
        run = StartGame(server);
        ASSERT_TRUE(run.pid > 0 && run.other != nullptr);
        runs = run.window != 0 && Running(run.pid);
        kill(run.pid, SIGTERM);
        code = testenv::WaitForChildUntil(run.pid, Clock::now() + std::chrono::seconds(60));
        XCloseDisplay(run.other);
    }
    server.End();
    EXPECT_TRUE(runs) << Said(run);
    EXPECT_EQ(code, 0) << Said(run);
    EXPECT_EQ(Said(run), "");
    EXPECT_FALSE(testenv::GameLockIsHeld());
}

}  // namespace
