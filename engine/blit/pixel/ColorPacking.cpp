// Channel tables and 16-bit colour packing.
#include "engine/blit/pixel/ColorPacking.h"

#include <algorithm>
#include <cmath>

// Converts 8-bit channels to 5-5-5 or 5-6-5 pixels, clamping each to 0..255, through shifted
// channel tables once BuildChannelTables fills them, else by arithmetic rounding.
uint32_t ChannelTable5[256];
uint32_t GreenTable555[256];
uint32_t RedTable555[256];
uint32_t RedTable565[256];
uint32_t GreenTable565[256];

namespace {

int ClampChannel(int c) { return std::clamp(c, 0, 255); }

}  // namespace

void BuildChannelTables() {
    for (int i = 0; i < 256; ++i) {
        // Multiplying by 31/255 or 63/255 and adding 0.5 rounds to the nearest step: i = 128 gives
        // floor(16.06) = 16.
        const auto c5 = static_cast<uint32_t>(std::floor(static_cast<float>(i) * 0.12156863f + 0.5f));
        const auto c6 = static_cast<uint32_t>(std::floor(static_cast<float>(i) * 0.24705882f + 0.5f));
        ChannelTable5[i] = c5;
        GreenTable555[i] = c5 << 5;
        RedTable555[i] = c5 << 10;
        RedTable565[i] = c5 << 11;
        GreenTable565[i] = c6 << 5;
    }
}

uint32_t RgbTo555(int red, int green, int blue) {
    red = ClampChannel(red);
    green = ClampChannel(green);
    blue = ClampChannel(blue);
    // Entry 128 is 16 once the tables are built and zero before, so it tells whether they are
    // ready.
    if (ChannelTable5[128] != 0) {
        return RedTable555[red] + GreenTable555[green] + ChannelTable5[blue];
    }
    // Without tables each channel rounds to its step: 255 gives 259 >> 3 = 32, held at 31.
    const int r = std::min((red + 4) >> 3, 31);
    const int g = std::min((green + 4) >> 3, 31);
    const int b = std::min((blue + 4) >> 3, 31);
    return static_cast<uint32_t>((r << 10) | (g << 5) | b);
}

uint32_t RgbTo565(int red, int green, int blue) {
    red = ClampChannel(red);
    green = ClampChannel(green);
    blue = ClampChannel(blue);
    if (ChannelTable5[128] != 0) {
        return RedTable565[red] + GreenTable565[green] + ChannelTable5[blue];
    }
    const int r = std::min((red + 4) >> 3, 31);
    // Green keeps 6 bits: 255 gives 257 >> 2 = 64, held at 63.
    const int g = std::min((green + 2) >> 2, 63);
    const int b = std::min((blue + 4) >> 3, 31);
    return static_cast<uint32_t>((r << 11) | (g << 5) | b);
}
