// The display's plain value types: modes, formats, palette entries, rectangles, surface ids,
// results and locked pixels.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitDepth = 0;  // 8, 16, 24 or 32

    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// Channel masks of the display's pixels; all 0 for 8-bit (palette indices).
struct PixelFormat {
    int bitDepth = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
};

struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;  // kept, never used
};

// Right and bottom exclusive.
struct DisplayRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Primary: what the screen shows (the front of the flip chain, or the window's picture).
// Back: where a frame is drawn (the flip chain's first back buffer, or the off-screen surface).
enum class SurfaceId : uint8_t { Primary, Back };

enum class DisplayResult : uint8_t {
    Ok,
    SurfaceLost,  // restore the surface and draw it again
    Busy,         // the surface, or a surface of the flip chain, is locked
    NotLocked,
    NoSurface,        // no surfaces (or no mode) yet
    InvalidArgument,  // a rectangle, count or mode the display cannot use
    Failed,           // a failure injected by a test
};

struct LockedPixels {
    uint8_t* pixels = nullptr;
    int pitch = 0;  // bytes from one row to the next; a multiple of the pixel size
    int width = 0;
    int height = 0;
    int bitDepth = 0;
};

// The last picture shown, as opaque 0xFFRRGGBB words, rows packed, at the mode's size (before any
// scaling to the window).
struct PresentedPicture {
    int width = 0;
    int height = 0;
    std::span<const uint32_t> pixels;
    uint64_t serial = 0;  // how many pictures have been shown so far
};

// Operations a test can make fail.
enum class DisplayOperation : uint8_t {
    Create,
    SetMode,
    CreateSurfaces,
    CreatePalette,
    Lock,
    Restore,
    Flip,
    FlipToDesktop,
    Count,
};

}  // namespace platform
