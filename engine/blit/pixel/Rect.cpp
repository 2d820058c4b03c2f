// Rectangle intersection and union, blit rectangle clipping and line clipping.
#include "engine/blit/pixel/Rect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// Each edge is clamped in turn, and emptiness is checked after every step, so a b that is already
// empty fails even if it lies inside a. Example: a = (0, 0, 100, 100), b = (-10, 50, 20, 150)
// keeps top 50, bottom becomes 100, left becomes 0, right stays 20, and the result is true.
bool RectIntersect(const CRect& a, CRect& b) {
    if (b.top < a.top) {
        b.top = a.top;
    }
    if (b.top >= b.bottom) {
        return false;
    }
    if (b.bottom > a.bottom) {
        b.bottom = a.bottom;
    }
    if (b.top >= b.bottom) {
        return false;
    }
    if (b.left < a.left) {
        b.left = a.left;
    }
    if (b.left >= b.right) {
        return false;
    }
    if (b.right > a.right) {
        b.right = a.right;
    }
    return b.left < b.right;
}

void RectUnion(CRect& r, const CRect& o) {
    // Only the exact all-zero rectangle counts as nothing yet; any other r, even an empty one,
    // keeps its corners in the min and max below.
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
        r = o;
        return;
    }
    r.left = std::min(r.left, o.left);
    r.top = std::min(r.top, o.top);
    r.right = std::max(r.right, o.right);
    r.bottom = std::max(r.bottom, o.bottom);
}

namespace {

// Integer division truncates toward zero, so one is taken off when there is a remainder and the
// signs differ: -7 / 2 gives -3 remainder -1, so the result is -4. b must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Ceiling through the floor of the negation: CeilDiv(7, 2) = -FloorDiv(-7, 2) = 4.
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// One axis of a scaled draw: [a, b) is cut to [lo, hi) and [c, d) follows by the ratio of the two
// lengths. samplesFromCut: the other side holds the samples of the cut side (a destination cut),
// else the cut side is sampled by the other (a source cut).
bool ClipScaledAxis(int32_t lo, int32_t hi, int32_t& a, int32_t& b, int32_t& c, int32_t& d, bool samplesFromCut) {
    const int64_t length = static_cast<int64_t>(b) - a;
    const int64_t other = static_cast<int64_t>(d) - c;
    if (length <= 0 || other <= 0) {
        return false;
    }
    const int64_t first = std::max<int64_t>(a, lo) - a;
    const int64_t last = std::min<int64_t>(b, hi) - a;
    if (first >= last) {
        return false;
    }
    // Example: a destination [0, 100) cut to lo = 25 with source [0, 50) has first 25 and last
    // 100, so the source start is floor(1250 / 100) = 12 and its end is ceil(5000 / 100) = 50.
    // Cutting a source [0, 50) to lo = 10 against a destination [0, 100) instead rounds the start
    // up: ceil(1000 / 50) = 20.
    const int64_t newC = c + (samplesFromCut ? FloorDiv(first * other, length) : CeilDiv(first * other, length));
    const int64_t newD = c + CeilDiv(last * other, length);
    if (newC >= newD) {
        return false;
    }
    a = static_cast<int32_t>(a + first);
    // a already holds its new value, so first is subtracted back to count last from the old a.
    b = static_cast<int32_t>(a - first + last);
    c = static_cast<int32_t>(newC);
    d = static_cast<int32_t>(newD);
    return true;
}

enum : int { kAbove = 1, kRightOf = 2, kBelow = 4, kLeftOf = 8 };

// Bits for the sides of r the point lies beyond; right and bottom are exclusive, so x == right is
// already outside.
template <typename T>
int OutCode(const CRect& r, T x, T y) {
    int code = 0;
    if (y < static_cast<T>(r.top)) {
        code |= kAbove;
    }
    if (x >= static_cast<T>(r.right)) {
        code |= kRightOf;
    }
    if (y >= static_cast<T>(r.bottom)) {
        code |= kBelow;
    }
    if (x < static_cast<T>(r.left)) {
        code |= kLeftOf;
    }
    return code;
}

template <typename T>
bool Inside(const CRect& r, T x, T y) {
    return OutCode(r, x, y) == 0;
}

// Float to int toward zero; values beyond int (and NaN) land far outside every rectangle.
int Truncate(float value) {
    if (std::isnan(value)) {
        return std::numeric_limits<int>::min();
    }
    // 2147483520 is the largest float below 2^31, so values from there on saturate instead of
    // overflowing the cast.
    if (value >= 2147483520.0f) {
        return std::numeric_limits<int>::max();
    }
    if (value <= -2147483520.0f) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

template <typename T>
T Convert(float value) {
    if constexpr (std::is_same_v<T, int>) {
        return Truncate(value);
    } else {
        return value;
    }
}

// Moves one end point of a sloped line onto the first edge of its code it crosses inside r.
template <typename T>
void ClipLineEnd(const CRect& r, int code, float m, float b, T& x, T& y) {
    // The line is y = m * x + b with m nonzero; the top and bottom edges solve for x, and the
    // right and left edges solve for y, using right - 1 and bottom - 1 as the last pixels inside.
    // The left edge is the fallback and is not checked here; the caller tests both ends with
    // Inside afterwards.
    if ((code & kAbove) != 0) {
        const T ny = static_cast<T>(r.top);
        const T nx = Convert<T>((static_cast<float>(ny) - b) / m);
        if (Inside(r, nx, ny)) {
            x = nx;
            y = ny;
            return;
        }
    }
    if ((code & kRightOf) != 0) {
        const T nx = static_cast<T>(r.right - 1);
        const T ny = Convert<T>(b + m * static_cast<float>(nx));
        if (Inside(r, nx, ny)) {
            x = nx;
            y = ny;
            return;
        }
    }
    if ((code & kBelow) != 0) {
        const T ny = static_cast<T>(r.bottom - 1);
        const T nx = Convert<T>((static_cast<float>(ny) - b) / m);
        if (Inside(r, nx, ny)) {
            x = nx;
            y = ny;
            return;
        }
    }
    if ((code & kLeftOf) != 0) {
        x = static_cast<T>(r.left);
        y = Convert<T>(b + m * static_cast<float>(x));
    }
}

template <typename T>
bool ClipLineImpl(const CRect& r, T& x1, T& y1, T& x2, T& y2) {
    // Example: r = (0, 0, 10, 10) and the line (-2, -2) to (12, 12): m is 1 and b is 0, the first
    // end meets the top edge at (0, 0), and the second meets the right edge at (9, 9).
    const int code1 = OutCode(r, x1, y1);
    const int code2 = OutCode(r, x2, y2);
    if (code1 == 0 && code2 == 0) {
        return true;
    }
    // Both ends lie beyond the same side, so the segment cannot enter r.
    if ((code1 & code2) != 0) {
        return false;
    }

    // The work is done on copies, so the caller's points change only when both clipped ends land
    // inside r.
    T ax = x1, ay = y1, bx = x2, by = y2;
    const float dx = static_cast<float>(x2) - static_cast<float>(x1);
    const float dy = static_cast<float>(y2) - static_cast<float>(y1);
    // m and b are not used for vertical and horizontal lines, which are clipped by setting one
    // coordinate directly below.
    const float m = dx != 0.0f ? dy / dx : 0.0f;
    const float b = static_cast<float>(y1) - static_cast<float>(x1) * m;
    auto clip = [&](int code, T& x, T& y) {
        if (code == 0) {
            return;
        }
        if (x1 == x2) {
            y = (code & kAbove) != 0 ? static_cast<T>(r.top) : static_cast<T>(r.bottom - 1);
        } else if (y1 == y2) {
            x = (code & kLeftOf) != 0 ? static_cast<T>(r.left) : static_cast<T>(r.right - 1);
        } else if (m != 0.0f) {
            ClipLineEnd(r, code, m, b, x, y);
        }
    };
    clip(code1, ax, ay);
    clip(code2, bx, by);
    if (!Inside(r, ax, ay) || !Inside(r, bx, by)) {
        return false;
    }
    x1 = ax;
    y1 = ay;
    x2 = bx;
    y2 = by;
    return true;
}

}  // namespace

namespace {

// Cuts cut to the bounds on both axes and other with it; both change only on success.
bool ClipScaledRects(const CRect& bounds, CRect& cut, CRect& other, bool samplesFromCut) {
    CRect c = cut;
    CRect o = other;
    if (!ClipScaledAxis(bounds.left, bounds.right, c.left, c.right, o.left, o.right, samplesFromCut) ||
        !ClipScaledAxis(bounds.top, bounds.bottom, c.top, c.bottom, o.top, o.bottom, samplesFromCut)) {
        return false;
    }
    cut = c;
    other = o;
    return true;
}

}  // namespace

bool ClipScaledDestination(const CRect& bounds, CRect& source, CRect& destination) {
    // The destination is the cut side, so the source start rounds down (samplesFromCut is true).
    return ClipScaledRects(bounds, destination, source, true);
}

bool ClipScaledSource(const CRect& bounds, CRect& source, CRect& destination) {
    // The source is the cut side, so the destination start rounds up to the first pixel that
    // samples inside it.
    return ClipScaledRects(bounds, source, destination, false);
}

bool ClipLine(const CRect& r, int& x1, int& y1, int& x2, int& y2) { return ClipLineImpl<int>(r, x1, y1, x2, y2); }

bool ClipLineF(const CRect& r, float& x1, float& y1, float& x2, float& y2) {
    return ClipLineImpl<float>(r, x1, y1, x2, y2);
}
