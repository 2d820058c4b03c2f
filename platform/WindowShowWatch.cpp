// The watch over a request to show the game's window: a thread that counts the time the request waits
// and ends the process when it waits too long. It touches only its own state, the background writer
// (never destroyed) and descriptor 2.
#include "platform/WindowShowWatch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "platform/BackgroundWriter.h"
#include "platform/TerminationSignals.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kLook{100};
// The most a look counts: a watch that slept far past its look was held with the whole process
// (stopped from its terminal or by a debugger), and the window manager was not waited for then.
constexpr std::chrono::milliseconds kMostALookCounts{2 * kLook};

}  // namespace

WindowShowWait::WindowShowWait(std::chrono::milliseconds limit) : watch_([this, limit] { Watch(limit); }) {}

WindowShowWait::~WindowShowWait() {
    {
        std::lock_guard guard(mutex_);
        isOver_ = true;
    }
    over_.notify_one();
    watch_.join();
}

void WindowShowWait::Watch(std::chrono::milliseconds limit) {
    BlockTerminationSignalsOnThisThread();
    SteadyClock::duration counted{};
    SteadyClock::time_point last = SteadyClock::now();
    std::unique_lock lock(mutex_);
    while (counted < limit) {
        if (over_.wait_for(lock, kLook, [this] { return isOver_; })) {
            return;
        }
        const SteadyClock::time_point now = SteadyClock::now();
        counted += std::min<SteadyClock::duration>(now - last, kMostALookCounts);
        last = now;
    }
    FinishBackgroundSaves();
    char line[160];
    const int length = std::snprintf(line, sizeof line,
                                     "The window manager did not show the game's window within %g s of the "
                                     "request: the game ends.\n",
                                     static_cast<double>(limit.count()) / 1000.0);
    if (length > 0) {
        (void)!write(2, line, std::min(static_cast<size_t>(length), sizeof line - 1));
    }
    std::_Exit(1);
}

}  // namespace platform
