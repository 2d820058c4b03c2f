// Every frame goes through here, so 16-bit pixels are looked up in a table per layout rather than
// unpacked channel by channel.
#include "platform/PixelConversion.h"

#include <cstring>
#include <memory>

namespace platform {
namespace {

constexpr int kTable16Size = 65536;

uint32_t Unpack16(uint32_t pixel, Layout16 layout) {
    if (layout == Layout16::Rgb565) {
        return MakeArgb(Widen5(pixel >> 11), Widen6((pixel >> 5) & 0x3F), Widen5(pixel & 0x1F));
    }
    // The top bit of a 5-5-5 pixel is unused.
    return MakeArgb(Widen5((pixel >> 10) & 0x1F), Widen5((pixel >> 5) & 0x1F), Widen5(pixel & 0x1F));
}

std::unique_ptr<uint32_t[]> BuildTable16(Layout16 layout) {
    auto table = std::make_unique<uint32_t[]>(kTable16Size);
    for (uint32_t pixel = 0; pixel < kTable16Size; ++pixel) {
        table[pixel] = Unpack16(pixel, layout);
    }
    return table;
}

const uint32_t* Table16(Layout16 layout) {
    static const std::unique_ptr<uint32_t[]> table565 = BuildTable16(Layout16::Rgb565);
    static const std::unique_ptr<uint32_t[]> table555 = BuildTable16(Layout16::Rgb555);
    return layout == Layout16::Rgb565 ? table565.get() : table555.get();
}

void ConvertRows8(const PixelSource& s, uint32_t* out) {
    const uint32_t* palette = s.palette;
    for (int y = 0; y < s.height; ++y, out += s.width) {
        const uint8_t* row = s.pixels + static_cast<ptrdiff_t>(y) * s.pitch;
        for (int x = 0; x < s.width; ++x) {
            out[x] = palette[row[x]];
        }
    }
}

void ConvertRows16(const PixelSource& s, uint32_t* out) {
    const uint32_t* table = Table16(s.layout);
    for (int y = 0; y < s.height; ++y, out += s.width) {
        const uint8_t* row = s.pixels + static_cast<ptrdiff_t>(y) * s.pitch;
        for (int x = 0; x < s.width; ++x) {
            uint16_t pixel;
            std::memcpy(&pixel, row + 2 * x, sizeof pixel);
            out[x] = table[pixel];
        }
    }
}

void ConvertRows24(const PixelSource& s, uint32_t* out) {
    for (int y = 0; y < s.height; ++y, out += s.width) {
        const uint8_t* row = s.pixels + static_cast<ptrdiff_t>(y) * s.pitch;
        for (int x = 0; x < s.width; ++x) {
            const uint8_t* p = row + 3 * x;
            out[x] = MakeArgb(p[2], p[1], p[0]);
        }
    }
}

void ConvertRows32(const PixelSource& s, uint32_t* out) {
    for (int y = 0; y < s.height; ++y, out += s.width) {
        const uint8_t* row = s.pixels + static_cast<ptrdiff_t>(y) * s.pitch;
        for (int x = 0; x < s.width; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, row + 4 * x, sizeof pixel);
            out[x] = 0xFF000000u | (pixel & 0x00FFFFFFu);
        }
    }
}

}  // namespace

uint32_t Argb16(uint16_t pixel, Layout16 layout) { return Table16(layout)[pixel]; }

void ConvertToArgb8888(const PixelSource& source, uint32_t* out) {
    if (source.pixels == nullptr || out == nullptr || source.width <= 0 || source.height <= 0) {
        return;
    }
    switch (source.bitDepth) {
        case 8:
            if (source.palette != nullptr) {
                ConvertRows8(source, out);
            }
            break;
        case 16: ConvertRows16(source, out); break;
        case 24: ConvertRows24(source, out); break;
        case 32: ConvertRows32(source, out); break;
        default: break;
    }
}

}  // namespace platform
