// Desktop queries over SDL's video subsystem.
#include "platform/Desktop.h"

#include "platform/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>

namespace platform {
namespace {

// Test override of the desktop size; it is used only when both sides are positive, so 0 x 0 or any
// non-positive side falls back to asking SDL.
std::atomic<int> g_testWidth{0};
std::atomic<int> g_testHeight{0};

}  // namespace

int GetDesktopBitDepth() {
    SDL_DisplayMode mode{};
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return 32;
    }
    // Byte size, not significant bits: an X8R8G8B8 desktop counts as 32-bit, as the game expects.
    int bits = SDL_BYTESPERPIXEL(mode.format) * 8;
    // Formats of 8 bits or fewer, such as 1- or 4-bit indexed ones whose byte size is 0, count as
    // 8.
    if (SDL_BITSPERPIXEL(mode.format) <= 8) {
        bits = 8;
    }
    return bits;
}

DesktopSize GetDesktopSize() {
    if (g_testWidth.load() > 0 && g_testHeight.load() > 0) {
        return {g_testWidth.load(), g_testHeight.load()};
    }
    SDL_Rect bounds{};
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_Window* window = GetSdlWindow();
        // A negative display index, which is SDL's error return, is clamped to display 0; with no
        // window, display 0 is asked.
        const int index = window != nullptr ? std::max(SDL_GetWindowDisplayIndex(window), 0) : 0;
        if (SDL_GetDisplayBounds(index, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
            return {bounds.w, bounds.h};
        }
    }
    return {640, 480};
}

void SetDesktopSizeForTesting(int width, int height) {
    g_testWidth.store(width);
    g_testHeight.store(height);
}

}  // namespace platform
