// Platform-internal access to the SDL window behind the game window (display, message boxes).
#pragma once

#include "platform/WindowShowWatch.h"

struct SDL_Window;

namespace platform {

SDL_Window* GetSdlWindow();  // null without a game window
bool IsMainThread();         // the thread that ran the program's start-up
// Whose the window is, as a wait for its showing names it.
ShownWindow GetShownWindow();
// Whether another client destroyed the game's window: from then on the game asks SDL or X nothing about it
// (its renderer is let go without being destroyed) and SDL's video is never ended. Only SDL's own box,
// shown without a parent, still sets the cursor on it and raises it once answered (SDL does so for its
// windows around every box): the server refuses both, harmless, and the errors, on the dead window, are
// said nowhere.
bool IsGameWindowGone();

// Before the process ends at once: on the main thread, destroys the window and shuts SDL's video
// down so that display modes and gamma ramps return to the desktop's. Elsewhere it does nothing.
void ReleaseDisplayForExit();

}  // namespace platform
