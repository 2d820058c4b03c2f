// Xlib's I/O error handler: the one call that comes when the display is lost, just before the exit.
#include "platform/LostDisplay.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/BackgroundWriter.h"
#include "platform/SoundOutput.h"

#ifdef CAROMBLE_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace platform {

#ifdef CAROMBLE_HAVE_X11
namespace {

XIOErrorHandler g_xlibHandler = nullptr;
bool g_installed = false;

// The exit handlers that follow destroy what the audio device's thread and the music's refill use:
// both stop first. The window needs nothing: it went with the server.
int OnLostDisplay(::Display* display) {
    StopSoundForExit();
    FinishBackgroundSaves();
    if (g_xlibHandler != nullptr) {
        g_xlibHandler(display);
    }
    std::exit(1);
}

}  // namespace

void EndCleanlyOnLostDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (g_installed || driver == nullptr || SDL_strcmp(driver, "x11") != 0) {
        return;
    }
    g_xlibHandler = XSetIOErrorHandler(&OnLostDisplay);
    g_installed = true;
}
#else
void EndCleanlyOnLostDisplay() {}
#endif

}  // namespace platform
