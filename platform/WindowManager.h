// Whether someone on the desktop answers a full screen request: a window manager that sizes the
// window to the screen. A bare X server (a kiosk, a session started without one) has none.
#pragma once

struct SDL_Window;

namespace platform {

// True unless the window is on an X server whose root names no window manager able to make
// windows full screen; other video drivers size full screen windows themselves.
bool DesktopSizesFullScreenWindows(SDL_Window* window);

}  // namespace platform
