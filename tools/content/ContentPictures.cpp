// The sample pictures: a palette, a logo with soft edges and a textured splash.
#include "tools/content/ContentPictures.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Frame.h"

namespace content {

namespace {

constexpr int kCubeLevels = 6;
constexpr int kCubeSize = kCubeLevels * kCubeLevels * kCubeLevels;  // entries 1 to 216

void Put(CFrame& frame, int x, int y, int red, int green, int blue, int alpha) {
    uint8_t* p = frame.PixelAddress(x, y);
    p[0] = static_cast<uint8_t>(std::clamp(blue, 0, 255));
    p[1] = static_cast<uint8_t>(std::clamp(green, 0, 255));
    p[2] = static_cast<uint8_t>(std::clamp(red, 0, 255));
    p[3] = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
}

// A small deterministic hash for texture: the same value for the same point on every build.
uint32_t Hash(uint32_t x, uint32_t y) {
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

}  // namespace

void GamePaletteColor(int index, uint8_t* red, uint8_t* green, uint8_t* blue) {
    int r = 0;
    int g = 0;
    int b = 0;
    if (index >= 1 && index <= kCubeSize) {
        const int i = index - 1;
        r = (i / (kCubeLevels * kCubeLevels)) * 51;
        g = (i / kCubeLevels % kCubeLevels) * 51;
        b = (i % kCubeLevels) * 51;
    } else if (index > kCubeSize && index < 255) {
        r = g = b = (index - kCubeSize) * 255 / (255 - kCubeSize);
    } else if (index == 255) {
        r = g = b = 255;
    }
    *red = static_cast<uint8_t>(r);
    *green = static_cast<uint8_t>(g);
    *blue = static_cast<uint8_t>(b);
}

void DrawNoneFrame(CFrame& frame) {
    frame.Create(1, 1, 32);
    frame.SetOffset(0, 0);
}

void DrawCompanyLogo(CFrame& frame) {
    frame.Create(kLogoWidth, kLogoHeight, 32);
    const float cx = kLogoWidth / 2.0f;
    const float cy = kLogoHeight / 2.0f;
    for (int y = 0; y < kLogoHeight; ++y) {
        for (int x = 0; x < kLogoWidth; ++x) {
            // Distance to the nearest side sets the soft border.
            const int edge = std::min({x, y, kLogoWidth - 1 - x, kLogoHeight - 1 - y});
            const int alpha = edge >= kLogoEdge ? 255 : edge * 255 / kLogoEdge;
            int red = 30 + x * 60 / kLogoWidth;
            int green = 60 + y * 120 / kLogoHeight;
            int blue = 200;
            // A white ring around the middle, open to the right: the company's mark.
            const float dx = static_cast<float>(x) - cx;
            const float dy = static_cast<float>(y) - cy;
            const float radius = std::sqrt(dx * dx + dy * dy);
            if (radius > 40.0f && radius < 56.0f && !(dx > 20.0f && std::fabs(dy) < 24.0f)) {
                red = green = blue = 255;
            }
            Put(frame, x, y, red, green, blue, alpha);
        }
    }
    frame.SetOffset(0, 0);
}

void DrawSplash(CFrame& frame) {
    constexpr int kStarCell = 40;
    constexpr int kStarRadius = 4;  // the glow reaches pixels closer than this to the centre
    constexpr uint32_t kStarSpan = kStarCell - 2 * kStarRadius + 1;
    constexpr int kWidth = 640;
    constexpr int kHeight = 480;
    frame.Create(kWidth, kHeight, 32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int grain = static_cast<int>(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) % 25u) - 12;
            const int red = 40 + y * 80 / kHeight + grain;
            const int green = 20 + (x + y) * 60 / (kWidth + kHeight) + grain;
            const int blue = 110 + x * 100 / kWidth + grain;
            // Soft stars: a few bright discs scattered by the hash, one at most per cell, each
            // centred far enough inside its cell that the cell's edges never cut it.
            const uint32_t cell = Hash(static_cast<uint32_t>(x / kStarCell), static_cast<uint32_t>(y / kStarCell));
            const int sx = kStarRadius + static_cast<int>(cell % kStarSpan);
            const int sy = kStarRadius + static_cast<int>((cell >> 8) % kStarSpan);
            const int dx = x % kStarCell - sx;
            const int dy = y % kStarCell - sy;
            const int d2 = dx * dx + dy * dy;
            constexpr int kRadius2 = kStarRadius * kStarRadius;
            const int glow = (cell >> 16) % 3u == 0u && d2 < kRadius2 ? (kRadius2 - d2) * 12 : 0;
            Put(frame, x, y, red + glow, green + glow, blue + glow, 255);
        }
    }
    frame.SetOffset(0, 0);
}

}  // namespace content

namespace content {

void DrawSpinnerFrame(CFrame& frame, int index) {
    frame.Create(kSpinnerSide, kSpinnerSide, 32);
    const float angle = static_cast<float>(index) * 6.2831853f / static_cast<float>(kSpinnerFrames);
    const float centreX = 16.0f + 10.0f * std::cos(angle);
    const float centreY = 16.0f + 10.0f * std::sin(angle);
    for (int y = 0; y < kSpinnerSide; ++y) {
        for (int x = 0; x < kSpinnerSide; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - centreX;
            const float dy = static_cast<float>(y) + 0.5f - centreY;
            // An opaque dot of radius 4 fading to nothing at radius 6: translucent edges.
            const float distance = std::sqrt(dx * dx + dy * dy);
            const int alpha = static_cast<int>(std::lround(255.0f * std::clamp((6.0f - distance) / 2.0f, 0.0f, 1.0f)));
            if (alpha > 0) {
                Put(frame, x, y, 255, 160 + 10 * index, 40, alpha);
            }
        }
    }
    frame.SetOffset(-kSpinnerSide / 2, -kSpinnerSide / 2);
}

}  // namespace content
