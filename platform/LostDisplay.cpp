// Xlib's I/O error handler: the one call that comes when the display is lost, just before the exit.
#include "platform/LostDisplay.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "platform/BackgroundWriter.h"
#include "platform/SoundOutput.h"

#ifdef CAROMBLE_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace platform {

#ifdef CAROMBLE_HAVE_X11
namespace {

bool g_installed = false;
std::atomic<bool> g_ending{false};
thread_local bool t_ending = false;

// Xlib's own handler would exit: the exit handlers would then destroy what the audio device's thread
// and the music's refill use, and the window's, closing it on the dead connection, wait for its reply
// for good. The sound stops and the saves land; then the process ends without them, as a fatal error
// does, with the code Xlib gives.
int OnLostDisplay(::Display* /*display*/) {
    if (g_ending.exchange(true)) {
        // Another connection met the lost server too: the first thread ends the process.
        if (t_ending) {
            std::_Exit(1);
        }
        for (;;) {
            pause();
        }
    }
    t_ending = true;
    StopSoundForExit();
    FinishBackgroundSaves();
    std::fputs("The X display is lost: the game ends.\n", stderr);
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

void EndCleanlyOnLostDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (g_installed || driver == nullptr || SDL_strcmp(driver, "x11") != 0) {
        return;
    }
    XSetIOErrorHandler(&OnLostDisplay);
    g_installed = true;
}
#else
void EndCleanlyOnLostDisplay() {}
#endif

}  // namespace platform
