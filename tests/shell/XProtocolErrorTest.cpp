// The game program on a virtual X server where another client makes the server refuse its requests:
// it destroys the game's window (as `xdotool windowclose` does), or drags over it from a window that is
// gone or with a type no atom names.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/TestSwitches.h"
#include "tests/support/BuiltSet.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualXServer.h"

// After the tests' own headers, whose names Xlib's macros would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using Clock = testenv::SteadyClock;

bool Running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// The lines of the game's present-gap log: a heading, then one for each frame of the main loop.
size_t FramesRun(const fs::path& log) {
    const std::string text = fs::exists(log) ? testenv::ReadFile(log) : std::string();
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    return lines > 0 ? lines - 1 : 0;
}

// Waits while the game runs until it has run `count` frames of its main loop; false when it ended
// first or the hang guard ran out.
bool WaitForFrames(pid_t pid, const fs::path& log, size_t count) {
    const auto guard = Clock::now() + std::chrono::seconds(180);
    while (FramesRun(log) < count) {
        if (!Running(pid) || Clock::now() > guard) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The game's window among the root's children (no window manager reparents it); 0 when none is named so.
Window FindGameWindow(::Display* display) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (std::strcmp(name, "Caromble") == 0) {
                found = children[i];
            }
            XFree(name);
        }
    }
    XFree(children);
    return found;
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

// A drag that another program began over the game's window, its source window gone since: the game
// answers the source, which the server refuses.
void DragFromAGoneSource(::Display* display, Window window, Window source) {
    SendDragMessage(display, window, "XdndPosition", source, 0);
}

enum class Moment { AtTheMenu, InPlay };

struct GameRun {
    pid_t pid = -1;
    fs::path frames;
    fs::path errors;
    ::Display* other = nullptr;  // the test's own connection
    Window window = 0;           // the game's, once its main loop runs
};

// The game on the server, without leak checks (the OpenGL driver SDL loads for the window is unloaded
// before the check, which then cannot name the library that kept its blocks), and the test's own
// connection; the game's window is found once its main loop runs.
GameRun StartGame(const testenv::VirtualXServer& server) {
    GameRun run;
    run.frames = testenv::TestFolder() / "frames.txt";
    run.errors = testenv::TestFolder() / "errors.txt";
    fs::remove(run.frames);
    run.pid = testenv::StartChildProcess(
        {CAROMBLE_GAME_BINARY},
        {"DISPLAY=" + server.display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "CAROMBLE_WINDOWED=1",
         "CAROMBLE_SHORT_SPLASH=1", "CAROMBLE_PRESENT_GAPS=" + run.frames.string(),
         "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0"},
        {.file = run.errors.string()});
    run.other = XOpenDisplay(server.display.c_str());
    if (run.pid > 0 && run.other != nullptr && WaitForFrames(run.pid, run.frames, 2)) {
        run.window = FindGameWindow(run.other);
    }
    return run;
}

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
