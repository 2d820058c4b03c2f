// The asker over xcb: the root's substructure tells it of every new top-level window, the window's own
// properties and parent tell whether it is this process's and whether the window manager took it.
#include "platform/ShowRequestAsker.h"

#ifdef CAROMBLE_HAVE_XCB

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>  // xcb_poll_for_reply: a reply waited for in bounded looks

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;
// The longest a look at the connection waits before `stop` is looked at again.
constexpr int kLookMilliseconds = 100;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyHandle = std::unique_ptr<Reply, FreeReply>;

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using ConnectionHandle = std::unique_ptr<xcb_connection_t, Disconnect>;

// The reply to the request, waited for in bounded looks; null on its error, a lost connection or a stop.
template <typename Reply>
ReplyHandle<Reply> AwaitReply(xcb_connection_t* connection, unsigned int sequence, const std::atomic<bool>& stop) {
    (void)xcb_flush(connection);
    while (!stop.load() && xcb_connection_has_error(connection) == 0) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(connection, sequence, &reply, &error) != 0) {
            std::free(error);
            return ReplyHandle<Reply>(static_cast<Reply*>(reply));
        }
        pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
        (void)poll(&readable, 1, kLookMilliseconds);
    }
    return nullptr;
}

class Asker {
public:
    Asker(xcb_connection_t* connection, xcb_window_t root, const std::atomic<bool>& stop)
        : connection_(connection), root_(root), stop_(stop) {}

    // Starts seeing the root's new windows; false when the display refuses.
    bool Watch() {
        const uint32_t substructure = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &substructure);
        // Replies come in order: once the atoms are known, the root is watched.
        pidAtom_ = Intern("_NET_WM_PID");
        stateAtom_ = Intern("WM_STATE");
        return pidAtom_ != XCB_NONE && stateAtom_ != XCB_NONE;
    }

    // Until stopped or the window manager has taken a window of this process. True when it took one.
    bool AskUntilTaken(std::chrono::milliseconds askEvery, xcb_window_t existing) {
        SteadyClock::time_point nextAsk = SteadyClock::time_point::max();
        if (existing != XCB_NONE) {
            Follow(existing);
            ours_.push_back(existing);
            if (IsTaken(existing)) {
                return true;
            }
            nextAsk = SteadyClock::now() + askEvery;
        }
        while (!stop_.load() && xcb_connection_has_error(connection_) == 0) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool found = Take(*event);
                std::free(event);
                if (found && nextAsk == SteadyClock::time_point::max()) {
                    nextAsk = SteadyClock::now() + askEvery;
                }
                if (taken_) {
                    return true;
                }
            }
            if (SteadyClock::now() >= nextAsk) {
                AskAgain();
                nextAsk = SteadyClock::now() + askEvery;
                if (taken_) {
                    return true;
                }
            }
            pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
            (void)poll(&readable, 1, kLookMilliseconds);
        }
        return false;
    }

private:
    xcb_atom_t Intern(const char* name) {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name);
        const auto reply = AwaitReply<xcb_intern_atom_reply_t>(connection_, cookie.sequence, stop_);
        return reply != nullptr ? reply->atom : XCB_NONE;
    }

    // Its _NET_WM_PID may come just after it was made, and the window manager's marks later.
    void Follow(xcb_window_t window) {
        const uint32_t changes = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &changes);
    }

    // One event from the display; true when it found a window of this process.
    bool Take(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7F) {
            case XCB_CREATE_NOTIFY: {
                const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
                if (created.parent != root_ || created.override_redirect != 0) {
                    return false;
                }
                Follow(created.window);
                unknown_.push_back(created.window);
                return LookWhoseItIs(created.window);
            }
            case XCB_PROPERTY_NOTIFY: {
                const auto& changed = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                if (changed.atom == pidAtom_ && Holds(unknown_, changed.window)) {
                    return LookWhoseItIs(changed.window);
                }
                if (changed.atom == stateAtom_ && changed.state == XCB_PROPERTY_NEW_VALUE &&
                    Holds(ours_, changed.window)) {
                    taken_ = true;
                }
                return false;
            }
            case XCB_REPARENT_NOTIFY: {
                const auto& moved = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
                if (moved.parent != root_ && Holds(ours_, moved.window)) {
                    taken_ = true;
                }
                return false;
            }
            case XCB_DESTROY_NOTIFY: {
                const xcb_window_t gone = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
                std::erase(unknown_, gone);
                std::erase(ours_, gone);
                return false;
            }
            default: return false;  // an error on a window gone meanwhile among them
        }
    }

    static bool Holds(const std::vector<xcb_window_t>& windows, xcb_window_t window) {
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    }

    // Whether the window is this process's; one that is moves to `ours_` and is looked at at once.
    bool LookWhoseItIs(xcb_window_t window) {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1);
        const auto reply = AwaitReply<xcb_get_property_reply_t>(connection_, cookie.sequence, stop_);
        if (reply == nullptr || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) {
            return false;
        }
        uint32_t pid = 0;
        std::memcpy(&pid, xcb_get_property_value(reply.get()), sizeof pid);
        if (pid != static_cast<uint32_t>(getpid())) {
            std::erase(unknown_, window);
            return false;
        }
        std::erase(unknown_, window);
        ours_.push_back(window);
        taken_ = taken_ || IsTaken(window);
        return true;
    }

    // Whether the window manager framed the window or marked it as its own.
    bool IsTaken(xcb_window_t window) {
        const xcb_query_tree_cookie_t tree = xcb_query_tree(connection_, window);
        const xcb_get_property_cookie_t state =
            xcb_get_property(connection_, 0, window, stateAtom_, XCB_ATOM_ANY, 0, 0);
        const auto place = AwaitReply<xcb_query_tree_reply_t>(connection_, tree.sequence, stop_);
        const auto marks = AwaitReply<xcb_get_property_reply_t>(connection_, state.sequence, stop_);
        return (place != nullptr && place->parent != root_) || (marks != nullptr && marks->type != XCB_NONE);
    }

    // Each window of this process still unmapped and not taken is asked to be shown once more: the
    // window manager gets a request of its own for it.
    void AskAgain() {
        for (const xcb_window_t window : std::vector<xcb_window_t>(ours_)) {
            if (IsTaken(window)) {
                taken_ = true;
                return;
            }
            const xcb_get_window_attributes_cookie_t cookie = xcb_get_window_attributes(connection_, window);
            const auto attributes = AwaitReply<xcb_get_window_attributes_reply_t>(connection_, cookie.sequence, stop_);
            if (attributes != nullptr && attributes->map_state == XCB_MAP_STATE_UNMAPPED) {
                xcb_map_window(connection_, window);
            }
        }
        (void)xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    const std::atomic<bool>& stop_;
    xcb_atom_t pidAtom_ = XCB_NONE;
    xcb_atom_t stateAtom_ = XCB_NONE;
    std::vector<xcb_window_t> unknown_;  // made since the watch began, whose they are not known yet
    std::vector<xcb_window_t> ours_;
    bool taken_ = false;
};

}  // namespace

void AskToShowUntilStopped(const std::atomic<bool>& stop, ShowRequestListener& listener,
                           std::chrono::milliseconds askEvery, uint32_t existing) {
    int screenNumber = 0;
    const ConnectionHandle connection(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(connection.get()) != 0) {
        listener.Ready();
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int skipped = 0; skipped < screenNumber && screens.rem > 0; ++skipped) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        listener.Ready();
        return;
    }
    Asker asker(connection.get(), screens.data->root, stop);
    const bool watching = asker.Watch();
    listener.Ready();
    if (watching && asker.AskUntilTaken(askEvery, existing)) {
        listener.Taken();
    }
}

}  // namespace platform

#else

namespace platform {

void AskToShowUntilStopped(const std::atomic<bool>& /*stop*/, ShowRequestListener& listener,
                           std::chrono::milliseconds /*askEvery*/, uint32_t /*existing*/) {
    listener.Ready();
}

}  // namespace platform

#endif
