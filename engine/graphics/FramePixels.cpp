// CFrame's pixel operations: clears, fills (translucent 16-bit fills plain or packed), single pixels
// of raw and run-length frames, lines, hit tests, remaps and tints, and the visible-area queries.
// Writing operations leave run-length frames alone.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/Cpu.h"
#include "engine/core/LittleEndian.h"
#include "engine/graphics/AntiAliasedLine.h"
#include "engine/graphics/Frame.h"

#ifdef __SSE2__
// SSE2 leaves the x87 state alone, so nothing needs resetting before returning.
#include <emmintrin.h>
#endif

namespace {

bool IsRaw(const CFrame& frame) {
    return frame.GetPixels() != nullptr && frame.GetRowOffsets() != nullptr &&
           (frame.GetFlags() & kFrameStorageBits) == 0;
}

// Writes the colour's form for the frame's depth at p.
void PutColor(uint8_t* p, int bits, CColor& color) {
    switch (bits) {
        case 8: *p = color.GetIndex(); break;
        case 16: le::Put16(p, color.Get565()); break;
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
    if (!RectIntersect(bounds, r)) {
        return false;
    }
    r.Offset(-frame.GetOffsetX(), -frame.GetOffsetY());
    *out = r;
    return true;
}

// ---- Translucent 5-6-5 fills ----------------------------------------------------------------

// Each channel steps toward the colour in proportion to alpha; the shifts are arithmetic, so a
// brighter colour at alpha 255 stops one step short.
inline uint16_t Blend565(uint16_t d, int s, int alpha) {
    const int a5 = alpha >> 3;
    const int a6 = alpha >> 2;
    const int red = (d >> 11) + ((a5 * ((s >> 11) - (d >> 11))) >> 5);
    const int green = ((d >> 5) & 63) + ((a6 * (((s >> 5) & 63) - ((d >> 5) & 63))) >> 6);
    const int blue = (d & 31) + ((a5 * ((s & 31) - (d & 31))) >> 5);
    return static_cast<uint16_t>((red << 11) | (green << 5) | blue);
}

void BlendRow565Plain(uint8_t* row, int count, int s, int alpha) {
    for (int i = 0; i < count; ++i, row += 2) {
        le::Put16(row, Blend565(le::Get16(row), s, alpha));
    }
}

#ifdef __SSE2__
// Eight pixels at a time with the same arithmetic (16-bit lanes hold every product), the rest one by one.
void BlendRow565Packed(uint8_t* row, int count, int s, int alpha) {
    const __m128i mask5 = _mm_set1_epi16(31);
    const __m128i mask6 = _mm_set1_epi16(63);
    const __m128i a5 = _mm_set1_epi16(static_cast<short>(alpha >> 3));
    const __m128i a6 = _mm_set1_epi16(static_cast<short>(alpha >> 2));
    const __m128i sRed = _mm_set1_epi16(static_cast<short>(s >> 11));
    const __m128i sGreen = _mm_set1_epi16(static_cast<short>((s >> 5) & 63));
    const __m128i sBlue = _mm_set1_epi16(static_cast<short>(s & 31));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m128i*>(row + 2 * i);
        const __m128i d = _mm_loadu_si128(at);
        const __m128i dRed = _mm_srli_epi16(d, 11);
        const __m128i dGreen = _mm_and_si128(_mm_srli_epi16(d, 5), mask6);
        const __m128i dBlue = _mm_and_si128(d, mask5);
        const __m128i red = _mm_add_epi16(dRed, _mm_srai_epi16(_mm_mullo_epi16(a5, _mm_sub_epi16(sRed, dRed)), 5));
        const __m128i green =
            _mm_add_epi16(dGreen, _mm_srai_epi16(_mm_mullo_epi16(a6, _mm_sub_epi16(sGreen, dGreen)), 6));
        const __m128i blue = _mm_add_epi16(dBlue, _mm_srai_epi16(_mm_mullo_epi16(a5, _mm_sub_epi16(sBlue, dBlue)), 5));
        _mm_storeu_si128(at, _mm_or_si128(_mm_or_si128(_mm_slli_epi16(red, 11), _mm_slli_epi16(green, 5)), blue));
    }
    BlendRow565Plain(row + 2 * i, count - i, s, alpha);
}
#endif

void BlendRow565(uint8_t* row, int count, int s, int alpha) {
#ifdef __SSE2__
    if (CpuHasMMX()) {
        BlendRow565Packed(row, count, s, alpha);
        return;
    }
#endif
    BlendRow565Plain(row, count, s, alpha);
}

void FillRow(uint8_t* row, int count, int bits, CColor& color) {
    switch (bits) {
        case 8: std::memset(row, color.GetIndex(), static_cast<size_t>(count)); break;
        case 16: {
            // Two pixels a word, whatever the row's alignment.
            const uint16_t v = color.Get565();
            const uint32_t pair = v | static_cast<uint32_t>(v) << 16;
            int i = 0;
            for (; i + 2 <= count; i += 2) {
                std::memcpy(row + 2 * i, &pair, 4);
            }
            if (i < count) {
                le::Put16(row + 2 * i, v);
            }
            break;
        }
        case 24:
            for (int i = 0; i < count; ++i) {
                std::memcpy(row + 3 * i, color.GetBytes24(), 3);
            }
            break;
        case 32:
            for (int i = 0; i < count; ++i) {
                std::memcpy(row + 4 * i, color.GetBytes32(), 4);
            }
            break;
        default: break;
    }
}

// Blue, green and red each step toward the colour in proportion to alpha, with the same arithmetic
// shift as the 5-6-5 blend; the pixel's own alpha byte stays.
void BlendRow32(uint8_t* row, int count, const CColor& color, int alpha) {
    const uint8_t* s = color.GetBytes32();
    for (int i = 0; i < count; ++i, row += 4) {
        for (int c = 0; c < 3; ++c) {
            row[c] = static_cast<uint8_t>(row[c] + ((alpha * (s[c] - row[c])) >> 8));
        }
    }
}

// ---- Run-length walks -----------------------------------------------------------------------

// The run of a plane's row that covers a column: a pointer to its value (a literal run's value at
// the column or a fill run's one value) and the index of its alpha byte in the row's alpha plane.
struct CoveringRun {
    const uint8_t* value = nullptr;
    int alphaIndex = 0;
};

// False when the plane is absent, the column falls in a skip or the codes end first.
bool FindCoveringRun(const uint8_t* block, const int32_t* rows, int y, int x, int width, int valueSize,
                     CoveringRun* found) {
    if (block == nullptr || rows == nullptr) {
        return false;
    }
    const int64_t length = le::Get32(block);
    int64_t at = rows[y];
    int alphaAt = 0;
    int g = 0;
    while (g < width && at >= 4 && at < length) {
        const uint8_t c = block[at++];
        if ((c & 0x80) != 0) {
            const int n = c & 0x7F;
            if (x < g + n) {
                return false;
            }
            g += n;
            continue;
        }
        const int n = c & 0x3F;
        const bool literal = (c & 0x40) != 0;
        const int64_t carried = literal ? static_cast<int64_t>(n) * valueSize : valueSize;
        if (at + carried > length) {
            return false;
        }
        if (x < g + n) {
            found->value = block + at + (literal ? static_cast<int64_t>(x - g) * valueSize : 0);
            found->alphaIndex = alphaAt + (literal ? x - g : 0);
            return true;
        }
        at += carried;
        alphaAt += literal ? n : 1;
        g += n;
    }
    return false;
}

struct Plane {
    const uint8_t* block;
    const int32_t* rows;
};

// The planes a run-length frame is looked up in, most opaque first.
int PlanesOf(const CFrame& frame, Plane (&planes)[5]) {
    if ((frame.GetFlags() & kFrameStorageBits) == kFrameStorageBanded) {
        planes[0] = {frame.GetPixels(), frame.GetRowOffsets()};
        planes[1] = {frame.GetLayer4Pixels(), frame.GetLayer4RowOffsets()};
        planes[2] = {frame.GetLayer3Pixels(), frame.GetLayer3RowOffsets()};
        planes[3] = {frame.GetLayer2Pixels(), frame.GetLayer2RowOffsets()};
        planes[4] = {frame.GetLayer1Pixels(), frame.GetLayer1RowOffsets()};
        return 5;
    }
    planes[0] = {frame.GetPixels(), frame.GetRowOffsets()};
    planes[1] = {frame.GetLayer4Pixels(), frame.GetLayer4RowOffsets()};
    return 2;
}

uint32_t ValueAt(const uint8_t* p, int valueSize) { return static_cast<uint32_t>(le::Get(p, valueSize)); }

// A pixel value of the frame's format as a colour (alpha 255 unless the format holds one).
void SetColorFromValue(CColor* color, uint32_t v, int bits) {
    switch (bits) {
        case 8: color->SetFromIndex(static_cast<int>(v)); break;
        case 16: color->Set((v >> 11 & 31) * 8, ((v >> 5) & 63) * 4, (v & 31) * 8, 255); break;
        case 24: color->Set(v >> 16 & 255, v >> 8 & 255, v & 255, 255); break;
        default: color->Set(v >> 16 & 255, v >> 8 & 255, v & 255, v >> 24); break;
    }
}

bool IsVisibleAt(const uint8_t* p, int bytes) {
    if (bytes == 4) {
        return p[3] != 0;
    }
    for (int i = 0; i < bytes; ++i) {
        if (p[i] != 0) {
            return true;
        }
    }
    return false;
}

// ---- Tints ----------------------------------------------------------------------------------

// How a remap table scales lightness: the first byte of the entry the mid-grey entry maps to over
// its own. Zero when the game palette is absent (displays above 8 bits) or the grey is black.
float RemapGain(const uint8_t* table) {
    CPalette& palette = GetGamePalette();
    if (!palette.HasData() || palette.GetKind() != kPaletteRgb) {
        return 0.0f;
    }
    const int grey = palette.FindNearestColor(128, 128, 128, 0, 256);
    const uint8_t* entries = palette.GetData();
    const int from = entries[3 * grey];
    const int to = entries[3 * table[grey]];
    return from != 0 ? static_cast<float>(to) / static_cast<float>(from) : 0.0f;
}

}  // namespace

// ---- Clears and fills -----------------------------------------------------------------------

void CFrame::Clear() {
    if (!IsRaw(*this)) {
        return;
    }
    std::memset(GetPixels(), 0, static_cast<size_t>(GetPitch()) * GetHeight() * GetBytesPerPixel());
}

void CFrame::FillWithByte(uint8_t value) {
    if (!IsRaw(*this)) {
        return;
    }
    std::memset(GetPixels(), value, static_cast<size_t>(GetBytesPerPixel()) * GetHeight() * GetWidth());
}

void CFrame::Fill(const CColor& color) {
    if (!IsRaw(*this)) {
        return;
    }
    // Every pixel takes the colour; alpha plays no part.
    CColor c = color;
    for (int y = 0; y < GetHeight(); ++y) {
        FillRow(PixelAddress(0, y), GetWidth(), GetBitsPerPixel(), c);
    }
}

void CFrame::ClearRect(const CRect& rect) {
    CRect r;
    if (!IsRaw(*this) || !ToPixelRect(*this, rect, &r)) {
        return;
    }
    const size_t bytes = static_cast<size_t>(r.Width()) * GetBytesPerPixel();
    for (int y = r.top; y < r.bottom; ++y) {
        std::memset(PixelAddress(r.left, y), 0, bytes);
    }
}

void CFrame::FillRect(const CRect& rect, const CColor& color) {
    CRect r;
    if (!IsRaw(*this) || !ToPixelRect(*this, rect, &r)) {
        return;
    }
    CColor c = color;
    const int bits = GetBitsPerPixel();
    const int alpha = c.GetAlpha();
    // Rows are found through the row table directly: narrow boxes (bevel edges) are many short rows.
    uint8_t* pixels = GetPixels();
    const int32_t* rows = GetRowOffsets();
    const int bytes = GetBytesPerPixel();
    const bool blend = (bits == 16 || bits == 32) && alpha < 255;
    const int source = blend && bits == 16 ? c.Get565() : 0;
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* row = pixels + (static_cast<int64_t>(rows[y]) + r.left) * bytes;
        if (blend && bits == 32) {
            BlendRow32(row, r.Width(), c, alpha);
        } else if (blend) {
            BlendRow565(row, r.Width(), source, alpha);
        } else {
            FillRow(row, r.Width(), bits, c);
        }
    }
}

// ---- Single pixels --------------------------------------------------------------------------

void CFrame::SetPixelColor(int x, int y, const CColor& color) {
    uint8_t* p = PixelAddress(x - GetOffsetX(), y - GetOffsetY());
    if (p == nullptr) {
        return;
    }
    CColor c = color;
    PutColor(p, GetBitsPerPixel(), c);
}

uint32_t CFrame::GetPixelValue(int x, int y) {
    x -= GetOffsetX();
    y -= GetOffsetY();
    if (GetPixels() == nullptr || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) {
        return 0;
    }
    const uint32_t storage = GetFlags() & kFrameStorageBits;
    if (storage == kFrameStorageRaw) {
        const uint8_t* p = PixelAddress(x, y);
        return p != nullptr ? ValueAt(p, GetBytesPerPixel()) : 0;
    }
    if (storage == kFrameStorageLayered && GetBitsPerPixel() != 16) {
        return 0;
    }
    Plane planes[5];
    const int count = PlanesOf(*this, planes);
    CoveringRun run;
    for (int i = 0; i < count; ++i) {
        if (FindCoveringRun(planes[i].block, planes[i].rows, y, x, GetWidth(), GetBytesPerPixel(), &run)) {
            return 0xFFFFFFFFu;
        }
    }
    return 0;
}

bool CFrame::HitTest(int x, int y) {
    const uint32_t storage = GetFlags() & kFrameStorageBits;
    if (storage == kFrameStorageRaw) {
        return GetPixelValue(x, y) != 0;
    }
    x -= GetOffsetX();
    y -= GetOffsetY();
    const int bits = GetBitsPerPixel();
    if (GetPixels() == nullptr || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) {
        return false;
    }
    if ((storage == kFrameStorageBanded && bits != 8) || (storage == kFrameStorageLayered && bits == 32)) {
        return false;
    }
    Plane planes[5];
    const int count = PlanesOf(*this, planes);
    CoveringRun run;
    for (int i = 0; i < count; ++i) {
        if (FindCoveringRun(planes[i].block, planes[i].rows, y, x, GetWidth(), GetBytesPerPixel(), &run)) {
            return true;
        }
    }
    return false;
}

bool CFrame::GetPixelColor(int x, int y, CColor* color) {
    CColor scratch;
    CColor* out = color != nullptr ? color : &scratch;
    x -= GetOffsetX();
    y -= GetOffsetY();
    const int bits = GetBitsPerPixel();
    const int size = GetBytesPerPixel();
    if (GetPixels() == nullptr || bits == 0 || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) {
        out->Set(0, 0, 0, 0);
        return false;
    }
    const uint32_t storage = GetFlags() & kFrameStorageBits;
    if (storage == kFrameStorageRaw) {
        const uint8_t* p = PixelAddress(x, y);
        SetColorFromValue(out, p != nullptr ? ValueAt(p, size) : 0, bits);
        return true;
    }
    Plane planes[5];
    CoveringRun run;
    const int count = PlanesOf(*this, planes);
    if (storage == kFrameStorageBanded) {
        // The first plane that covers the pixel with a non-zero value gives it.
        for (int i = 0; i < count; ++i) {
            if (FindCoveringRun(planes[i].block, planes[i].rows, y, x, GetWidth(), size, &run) &&
                ValueAt(run.value, size) != 0) {
                SetColorFromValue(out, ValueAt(run.value, size), bits);
                return true;
            }
        }
        SetColorFromValue(out, 0, bits);
        return true;
    }
    if (FindCoveringRun(planes[0].block, planes[0].rows, y, x, GetWidth(), size, &run) &&
        ValueAt(run.value, size) != 0) {
        SetColorFromValue(out, ValueAt(run.value, size), bits);
        return true;
    }
    // The translucent layer's alpha comes from its alpha plane, one byte per literal pixel or fill run.
    const uint8_t* alphaPlane = GetLayer3Pixels();
    const int32_t* alphaRows = GetLayer3RowOffsets();
    if (FindCoveringRun(planes[1].block, planes[1].rows, y, x, GetWidth(), size, &run) && alphaPlane != nullptr &&
        alphaRows != nullptr) {
        const int64_t at = static_cast<int64_t>(alphaRows[y]) + run.alphaIndex;
        const uint8_t alpha = at >= 4 && at < le::Get32(alphaPlane) ? alphaPlane[at] : 0;
        if (alpha != 0) {
            SetColorFromValue(out, ValueAt(run.value, size), bits);
            out->Set(out->GetRed(), out->GetGreen(), out->GetBlue(), alpha);
            return true;
        }
    }
    out->Set(0, 0, 0, 0);
    return true;
}

// ---- Lines ----------------------------------------------------------------------------------

void CFrame::DrawLine(int x1, int y1, int x2, int y2, const CColor& color) {
    if (!IsRaw(*this)) {
        return;
    }
    // Clipped to the pixel area, so writes stay inside whatever the offsets are.
    x1 -= GetOffsetX();
    x2 -= GetOffsetX();
    y1 -= GetOffsetY();
    y2 -= GetOffsetY();
    if (!ClipLine(CRect(0, 0, GetWidth(), GetHeight()), x1, y1, x2, y2)) {
        return;
    }
    CColor c = color;
    const int bits = GetBitsPerPixel();
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1;
    const int sy = y2 >= y1 ? 1 : -1;
    int x = x1;
    int y = y1;
    auto plot = [&] {
        if (uint8_t* p = PixelAddress(x, y)) {
            PutColor(p, bits, c);
        }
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
    if (GetPixels() != nullptr) {
        DrawAntiAliasedLineImpl(*this, x1, y1, x2, y2, color);
    }
}

// ---- Remaps and tints -----------------------------------------------------------------------

void CFrame::RemapRect(const CRect& rect, const uint8_t* table) {
    CRect r;
    if (table == nullptr || !IsRaw(*this) || !ToPixelRect(*this, rect, &r)) {
        return;
    }
    const int bits = GetBitsPerPixel();
    if (bits == 8) {
        for (int y = r.top; y < r.bottom; ++y) {
            uint8_t* p = PixelAddress(r.left, y);
            for (int x = 0; x < r.Width(); ++x) {
                p[x] = table[p[x]];
            }
        }
        return;
    }
    const float gain = RemapGain(table);
    if (gain <= 0.0f) {
        return;
    }
    // Direct-colour screens other than 24-bit tint the rectangle toward white or black.
    if (bits == 16 || bits == 32) {
        CRect hotspotRect = r.Moved(GetOffsetX(), GetOffsetY());
        if (gain > 1.0f) {
            const int alpha = static_cast<int>(std::min((gain - 1.0f) * 0.2f, 1.0f) * 255.0f);
            FillRect(hotspotRect, CColor(255, 255, 255, alpha));
        } else if (gain < 1.0f) {
            // Darkening by the gain: black over the rest of the way.
            FillRect(hotspotRect, CColor(0, 0, 0, static_cast<int>((1.0f - gain) * 255.0f)));
        }
        return;
    }
    // The scale table stays between calls and is rebuilt when the gain changes.
    static float tableGain = -1.0f;
    static uint8_t scale[256];
    if (gain != tableGain) {
        for (int i = 0; i < 256; ++i) {
            scale[i] = static_cast<uint8_t>(std::min(std::lround(gain * static_cast<float>(i)), 255L));
        }
        tableGain = gain;
    }
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* p = PixelAddress(r.left, y);
        for (int i = 0; i < r.Width() * 3; ++i) {
            p[i] = scale[p[i]];
        }
    }
}

// ---- Visible area ---------------------------------------------------------------------------

void CFrame::GetVisibleBounds(CRect* bounds) const {
    if (bounds == nullptr) {
        return;
    }
    *bounds = CRect(0, 0, 0, 0);
    if (!IsRaw(*this) || GetBitsPerPixel() == 0) {
        return;
    }
    const int bytes = GetBytesPerPixel();
    int left = GetWidth();
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < GetHeight(); ++y) {
        const uint8_t* row = PixelAddress(0, y);
        for (int x = 0; x < GetWidth(); ++x) {
            if (!IsVisibleAt(row + x * bytes, bytes)) {
                continue;
            }
            if (top < 0) {
                top = y;
            }
            bottom = y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    if (top >= 0) {
        *bounds = CRect(left, top, right + 1, bottom + 1);
    }
}

bool CFrame::HasVisiblePixels() const {
    if (!IsRaw(*this) || GetBitsPerPixel() == 0) {
        return false;
    }
    const int bytes = GetBytesPerPixel();
    for (int y = 0; y < GetHeight(); ++y) {
        const uint8_t* row = PixelAddress(0, y);
        for (int x = 0; x < GetWidth(); ++x) {
            if (IsVisibleAt(row + x * bytes, bytes)) {
                return true;
            }
        }
    }
    return false;
}
