// The game program on a virtual X server, seen from a connection of the test's own: started, waited for
// while it runs, and its windows found.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualXServer.h"

// After the tests' own headers, whose names Xlib's macros would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Whether the game still runs. One that has ended is left unreaped, so that its exit code or signal can
// still be read (testenv::WaitForChildUntil).
inline bool Running(pid_t pid) {
    siginfo_t ended{};
    return waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == 0;
}

// The lines of the game's present-gap log: a heading, then one for each frame of the main loop.
inline size_t FramesRun(const std::filesystem::path& log) {
    const std::string text = std::filesystem::exists(log) ? testenv::ReadFile(log) : std::string();
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    return lines > 0 ? lines - 1 : 0;
}

// Waits for `seen` while the game runs; false when it ended first or the hang guard ran out.
template <typename Seen>
bool WaitWhileRunning(pid_t pid, Seen seen) {
    const auto guard = testenv::SteadyClock::now() + std::chrono::seconds(180);
    while (!seen()) {
        if (!Running(pid) || testenv::SteadyClock::now() > guard) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Waits while the game runs until it has run `count` frames of its main loop; false when it ended
// first or the hang guard ran out.
inline bool WaitForFrames(pid_t pid, const std::filesystem::path& log, size_t count) {
    return WaitWhileRunning(pid, [&] { return FramesRun(log) >= count; });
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
inline std::vector<Window> ChildrenOf(::Display* display, Window window, Window* parent = nullptr) {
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
inline Window FindShownWindow(::Display* display, Window under, const char* wanted) {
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

inline Window FindGameWindow(::Display* display) {
    return FindShownWindow(display, DefaultRootWindow(display), "Caromble");
}

struct GameRun {
    pid_t pid = -1;
    std::filesystem::path frames;
    std::filesystem::path errors;
    ::Display* other = nullptr;  // the test's own connection
    Window window = 0;           // the game's, once its main loop runs
};

enum class PlayScreen { Windowed, FullScreen };

enum class Splash {
    Short,  // the logo and splash pictures skip their minimum times: the start takes no pump of messages
    // Each shows for its minimum time, the messages pumped meanwhile. The game notes its first picture
    // shown on standard error ("first present <ms>"): its window is the one it draws on from then (the
    // one it made first is made again for the renderer).
    Whole,
};

// The game on the server, without leak checks (the OpenGL driver SDL loads for the window is unloaded
// before the check, which then cannot name the library that kept its blocks), and the test's own
// connection; the game's window is found once its main loop runs, or with the whole splash once it is
// shown, during the start. Full screen play is shown in a window unless asked for; `variables` come on
// top.
inline GameRun StartGame(const testenv::VirtualXServer& server, PlayScreen screen = PlayScreen::Windowed,
                         const std::vector<std::string>& variables = {}, Splash splash = Splash::Short) {
    GameRun run;
    run.frames = testenv::TestFolder() / "frames.txt";
    run.errors = testenv::TestFolder() / "errors.txt";
    std::filesystem::remove(run.frames);
    std::vector<std::string> environment = {
        "DISPLAY=" + server.display,
        "SDL_VIDEODRIVER=x11",
        "SDL_AUDIODRIVER=dummy",
        "CAROMBLE_WINDOWED=" + std::string(screen == PlayScreen::Windowed ? "1" : "0"),
        "CAROMBLE_SHORT_SPLASH=" + std::string(splash == Splash::Short ? "1" : "0"),
        "CAROMBLE_NOTE_FIRST_PRESENT=" + std::string(splash == Splash::Short ? "0" : "1"),
        "CAROMBLE_PRESENT_GAPS=" + run.frames.string(),
        "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0"};
    environment.insert(environment.end(), variables.begin(), variables.end());
    run.pid = testenv::StartChildProcess({CAROMBLE_GAME_BINARY}, environment, {.file = run.errors.string()});
    run.other = XOpenDisplay(server.display.c_str());
    if (run.pid <= 0 || run.other == nullptr) {
        return run;
    }
    if (splash == Splash::Whole) {
        if (WaitWhileRunning(run.pid, [&] { return testenv::ReadFile(run.errors).starts_with("first present "); })) {
            run.window = FindGameWindow(run.other);
        }
    } else if (WaitForFrames(run.pid, run.frames, 2)) {
        run.window = FindGameWindow(run.other);
    }
    return run;
}

// What the game said on standard error, less the note of its first picture shown that the whole splash
// asks for.
inline std::string Said(const GameRun& run) {
    std::string said = testenv::ReadFile(run.errors);
    if (said.starts_with("first present ")) {
        said.erase(0, said.find('\n') == std::string::npos ? said.size() : said.find('\n') + 1);
    }
    return said;
}
