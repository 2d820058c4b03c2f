// Platform-internal access to the SDL window behind the game window (display, message boxes).
#pragma once

struct SDL_Window;

namespace platform {

SDL_Window* GetSdlWindow();  // null without a game window
bool IsMainThread();         // the thread that ran the program's start-up

// Before the process ends at once: on the main thread, destroys the window and shuts SDL's video
// down so that display modes and gamma ramps return to the desktop's. Elsewhere it does nothing.
void ReleaseDisplayForExit();

}  // namespace platform
