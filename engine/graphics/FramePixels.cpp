// CFrame's pixel operations on raw storage: clears, fills, single pixels, lines, hit tests and
// 8-bit remaps. Run-length frames are left untouched (their queries answer as empty).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/AntiAliasedLine.h"
#include "engine/graphics/Frame.h"

namespace {

bool IsRaw(const CFrame& frame) {
    return frame.GetPixels() != nullptr && frame.GetRowOffsets() != nullptr &&
           (frame.GetFlags() & kFrameStorageBits) == 0;
}

// Writes the colour's form for the frame's depth at p.
void PutColor(uint8_t* p, int bits, CColor& color) {
    switch (bits) {
        case 8: *p = color.GetIndex(); break;
        case 16: {
            const uint16_t v = color.Get565();
            std::memcpy(p, &v, 2);
            break;
        }
        case 24: std::memcpy(p, color.GetBytes24(), 3); break;
        case 32: std::memcpy(p, color.GetBytes32(), 4); break;
        default: break;
    }
}

// A rectangle in hotspot coordinates cut to the frame, in pixel coordinates; false when empty.
bool ToPixelRect(const CFrame& frame, const CRect& rect, CRect* out) {
    CRect bounds;
    frame.GetBounds(&bounds);
    CRect r = rect;
    if (!RectIntersect(bounds, r))
        return false;
    r.Offset(-frame.GetOffsetX(), -frame.GetOffsetY());
    *out = r;
    return true;
}

}  // namespace

void CFrame::Clear() {
    if (!IsRaw(*this))
        return;
    std::memset(GetPixels(), 0, static_cast<size_t>(GetPitch()) * GetHeight() * GetBytesPerPixel());
}

void CFrame::FillWithByte(uint8_t value) {
    if (!IsRaw(*this))
        return;
    std::memset(GetPixels(), value, static_cast<size_t>(GetBytesPerPixel()) * GetHeight() * GetWidth());
}

void CFrame::Fill(const CColor& color) {
    if (!IsRaw(*this) || GetBitsPerPixel() == 32)
        return;
    CRect bounds;
    GetBounds(&bounds);
    FillRect(bounds, color);
}

void CFrame::ClearRect(const CRect& rect) {
    CRect r;
    if (!IsRaw(*this) || GetBitsPerPixel() == 32 || !ToPixelRect(*this, rect, &r))
        return;
    const size_t bytes = static_cast<size_t>(r.Width()) * GetBytesPerPixel();
    for (int y = r.top; y < r.bottom; ++y)
        std::memset(PixelAddress(r.left, y), 0, bytes);
}

void CFrame::FillRect(const CRect& rect, const CColor& color) {
    CRect r;
    if (!IsRaw(*this) || GetBitsPerPixel() == 32 || !ToPixelRect(*this, rect, &r))
        return;
    CColor c = color;
    const int bits = GetBitsPerPixel();
    const int alpha = c.GetAlpha();
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            uint8_t* p = PixelAddress(x, y);
            if (bits == 16 && alpha < 255) {
                uint16_t d = 0;
                std::memcpy(&d, p, 2);
                const int s = c.Get565();
                // Channel steps toward the colour in proportion to alpha (arithmetic shifts).
                const int red = (d >> 11) + (((alpha >> 3) * ((s >> 11) - (d >> 11))) >> 5);
                const int green = ((d >> 5) & 63) + (((alpha >> 2) * (((s >> 5) & 63) - ((d >> 5) & 63))) >> 6);
                const int blue = (d & 31) + (((alpha >> 3) * ((s & 31) - (d & 31))) >> 5);
                const auto v = static_cast<uint16_t>((red << 11) | (green << 5) | blue);
                std::memcpy(p, &v, 2);
            } else {
                PutColor(p, bits, c);
            }
        }
    }
}

void CFrame::SetPixelColor(int x, int y, const CColor& color) {
    uint8_t* p = PixelAddress(x - GetOffsetX(), y - GetOffsetY());
    if (p == nullptr)
        return;
    CColor c = color;
    PutColor(p, GetBitsPerPixel(), c);
}

uint32_t CFrame::GetPixelValue(int x, int y) {
    // Run-length frames are read by the pixel-operation module's plane walker; until then
    // they answer as transparent.
    const uint8_t* p = PixelAddress(x - GetOffsetX(), y - GetOffsetY());
    if (p == nullptr)
        return 0;
    uint32_t value = 0;
    std::memcpy(&value, p, static_cast<size_t>(GetBytesPerPixel()));
    return value;
}

bool CFrame::HitTest(int x, int y) { return GetPixelValue(x, y) != 0; }

bool CFrame::GetPixelColor(int x, int y, CColor* color) {
    const uint8_t* p = PixelAddress(x - GetOffsetX(), y - GetOffsetY());
    if (color == nullptr)
        return p != nullptr;
    if (p == nullptr) {
        color->Set(0, 0, 0, 0);
        return false;
    }
    switch (GetBitsPerPixel()) {
        case 8: color->SetFromIndex(*p); break;
        case 16: {
            uint16_t v = 0;
            std::memcpy(&v, p, 2);
            color->Set((v >> 11) * 8, ((v >> 5) & 63) * 4, (v & 31) * 8, 255);
            break;
        }
        case 24: color->Set(p[2], p[1], p[0], 255); break;
        case 32: color->Set(p[2], p[1], p[0], p[3]); break;
        default: color->Set(0, 0, 0, 0); return false;
    }
    return true;
}

void CFrame::DrawLine(int x1, int y1, int x2, int y2, const CColor& color) {
    if (!IsRaw(*this) || GetBitsPerPixel() == 32)
        return;
    // Clipped to the pixel area, so writes stay inside whatever the offsets are.
    x1 -= GetOffsetX();
    x2 -= GetOffsetX();
    y1 -= GetOffsetY();
    y2 -= GetOffsetY();
    if (!ClipLine(CRect(0, 0, GetWidth(), GetHeight()), x1, y1, x2, y2))
        return;
    CColor c = color;
    const int bits = GetBitsPerPixel();
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1;
    const int sy = y2 >= y1 ? 1 : -1;
    int x = x1;
    int y = y1;
    auto plot = [&] {
        if (uint8_t* p = PixelAddress(x, y))
            PutColor(p, bits, c);
    };
    plot();
    if (dx < dy) {
        int e = dy >> 1;
        while (y != y2) {
            e += dx;
            if (e >= dy) {
                e -= dy;
                x += sx;
            }
            y += sy;
            plot();
        }
    } else {
        int e = dx >> 1;
        while (x != x2) {
            e += dy;
            if (e >= dx) {
                e -= dx;
                y += sy;
            }
            x += sx;
            plot();
        }
    }
}

void CFrame::DrawAntiAliasedLine(float x1, float y1, float x2, float y2, const CColor& color) {
    if (GetPixels() != nullptr)
        DrawAntiAliasedLineImpl(*this, x1, y1, x2, y2, color);
}

void CFrame::RemapRect(const CRect& rect, const uint8_t* table) {
    CRect r;
    if (table == nullptr || !IsRaw(*this) || !ToPixelRect(*this, rect, &r))
        return;
    // The 16- and 24-bit tints arrive with the pixel operations; 8-bit frames remap their indexes.
    if (GetBitsPerPixel() != 8)
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* p = PixelAddress(r.left, y);
        for (int x = 0; x < r.Width(); ++x)
            p[x] = table[p[x]];
    }
}
