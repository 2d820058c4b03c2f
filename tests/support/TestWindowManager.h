// A window manager of the test's own for programs that show a window: it takes the requests to map the
// root's children and carries each out in the manner the test asks for, or never, counting them.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include <poll.h>

#include "tests/support/VirtualXServer.h"

// After the tests' own headers, whose names Xlib's macros would take.
#include <X11/Xlib.h>

namespace testenv {

using SteadyClock = std::chrono::steady_clock;  // as ChildProcess.h has it

// What the test's window manager does with the requests to map the root's children.
enum class MapManner {
    Never,          // reads each and carries out none
    MapLater,       // maps each window once the delay has passed since its request
    TakeMapLater,   // frames each window at once (it is taken) and maps it once the delay has passed
    SecondRequest,  // leaves each window's first request as if unread and maps it at its second
};

// A window manager of the test's own, on a thread of its own, on the server the test started.
class TestWindowManager {
public:
    TestWindowManager(const VirtualXServer& server, MapManner manner,
                      std::chrono::seconds delay = std::chrono::seconds(0))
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
    SteadyClock::time_point FirstRequest() const {
        const std::lock_guard guard(mutex_);
        return first_;
    }

private:
    struct Pending {
        SteadyClock::time_point due;
        int requests = 0;
        bool mapped = false;
    };

    void Serve() {
        // A window its program destroyed meanwhile is refused quietly.
        const XErrorHandler previous = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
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
                if (!pending.mapped && pending.due <= SteadyClock::now()) {
                    XMapWindow(display_, window);
                    XFlush(display_);
                    pending.mapped = true;
                }
            }
        }
        XSetErrorHandler(previous);
    }

    void Take(Window window, Window parent, std::map<Window, Pending>& windows) {
        requests_.fetch_add(1);
        {
            const std::lock_guard guard(mutex_);
            if (first_ == SteadyClock::time_point()) {
                first_ = SteadyClock::now();
            }
        }
        if (parent != DefaultRootWindow(display_)) {
            afterTaken_.fetch_add(1);  // a request that came through one of the frames
            return;
        }
        Pending& pending = windows[window];
        ++pending.requests;
        switch (manner_) {
            case MapManner::Never: pending.mapped = true; break;
            case MapManner::MapLater:
                if (pending.requests == 1) {
                    pending.due = SteadyClock::now() + delay_;
                }
                break;
            case MapManner::TakeMapLater: {
                const Window frame =
                    XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 800, 600, 0, 0, 0);
                // A request the game's side makes for the framed window comes here, counted.
                XSelectInput(display_, frame, SubstructureRedirectMask);
                XReparentWindow(display_, window, frame, 0, 0);
                XMapWindow(display_, frame);
                XFlush(display_);
                pending.due = SteadyClock::now() + delay_;
                break;
            }
            case MapManner::SecondRequest:
                // The first stays as if unread; the second is carried out at once.
                pending.mapped = pending.requests != 2;
                pending.due = SteadyClock::now();
                break;
        }
    }

    ::Display* display_;
    MapManner manner_;
    std::chrono::seconds delay_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::atomic<int> afterTaken_{0};
    mutable std::mutex mutex_;
    SteadyClock::time_point first_;
    std::thread serving_;
};

}  // namespace testenv
