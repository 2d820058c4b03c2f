// Conversion of the display's emulated pixel formats to the 0xAARRGGBB words a window shows.
#pragma once

#include <cstdint>

namespace platform {

// How a 16-bit pixel holds its channels: red in the top bits, blue in the bottom five.
enum class Layout16 : uint8_t { Rgb565, Rgb555 };

// One picture in an emulated format. Rows are `pitch` bytes apart; 8-bit pixels are palette
// indices, 24-bit pixels are bytes blue, green, red, 32-bit pixels blue, green, red, unused.
struct PixelSource {
    const uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    Layout16 layout = Layout16::Rgb565;  // 16-bit only
    const uint32_t* palette = nullptr;   // 8-bit only: 256 words 0xFFRRGGBB
};

// The pixels [left, right) of one row that changed since the picture shown before; none when
// left >= right.
struct RowSpan {
    int left = 0;
    int right = 0;
};

// What changed in a picture since the one shown before it: everything, or the spans of `rows`
// (one a row of the picture).
struct PictureChanges {
    bool all = true;
    const RowSpan* rows = nullptr;
};

constexpr uint32_t MakeArgb(uint8_t red, uint8_t green, uint8_t blue) {
    return 0xFF000000u | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
}

// A 5- or 6-bit channel widened to 8 bits so that the full value stays full (31 and 63 give 255).
constexpr uint8_t Widen5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
constexpr uint8_t Widen6(uint32_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// One 16-bit pixel as an opaque 0xFFRRGGBB word.
uint32_t Argb16(uint16_t pixel, Layout16 layout);

// Writes width x height opaque 0xFFRRGGBB words to `out`, rows `outPitch` bytes apart (at least
// four bytes a pixel). Allocates nothing. Unknown depths write nothing.
void ConvertToArgb8888(const PixelSource& source, uint32_t* out, int outPitch);

}  // namespace platform
