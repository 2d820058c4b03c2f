// CRect and the shared rectangle and line clipping routines (right and bottom exclusive).
#pragma once

#include <emmintrin.h>

#include <cstdint>

struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return left >= right || top >= bottom; }
    constexpr void Offset(int32_t dx, int32_t dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    constexpr CRect Moved(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    constexpr bool operator==(const CRect&) const = default;
};

// An integer point.
struct CPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// A float point, for the anti-aliased line helpers.
struct CPointF {
    float x = 0.0f;
    float y = 0.0f;
};

// b becomes b ∩ a, edges top, bottom, left, right; a false result may leave b partly cut.
bool RectIntersect(const CRect& a, CRect& b);
// r grows to cover o; an all-zero r takes o whole.
void RectUnion(CRect& r, const CRect& o);
// Clips the destination against the bounds and cuts the source by the same amounts (inline: every
// blit clips twice). The four edges are cut at once in one register, without branches, which a row
// of sprites cut by the screen's edges in turn would mispredict; false when nothing is left.
inline bool ClipBlitRects(const CRect& bounds, CRect& s, CRect& d) {
    static_assert(sizeof(CRect) == 16);
    // Lanes left, top, right, bottom; the right and bottom lanes count inwards through the sign.
    const __m128i inwards = _mm_set_epi32(-1, -1, 0, 0);
    // Built from the fields, not loaded whole: a rectangle just written field by field would stall
    // a whole load until the writes have landed.
    const __m128i b = _mm_set_epi32(bounds.bottom, bounds.right, bounds.top, bounds.left);
    __m128i dv = _mm_set_epi32(d.bottom, d.right, d.top, d.left);
    __m128i sv = _mm_set_epi32(s.bottom, s.right, s.top, s.left);
    // bounds - d on the left and top, d - bounds on the right and bottom, then no less than 0.
    __m128i cut = _mm_sub_epi32(_mm_xor_si128(_mm_sub_epi32(b, dv), inwards), inwards);
    cut = _mm_and_si128(cut, _mm_cmpgt_epi32(cut, _mm_setzero_si128()));
    // The cut moves left and top up and right and bottom down.
    const __m128i step = _mm_sub_epi32(_mm_xor_si128(cut, inwards), inwards);
    dv = _mm_add_epi32(dv, step);
    sv = _mm_add_epi32(sv, step);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&d), dv);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&s), sv);
    // Right above left and bottom above top, in the two low lanes.
    const __m128i across = _mm_shuffle_epi32(dv, _MM_SHUFFLE(1, 0, 3, 2));
    return (_mm_movemask_epi8(_mm_cmpgt_epi32(across, dv)) & 0xFF) == 0xFF;
}
// For scaled draws: cuts the destination to the bounds and the source by the same share of its
// size (start down, end up, so every destination pixel keeps the source pixel it samples).
bool ClipScaledDestination(const CRect& bounds, CRect& source, CRect& destination);
// Cuts the source to the bounds (the source's pixels) and the destination to the pixels that
// sample what remains. False when nothing remains or either rectangle is empty.
bool ClipScaledSource(const CRect& bounds, CRect& source, CRect& destination);
// Clips a line to the rectangle (right and bottom exclusive); the points change only on success.
bool ClipLine(const CRect& r, int& x1, int& y1, int& x2, int& y2);
bool ClipLineF(const CRect& r, float& x1, float& y1, float& x2, float& y2);
