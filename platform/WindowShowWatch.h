// The watch over a request to show the game's window: SDL waits for the window manager to carry it out
// with no end, and a window manager that has only just started may leave the request unread until some
// other event comes to it (openbox does), which at a desktop's start may be never.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

// How long a request to show the window may wait. A window manager shows a window within a second even
// on a busy machine, and this wait holds no read of the disk, so no slow but healthy start comes near.
inline constexpr std::chrono::milliseconds kWindowShowLimit{60000};

// For as long as it lives, the main thread is in an SDL call that may wait for the game's window to be
// shown (the window's making; its renderer's, which makes the window again). When the limit passes
// first, the saves already queued land, standard error says "The window manager did not show the
// game's window within 60 s of the request: the game ends." and the process ends with code 1, running
// no exit handler or static destructor (the main thread is held in SDL, its locks taken). Time while
// the process is stopped does not count.
class WindowShowWait {
public:
    explicit WindowShowWait(std::chrono::milliseconds limit = kWindowShowLimit);
    ~WindowShowWait();
    WindowShowWait(const WindowShowWait&) = delete;
    WindowShowWait& operator=(const WindowShowWait&) = delete;

private:
    void Watch(std::chrono::milliseconds limit);

    std::mutex mutex_;
    std::condition_variable over_;
    bool isOver_ = false;
    std::thread watch_;
};

}  // namespace platform
