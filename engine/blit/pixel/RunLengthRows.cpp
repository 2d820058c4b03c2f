// Run-length row readers: one walk over the control bytes, specialised per source and destination
// pixel size, with and without an alpha plane.
#include "engine/blit/pixel/RunLengthRows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/blit/pixel/Rect.h"

namespace {

constexpr uint8_t kSkipBit = 0x80;
constexpr uint8_t kLiteralBit = 0x40;
constexpr uint8_t kSkipMask = 0x7F;
constexpr uint8_t kRunMask = 0x3F;

// The fill value as the kernels take it: the pixel in the low bytes. Only the pixel's own bytes are
// read, so a value at the very end of a block is never read past.
template <int S>
inline uint32_t LoadValue(const uint8_t* at) {
    if constexpr (S == 1) {
        return at[0];
    } else if constexpr (S == 2) {
        return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8;
    } else {
        return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16;
    }
}

inline uint32_t LoadLength(const uint8_t* block) {
    uint32_t length;
    std::memcpy(&length, block, sizeof length);
    return length;
}

// Runs drawn without an alpha plane. skip is the number of pixels cut off the run's left end.
template <int S>
struct PlainRuns {
    SpanPair spans;

    void BeginRow(int) {}
    void Literal(uint8_t* destination, const uint8_t* values, int skip, int count, int) const {
        spans.literal[count](destination, values + skip * S, count);
    }
    void Fill(uint8_t* destination, uint32_t value, int count) const { spans.fill[count](destination, value, count); }
    void DropLiteral(int) {}
    void DropFill() {}
};

// Runs drawn with an alpha plane: literal runs consume one alpha byte per pixel, fill runs one
// byte, whether they are drawn, cut or dropped.
template <int S>
struct AlphaRuns {
    AlphaSpanPair spans;
    RunLengthPlane alphaPlane;
    const uint8_t* alpha = nullptr;

    void BeginRow(int row) { alpha = alphaPlane.block + alphaPlane.rows[row]; }
    void Literal(uint8_t* destination, const uint8_t* values, int skip, int count, int n) {
        spans.literal[count](destination, values + skip * S, alpha + skip, count);
        alpha += n;
    }
    void Fill(uint8_t* destination, uint32_t value, int count) {
        spans.fill[count](destination, value, *alpha, count);
        ++alpha;
    }
    void DropLiteral(int n) { alpha += n; }
    void DropFill() { ++alpha; }
};

// The blit spans the whole source width: no clipping tests.
template <int S, int D, typename Runs>
inline void ReadFullRow(const uint8_t* codes, uint8_t* row, int x, int right, Runs& runs) {
    while (x < right) {
        const uint8_t c = *codes++;
        if ((c & kSkipBit) != 0) {
            x += c & kSkipMask;
            continue;
        }
        const int n = c & kRunMask;
        if ((c & kLiteralBit) != 0) {
            runs.Literal(row + x * D, codes, 0, n, n);
            codes += n * S;
        } else {
            runs.Fill(row + x * D, LoadValue<S>(codes), n);
            codes += S;
        }
        x += n;
    }
}

// x is the destination column of source column 0; runs are cut at left and the row stops at right.
template <int S, int D, typename Runs>
inline void ReadClippedRow(const uint8_t* codes, uint8_t* row, int x, int left, int right, Runs& runs) {
    while (x < right) {
        const uint8_t c = *codes++;
        if ((c & kSkipBit) != 0) {
            x += c & kSkipMask;
            continue;
        }
        const int n = c & kRunMask;
        const bool literal = (c & kLiteralBit) != 0;
        const uint8_t* values = codes;
        codes += literal ? n * S : S;
        if (x + n < left) {
            if (literal) {
                runs.DropLiteral(n);
            } else {
                runs.DropFill();
            }
            x += n;
            continue;
        }
        const int skip = x < left ? left - x : 0;
        const int start = x + skip;
        const int end = std::min(x + n, right);
        const int count = std::max(end - start, 0);
        if (literal) {
            runs.Literal(row + start * D, values, skip, count, n);
        } else {
            runs.Fill(row + start * D, LoadValue<S>(values), count);
        }
        x = std::max(end, start);
    }
}

template <int S, int D, typename Runs>
void DrawRows(const RunLengthPlane& plane, int sourceWidth, const CRect& sr, const RunLengthTarget& target,
              const CRect& dr, Runs runs) {
    const bool fullRow = sr.left == 0 && sr.right == sourceWidth;
    const int x = dr.left - sr.left;
    uint8_t* destinationRow = target.pixels + static_cast<ptrdiff_t>(target.rows[dr.top]) * D;
    const ptrdiff_t destinationStep = static_cast<ptrdiff_t>(target.pitch) * D;
    for (int row = sr.top; row < sr.bottom; ++row, destinationRow += destinationStep) {
        const uint8_t* codes = plane.block + plane.rows[row];
        runs.BeginRow(row);
        if (fullRow) {
            ReadFullRow<S, D>(codes, destinationRow, x, dr.right, runs);
        } else {
            ReadClippedRow<S, D>(codes, destinationRow, x, dr.left, dr.right, runs);
        }
    }
}

// Picks the reader for the pixel sizes once per plane.
template <template <int> class Runs>
void DrawForSizes(int sourcePixelSize, const RunLengthPlane& plane, int sourceWidth, const CRect& sr,
                  const RunLengthTarget& target, const CRect& dr, const Runs<1>& r1, const Runs<2>& r2,
                  const Runs<3>& r3) {
    switch (sourcePixelSize * 8 + target.pixelSize) {
        case 8 + 1: return DrawRows<1, 1>(plane, sourceWidth, sr, target, dr, r1);
        case 8 + 2: return DrawRows<1, 2>(plane, sourceWidth, sr, target, dr, r1);
        case 8 + 3: return DrawRows<1, 3>(plane, sourceWidth, sr, target, dr, r1);
        case 8 + 4: return DrawRows<1, 4>(plane, sourceWidth, sr, target, dr, r1);
        case 16 + 2: return DrawRows<2, 2>(plane, sourceWidth, sr, target, dr, r2);
        case 16 + 3: return DrawRows<2, 3>(plane, sourceWidth, sr, target, dr, r2);
        case 16 + 4: return DrawRows<2, 4>(plane, sourceWidth, sr, target, dr, r2);
        case 24 + 3: return DrawRows<3, 3>(plane, sourceWidth, sr, target, dr, r3);
        case 24 + 4: return DrawRows<3, 4>(plane, sourceWidth, sr, target, dr, r3);
        default: return;  // no kernel draws such a pair
    }
}

bool IsPresent(const RunLengthPlane& plane) { return plane.block != nullptr && plane.rows != nullptr; }

bool CanDrawInto(const RunLengthTarget& target) { return target.pixels != nullptr && target.rows != nullptr; }

}  // namespace

void DrawRunLengthPlane(const RunLengthPlane& plane, int sourcePixelSize, int sourceWidth, const CRect& sourceRect,
                        const RunLengthTarget& target, const CRect& destinationRect, SpanPair spans) {
    if (!IsPresent(plane) || !CanDrawInto(target) || sourceRect.IsEmpty()) {
        return;
    }
    DrawForSizes<PlainRuns>(sourcePixelSize, plane, sourceWidth, sourceRect, target, destinationRect,
                            PlainRuns<1>{spans}, PlainRuns<2>{spans}, PlainRuns<3>{spans});
}

void DrawRunLengthAlphaPlane(const RunLengthPlane& plane, const RunLengthPlane& alphaPlane, int sourcePixelSize,
                             int sourceWidth, const CRect& sourceRect, const RunLengthTarget& target,
                             const CRect& destinationRect, AlphaSpanPair spans) {
    if (!IsPresent(plane) || !IsPresent(alphaPlane) || !CanDrawInto(target) || sourceRect.IsEmpty()) {
        return;
    }
    DrawForSizes<AlphaRuns>(sourcePixelSize, plane, sourceWidth, sourceRect, target, destinationRect,
                            AlphaRuns<1>{spans, alphaPlane}, AlphaRuns<2>{spans, alphaPlane},
                            AlphaRuns<3>{spans, alphaPlane});
}

bool IsWellFormedRunLengthPlane(const RunLengthPlane& plane, int width, int height, int pixelSize,
                                const RunLengthPlane* alphaPlane) {
    if (!IsPresent(plane) || width < 0 || height < 0 || pixelSize < 1 || pixelSize > 3) {
        return false;
    }
    if (alphaPlane != nullptr && !IsPresent(*alphaPlane)) {
        return false;
    }
    const int64_t length = LoadLength(plane.block);
    const int64_t alphaLength = alphaPlane != nullptr ? LoadLength(alphaPlane->block) : 0;
    if (length < 4 || (alphaPlane != nullptr && alphaLength < 4)) {
        return false;
    }
    for (int row = 0; row < height; ++row) {
        int64_t at = plane.rows[row];
        int64_t alphaAt = alphaPlane != nullptr ? alphaPlane->rows[row] : 0;
        if (at < 4 || at > length || (alphaPlane != nullptr && (alphaAt < 4 || alphaAt > alphaLength))) {
            return false;
        }
        int64_t x = 0;
        while (x < width) {
            if (at >= length) {
                return false;
            }
            const uint8_t c = plane.block[at++];
            if ((c & kSkipBit) != 0) {
                x += c & kSkipMask;
                continue;
            }
            const int n = c & kRunMask;
            const bool literal = (c & kLiteralBit) != 0;
            at += literal ? static_cast<int64_t>(n) * pixelSize : pixelSize;
            alphaAt += literal ? n : 1;
            if (at > length || (alphaPlane != nullptr && alphaAt > alphaLength)) {
                return false;
            }
            x += n;
        }
        if (x != width) {
            return false;
        }
    }
    return true;
}
