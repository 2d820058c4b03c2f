// The window manager check reads two properties of the X root window: the one a standards-following
// window manager sets to announce itself and the list of the window states it supports.
#include "platform/WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(CAROMBLE_HAVE_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#define CAROMBLE_CHECK_X11 1
#endif

namespace platform {
namespace {

#ifdef CAROMBLE_CHECK_X11
// The root's property as a list of 32-bit items (atoms or windows, which Xlib hands out as longs).
bool ReadRootList(Display* display, const char* name, Atom type,
                  bool (*found)(const unsigned long*, unsigned long, Display*)) {
    const Atom property = XInternAtom(display, name, True);
    if (property == None) {
        return false;
    }
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4096, False, type,
                                          &actualType, &format, &count, &after, &data);
    bool result = false;
    if (status == Success && data != nullptr && actualType == type && format == 32) {
        result = found(reinterpret_cast<const unsigned long*>(data), count, display);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return result;
}
#endif

}  // namespace

bool DesktopSizesFullScreenWindows(SDL_Window* window) {
#ifdef CAROMBLE_CHECK_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    Display* display = info.info.x11.display;
    const bool announced = ReadRootList(display, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW,
                                        [](const unsigned long*, unsigned long count, Display*) { return count > 0; });
    if (!announced) {
        return false;
    }
    return ReadRootList(display, "_NET_SUPPORTED", XA_ATOM,
                        [](const unsigned long* atoms, unsigned long count, Display* d) {
                            const Atom fullScreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", True);
                            for (unsigned long i = 0; i < count; ++i) {
                                if (fullScreen != None && atoms[i] == fullScreen) {
                                    return true;
                                }
                            }
                            return false;
                        });
#else
    (void)window;
    return true;
#endif
}

}  // namespace platform
