// Run-length row readers: one walk over the control bytes, specialised per source and destination
// pixel size, with and without an alpha plane.
#include "engine/blit/pixel/RunLengthRows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/blit/pixel/Blend565Lanes.h"
#include "engine/blit/pixel/Rect.h"

namespace {

// A control byte with this bit set is a skip: its low seven bits move the column on by 0 to 127
// pixels, with no value and no alpha byte behind it.
constexpr uint8_t kSkipBit = 0x80;
// Without the skip bit, this bit marks a literal run, whose values follow the byte one per pixel;
// when it is clear the run is a fill, with a single value after the byte.
constexpr uint8_t kLiteralBit = 0x40;
constexpr uint8_t kSkipMask = 0x7F;
// Run lengths take the low six bits, so a run holds 0 to 63 pixels, and any count cut from it
// indexes one of the 64 kernels of a span table.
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
        // Values are little-endian: for S == 3 the bytes 0x11 0x22 0x33 give 0x332211.
        return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16;
    }
}

// Reads the block's leading u32 in host byte order; memcpy places no alignment demand on the
// block.
inline uint32_t LoadLength(const uint8_t* block) {
    uint32_t length;
    std::memcpy(&length, block, sizeof length);
    return length;
}

// Runs drawn without an alpha plane. skip is the number of pixels cut off the run's left end.
template <int S>
struct PlainRuns {
    SpanPair spans;

    // Plain runs keep no per-row state, so the row and its start are ignored.
    void BeginRow(int, uint8_t*) {}
    void Literal(uint8_t* destination, const uint8_t* values, int skip, int count, int) const {
        // skip steps past the values of pixels cut off at the left; a fill needs no skip, since
        // every one of its pixels has the same value.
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
    // Cursor into the current row's alpha bytes, set by BeginRow; it stays aligned only if every
    // run is visited in code order, dropped runs included.
    const uint8_t* alpha = nullptr;

    // Each source row has its own offset into the alpha block, so the cursor never carries over
    // from the previous row.
    void BeginRow(int row, uint8_t*) { alpha = alphaPlane.block + alphaPlane.rows[row]; }
    void Literal(uint8_t* destination, const uint8_t* values, int skip, int count, int n) {
        spans.literal[count](destination, values + skip * S, alpha + skip, count);
        // Advances by n, the run's full length, not by count: a run cut at either end still owns n
        // alpha bytes, and the next run's bytes start after all of them.
        alpha += n;
    }
    void Fill(uint8_t* destination, uint32_t value, int count) {
        // A fill run has one alpha byte for all its pixels, and it is passed by value.
        spans.fill[count](destination, value, *alpha, count);
        ++alpha;
    }
    void DropLiteral(int n) { alpha += n; }
    void DropFill() { ++alpha; }
};

// The pattern lives in a register: built in memory byte by byte, its reads would wait for the
// writes to drain.
inline void FillPixels16(uint8_t* destination, uint32_t colour, int count) {
    const __m128i pattern = _mm_set1_epi16(static_cast<short>(colour));
    const int bytes = 2 * count;
    // Stores overlap instead of ending exactly: with count 10 (20 bytes), the loop writes bytes 0
    // to 15 and the final store writes bytes 4 to 19.
    if (bytes >= 16) {
        for (int i = 0; i + 16 < bytes; i += 16) {
            Store128(destination + i, pattern);
        }
        Store128(destination + bytes - 16, pattern);
    } else if (bytes >= 8) {
        // 8 to 14 bytes take two 8-byte stores, one from each end: for 12 bytes they write bytes 0
        // to 7 and 4 to 11.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(destination), pattern);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(destination + bytes - 8), pattern);
    } else if (bytes >= 4) {
        // 4 or 6 bytes: the pixel is doubled into a word and stored once from each end.
        const uint32_t word = colour | colour << 16;
        std::memcpy(destination, &word, 4);
        std::memcpy(destination + bytes - 4, &word, 4);
    } else if (bytes == 2) {
        // A single pixel; a count of zero writes nothing.
        const auto pixel = static_cast<uint16_t>(colour);
        std::memcpy(destination, &pixel, 2);
    }
}

struct CopyRuns16 {
    void BeginRow(int, uint8_t*) {}
    void Literal(uint8_t* destination, const uint8_t* values, int skip, int count, int) const {
        // Opaque 16-bit literals are copied straight from the block, starting skip pixels into the
        // run.
        CopyPixels16(destination, values + 2 * skip, count);
    }
    void Fill(uint8_t* destination, uint32_t value, int count) const { FillPixels16(destination, value, count); }
    void DropLiteral(int) {}
    void DropFill() {}
};

// Translucent 16-bit runs blended eight pixels a register with each pixel's alpha byte: the plain
// set's blend, or (Rounded) the accelerated set's blocks of four and plain remainder. A run's last
// partial register is loaded whole where the destination row, the values and the alpha bytes
// reach that far, and only the run's lanes change; elsewhere its pixels are blended one by one.
template <bool Rounded>
struct BlendRuns16 {
    RunLengthPlane alphaPlane;
    // End of the translucent values block, taken from its stored length; a literal's tail register
    // is loaded whole only if it ends at or before this point.
    const uint8_t* valuesEnd;
    // End of the alpha block: the same bound for the eight alpha bytes loaded with a literal's
    // tail.
    const uint8_t* alphaEnd;
    // Pixels per destination row; with the row start it gives rowEnd, the limit for the tail's
    // 16-byte load and store.
    int destinationWidth;
    const uint8_t* alpha = nullptr;
    const uint8_t* rowEnd = nullptr;

    void BeginRow(int row, uint8_t* destinationRow) {
        alpha = alphaPlane.block + alphaPlane.rows[row];
        rowEnd = destinationRow + 2 * static_cast<ptrdiff_t>(destinationWidth);
    }

    template <typename Source>
    CAROMBLE_LANES_INLINE void Blend(uint8_t* destination, const Source& source, const uint8_t* alphas, int runAlpha,
                                     int count) const {
        using O = VectorOps<128>;
        if (count < 4) {
            // Runs of one to three pixels (a glyph's soft edges): no block of four, so every pixel
            // takes the shifted blend, one by one, cheaper than a register.
            for (int p = 0; p < count; ++p) {
                uint8_t* at = destination + 2 * p;
                // A literal gives each pixel its own alpha byte; a fill (alphas null) uses the
                // run's single byte for every pixel.
                const int a = alphas != nullptr ? alphas[p] : runAlpha;
                const uint32_t blended = BlendShifted(LoadValue<2>(at), source.Pixel(p), a);
                at[0] = static_cast<uint8_t>(blended);
                at[1] = static_cast<uint8_t>(blended >> 8);
            }
            return;
        }
        // Only the rounded set splits the run: in the per-pixel path below, pixels under blocked
        // take the rounded blend and the rest take the shifted one. Count 13 gives blocked 12, so
        // only pixel 12 is shifted. The plain set passes 0, so every pixel takes the shifted
        // blend.
        const int blocked = Rounded ? count / 4 * 4 : 0;
        int p = 0;
        for (; p + 8 <= count; p += 8) {
            uint8_t* at = destination + 2 * p;
            // blocked - p is the split point counted from this register's first lane: for count 13
            // the second register (p 8) gets 4, and earlier registers can get more than 8.
            O::Store(at, BlendSplitLanes<128>(O::Load(at), source.Lanes(p), Alphas(alphas, runAlpha, p), blocked - p));
        }
        if (p == count) {
            return;
        }
        uint8_t* at = destination + 2 * p;
        // From p, the tail reads 16 destination bytes, 16 value bytes and eight alpha bytes, so
        // all three bounds must hold; a fill reads neither values nor alpha bytes here.
        if (at + 16 <= rowEnd && source.Reaches(p + 8) && (alphas == nullptr || alphas + p + 8 <= alphaEnd)) {
            const __m128i before = O::Load(at);
            const __m128i blended =
                BlendSplitLanes<128>(before, source.Lanes(p), Alphas(alphas, runAlpha, p), blocked - p);
            // Only the first count - p lanes take the blend; the other lanes are stored back with
            // the bytes just loaded.
            O::Store(at, O::Select(O::FirstLanes(count - p), blended, before));
            return;
        }
        // When any bound fails, for example a run near the end of its row or of a block, the same
        // split is applied pixel by pixel.
        for (; p < count; ++p, at += 2) {
            const int a = alphas != nullptr ? alphas[p] : runAlpha;
            const uint32_t d = LoadValue<2>(at);
            const uint32_t blended =
                p < blocked ? BlendRounded(d, source.Pixel(p), a) : BlendShifted(d, source.Pixel(p), a);
            at[0] = static_cast<uint8_t>(blended);
            at[1] = static_cast<uint8_t>(blended >> 8);
        }
    }

    static __m128i Alphas(const uint8_t* alphas, int runAlpha, int p) {
        // A literal's alpha bytes are loaded eight at a time from p; a fill repeats its one byte
        // in all eight 16-bit lanes.
        return alphas != nullptr ? VectorOps<128>::LoadBytes(alphas + p) : _mm_set1_epi16(static_cast<short>(runAlpha));
    }

    struct LiteralSource {
        const uint8_t* values;
        const uint8_t* end;
        __m128i Lanes(int p) const { return Load128(values + 2 * p); }
        bool Reaches(int p) const { return values + 2 * p <= end; }
        uint32_t Pixel(int p) const { return LoadValue<2>(values + 2 * p); }
    };

    struct FillSource {
        uint32_t colour;
        __m128i Lanes(int) const { return _mm_set1_epi16(static_cast<short>(colour)); }
        bool Reaches(int) const { return true; }
        uint32_t Pixel(int) const { return colour; }
    };

    void Literal(uint8_t* destination, const uint8_t* values, int skip, int count, int n) {
        // The values and the alpha bytes both start skip pixels into the run; runAlpha is unused,
        // because alphas is set.
        Blend(destination, LiteralSource{values + 2 * skip, valuesEnd}, alpha + skip, 0, count);
        // As in AlphaRuns, the cursor moves by the full run length n.
        alpha += n;
    }
    void Fill(uint8_t* destination, uint32_t value, int count) {
        // The value is cut to its 16 bits before it is repeated in each lane.
        Blend(destination, FillSource{value & 0xFFFF}, nullptr, *alpha, count);
        ++alpha;
    }
    void DropLiteral(int n) { alpha += n; }
    void DropFill() { ++alpha; }
};

// A plane that is not there.
struct NoRuns {
    // Stands as the second plane's runs when DrawRows passes a null second plane, so none of these
    // members is ever called.
    void BeginRow(int, uint8_t*) {}
    void Literal(uint8_t*, const uint8_t*, int, int, int) {}
    void Fill(uint8_t*, uint32_t, int) {}
    void DropLiteral(int) {}
    void DropFill() {}
};

// The blit spans the whole source width: no clipping tests.
template <int S, int D, typename Runs>
inline void ReadFullRow(const uint8_t* codes, uint8_t* row, int x, int right, Runs& runs) {
    // No run is cut: each run is drawn whole from x, and reading stops once x reaches right.
    while (x < right) {
        const uint8_t c = *codes++;
        if ((c & kSkipBit) != 0) {
            // A skip moves only x; it reads no value and no alpha byte.
            x += c & kSkipMask;
            continue;
        }
        const int n = c & kRunMask;
        if ((c & kLiteralBit) != 0) {
            runs.Literal(row + x * D, codes, 0, n, n);
            // codes then points at the next control byte: n values after a literal, one value
            // after a fill.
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
    // x may start left of left: with dr.left 10 and sr.left 15, it starts at -5.
    while (x < right) {
        const uint8_t c = *codes++;
        if ((c & kSkipBit) != 0) {
            x += c & kSkipMask;
            continue;
        }
        const int n = c & kRunMask;
        const bool literal = (c & kLiteralBit) != 0;
        const uint8_t* values = codes;
        // The values are stepped over before any clipping, so the next control byte is found
        // whether or not this run is drawn.
        codes += literal ? n * S : S;
        // A run that ends before left is dropped, but its alpha bytes are still consumed; a run
        // ending exactly at left falls through and reaches the kernels with count 0.
        if (x + n < left) {
            if (literal) {
                runs.DropLiteral(n);
            } else {
                runs.DropFill();
            }
            x += n;
            continue;
        }
        // Trace with x -5, left 10 and a 20-pixel literal: skip is 15 and start 10, end is min(15,
        // right), so count is 5 when right is at least 15. The kernel gets the values from pixel
        // 15, and x becomes 15.
        const int skip = x < left ? left - x : 0;
        const int start = x + skip;
        const int end = std::min(x + n, right);
        const int count = std::max(end - start, 0);
        if (literal) {
            runs.Literal(row + start * D, values, skip, count, n);
        } else {
            runs.Fill(row + start * D, LoadValue<S>(values), count);
        }
        // When end was cut at right, x becomes right and the loop stops.
        x = std::max(end, start);
    }
}

// Two planes row by row: each source row of the first plane, then the same row of the second. A
// destination row is drawn only from its own source row, so this gives the pixels that drawing the
// whole first plane and then the whole second one gives. An absent plane (null) is skipped.
template <int S, int D, typename First, typename Second>
void DrawPlanes(const RunLengthPlane* first, const RunLengthPlane* second, int sourceWidth, const CRect& sr,
                const RunLengthTarget& target, const CRect& dr, First firstRuns, Second secondRuns) {
    // Only a blit whose source columns run from 0 to sourceWidth takes the unclipped reader.
    const bool fullRow = sr.left == 0 && sr.right == sourceWidth;
    // Destination column of source column 0; every row's codes begin at source column 0, so
    // reading starts from here.
    const int x = dr.left - sr.left;
    // Only the first destination row comes from the row table; later rows follow by pitch steps.
    // Offsets and pitch are in pixels and are scaled by D into bytes.
    uint8_t* destinationRow = target.pixels + static_cast<ptrdiff_t>(target.rows[dr.top]) * D;
    const ptrdiff_t destinationStep = static_cast<ptrdiff_t>(target.pitch) * D;
    const auto read = [&](const RunLengthPlane& plane, int row, auto& runs) {
        const uint8_t* codes = plane.block + plane.rows[row];
        // BeginRow reloads any per-row cursor, such as an alpha plane's row offset, before the
        // row's runs are read.
        runs.BeginRow(row, destinationRow);
        if (fullRow) {
            ReadFullRow<S, D>(codes, destinationRow, x, dr.right, runs);
        } else {
            ReadClippedRow<S, D>(codes, destinationRow, x, dr.left, dr.right, runs);
        }
    };
    // Source row sr.top lands on destination row dr.top, and the two advance together.
    for (int row = sr.top; row < sr.bottom; ++row, destinationRow += destinationStep) {
        if (first != nullptr) {
            read(*first, row, firstRuns);
        }
        if (second != nullptr) {
            read(*second, row, secondRuns);
        }
    }
}

template <int S, int D, typename Runs>
void DrawRows(const RunLengthPlane& plane, int sourceWidth, const CRect& sr, const RunLengthTarget& target,
              const CRect& dr, Runs runs) {
    DrawPlanes<S, D>(&plane, nullptr, sourceWidth, sr, target, dr, runs, NoRuns{});
}

// Picks the reader for the pixel sizes once per plane.
template <template <int> class Runs>
void DrawForSizes(int sourcePixelSize, const RunLengthPlane& plane, int sourceWidth, const CRect& sr,
                  const RunLengthTarget& target, const CRect& dr, const Runs<1>& r1, const Runs<2>& r2,
                  const Runs<3>& r3) {
    // Pixel sizes stay below 8, so each pair has its own key: a 2-byte source on a 4-byte target
    // gives 20. Only pairs whose target is at least as wide as the source are listed.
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

// A plane can be read only with both its block and its row table.
bool IsPresent(const RunLengthPlane& plane) { return plane.block != nullptr && plane.rows != nullptr; }

bool CanDrawInto(const RunLengthTarget& target) { return target.pixels != nullptr && target.rows != nullptr; }

}  // namespace

void DrawRunLengthPlane(const RunLengthPlane& plane, int sourcePixelSize, int sourceWidth, const CRect& sourceRect,
                        const RunLengthTarget& target, const CRect& destinationRect, SpanPair spans) {
    // Nothing is drawn for a missing plane or target, or for an empty source rectangle; a size
    // pair that is not listed also draws nothing.
    if (!IsPresent(plane) || !CanDrawInto(target) || sourceRect.IsEmpty()) {
        return;
    }
    // All three readers are built from the same tables, and only the one matching sourcePixelSize
    // is used.
    DrawForSizes<PlainRuns>(sourcePixelSize, plane, sourceWidth, sourceRect, target, destinationRect,
                            PlainRuns<1>{spans}, PlainRuns<2>{spans}, PlainRuns<3>{spans});
}

void DrawRunLengthAlphaPlane(const RunLengthPlane& plane, const RunLengthPlane& alphaPlane, int sourcePixelSize,
                             int sourceWidth, const CRect& sourceRect, const RunLengthTarget& target,
                             const CRect& destinationRect, AlphaSpanPair spans) {
    if (!IsPresent(plane) || !IsPresent(alphaPlane) || !CanDrawInto(target) || sourceRect.IsEmpty()) {
        return;
    }
    // Each reader starts with a null alpha cursor; BeginRow sets it from alphaPlane for each row.
    DrawForSizes<AlphaRuns>(sourcePixelSize, plane, sourceWidth, sourceRect, target, destinationRect,
                            AlphaRuns<1>{spans, alphaPlane}, AlphaRuns<2>{spans, alphaPlane},
                            AlphaRuns<3>{spans, alphaPlane});
}

namespace {

template <int S, int D>
void DrawBothForSizes(const RunLengthPlane* opaque, const RunLengthPlane* translucent, const RunLengthPlane& alphaPlane,
                      int sourceWidth, const CRect& sr, const RunLengthTarget& target, const CRect& dr,
                      SpanPair opaqueSpans, AlphaSpanPair translucentSpans) {
    // The opaque and translucent runs share S, so one instantiation reads both planes.
    DrawPlanes<S, D>(opaque, translucent, sourceWidth, sr, target, dr, PlainRuns<S>{opaqueSpans},
                     AlphaRuns<S>{translucentSpans, alphaPlane});
}

}  // namespace

void DrawRunLengthPlanes(const RunLengthPlane& opaque, const RunLengthPlane& translucent,
                         const RunLengthPlane& alphaPlane, int sourcePixelSize, int sourceWidth,
                         const CRect& sourceRect, const RunLengthTarget& target, const CRect& destinationRect,
                         SpanPair opaqueSpans, AlphaSpanPair translucentSpans) {
    if (!CanDrawInto(target) || sourceRect.IsEmpty()) {
        return;
    }
    const RunLengthPlane* first = IsPresent(opaque) ? &opaque : nullptr;
    // The translucent plane is skipped when either it or its alpha plane is missing; an absent
    // plane goes in as null and is skipped row by row.
    const RunLengthPlane* second = IsPresent(translucent) && IsPresent(alphaPlane) ? &translucent : nullptr;
    const int w = sourceWidth;
    const CRect& sr = sourceRect;
    const CRect& dr = destinationRect;
    const SpanPair o = opaqueSpans;
    const AlphaSpanPair t = translucentSpans;
    // Only 2- and 3-byte sources are listed, so a 1-byte source or a narrower target draws
    // nothing.
    switch (sourcePixelSize * 8 + target.pixelSize) {
        case 16 + 2: return DrawBothForSizes<2, 2>(first, second, alphaPlane, w, sr, target, dr, o, t);
        case 16 + 3: return DrawBothForSizes<2, 3>(first, second, alphaPlane, w, sr, target, dr, o, t);
        case 16 + 4: return DrawBothForSizes<2, 4>(first, second, alphaPlane, w, sr, target, dr, o, t);
        case 24 + 3: return DrawBothForSizes<3, 3>(first, second, alphaPlane, w, sr, target, dr, o, t);
        case 24 + 4: return DrawBothForSizes<3, 4>(first, second, alphaPlane, w, sr, target, dr, o, t);
        default: return;  // no kernel draws such a pair
    }
}

void DrawRunLength16PlanesInPlace(const RunLengthPlane& opaque, const RunLengthPlane& translucent,
                                  const RunLengthPlane& alphaPlane, int sourceWidth, const CRect& sourceRect,
                                  const RunLengthTarget& target, const CRect& destinationRect, bool accelerated) {
    // Only 2-byte targets are drawn; the planes are read as 2-byte values.
    if (!CanDrawInto(target) || sourceRect.IsEmpty() || target.pixelSize != 2) {
        return;
    }
    const RunLengthPlane* first = IsPresent(opaque) ? &opaque : nullptr;
    const RunLengthPlane* second = IsPresent(translucent) && IsPresent(alphaPlane) ? &translucent : nullptr;
    // The block ends come from each block's stored length and bound the whole-register tail loads
    // in BlendRuns16; with no translucent plane they stay null and are never read.
    const uint8_t* valuesEnd = second != nullptr ? second->block + LoadLength(second->block) : nullptr;
    const uint8_t* alphaEnd = second != nullptr ? alphaPlane.block + LoadLength(alphaPlane.block) : nullptr;
    // The rounded or shifted set is fixed for the whole call by the template argument rather than
    // tested per pixel.
    if (accelerated) {
        DrawPlanes<2, 2>(first, second, sourceWidth, sourceRect, target, destinationRect, CopyRuns16{},
                         BlendRuns16<true>{alphaPlane, valuesEnd, alphaEnd, target.width});
    } else {
        DrawPlanes<2, 2>(first, second, sourceWidth, sourceRect, target, destinationRect, CopyRuns16{},
                         BlendRuns16<false>{alphaPlane, valuesEnd, alphaEnd, target.width});
    }
}

bool IsWellFormedRunLengthPlane(const RunLengthPlane& plane, int width, int height, int pixelSize,
                                const RunLengthPlane* alphaPlane) {
    // Negative sizes and pixel sizes outside 1 to 3 fail before any byte is read.
    if (!IsPresent(plane) || width < 0 || height < 0 || pixelSize < 1 || pixelSize > 3) {
        return false;
    }
    if (alphaPlane != nullptr && !IsPresent(*alphaPlane)) {
        return false;
    }
    // Lengths are widened to 64 bits, so the offset and run sums below cannot overflow.
    const int64_t length = LoadLength(plane.block);
    const int64_t alphaLength = alphaPlane != nullptr ? LoadLength(alphaPlane->block) : 0;
    // The stored length counts its own four bytes, so a value under 4 fails; a row offset must
    // likewise lie at or past byte 4.
    if (length < 4 || (alphaPlane != nullptr && alphaLength < 4)) {
        return false;
    }
    // rows must hold at least height entries, and each entry is checked on its own.
    for (int row = 0; row < height; ++row) {
        int64_t at = plane.rows[row];
        int64_t alphaAt = alphaPlane != nullptr ? alphaPlane->rows[row] : 0;
        if (at < 4 || at > length || (alphaPlane != nullptr && (alphaAt < 4 || alphaAt > alphaLength))) {
            return false;
        }
        int64_t x = 0;
        while (x < width) {
            // Each control byte must lie inside the block before it is read.
            if (at >= length) {
                return false;
            }
            const uint8_t c = plane.block[at++];
            if ((c & kSkipBit) != 0) {
                // A skip may carry x past width; the test after the row then fails.
                x += c & kSkipMask;
                continue;
            }
            const int n = c & kRunMask;
            const bool literal = (c & kLiteralBit) != 0;
            at += literal ? static_cast<int64_t>(n) * pixelSize : pixelSize;
            // alphaAt moves in step with the values even without an alpha plane; it is then simply
            // not checked.
            alphaAt += literal ? n : 1;
            if (at > length || (alphaPlane != nullptr && alphaAt > alphaLength)) {
                return false;
            }
            x += n;
        }
        // Runs and skips must cover exactly width: with width 10, a skip of 4 followed by a
        // 6-pixel fill passes, while a skip of 12 fails.
        if (x != width) {
            return false;
        }
    }
    return true;
}
