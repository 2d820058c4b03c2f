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

// While it lives, the test's requests on windows that another client may have destroyed meanwhile are
// refused quietly (Xlib's own handler would end the test program); the handler before comes back after.
class QuietXErrors {
public:
    QuietXErrors() : previous_(XSetErrorHandler(&Ignore)) {}
    ~QuietXErrors() { XSetErrorHandler(previous_); }
    QuietXErrors(const QuietXErrors&) = delete;
    QuietXErrors& operator=(const QuietXErrors&) = delete;

private:
    static int Ignore(::Display* /*display*/, XErrorEvent* /*event*/) { return 0; }
    XErrorHandler previous_;
};

// The window's children, in stacking order; none when it cannot be asked.
std::vector<Window> ChildrenOf(::Display* display, Window window, Window* parent = nullptr) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    if (XQueryTree(display, window, &root, &up, &children, &count) == 0) {
        return found;
    }
    found.assign(children, children + count);
    if (children != nullptr) {
        XFree(children);
    }
    if (parent != nullptr) {
        *parent = up;
    }
    return found;
}

// The shown window of that name anywhere under `under` (a window manager puts the game's inside its
// frame); 0 when none is.
Window FindShownWindow(::Display* display, Window under, const char* wanted) {
    const QuietXErrors quiet;
    for (const Window child : ChildrenOf(display, under)) {
        // A box names its window in UTF-8, which XFetchName does not read.
        XTextProperty name{};
        bool named = false;
        if (XGetWMName(display, child, &name) != 0 && name.value != nullptr) {
            named = std::string_view(reinterpret_cast<const char*>(name.value), name.nitems) == wanted;
            XFree(name.value);
        }
        XWindowAttributes attributes;
        if (named && XGetWindowAttributes(display, child, &attributes) != 0 && attributes.map_state == IsViewable) {
            return child;
        }
        if (const Window inside = FindShownWindow(display, child, wanted); inside != 0) {
            return inside;
        }
    }
    return 0;
}

Window FindGameWindow(::Display* display) { return FindShownWindow(display, DefaultRootWindow(display), "Caromble"); }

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

struct GameRun {
    pid_t pid = -1;
    fs::path frames;
    fs::path errors;
    ::Display* other = nullptr;  // the test's own connection
    Window window = 0;           // the game's, once its main loop runs
};

enum class Screen { Windowed, FullScreen };

// The game on the server, without leak checks (the OpenGL driver SDL loads for the window is unloaded
// before the check, which then cannot name the library that kept its blocks), and the test's own
// connection; the game's window is found once its main loop runs. Full screen play is shown in a window
// unless asked for; `variables` come on top.
GameRun StartGame(const testenv::VirtualXServer& server, Screen screen = Screen::Windowed,
                  const std::vector<std::string>& variables = {}) {
    GameRun run;
    run.frames = testenv::TestFolder() / "frames.txt";
    run.errors = testenv::TestFolder() / "errors.txt";
    fs::remove(run.frames);
    std::vector<std::string> environment = {"DISPLAY=" + server.display,
                                            "SDL_VIDEODRIVER=x11",
                                            "SDL_AUDIODRIVER=dummy",
                                            "CAROMBLE_WINDOWED=" + std::string(screen == Screen::Windowed ? "1" : "0"),
                                            "CAROMBLE_SHORT_SPLASH=1",
                                            "CAROMBLE_PRESENT_GAPS=" + run.frames.string(),
                                            "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0"};
    environment.insert(environment.end(), variables.begin(), variables.end());
    run.pid = testenv::StartChildProcess({CAROMBLE_GAME_BINARY}, environment, {.file = run.errors.string()});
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

// Waits while the game runs until it has taken every event sent to its window so far: it answers a drag
// from a window of the test's, which is told of the answer. False when the game ended first or the hang
// guard ran out.
bool WaitUntilEventsTaken(const GameRun& run) {
    ::Display* display = run.other;
    const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    SendDragMessage(display, run.window, "XdndPosition", source, 0);
    const Atom status = XInternAtom(display, "XdndStatus", False);
    const auto guard = Clock::now() + std::chrono::seconds(180);
    bool answered = false;
    while (!answered && Running(run.pid) && Clock::now() < guard) {
        XEvent event;
        while (!answered && XCheckTypedWindowEvent(display, source, ClientMessage, &event)) {
            answered = event.xclient.message_type == status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XDestroyWindow(display, source);
    return answered;
}

// Waits while the game runs until the window manager has put its window into a frame; false when the
// game ended first or the hang guard ran out.
bool WaitUntilFramed(pid_t pid, ::Display* display, Window window) {
    const auto guard = Clock::now() + std::chrono::seconds(180);
    for (;;) {
        const Window parent = ParentOf(display, window);
        if (parent != 0 && parent != DefaultRootWindow(display)) {
            return true;
        }
        if (!Running(pid) || Clock::now() > guard) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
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
    const auto guard = Clock::now() + std::chrono::seconds(180);
    while (!ShownFullScreen(display, window)) {
        if (!Running(pid) || Clock::now() > guard) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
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

struct DestructionRow {
    const char* name;
    const char* windowManager;  // none when null
    Screen screen;
    Destruction how;
};

// Each row on a server of its own: the game ends as its close button ends it, with 0, the exit save made,
// the lock let go, nothing said of its own window. The limit only guards against a hang.
void ExpectEachEndsAsAClose(std::span<const DestructionRow> rows) {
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
        const GameRun run = StartGame(server, row.screen);
        ASSERT_TRUE(run.pid > 0 && run.other != nullptr);
        // Under the window manager, once it has framed the window and, for full screen, made it so.
        const bool ready = run.window != 0 &&
                           (row.windowManager == nullptr || WaitUntilFramed(run.pid, run.other, run.window)) &&
                           (row.screen == Screen::Windowed || WaitUntilFullScreen(run.pid, run.other, run.window));
        if (!ready) {
            kill(run.pid, SIGKILL);
            waitpid(run.pid, nullptr, 0);
            XCloseDisplay(run.other);
            server.End();
            FAIL() << "the game's window never ran: " << testenv::ReadFile(run.errors);
        }
        Destroy(server, run, row.how);
        const int code = testenv::WaitForChildUntil(run.pid, Clock::now() + std::chrono::seconds(60));
        XCloseDisplay(run.other);
        server.End();
        const std::string report = testenv::ReadFile(run.errors);
        EXPECT_EQ(code, 0) << report;
        EXPECT_TRUE(fs::exists(stats)) << "the exit save was not made";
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
// window, which it would hide first, waiting for good for the server to say it was unmapped.
TEST_F(XProtocolErrorTest, TheGamesWindowDestroyedUnderAWindowManagerEndsTheGameAsAClose) {
    if (!testenv::HasProgram("openbox")) {
        GTEST_SKIP() << "needs openbox (tools/install-deps.sh installs it)";
    }
    const DestructionRow rows[] = {
        {"windowed", "openbox", Screen::Windowed, Destruction::Window},
        {"full screen", "openbox", Screen::FullScreen, Destruction::Window},
        {"the frame destroyed", "openbox", Screen::Windowed, Destruction::Frame},
        {"full screen, the frame destroyed", "openbox", Screen::FullScreen, Destruction::Frame},
        {"a reparenting client that ends", "openbox", Screen::Windowed, Destruction::ReparentingClient},
    };
    ExpectEachEndsAsAClose(rows);
}

// Without a window manager, the game's window destroyed where no refused request may tell it: while it is
// unmapped (nothing is drawn), or among a burst of other windows' errors, more than the game keeps between
// two pumps.
TEST_F(XProtocolErrorTest, TheGamesWindowDestroyedUnseenEndsTheGameAsAClose) {
    const DestructionRow rows[] = {
        {"unmapped, then destroyed", nullptr, Screen::Windowed, Destruction::AfterUnmapping},
        {"a burst of other windows' errors with it", nullptr, Screen::Windowed, Destruction::WithABurst},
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
    const GameRun run = StartGame(server, Screen::Windowed, {"CAROMBLE_SAVE_FAULT=Stats.dat:1:enospc"});
    ASSERT_TRUE(run.pid > 0 && run.other != nullptr);
    Window box = 0;
    if (run.window != 0) {
        Destroy(server, run, Destruction::Window);
        const auto guard = Clock::now() + std::chrono::seconds(180);
        while ((box = FindShownWindow(run.other, DefaultRootWindow(run.other), "Error")) == 0 && Running(run.pid) &&
               Clock::now() < guard) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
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
