// The watch over a request to show a window: a thread that counts the time the request waits unread
// and ends the process when it waits too long, beside the asker's thread. The counting thread touches
// only its own state, the end watch's count of waits, the background writer (never destroyed) and descriptor 2.
#include "platform/WindowShowWatch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include <SDL.h>
#include <unistd.h>

#include "platform/BackgroundWriter.h"
#include "platform/EndRequestWatch.h"
#include "platform/TerminationSignals.h"
#include "platform/TestSwitches.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kLook{100};
// The most a look counts: a watch that slept far past its look was held with the whole process
// (stopped from its terminal or by a debugger), and the window manager was not waited for then.
constexpr std::chrono::milliseconds kMostALookCounts{2 * kLook};

std::chrono::milliseconds ChosenLimit() {
    const uint32_t forTests = GetWindowShowLimitForTests();
    return forTests > 0 ? std::chrono::milliseconds(forTests) : kWindowShowLimit;
}

// Only X's windows can be asked about; elsewhere the limit alone stands.
bool CanAskDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

// Starts one of the wait's threads: std::system_error where it cannot be made (a limit of processes
// reached), or where the test switch says so of that thread.
template <typename Body>
std::thread StartThread(WatchThread which, Body body) {
    if (GetUnmadeWatchThreadForTests() == which) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::thread(std::move(body));
}

// The end of a window that is not shown: the saves already queued land, the line goes to standard error,
// and no exit handler or static destructor runs (the main thread may be held in SDL, its locks taken).
[[noreturn]] void EndUnshown(const char* line, int length, int code) {
    FinishBackgroundSaves();
    if (length > 0) {
        (void)!write(2, line, std::min(static_cast<size_t>(length), std::strlen(line)));
    }
    std::_Exit(code);
}

// Without its threads the wait would go unwatched, for good where the window manager never reads the
// request: the start ends before the window is asked for, as an unread request ends it, the game with 1
// and the installer wrapper with the 0 it ends with after any failure of its own.
[[noreturn]] void EndUnwatched(ShownWindow whose, const std::system_error& error) {
    const bool game = whose == ShownWindow::Game;
    char line[300];
    const int length = std::snprintf(
        line, sizeof line, "%s cannot be shown: no thread can be made to watch the request to show it (%s): %s.\n",
        game ? "The game's window" : "The installer's window", error.code().message().c_str(),
        game ? "the game ends" : "nothing is installed");
    EndUnshown(line, length, game ? 1 : 0);
}

}  // namespace

WindowShowWait::WindowShowWait(ShownWindow whose, unsigned long existing) {
    try {
        watch_ = StartThread(WatchThread::ShowCounter, [this, whose, limit = ChosenLimit()] { Watch(whose, limit); });
        if (!CanAskDisplay()) {
            Ready();
            return;
        }
        asker_ = StartThread(WatchThread::ShowAsker, [this, existing] {
            BlockTerminationSignalsOnThisThread();
            AskToShowUntilStopped(stopAsking_, *this, kWindowShowAskEvery, static_cast<uint32_t>(existing));
        });
    } catch (const std::system_error& error) {
        EndUnwatched(whose, error);
    }
    // The window is made only once the asker sees it made. A display that does not answer holds this
    // wait as it would hold SDL's, and the limit ends both.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return isReady_; });
}

WindowShowWait::~WindowShowWait() {
    {
        std::lock_guard guard(mutex_);
        isOver_ = true;
    }
    stopAsking_.store(true);
    changed_.notify_all();
    watch_.join();
    if (asker_.joinable()) {
        asker_.join();
    }
}

void WindowShowWait::Ready() {
    {
        std::lock_guard guard(mutex_);
        isReady_ = true;
    }
    changed_.notify_all();
}

void WindowShowWait::Taken() {
    {
        std::lock_guard guard(mutex_);
        isTaken_ = true;
    }
    changed_.notify_all();
}

void WindowShowWait::Watch(ShownWindow whose, std::chrono::milliseconds limit) {
    BlockTerminationSignalsOnThisThread();
    SteadyClock::duration counted{};
    SteadyClock::time_point last = SteadyClock::now();
    std::unique_lock lock(mutex_);
    while (counted < limit) {
        if (changed_.wait_for(lock, kLook, [this] { return isOver_ || isTaken_; })) {
            if (!isOver_) {
                // A window the window manager took is its to show when it chooses.
                const WaitUnderWay hidden(Awaited::HiddenWindow);
                changed_.wait(lock, [this] { return isOver_; });
            }
            return;
        }
        const SteadyClock::time_point now = SteadyClock::now();
        counted += std::min<SteadyClock::duration>(now - last, kMostALookCounts);
        last = now;
    }
    const bool game = whose == ShownWindow::Game;
    char line[200];
    const int length =
        std::snprintf(line, sizeof line, "The window manager did not show %s within %g s of the request: %s.\n",
                      game ? "the game's window" : "the installer's window",
                      static_cast<double>(limit.count()) / 1000.0, game ? "the game ends" : "nothing is installed");
    EndUnshown(line, length, game ? 1 : 0);
}

}  // namespace platform
