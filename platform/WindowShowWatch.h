// The watch over a request to show a window: SDL waits for the window manager to carry it out with no
// end. A window manager that has taken the window (framed it, or marked it with WM_STATE) may keep it
// hidden on purpose for as long as it likes (a rule that puts it on another workspace); one that has
// only just started may leave the request unread until some other event comes to it (openbox does),
// which at a desktop's start may be never, and a second request wakes it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/ShowRequestAsker.h"

namespace platform {

// How long a request to show the window may stay unread by the window manager, counted from the start
// of the SDL call that makes it. One that reads it takes the window within a second even on a busy
// machine; the call's own work before the request counts too (the renderer's loads the OpenGL driver
// from the disk: on Mesa some 30 libraries, 170 to 200 MB), which only a very slow disk brings near.
inline constexpr std::chrono::milliseconds kWindowShowLimit{60000};
// How often a request still unread is made again.
inline constexpr std::chrono::milliseconds kWindowShowAskEvery{3000};

// Whose window the wait is for, as its line names it.
enum class ShownWindow {
    Game,       // "the game's window ...: the game ends."
    Installer,  // the installer wrapper's splash: "the installer's window ...: nothing is installed."
};

// For as long as it lives, the main thread is in an SDL call that may wait for a window of this process
// to be shown (the window's making or showing; its renderer's, which makes the window again and loads
// the OpenGL driver and the libraries it needs from the disk). On X, a connection of the watch's own
// (ShowRequestAsker.h) sees whether the window manager takes the window and, while it has not, asks
// every kWindowShowAskEvery again to show it. Once it has taken the window, the wait has no end, as a
// window manager may show it whenever the player looks; a termination request during that wait is ended
// by the end request watch (EndRequestWatch.h) in the game after its 5 s, with code 1 and its line (which
// names the hidden window), as any wait that holds the main thread is, and at once by the installer
// wrapper (a BlockingWait around the wait, see TerminationSignals.h).
// When the limit passes first, with the window not taken (or nothing that can be asked: no X, no
// answer from the display, Wayland), the saves already queued land, standard error says "The window
// manager did not show the game's window within 60 s of the request: the game ends." (or the
// installer's words) and the process ends with code 1 (the installer wrapper with the 0 it ends every
// run with), running no exit handler or static destructor
// (the main thread is held in SDL, its locks taken). Time while the process is stopped does not count.
// Where a thread of the watch cannot be made (a limit of processes reached), the constructor ends the
// start before the call the same way, with "The game's window cannot be shown: no thread can be made to
// watch the request to show it (<reason>): the game ends." and code 1 (the installer's words, and code 0).
// The clock never waits on the display. The asker connects on a thread of its own, and the constructor
// returns once it watches the root, so that it sees every window the call makes (a display that does not
// answer holds the constructor as it would hold SDL, and the limit ends both); the destructor joins it.
// Test builds: GetWindowShowLimitForTests (TestSwitches.h) stands for kWindowShowLimit, and
// GetUnmadeWatchThreadForTests names a thread that cannot be made.
class WindowShowWait : private ShowRequestListener {
public:
    // `existing`: the X window the call shows, where it was made before (0: one the call makes).
    explicit WindowShowWait(ShownWindow whose = ShownWindow::Game, unsigned long existing = 0);
    ~WindowShowWait() override;
    WindowShowWait(const WindowShowWait&) = delete;
    WindowShowWait& operator=(const WindowShowWait&) = delete;

private:
    void Ready() override;
    void Taken() override;
    void Watch(ShownWindow whose, std::chrono::milliseconds limit);

    std::mutex mutex_;
    std::condition_variable changed_;
    bool isOver_ = false;
    bool isReady_ = false;  // the asker sees new windows, or never will: the window may be made
    bool isTaken_ = false;
    std::atomic<bool> stopAsking_{false};
    std::thread watch_;
    std::thread asker_;
};

}  // namespace platform
