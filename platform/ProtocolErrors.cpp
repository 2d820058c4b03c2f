// The game's X protocol error handler, which only notes, and the main thread's look at what it noted.
#include "platform/ProtocolErrors.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "platform/LostDisplay.h"
#include "platform/SdlWindow.h"

#ifdef CAROMBLE_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace platform {

namespace {

// The core protocol's errors, by code from 1; extensions number theirs from 128 on.
constexpr std::string_view kCoreErrorNames[] = {
    "BadRequest", "BadValue",    "BadWindow",   "BadPixmap", "BadAtom",           "BadCursor",
    "BadFont",    "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",          "BadColor",
    "BadGC",      "BadIDChoice", "BadName",     "BadLength", "BadImplementation",
};
constexpr uint8_t kBadWindow = 3;
constexpr uint8_t kBadDrawable = 9;

// Errors come between two pumps from the requests of a frame or two: a few, mostly the same ones again.
constexpr size_t kNotedLimit = 64;

std::mutex g_notedMutex;
std::array<ProtocolError, kNotedLimit> g_noted;
size_t g_notedCount = 0;
bool g_notedListFull = false;  // an error was left out
// The last window error left out of the full list that named the window the pump last called the game's:
// the list may fill with other windows' errors first, and this one closes the game.
std::optional<ProtocolError> g_gameWindowErrorLeftOut;

// The game's X window as the main thread last told it.
std::atomic<unsigned long> g_toldGameWindow{0};

// The game's window once the main thread found it destroyed.
std::atomic<unsigned long> g_deadWindow{0};

// The first error that ends the game, for a crash before the pump takes it: the request's caller goes
// on with the request's failed result, which some do not check.
std::atomic<bool> g_endingNoted{false};
std::atomic<uint8_t> g_endingCode{0};
std::atomic<uint8_t> g_endingRequest{0};
std::atomic<uint8_t> g_endingMinor{0};
std::atomic<unsigned long> g_endingResource{0};

// The main thread's own: the windows already said.
std::array<unsigned long, 16> g_saidWindows{};
size_t g_saidCount = 0;

bool IsWindowError(const ProtocolError& error) {
    return error.errorCode == kBadWindow || error.errorCode == kBadDrawable;
}

bool SameError(const ProtocolError& a, const ProtocolError& b) {
    return a.errorCode == b.errorCode && a.requestCode == b.requestCode && a.minorCode == b.minorCode &&
           a.resource == b.resource;
}

void Note(const ProtocolError& error) {
    // Without the game's window, which only the main thread may ask SDL for, only a window's errors are
    // not yet known to end the game.
    if (WeighProtocolError(error, 0, g_deadWindow.load()) == ProtocolErrorMeaning::Fatal && !g_endingNoted.load()) {
        g_endingCode.store(error.errorCode);
        g_endingRequest.store(error.requestCode);
        g_endingMinor.store(error.minorCode);
        g_endingResource.store(error.resource);
        g_endingNoted.store(true);
    }
    std::lock_guard guard(g_notedMutex);
    const auto noted = g_noted.begin() + static_cast<std::ptrdiff_t>(g_notedCount);
    if (std::any_of(g_noted.begin(), noted, [&](const ProtocolError& seen) { return SameError(seen, error); })) {
        return;
    }
    if (g_notedCount < kNotedLimit) {
        g_noted[g_notedCount++] = error;
    } else if (IsWindowError(error) && error.resource != 0 && error.resource == g_toldGameWindow.load()) {
        g_gameWindowErrorLeftOut = error;
    } else {
        g_notedListFull = true;
    }
}

// True when the game's window was not known destroyed before.
bool MarkDead(unsigned long gameWindow) { return g_deadWindow.exchange(gameWindow) != gameWindow; }

[[noreturn]] void EndWith(const ProtocolError& error) {
    const std::string line = "The X server refused a request (" + DescribeProtocolError(error) + "): the game ends.\n";
    EndAsOnLostDisplay(line.c_str());
}

// Said once for each window among the last 16 said: one said before them is said again when it comes back.
void SayOtherWindowGone(const ProtocolError& error) {
    const auto said = g_saidWindows.begin() + static_cast<std::ptrdiff_t>(std::min(g_saidCount, g_saidWindows.size()));
    if (std::find(g_saidWindows.begin(), said, error.resource) != said) {
        return;
    }
    g_saidWindows[g_saidCount++ % g_saidWindows.size()] = error.resource;
    std::fprintf(stderr, "The X server refused a request on a window that is not the game's (%s): the game goes on.\n",
                 DescribeProtocolError(error).c_str());
}

#ifdef CAROMBLE_HAVE_X11
std::atomic<pid_t> g_game{0};  // the process that set the handler

// The last refused QueryTree: its request's number and the window it named, while no error named another
// since.
std::atomic<unsigned long> g_queryTreeSerial{0};
std::atomic<unsigned long> g_queryTreeWindow{0};
// SDL asks a few more things of its window before it translates from the parent it asked for.
constexpr unsigned long kUnfilledParentReach = 8;

int OnProtocolError(::Display* /*display*/, XErrorEvent* event) {
    if (getpid() != g_game.load()) {
        // A box's process has no pump to look at the note.
        constexpr char kBoxLine[] = "The X server refused a request of a box: the box ends.\n";
        (void)!write(2, kBoxLine, sizeof kBoxLine - 1);
        std::_Exit(1);
    }
    ProtocolError error{event->error_code, event->request_code, event->minor_code, event->resourceid};
    if (error.requestCode == X_QueryTree) {
        g_queryTreeSerial.store(event->serial);
        g_queryTreeWindow.store(event->resourceid);
    } else if (error.requestCode == X_TranslateCoords && g_queryTreeWindow.load() != 0 &&
               event->serial - g_queryTreeSerial.load() <= kUnfilledParentReach) {
        // SDL translates from the parent a QueryTree just asked for without looking whether it was
        // refused: the window it names is what the unfilled parent held, and the window gone is the one
        // the QueryTree named.
        error.resource = g_queryTreeWindow.exchange(0);
    } else if (error.resource != g_queryTreeWindow.load()) {
        g_queryTreeWindow.store(0);
    }
    Note(error);
    return 0;
}
#endif

}  // namespace

ProtocolErrorMeaning WeighProtocolError(const ProtocolError& error, unsigned long gameWindow,
                                        unsigned long deadWindow) {
    if (deadWindow != 0 && error.resource == deadWindow) {
        return ProtocolErrorMeaning::OnDeadWindow;
    }
    if (!IsWindowError(error)) {
        return ProtocolErrorMeaning::Fatal;
    }
    if (gameWindow != 0 && error.resource == gameWindow) {
        return ProtocolErrorMeaning::GameWindowGone;
    }
    return ProtocolErrorMeaning::OtherWindowGone;
}

std::string DescribeProtocolError(const ProtocolError& error) {
    std::string name;
    if (error.errorCode >= 1 && error.errorCode <= std::size(kCoreErrorNames)) {
        name = kCoreErrorNames[error.errorCode - 1];
    } else {
        name = "error " + std::to_string(error.errorCode);
    }
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, ", request %u.%u, resource 0x%lx", error.requestCode, error.minorCode,
                  error.resource);
    return name + numbers;
}

void NoteProtocolErrors() {
#ifdef CAROMBLE_HAVE_X11
    // Once in each process: a second call would put ours in place of SDL's, which passes every error on
    // to ours. A process forked from the game that calls it notes its own errors from then on.
    if (g_game.load() != getpid()) {
        g_game.store(getpid());
        XSetErrorHandler(&OnProtocolError);
    }
#endif
}

unsigned long GetGameXWindow() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* window = GetSdlWindow();
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
#ifdef SDL_VIDEO_DRIVER_X11
    return info.info.x11.window;
#else
    return 0;
#endif
}

bool TakeProtocolErrors(unsigned long gameWindow) {
    std::array<ProtocolError, kNotedLimit + 1> taken;
    size_t count = 0;
    bool full = false;
    {
        std::lock_guard guard(g_notedMutex);
        std::copy_n(g_noted.begin(), g_notedCount, taken.begin());
        count = std::exchange(g_notedCount, 0);
        if (g_gameWindowErrorLeftOut) {
            taken[count++] = *std::exchange(g_gameWindowErrorLeftOut, std::nullopt);
        }
        full = std::exchange(g_notedListFull, false);
        g_toldGameWindow.store(gameWindow);
    }
    bool closes = false;
    for (size_t i = 0; i < count; ++i) {
        const ProtocolError& error = taken[i];
        switch (WeighProtocolError(error, gameWindow, g_deadWindow.load())) {
            case ProtocolErrorMeaning::OtherWindowGone: SayOtherWindowGone(error); break;
            case ProtocolErrorMeaning::GameWindowGone: closes = MarkDead(gameWindow) || closes; break;
            case ProtocolErrorMeaning::OnDeadWindow: break;
            case ProtocolErrorMeaning::Fatal: EndWith(error);
        }
    }
    if (full && g_endingNoted.load()) {
        // The error that ends the game was left out of the full list.
        EndWith({g_endingCode.load(), g_endingRequest.load(), g_endingMinor.load(), g_endingResource.load()});
    }
    return closes;
}

void WatchGameWindowEvents() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

bool TakeGameWindowEvent(const SDL_Event& event, unsigned long gameWindow) {
#if defined(CAROMBLE_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
        return false;
    }
    const XEvent& x = event.syswm.msg->msg.x11.event;
    // SDL may have made the game's window anew and destroyed the one before: only the window now counts.
    return x.type == DestroyNotify && gameWindow != 0 && x.xdestroywindow.window == gameWindow && MarkDead(gameWindow);
#else
    (void)event;
    (void)gameWindow;
    return false;
#endif
}

namespace {

// Safe in a signal handler: the number's digits in the base, after `at`; the end of what was written.
char* WriteNumber(char* at, unsigned long value, unsigned base) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    while (count > 0) {
        *at++ = digits[--count];
    }
    return at;
}

char* WriteText(char* at, std::string_view text) {
    for (const char c : text) {
        *at++ = c;
    }
    return at;
}

}  // namespace

void EndOnNotedEndingError() {
    if (!g_endingNoted.load()) {
        return;
    }
    // The line DescribeProtocolError gives, written without the heap.
    char line[160];
    char* at = WriteText(line, "The X server refused a request (");
    const uint8_t code = g_endingCode.load();
    if (code >= 1 && code <= std::size(kCoreErrorNames)) {
        at = WriteText(at, kCoreErrorNames[code - 1]);
    } else {
        at = WriteNumber(WriteText(at, "error "), code, 10);
    }
    at = WriteNumber(WriteText(at, ", request "), g_endingRequest.load(), 10);
    at = WriteNumber(WriteText(at, "."), g_endingMinor.load(), 10);
    at = WriteNumber(WriteText(at, ", resource 0x"), g_endingResource.load(), 16);
    at = WriteText(at, "): the game ends.\n");
    (void)!write(2, line, static_cast<size_t>(at - line));
    _exit(1);
}

}  // namespace platform
