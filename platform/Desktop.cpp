// Desktop queries over SDL's video subsystem.
#include "platform/Desktop.h"

#include <SDL.h>

namespace platform {

int GetDesktopBitDepth() {
    SDL_DisplayMode mode{};
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return 32;
    }
    // Byte size, not significant bits: an X8R8G8B8 desktop counts as 32-bit, as the game expects.
    int bits = SDL_BYTESPERPIXEL(mode.format) * 8;
    if (SDL_BITSPERPIXEL(mode.format) <= 8) {
        bits = 8;
    }
    return bits;
}

}  // namespace platform
