// The game program under a window manager that does not carry out the request to show its window at
// once: one that took the window and keeps it hidden is waited for without end; one that left the
// request unread is asked again, and one that never reads any ends the start with a line saying so.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
using std::chrono::seconds;

// What the test's window manager does with the requests to map the root's children.
enum class Manner {
    Never,          // reads each and carries out none
    MapLater,       // maps each window once the delay has passed since its request
    TakeMapLater,   // frames each window at once (it is taken) and maps it once the delay has passed
    SecondRequest,  // leaves each window's first request as if unread and maps it at its second
};

// A window manager of the test's own, on a thread of its own.
class TestWindowManager {
public:
    TestWindowManager(const testenv::VirtualXServer& server, Manner manner, seconds delay = seconds(0))
        : display_(XOpenDisplay(server.display.c_str())), manner_(manner), delay_(delay) {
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
    // Requests for a window the window manager had already framed.
    int RequestsAfterTaken() const { return afterTaken_.load(); }
    // When the first request came; the epoch while none has.
    Clock::time_point FirstRequest() const {
        const std::lock_guard guard(mutex_);
        return first_;
    }

private:
    struct Pending {
        Clock::time_point due;
        int requests = 0;
        bool mapped = false;
    };

    void Serve() {
        const QuietXErrors quiet;  // a window the game destroyed meanwhile
        std::map<Window, Pending> windows;
        while (!stop_.load()) {
            pollfd readable{ConnectionNumber(display_), POLLIN, 0};
            (void)poll(&readable, 1, 10);
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == MapRequest) {
                    Take(event.xmaprequest.window, event.xmaprequest.parent, windows);
                }
            }
            for (auto& [window, pending] : windows) {
                if (!pending.mapped && pending.due <= Clock::now()) {
                    XMapWindow(display_, window);
                    XFlush(display_);
                    pending.mapped = true;
                }
            }
        }
    }

    void Take(Window window, Window parent, std::map<Window, Pending>& windows) {
        requests_.fetch_add(1);
        {
            const std::lock_guard guard(mutex_);
            if (first_ == Clock::time_point()) {
                first_ = Clock::now();
            }
        }
        if (parent != DefaultRootWindow(display_)) {
            afterTaken_.fetch_add(1);  // a request that came through one of the frames
            return;
        }
        Pending& pending = windows[window];
        ++pending.requests;
        switch (manner_) {
            case Manner::Never: pending.mapped = true; break;
            case Manner::MapLater:
                if (pending.requests == 1) {
                    pending.due = Clock::now() + delay_;
                }
                break;
            case Manner::TakeMapLater: {
                const Window frame =
                    XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 800, 600, 0, 0, 0);
                // A request the game's side makes for the framed window comes here, counted.
                XSelectInput(display_, frame, SubstructureRedirectMask);
                XReparentWindow(display_, window, frame, 0, 0);
                XMapWindow(display_, frame);
                XFlush(display_);
                pending.due = Clock::now() + delay_;
                break;
            }
            case Manner::SecondRequest:
                // The first stays as if unread; the second is carried out at once.
                pending.mapped = pending.requests != 2;
                pending.due = Clock::now();
                break;
        }
    }

    ::Display* display_;
    Manner manner_;
    seconds delay_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::atomic<int> afterTaken_{0};
    mutable std::mutex mutex_;
    Clock::time_point first_;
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

// A window manager that never reads the requests to show the game's window: the start, held in SDL's
// wait for the window to be mapped, asks again and ends after the limit (4 s here, 60 s for players)
// with 1 and the line, the lock let go. The game must have ended 30 s after the first request.
TEST_F(WindowShowWatchTest, AWindowNeverShownEndsTheStartWithALineSayingSo) {
    testenv::VirtualXServer server;
    ASSERT_TRUE(server.Start());
    int requests = 0;
    int code = -1;
    GameRun run;
    {
        const TestWindowManager manager(server, Manner::Never);
        ASSERT_TRUE(manager.Ready());
        run = StartGame(server, PlayScreen::Windowed, {"CAROMBLE_WINDOW_SHOW_LIMIT=4000"});
        ASSERT_TRUE(run.pid > 0 && run.other != nullptr);
        ASSERT_NE(manager.FirstRequest(), Clock::time_point()) << "the game asked to be shown";
        code = testenv::WaitForChildUntil(run.pid, manager.FirstRequest() + seconds(30));
        requests = manager.RequestsCome();
        XCloseDisplay(run.other);
    }
    if (code < 0) {
        kill(run.pid, SIGKILL);
        (void)testenv::WaitForChildUntil(run.pid, Clock::now() + seconds(30));
    }
    server.End();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(run.window, 0u);
    EXPECT_GE(requests, 2) << "the game asked again to be shown";
    EXPECT_EQ(Said(run),
              "The window manager did not show the game's window within 4 s of the request: the game ends.\n");
    EXPECT_FALSE(testenv::GameLockIsHeld());
    testenv::ExpectTheNextStartRuns();
}

// The game's run under the window manager, to its main loop, and its end on a termination signal.
struct ShownRun {
    bool runs = false;
    int code = -1;
    std::string said;
    int requests = 0;
    int requestsAfterTaken = 0;
};

ShownRun RunShown(Manner manner, seconds delay, const std::vector<std::string>& variables) {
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
    const ShownRun shown = RunShown(Manner::MapLater, seconds(3), {});
    EXPECT_TRUE(shown.runs) << shown.said;
    EXPECT_EQ(shown.code, 0) << shown.said;
    EXPECT_EQ(shown.said, "");
}

// A window manager that frames each window at once and shows it only long after the limit (4 s here;
// each window shown 10 s after its request, as a rule that puts the game on a workspace the player
// looks at later would): the game waits for it without end, runs its main loop and ends with 0 on a
// termination signal, never asking again for a window that was taken.
TEST_F(WindowShowWatchTest, AWindowTheWindowManagerTookIsWaitedForWithoutEnd) {
    const ShownRun shown = RunShown(Manner::TakeMapLater, seconds(10), {"CAROMBLE_WINDOW_SHOW_LIMIT=4000"});
    EXPECT_TRUE(shown.runs) << shown.said;
    EXPECT_EQ(shown.code, 0) << shown.said;
    EXPECT_EQ(shown.said, "");
    EXPECT_EQ(shown.requestsAfterTaken, 0) << "a taken window was asked for again";
}

// A window manager that leaves each window's first request unread (as openbox just after it took the
// root may) and carries out the second: the game asks again within seconds, runs its main loop well
// inside the limit and ends with 0 on a termination signal.
TEST_F(WindowShowWatchTest, ARequestLeftUnreadIsAskedAgain) {
    const ShownRun shown = RunShown(Manner::SecondRequest, seconds(0), {});
    EXPECT_TRUE(shown.runs) << shown.said;
    EXPECT_EQ(shown.code, 0) << shown.said;
    EXPECT_EQ(shown.said, "");
    EXPECT_GE(shown.requests, 4) << "each of the two windows asked for twice";
}

}  // namespace
