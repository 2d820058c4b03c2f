// The game program on a virtual X server where another client makes the server refuse its requests:
// it destroys the game's window (as `xdotool windowclose` does; under a window manager, or the window
// manager's frame, or a window the game's was put into), or drags over it from a window that is gone or
// with a type no atom names.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/TestSwitches.h"
#include "tests/support/BuiltSet.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualXServer.h"

// After the tests' own headers, whose names Xlib's macros would take.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include "tests/shell/GameOnXServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = testenv::SteadyClock;

// The window's parent; 0 when it cannot be asked.
Window ParentOf(::Display* display, Window window) {
    const QuietXErrors quiet;
    Window parent = 0;
    (void)ChildrenOf(display, window, &parent);
    return parent;
}

// The root's child that holds the window: the window manager's frame around it.
Window FrameOf(::Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    for (Window parent = ParentOf(display, window); parent != 0 && parent != root; parent = ParentOf(display, window)) {
        window = parent;
    }
    return window;
}

// A key pressed and let go on the game's window, as a desktop tool types it.
void Type(::Display* display, Window window, KeySym key) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(display, key);
    for (const int type : {KeyPress, KeyRelease}) {
        event.xkey.type = type;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XSync(display, False);
}

// One message of a drag over the game's window: its source window and first offered type.
void SendDragMessage(::Display* display, Window window, const char* message, Window source, Atom type) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(source);
    event.xclient.data.l[2] = static_cast<long>(type);
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

// Drags begun over the game's window from sources that are gone, each saying its types are listed on
// it: the game asks each source for the list, which the server refuses, and asks nothing of its own
// window. Left in the connection's buffer.
void BeginDragsFromGoneSources(::Display* display, Window window, const std::vector<Window>& sources) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "XdndEnter", False);
    event.xclient.format = 32;
    event.xclient.data.l[1] = (5L << 24) | 1;  // the protocol's version 5; more types than three, on the source
    for (const Window source : sources) {
        event.xclient.data.l[0] = static_cast<long>(source);
        XSendEvent(display, window, False, NoEventMask, &event);
    }
}

// A drag that another program began over the game's window, its source window gone since: the game
// answers the source, which the server refuses.
void DragFromAGoneSource(::Display* display, Window window, Window source) {
    SendDragMessage(display, window, "XdndPosition", source, 0);
}

enum class Moment { AtTheMenu, InPlay };

class XProtocolErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::AreTestSwitchesBuiltIn() || !testenv::HasProgram("Xvfb")) {
            GTEST_SKIP() << "needs Xvfb and the test switches (the main loop's frames are logged only with them)";
        }
        ASSERT_TRUE(testenv::CopyBuiltSet());
    }
};

// At the menu and in play (the menu's Play, the player, the first round: Enter three times), another
// client destroys the game's window: the game ends as its close button ends it, with 0 at once, its
// statistics saved, nothing said, the lock let go; the next start runs. The limits only guard against
// a hang.
TEST_F(XProtocolErrorTest, AnotherClientDestroyingTheGamesWindowEndsItAsAClose) {
    const fs::path stats = testenv::TestFolder() / "Stats.dat";
    for (const Moment moment : {Moment::AtTheMenu, Moment::InPlay}) {
        SCOPED_TRACE(moment == Moment::AtTheMenu ? "at the menu" : "in play");
        fs::remove(stats);
        testenv::VirtualXServer server;
        ASSERT_TRUE(server.Start());
        const GameRun run = StartGame(server);
        ASSERT_TRUE(run.pid > 0 && run.other != nullptr);
        ::Display* other = run.other;
        const Window window = run.window;
        bool ready = window != 0;
        if (moment == Moment::InPlay) {
            for (int press = 0; press < 3 && ready; ++press) {
                Type(other, window, XK_Return);
                ready = WaitForFrames(run.pid, run.frames, FramesRun(run.frames) + 30);
            }
        }
        if (!ready || window == 0) {
            kill(run.pid, SIGKILL);
            waitpid(run.pid, nullptr, 0);
            XCloseDisplay(other);
            server.End();
            FAIL() << "the game's window never ran: " << testenv::ReadFile(run.errors);
        }
        XDestroyWindow(other, window);
        XSync(other, False);
        const int code = testenv::WaitForChildUntil(run.pid, Clock::now() + std::chrono::seconds(60));
        XCloseDisplay(other);
        server.End();
        const std::string report = testenv::ReadFile(run.errors);
        EXPECT_EQ(code, 0) << report;
        EXPECT_EQ(report, "") << "nothing is said";
        EXPECT_TRUE(fs::exists(stats)) << "the exit save was not made";
        EXPECT_FALSE(testenv::GameLockIsHeld());
    }
    testenv::ExpectTheNextStartRuns();
}

// Waits while the game runs until it has taken every event sent to its window so far: it answers a drag
// from a window of the test's, which is told of the answer. False when the game ended first or the hang
// guard ran out.
bool WaitUntilEventsTaken(const GameRun& run) {
    ::Display* display = run.other;
    const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    SendDragMessage(display, run.window, "XdndPosition", source, 0);
    const Atom status = XInternAtom(display, "XdndStatus", False);
    bool answered = false;
    (void)WaitWhileRunning(run.pid, [&] {
        XEvent event;
        while (!answered && XCheckTypedWindowEvent(display, source, ClientMessage, &event)) {
            answered = event.xclient.message_type == status;
        }
        return answered;
    });
    XDestroyWindow(display, source);
    return answered;
}

// Waits while the game runs until the window manager has put its window into a frame; false when the
// game ended first or the hang guard ran out.
bool WaitUntilFramed(pid_t pid, ::Display* display, Window window) {
    return WaitWhileRunning(pid, [&] {
        const Window parent = ParentOf(display, window);
        return parent != 0 && parent != DefaultRootWindow(display);
    });
}

// Whether the window manager shows the window full screen (it says so in the window's _NET_WM_STATE).
bool ShownFullScreen(::Display* display, Window window) {
    const QuietXErrors quiet;
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool shown = false;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 32, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        const auto* states = reinterpret_cast<const unsigned long*>(data);
        shown = std::find(states, states + count, fullScreen) != states + count;
    }
    if (data != nullptr) {
        XFree(data);
    }
    return shown;
}

// Waits while the game runs until its window is full screen; false when the game ended first or the
// hang guard ran out.
bool WaitUntilFullScreen(pid_t pid, ::Display* display, Window window) {
    return WaitWhileRunning(pid, [&] { return ShownFullScreen(display, window); });
}

// How another client ends the game's window.
enum class Destruction {
    Window,             // destroys the window itself
    Frame,              // destroys the window manager's frame around it
    ReparentingClient,  // puts the window into one of its own, then ends
    AfterUnmapping,     // unmaps it, and once the game has taken that, destroys it
    WithABurst,  // many drags from sources that are gone, the game's questions refused, then the window destroyed
};

constexpr int kBurstSources = 200;

void Destroy(const testenv::VirtualXServer& server, const GameRun& run, Destruction how) {
    const QuietXErrors quiet;
    ::Display* other = run.other;
    const Window root = DefaultRootWindow(other);
    switch (how) {
        case Destruction::Window: XDestroyWindow(other, run.window); break;
        case Destruction::Frame: XDestroyWindow(other, FrameOf(other, run.window)); break;
        case Destruction::ReparentingClient: {
            ::Display* client = XOpenDisplay(server.display.c_str());
            ASSERT_NE(client, nullptr);
            const Window holder = XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 800, 600, 0, 0, 0);
            XMapWindow(client, holder);
            XSync(client, False);
            // The client ends right after: the window manager has no time to take the game's window back.
            XReparentWindow(client, run.window, holder, 0, 0);
            XCloseDisplay(client);
            break;
        }
        case Destruction::AfterUnmapping:
            XUnmapWindow(other, run.window);
            // From the unmapping on, the game draws nothing more that the server could refuse.
            ASSERT_TRUE(WaitUntilEventsTaken(run));
            XDestroyWindow(other, run.window);
            break;
        case Destruction::WithABurst: {
            std::vector<Window> sources;
            for (int i = 0; i < kBurstSources; ++i) {
                sources.push_back(XCreateSimpleWindow(other, root, 0, 0, 1, 1, 0, 0, 0));
            }
            for (const Window source : sources) {
                XDestroyWindow(other, source);
            }
            BeginDragsFromGoneSources(other, run.window, sources);
            XDestroyWindow(other, run.window);
            break;
        }
    }
    XSync(other, False);
}

enum class When {
    InTheMainLoop,
    // While the start shows its pictures (the whole splash, the messages pumped): the game, not yet
    // made, ends at once from the pump, without an exit save (nothing has been played). The splash is
    // held (its wait lasts until the window's end), so that a busy machine, its window manager slow to
    // frame the window and make it full screen, still has the window destroyed during the start.
    DuringTheStart,
};

struct DestructionRow {
    const char* name;
    const char* windowManager;  // none when null
    PlayScreen screen;
    Destruction how;
    When when = When::InTheMainLoop;
};

// Each row on a server of its own: the game ends as its close button ends it, with 0, the exit save made
// (from the main loop), the lock let go, nothing said of its own window. The limit only guards against a
// hang.
void ExpectEachEndsAsAClose(std::span<const DestructionRow> rows) {
    ASSERT_TRUE(platform::AreTestSwitchesBuiltIn());  // the fixture skips without them: the start is held by one
    const fs::path stats = testenv::TestFolder() / "Stats.dat";
    for (const DestructionRow& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(stats);
        testenv::VirtualXServer server;
        ASSERT_TRUE(server.Start());
        if (row.windowManager != nullptr && !server.StartWindowManager(row.windowManager)) {
            server.End();
            FAIL() << row.windowManager << " did not take the server";
        }
        const GameRun run = row.when == When::DuringTheStart
                                ? StartGame(server, row.screen, {"CAROMBLE_HELD_SPLASH=1"}, Splash::Whole)
                                : StartGame(server, row.screen);
        ASSERT_TRUE(run.pid > 0 && run.other != nullptr);
        // Under the window manager, once it has framed the window and, for full screen, made it so.
        const bool ready = run.window != 0 &&
                           (row.windowManager == nullptr || WaitUntilFramed(run.pid, run.other, run.window)) &&
                           (row.screen == PlayScreen::Windowed || WaitUntilFullScreen(run.pid, run.other, run.window));
        if (!ready) {
            kill(run.pid, SIGKILL);
            waitpid(run.pid, nullptr, 0);
            XCloseDisplay(run.other);
            server.End();
            FAIL() << "the game's window never ran: " << testenv::ReadFile(run.errors);
        }
        // The main loop logs its frames: none yet, the start still runs.
        const bool inTheStart = FramesRun(run.frames) == 0;
        Destroy(server, run, row.how);
        const int code = testenv::WaitForChildUntil(run.pid, Clock::now() + std::chrono::seconds(60));
        XCloseDisplay(run.other);
        server.End();
        const std::string report = Said(run);
        EXPECT_EQ(code, 0) << report;
        if (row.when == When::DuringTheStart) {
            // Only the main loop's close makes the exit save.
            EXPECT_TRUE(inTheStart && !fs::exists(stats)) << "the start was over before the window was destroyed";
        } else {
            EXPECT_TRUE(fs::exists(stats)) << "the exit save was not made";
        }
        EXPECT_FALSE(testenv::GameLockIsHeld());
        if (row.how != Destruction::WithABurst) {
            EXPECT_EQ(report, "") << "nothing is said";
            continue;
        }
        // Only the sources are said, each on a line of its own.
        char game[32];
        std::snprintf(game, sizeof game, "0x%lx)", run.window);
        size_t lines = 0;
        for (size_t at = 0; at < report.size(); at = report.find('\n', at) + 1, ++lines) {
            const std::string line = report.substr(at, report.find('\n', at) - at);
            EXPECT_TRUE(line.starts_with("The X server refused a request on a window that is not the game's "
                                         "(BadWindow, request 20.0, resource 0x") &&
                        line.find(game) == std::string::npos && line.ends_with("): the game goes on."))
                << line;
        }
        EXPECT_LE(lines, static_cast<size_t>(kBurstSources)) << report;
    }
    testenv::ExpectTheNextStartRuns();
}

// Under a window manager that reparents the game's window into a frame (only once it has done so), the
// window, its frame or the window of a client that took it destroyed: SDL is never asked to destroy the
// window, which it would hide first, waiting for good for the server to say it was unmapped; nor, when
// the start ends there, to end its video, which destroys the window the same way.
TEST_F(XProtocolErrorTest, TheGamesWindowDestroyedUnderAWindowManagerEndsTheGameAsAClose) {
    if (!testenv::HasProgram("openbox")) {
        GTEST_SKIP() << "needs openbox (tools/install-deps.sh installs it)";
    }
    const DestructionRow rows[] = {
        {"windowed", "openbox", PlayScreen::Windowed, Destruction::Window},
        {"full screen", "openbox", PlayScreen::FullScreen, Destruction::Window},
        {"the frame destroyed", "openbox", PlayScreen::Windowed, Destruction::Frame},
        {"full screen, the frame destroyed", "openbox", PlayScreen::FullScreen, Destruction::Frame},
        {"a reparenting client that ends", "openbox", PlayScreen::Windowed, Destruction::ReparentingClient},
        {"full screen, during the start", "openbox", PlayScreen::FullScreen, Destruction::Window, When::DuringTheStart},
    };
    ExpectEachEndsAsAClose(rows);
}

// Without a window manager, the game's window destroyed where no refused request may tell it: while it is
// unmapped (nothing is drawn), or among a burst of other windows' errors, more than the game keeps between
// two pumps.
TEST_F(XProtocolErrorTest, TheGamesWindowDestroyedUnseenEndsTheGameAsAClose) {
    const DestructionRow rows[] = {
        {"unmapped, then destroyed", nullptr, PlayScreen::Windowed, Destruction::AfterUnmapping},
        {"a burst of other windows' errors with it", nullptr, PlayScreen::Windowed, Destruction::WithABurst},
    };
    ExpectEachEndsAsAClose(rows);
}

// The exit save fails once another client has destroyed the game's window: the box that tells the
// player comes up without the gone window as its parent (its process would end at its first X error)
// and waits for the answer; the game then ends with 0.
TEST_F(XProtocolErrorTest, TheBoxOfAFailedExitSaveShowsAfterTheGamesWindowWasDestroyed) {
    ASSERT_TRUE(platform::AreTestSwitchesBuiltIn());  // the fixture skips without them: the save fails by one
    testenv::VirtualXServer server;
    ASSERT_TRUE(server.Start());
    const GameRun run = StartGame(server, PlayScreen::Windowed, {"CAROMBLE_SAVE_FAULT=Stats.dat:1:enospc"});
    ASSERT_TRUE(run.pid > 0 && run.other != nullptr);
    Window box = 0;
    if (run.window != 0) {
        Destroy(server, run, Destruction::Window);
        (void)WaitWhileRunning(
            run.pid, [&] { return (box = FindShownWindow(run.other, DefaultRootWindow(run.other), "Error")) != 0; });
    }
    const bool waited = box != 0 && Running(run.pid);
    if (box != 0) {
        const QuietXErrors quiet;  // a box that ended on its own is gone
        Type(run.other, box, XK_Return);
    }
    const int code = testenv::WaitForChildUntil(run.pid, Clock::now() + std::chrono::seconds(60));
    XCloseDisplay(run.other);
    server.End();
    const std::string report = testenv::ReadFile(run.errors);
    ASSERT_NE(run.window, 0u) << report;
    EXPECT_TRUE(waited) << "the box did not wait for its answer: " << report;
    EXPECT_EQ(report.find("a box"), std::string::npos) << report;
    EXPECT_EQ(code, 0) << report;
    EXPECT_FALSE(testenv::GameLockIsHeld());
}

// A drag over the game's window whose source window has gone: the server refuses the game's answers to
// it; the game says so once, on one line, and plays on until a termination signal ends it with 0.
TEST_F(XProtocolErrorTest, AnErrorOnAWindowThatIsNotTheGamesIsSaidOnceAndPlayGoesOn) {
    testenv::VirtualXServer server;
    ASSERT_TRUE(server.Start());
    const GameRun run = StartGame(server);
    ASSERT_TRUE(run.pid > 0 && run.other != nullptr);
    bool ready = run.window != 0;
    // A window of this client's, destroyed: its id names nothing now.
    const Window source = XCreateSimpleWindow(run.other, DefaultRootWindow(run.other), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(run.other, source);
    for (int drag = 0; drag < 3 && ready && run.window != 0; ++drag) {
        DragFromAGoneSource(run.other, run.window, source);
        ready = WaitForFrames(run.pid, run.frames, FramesRun(run.frames) + 10);
    }
    const bool running = Running(run.pid);
    kill(run.pid, SIGTERM);
    const int code = testenv::WaitForChildUntil(run.pid, Clock::now() + std::chrono::seconds(60));
    XCloseDisplay(run.other);
    server.End();
    const std::string report = testenv::ReadFile(run.errors);
    ASSERT_NE(run.window, 0u) << report;
    EXPECT_TRUE(ready && running) << report;
    EXPECT_EQ(code, 0) << report;
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", source);
    EXPECT_EQ(report,
              "The X server refused a request on a window that is not the game's (BadWindow, request 25.0, "
              "resource " +
                  std::string(id) + "): the game goes on.\n");
    EXPECT_FALSE(testenv::GameLockIsHeld());
}

// A drag that offers a type whose atom names nothing: the server refuses the game's question for the
// type's name (BadAtom), which is no window's error. The game ends as on a lost display, with 1 and a
// line naming the error (SDL goes on with the failed answer and crashes before the next pump; the
// crash ends the game with the same line).
TEST_F(XProtocolErrorTest, AnyOtherErrorEndsTheGameWithOneAndALineNamingIt) {
    testenv::VirtualXServer server;
    ASSERT_TRUE(server.Start());
    const GameRun run = StartGame(server);
    ASSERT_TRUE(run.pid > 0 && run.other != nullptr);
    constexpr Atom kNoAtom = 0x7ffffff;
    if (run.window != 0) {
        SendDragMessage(run.other, run.window, "XdndEnter", run.window, kNoAtom);
        // Seen to end by the wait while it runs (the guard against a hang aside); the code is still read after.
        (void)WaitWhileRunning(run.pid, [] { return false; });
        EXPECT_FALSE(Running(run.pid));
    }
    const int code = testenv::WaitForChildUntil(run.pid, Clock::now() + std::chrono::seconds(60));
    XCloseDisplay(run.other);
    server.End();
    const std::string report = testenv::ReadFile(run.errors);
    ASSERT_NE(run.window, 0u) << report;
    EXPECT_EQ(code, 1) << report;
    EXPECT_EQ(report, "The X server refused a request (BadAtom, request 17.0, resource 0x7ffffff): the game ends.\n");
    EXPECT_FALSE(testenv::GameLockIsHeld());
    testenv::ExpectTheNextStartRuns();
}

}  // namespace
