// Opaque 16-bit run-length planes as spans of written-out pixels.
#include "engine/blit/pixel/RunLengthSpans16.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/blit/pixel/Blend565Lanes.h"
#include "engine/blit/pixel/PixelLanes.h"
#include "engine/blit/pixel/Rect.h"

namespace {

// Reads the block's leading u32 in host byte order; the length includes these four bytes.
uint32_t BlockLength(const uint8_t* block) {
    uint32_t length;
    std::memcpy(&length, block, sizeof length);
    return length;
}

// Walks row `row` of a plane of 16-bit values, checking that its runs stay inside the block (and,
// with an alpha plane, that their alpha bytes stay inside its block) and cover at most width pixels:
// onRun(x, count, literal, values, alphas) for each run (alphas null without an alpha plane). False
// when the row cannot be read.
template <typename OnRun>
bool ReadRow16(const RunLengthPlane& plane, const RunLengthPlane* alphaPlane, int row, int width, OnRun onRun) {
    const uint32_t length = BlockLength(plane.block);
    const uint32_t alphaLength = alphaPlane != nullptr ? BlockLength(alphaPlane->block) : 0;
    int64_t at = plane.rows[row];
    // With no alpha plane, alphaAt starts at 4, so the lower-bound test passes and the upper one
    // is skipped.
    int64_t alphaAt = alphaPlane != nullptr ? alphaPlane->rows[row] : 4;
    if (at < 4 || at > length || alphaAt < 4 || (alphaPlane != nullptr && alphaAt > alphaLength)) {
        return false;
    }
    int x = 0;
    while (x < width) {
        if (at >= length) {
            return false;
        }
        const uint8_t c = plane.block[at++];
        if ((c & 0x80) != 0) {
            // Skips are not held to width: a skip past it ends the row, so runs need only cover at
            // most width.
            x += c & 0x7F;
            continue;
        }
        const int count = c & 0x3F;
        const bool literal = (c & 0x40) != 0;
        // A literal holds two value bytes and one alpha byte per pixel, a fill two value bytes and
        // one alpha byte in all.
        const int64_t bytes = literal ? 2 * count : 2;
        const int64_t alphas = literal ? count : 1;
        // Failing instead of clamping keeps every run wholly inside both blocks and the row, so
        // onRun may use all count pixels unchecked; with width 8, a 3-pixel run at x 6 fails.
        if (at + bytes > length || x + count > width || (alphaPlane != nullptr && alphaAt + alphas > alphaLength)) {
            return false;
        }
        // values points at the run's first value byte, and alphas at its first alpha byte, or is
        // null.
        onRun(x, count, literal, plane.block + at, alphaPlane != nullptr ? alphaPlane->block + alphaAt : nullptr);
        at += bytes;  // a fill of nothing still holds its value
        alphaAt += alphas;
        x += count;
    }
    return true;
}

uint16_t Value16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

}  // namespace

bool RunLengthSpans16::Build(const RunLengthPlane& plane, int planeWidth, int height) {
    // Everything is reset first, so a failed Build leaves an empty object: a null block, width 0
    // and no rows.
    narrowRows.clear();
    spans.clear();
    rowStarts.clear();
    pixels.clear();
    block = nullptr;
    rows = nullptr;
    length = 0;
    width = 0;
    // Sizes are capped at 0xFFFF because spans hold row, column and count in 16 bits; a row's runs
    // reach at most width, so merged counts fit too.
    if (plane.block == nullptr || plane.rows == nullptr || planeWidth < 0 || planeWidth > 0xFFFF || height < 0 ||
        height > 0xFFFF) {
        return false;
    }
    // Counted first, so each table is made once at its size: grown a pixel at a time, a large
    // picture's copies and fresh pages cost more than reading it (its first draw is inside a frame).
    size_t spanCount = 0;
    size_t pixelCount = 0;
    for (int row = 0; row < height; ++row) {
        // end is the column after the row's last counted run; -1 makes the row's first run always
        // start a span.
        int end = -1;
        const bool read =
            ReadRow16(plane, nullptr, row, planeWidth, [&](int x, int count, bool, const uint8_t*, const uint8_t*) {
                // Runs of zero pixels add nothing and do not break a span.
                if (count == 0) {
                    return;
                }
                // Runs that touch are joined: a 3-pixel literal at 0 followed by a 5-pixel fill at
                // 3 makes one span of 8, while a skip between runs starts a new span.
                spanCount += end != x ? 1 : 0;
                pixelCount += static_cast<size_t>(count);
                end = x + count;
            });
        // Any unreadable row fails the build before the tables are made.
        if (!read) {
            return false;
        }
    }
    rowStarts.reserve(static_cast<size_t>(height) + 1);
    spans.reserve(spanCount);
    pixels.reserve(pixelCount);
    for (int row = 0; row < height; ++row) {
        // rowStarts[row] is the index of the row's first span; with the final entry pushed below,
        // row r's spans run from rowStarts[r] up to rowStarts[r + 1].
        rowStarts.push_back(static_cast<uint32_t>(spans.size()));
        (void)ReadRow16(plane, nullptr, row, planeWidth,
                        [&](int x, int count, bool literal, const uint8_t* values, const uint8_t*) {
                            if (count == 0) {
                                return;
                            }
                            // This pass reads the same rows that the first pass read without
                            // failure. Only a span of the current row may be extended, just as end
                            // was reset to -1 per row, so both passes agree on the span count.
                            const Span* last = spans.size() > rowStarts.back() ? &spans.back() : nullptr;
                            if (last == nullptr || last->x + last->count != x) {
                                // A new span's offset is the index of its first pixel in pixels;
                                // its count starts at 0 and grows with each run merged into it.
                                spans.push_back({static_cast<uint32_t>(pixels.size()), static_cast<uint16_t>(row),
                                                 static_cast<uint16_t>(x), 0});
                            }
                            if (literal) {
                                for (int p = 0; p < count; ++p) {
                                    pixels.push_back(Value16(values + 2 * p));
                                }
                            } else {
                                // A fill is written out as count copies of its value, so drawing
                                // needs no run codes.
                                pixels.insert(pixels.end(), static_cast<size_t>(count), Value16(values));
                            }
                            spans.back().count = static_cast<uint16_t>(spans.back().count + count);
                        });
    }
    rowStarts.push_back(static_cast<uint32_t>(spans.size()));
    // block and width are checked later by BuildNarrowRows and used by DrawRowsAvx2's cut test.
    block = plane.block;
    rows = plane.rows;
    length = BlockLength(plane.block);
    this->width = planeWidth;
    return true;
}

bool RunLengthSpans16::BuildNarrowRows(const RunLengthPlane& translucent, const RunLengthPlane& alphaPlane) {
    narrowRows.clear();
    // height is one less than the size of rowStarts; before a successful Build, rowStarts is empty
    // and height is -1.
    const int height = static_cast<int>(rowStarts.size()) - 1;
    // Narrow rows hold eight 16-bit lanes, so planes wider than 8 pixels are refused and every
    // column then fits a lane.
    if (block == nullptr || width > 8 || height <= 0) {
        return false;
    }
    const bool hasTranslucent = translucent.block != nullptr && translucent.rows != nullptr &&
                                alphaPlane.block != nullptr && alphaPlane.rows != nullptr;
    // Rows are made in a local table and moved in only on success, so a failure leaves narrowRows
    // empty.
    std::vector<NarrowRow> made(static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) {
        NarrowRow& n = made[static_cast<size_t>(row)];
        n = NarrowRow{};
        for (uint32_t i = rowStarts[static_cast<size_t>(row)]; i < rowStarts[static_cast<size_t>(row) + 1]; ++i) {
            for (int p = 0; p < spans[i].count; ++p) {
                n.opaque[spans[i].x + p] = pixels[spans[i].offset + static_cast<uint32_t>(p)];
                // Opaque lanes take the span's pixels and a full mask; lanes outside every span
                // stay zero and keep the destination's pixels.
                n.opaqueMask[spans[i].x + p] = 0xFFFF;
                n.anyOpaque = true;
            }
        }
        if (!hasTranslucent) {
            continue;
        }
        // The translucent plane is read for the opaque plane's row count, with its width as the
        // bound; ReadRow16 rejects runs past that width, which keeps x + p below 8.
        const bool read = ReadRow16(translucent, &alphaPlane, row, width,
                                    [&n](int x, int count, bool literal, const uint8_t* values, const uint8_t* alphas) {
                                        for (int p = 0; p < count; ++p) {
                                            // The same split as in BlendRuns16: the first count /
                                            // 4 * 4 pixels of each run are marked for the rounded
                                            // blend.
                                            const bool blocked = p < count / 4 * 4;
                                            // A fill repeats its single value and alpha byte, so
                                            // both are read at index 0.
                                            n.values[x + p] = Value16(values + (literal ? 2 * p : 0));
                                            n.alpha[x + p] = alphas[literal ? p : 0];
                                            n.translucentMask[x + p] = 0xFFFF;
                                            n.roundedMask[x + p] = blocked ? 0xFFFF : 0;
                                            n.anyTranslucent = true;
                                            n.anyRounded = n.anyRounded || blocked;
                                        }
                                    });
        if (!read) {
            return false;
        }
    }
    narrowRows = std::move(made);
    // The blocks are recorded so that DrawNarrow refuses any translucent or alpha block other than
    // the ones built into the rows.
    narrowValuesBlock = hasTranslucent ? translucent.block : nullptr;
    narrowAlphaBlock = hasTranslucent ? alphaPlane.block : nullptr;
    return true;
}

bool RunLengthSpans16::DrawNarrow(const RunLengthTarget& target, int destinationLeft, int destinationTop, bool rounded,
                                  const uint8_t* translucentBlock, const uint8_t* alphaBlock) const {
    // The 8-pixel register is loaded and stored whole, so all eight columns from destinationLeft
    // must lie inside the target's width.
    if (narrowRows.empty() || translucentBlock != narrowValuesBlock || alphaBlock != narrowAlphaBlock ||
        target.pixels == nullptr || target.pixelSize != 2 || destinationLeft < 0 ||
        destinationLeft + 8 > target.width || destinationTop < 0) {
        return false;
    }
    using O = VectorOps<128>;
    // Only the top row comes from the row table; later rows follow by pitch steps.
    uint8_t* at = target.pixels + (static_cast<ptrdiff_t>(target.rows[destinationTop]) + destinationLeft) * 2;
    const ptrdiff_t step = static_cast<ptrdiff_t>(target.pitch) * 2;
    const auto lanes = [](const uint16_t(&values)[8]) { return Load128(reinterpret_cast<const uint8_t*>(values)); };
    for (const NarrowRow& n : narrowRows) {
        // Rows with no lanes set are skipped without a load or a store.
        if (n.anyOpaque || n.anyTranslucent) {
            __m128i d = O::Load(at);
            if (n.anyOpaque) {
                // Opaque lanes are set first, and the translucent blend reads d after them, in the
                // same order as drawing the opaque plane before the translucent one.
                d = O::Select(lanes(n.opaqueMask), lanes(n.opaque), d);
            }
            if (n.anyTranslucent) {
                const __m128i source = lanes(n.values);
                const __m128i alpha = lanes(n.alpha);
                // The mixed blend is used only when rounding is asked for and the row has a
                // rounded lane; otherwise every lane takes the shifted blend.
                const __m128i blended = rounded && n.anyRounded
                                            ? BlendMixedLanes<128>(d, source, alpha, lanes(n.roundedMask))
                                            : BlendShiftedLanes<128>(d, source, alpha);
                d = O::Select(lanes(n.translucentMask), blended, d);
            }
            // Lanes in neither mask are stored back as they were loaded.
            O::Store(at, d);
        }
        at += step;
    }
    return true;
}

namespace {

// The spans of rows top .. bottom - 1 in one pass (they lie in row order), each through Copy, cut
// to source columns left .. right - 1 when `cut`. topRow is the destination row of source row top
// and x0 the destination column of source column 0.
template <typename Copy>
CAROMBLE_AVX2 CAROMBLE_LANES_INLINE void CopySpans(const RunLengthSpans16::Span* span,
                                                   const RunLengthSpans16::Span* end, const uint8_t* values,
                                                   uint8_t* topRow, ptrdiff_t step, int top, int x0, bool cut, int left,
                                                   int right) {
    // A span's destination is topRow + its row times step + twice its column, plus this.
    const ptrdiff_t bias = 2 * static_cast<ptrdiff_t>(x0) - top * step;
    // Uncut spans are copied whole, which draws only the intended columns when the source
    // rectangle spans the plane's full width.
    if (!cut) {
        for (; span != end; ++span) {
            // With top 5 and x0 10, a span at row 7, column 3 lands at topRow + 2 * step + 26.
            const ptrdiff_t at = span->row * step + 2 * static_cast<ptrdiff_t>(span->x) + bias;
            Copy::Pixels(topRow + at, values + 2 * static_cast<size_t>(span->offset), 2 * size_t{span->count});
        }
        return;
    }
    for (; span != end; ++span) {
        // A span at x 3 with count 10, cut to left 5 and right 9, copies 4 pixels starting 2 into
        // its values.
        const int first = std::max(static_cast<int>(span->x), left);
        const int last = std::min(span->x + span->count, right);
        // Spans wholly outside the columns are skipped.
        if (first >= last) {
            continue;
        }
        const ptrdiff_t at = span->row * step + 2 * static_cast<ptrdiff_t>(first) + bias;
        Copy::Pixels(topRow + at,
                     values + 2 * (static_cast<size_t>(span->offset) + static_cast<size_t>(first - span->x)),
                     2 * static_cast<size_t>(last - first));
    }
}

// A span of 32 bytes or more as 32-byte moves, the last one overlapping those before: two up to
// 64 bytes, three up to 96, four up to 128 (a sprite row of 64 pixels), and steps of 128 before
// those for longer ones; stores are what these copies wait on, so no more are made than the
// length needs. Shorter spans through the inline copy.
struct CopyAvx2 {
    CAROMBLE_AVX2 CAROMBLE_LANES_INLINE static void Pixels(uint8_t* destination, const uint8_t* source, size_t bytes) {
        // Under 32 bytes no 32-byte move fits, so the inline copy takes bytes / 2 pixels.
        if (bytes < 32) {
            CopyPixels16(destination, source, static_cast<int>(bytes / 2));
            return;
        }
        // Long spans move in 128-byte steps while more than 128 bytes remain, then copy the last
        // 128 bytes as below. With 300 bytes the loop covers bytes 0 to 255 and the tail covers
        // 172 to 299.
        if (bytes > 128) {
            for (size_t i = 0; i + 128 < bytes; i += 128) {
                const __m256i a = Load256(source + i);
                const __m256i b = Load256(source + i + 32);
                const __m256i c = Load256(source + i + 64);
                const __m256i d = Load256(source + i + 96);
                Store256(destination + i, a);
                Store256(destination + i + 32, b);
                Store256(destination + i + 64, c);
                Store256(destination + i + 96, d);
            }
            source += bytes - 128;
            destination += bytes - 128;
            bytes = 128;
        }
        // With 40 bytes, first and last cover bytes 0 to 31 and 8 to 39.
        const __m256i first = Load256(source);
        const __m256i last = Load256(source + bytes - 32);
        // Over 64 bytes a second move covers bytes 32 to 63, and over 96 a third covers 64 to 95.
        if (bytes > 64) {
            const __m256i second = Load256(source + 32);
            Store256(destination + 32, second);
            if (bytes > 96) {
                const __m256i third = Load256(source + 64);
                Store256(destination + 64, third);
            }
        }
        Store256(destination, first);
        Store256(destination + bytes - 32, last);
    }
};

}  // namespace

CAROMBLE_AVX2 void RunLengthSpans16::DrawRowsAvx2(const CRect& sr, const RunLengthTarget& target,
                                                  const CRect& dr) const {
    // The spans of rows sr.top to sr.bottom - 1 form one contiguous range of the table, so
    // sr.bottom may be at most the built height. Columns are cut only when the source rectangle is
    // narrower than the plane.
    CopySpans<CopyAvx2>(
        spans.data() + rowStarts[static_cast<size_t>(sr.top)], spans.data() + rowStarts[static_cast<size_t>(sr.bottom)],
        reinterpret_cast<const uint8_t*>(pixels.data()),
        target.pixels + static_cast<ptrdiff_t>(target.rows[dr.top]) * 2, static_cast<ptrdiff_t>(target.pitch) * 2,
        sr.top, dr.left - sr.left, sr.left != 0 || sr.right != width, sr.left, sr.right);
}
