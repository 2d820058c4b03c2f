// Anti-aliased lines: set-up (clip in float, convert to 16.16, clip again in fixed point), the
// stepping shared by every format, and the per-format blends.
#include "engine/graphics/AntiAliasedLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/SystemHelpers.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Palette.h"

namespace {

bool clipActive = false;
CRect clipRect;

// 16.16 positions stay below 2^31.
constexpr int kMaxLineCoordinate = 32767;

// Steps from one end to the other along the major axis; at each step put(x, y, position, second)
// for the two pixels straddling the minor position, the first (second = false) above or left.
template <typename Put>
void StepLine(int x1, int y1, int x2, int y2, Put put) {
    const bool steep = std::abs(static_cast<int64_t>(x2) - x1) < std::abs(static_cast<int64_t>(y2) - y1);
    int major1 = steep ? y1 : x1;
    int major2 = steep ? y2 : x2;
    int minor1 = steep ? x1 : y1;
    int minor2 = steep ? x2 : y2;
    if (major2 < major1) {
        std::swap(major1, major2);
        std::swap(minor1, minor2);
    }
    const int span = major2 - major1;
    const int rise = minor2 - minor1;
    // A single point has no slope (the division would be by zero).
    int step = span == 0 ? 0 : MulDiv(rise, 65536, span);
    if (std::abs(static_cast<int64_t>(step) * (span >> 16)) > std::abs(rise)) {
        step += step > 0 ? -1 : 1;
    }
    int position = minor1;
    for (int i = major1 >> 16; i <= major2 >> 16; ++i, position += step) {
        const int c = position >> 16;
        if (steep) {
            put(c, i, position, false);
            put(c + 1, i, position, true);
        } else {
            put(i, c, position, false);
            put(i, c + 1, position, true);
        }
    }
}

// Whether every pixel the stepping writes lies inside clip: the end points are inside, and the
// minor axis keeps a pixel of room on both sides (the last step may pass the end by one step).
bool StaysInside(const CRect& clip, int x1, int y1, int x2, int y2) {
    const bool steep = std::abs(static_cast<int64_t>(x2) - x1) < std::abs(static_cast<int64_t>(y2) - y1);
    const int low = (std::min(steep ? x1 : y1, steep ? x2 : y2) >> 16) - 1;
    const int high = (std::max(steep ? x1 : y1, steep ? x2 : y2) >> 16) + 2;
    return steep ? low >= clip.left && high < clip.right : low >= clip.top && high < clip.bottom;
}

// Calls blend(pixel address, position, second) for every stepped pixel inside clip; lines well
// inside it are drawn without a test per pixel.
template <typename Blend>
void DrawClipped(CFrameInterface& frame, const CRect& clip, int x1, int y1, int x2, int y2, Blend blend) {
    uint8_t* pixels = frame.GetPixels();
    const int32_t* rows = frame.GetRowOffsets();
    if (pixels == nullptr || rows == nullptr) {
        return;
    }
    const int size = frame.GetBytesPerPixel();
    const auto at = [&](int x, int y) { return pixels + (static_cast<ptrdiff_t>(rows[y]) + x) * size; };
    if (StaysInside(clip, x1, y1, x2, y2)) {
        StepLine(x1, y1, x2, y2, [&](int x, int y, int position, bool second) { blend(at(x, y), position, second); });
        return;
    }
    StepLine(x1, y1, x2, y2, [&](int x, int y, int position, bool second) {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) {
            blend(at(x, y), position, second);
        }
    });
}

// d + (l - d) x w / 256, truncated toward zero.
inline int Mix256(int d, int l, int w) { return d + (l - d) * w / 256; }

inline int Weight256(int position, bool second) {
    const int f = (position >> 8) & 255;
    return second ? f : 255 - f;
}

}  // namespace

CAntiAliasedLineClip::CAntiAliasedLineClip(const CRect& clip, int shiftX, int shiftY)
    : hadClip(clipActive), saved(clipRect) {
    CRect combined = clip;
    if (clipActive && !RectIntersect(clipRect.Moved(-shiftX, -shiftY), combined)) {
        combined = CRect(clip.left, clip.top, clip.left, clip.top);
    }
    clipRect = combined;
    clipActive = true;
}

CAntiAliasedLineClip::~CAntiAliasedLineClip() {
    clipActive = hadClip;
    clipRect = saved;
}

const CRect* CAntiAliasedLineClip::Current() { return clipActive ? &clipRect : nullptr; }

void DrawAntiAliasedLine16(CFrameInterface& frame, const CRect& clip, int x1, int y1, int x2, int y2, uint16_t pixel) {
    const int lr = pixel >> 11;
    const int lg = (pixel >> 5) & 63;
    const int lb = pixel & 31;
    DrawClipped(frame, clip, x1, y1, x2, y2, [=](uint8_t* at, int position, bool second) {
        const int f5 = (position >> 11) & 31;
        const int f6 = (position >> 10) & 63;
        const int w5 = second ? f5 : 31 - f5;
        const int w6 = second ? f6 : 63 - f6;
        const int d = at[0] | at[1] << 8;
        const int dr = d >> 11;
        const int dg = (d >> 5) & 63;
        const int db = d & 31;
        const int r = dr + (((lr - dr) * w5) >> 5);
        const int g = dg + (((lg - dg) * w6) >> 6);
        const int b = db + (((lb - db) * w5) >> 5);
        const int blended = r << 11 | g << 5 | b;
        at[0] = static_cast<uint8_t>(blended);
        at[1] = static_cast<uint8_t>(blended >> 8);
    });
}

void DrawAntiAliasedLine24(CFrameInterface& frame, const CRect& clip, int x1, int y1, int x2, int y2,
                           const uint8_t* bgr) {
    const uint8_t line[3] = {bgr[0], bgr[1], bgr[2]};
    DrawClipped(frame, clip, x1, y1, x2, y2, [&line](uint8_t* at, int position, bool second) {
        const int w = Weight256(position, second);
        for (int c = 0; c < 3; ++c) {
            at[c] = static_cast<uint8_t>(Mix256(at[c], line[c], w));
        }
    });
}

void DrawAntiAliasedLine8(CFrameInterface& frame, const CRect& clip, int x1, int y1, int x2, int y2, uint8_t index) {
    if (InvColorTable15.GetKind() != kPaletteInverse15 || !InvColorTable15.HasData()) {
        return;  // only an 8-bit display has the inverse table
    }
    const uint8_t* inverse = InvColorTable15.GetData();
    const int lr = static_cast<int>(GamePaletteRed[index]);
    const int lg = static_cast<int>(GamePaletteGreen[index]);
    const int lb = static_cast<int>(GamePaletteBlue[index]);
    DrawClipped(frame, clip, x1, y1, x2, y2, [=](uint8_t* at, int position, bool second) {
        const int w = Weight256(position, second);
        const int r = Mix256(static_cast<int>(GamePaletteRed[*at]), lr, w);
        const int g = Mix256(static_cast<int>(GamePaletteGreen[*at]), lg, w);
        const int b = Mix256(static_cast<int>(GamePaletteBlue[*at]), lb, w);
        *at = inverse[RedTable555[r] + GreenTable555[g] + ChannelTable5[b]];
    });
}

void DrawAntiAliasedLineImpl(CFrameInterface& frame, float x1, float y1, float x2, float y2, const CColor& color) {
    const int bits = frame.GetBitsPerPixel();
    if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || (frame.GetFlags() & kFrameStorageBits) != 0 ||
        frame.GetPixels() == nullptr) {
        return;
    }
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
        return;
    }
    const int offsetX = frame.GetOffsetX();
    const int offsetY = frame.GetOffsetY();
    CRect area(0, 0, std::min(frame.GetWidth(), kMaxLineCoordinate), std::min(frame.GetHeight(), kMaxLineCoordinate));
    if (const CRect* clip = CAntiAliasedLineClip::Current();
        clip != nullptr && !RectIntersect(clip->Moved(-offsetX, -offsetY), area)) {
        return;
    }
    if (area.IsEmpty()) {
        return;
    }
    float fx1 = x1 - static_cast<float>(offsetX);
    float fy1 = y1 - static_cast<float>(offsetY);
    float fx2 = x2 - static_cast<float>(offsetX);
    float fy2 = y2 - static_cast<float>(offsetY);
    if (!ClipLineF(area, fx1, fy1, fx2, fy2)) {
        return;
    }
    int lx1 = static_cast<int>(fx1 * 65536.0f);
    int ly1 = static_cast<int>(fy1 * 65536.0f);
    int lx2 = static_cast<int>(fx2 * 65536.0f);
    int ly2 = static_cast<int>(fy2 * 65536.0f);
    const CRect fixedArea(area.left << 16, area.top << 16, area.right << 16, area.bottom << 16);
    if (!ClipLine(fixedArea, lx1, ly1, lx2, ly2)) {
        return;
    }
    CColor line = color;
    switch (bits) {
        case 8:
            DrawAntiAliasedLine8(frame, area, lx1 & ~0xFFFF, ly1 & ~0xFFFF, lx2 & ~0xFFFF, ly2 & ~0xFFFF,
                                 line.GetIndex());
            break;
        case 16: DrawAntiAliasedLine16(frame, area, lx1, ly1, lx2, ly2, line.Get565()); break;
        // A 32-bit pixel blends its blue, green and red bytes as a 24-bit one; its fourth byte stays.
        default: DrawAntiAliasedLine24(frame, area, lx1, ly1, lx2, ly2, line.GetBytes24()); break;
    }
}
