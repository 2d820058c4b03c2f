// A connection of the watch's own to the X display, over which it sees whether the window manager has
// taken the window this process makes (reparented it into a frame, or set its WM_STATE) and asks again
// to show it while it has not: a window manager that left the first request unread wakes at the second.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace platform {

// What the asker tells the watch. Called on the asker's thread.
class ShowRequestListener {
public:
    virtual ~ShowRequestListener() = default;
    // The asker sees every window made from now on, or cannot ask anything (no X display named, or its
    // connection refused or lost): either way the window may now be made.
    virtual void Ready() = 0;
    // The window manager has taken a window of this process made meanwhile.
    virtual void Taken() = 0;
};

// Watches, until `stop` is set, the windows this process makes from now on (found by their
// _NET_WM_PID) and the `existing` one (0: none), and asks again every `askEvery` to show each one still
// unmapped that the window manager has not taken; once it has taken one it is never asked again. Only the connection's
// making may wait on the display without end; every later wait on it is bounded, so `stop` is seen within a tenth of a
// second. Errors of its requests come back to it alone, never to another connection's handler.
void AskToShowUntilStopped(const std::atomic<bool>& stop, ShowRequestListener& listener,
                           std::chrono::milliseconds askEvery, uint32_t existing);

}  // namespace platform
