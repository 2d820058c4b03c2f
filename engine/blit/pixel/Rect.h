// CRect and the shared rectangle and line clipping routines (right and bottom exclusive).
#pragma once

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
// blit clips twice).
inline bool ClipBlitRects(const CRect& bounds, CRect& s, CRect& d) {
    if (d.top < bounds.top) {
        s.top += bounds.top - d.top;
        d.top = bounds.top;
    }
    if (d.top >= d.bottom) {
        return false;
    }
    if (d.bottom > bounds.bottom) {
        s.bottom += bounds.bottom - d.bottom;
        d.bottom = bounds.bottom;
    }
    if (d.top >= d.bottom) {
        return false;
    }
    if (d.left < bounds.left) {
        s.left += bounds.left - d.left;
        d.left = bounds.left;
    }
    if (d.left >= d.right) {
        return false;
    }
    if (d.right > bounds.right) {
        s.right += bounds.right - d.right;
        d.right = bounds.right;
    }
    return d.left < d.right;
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
