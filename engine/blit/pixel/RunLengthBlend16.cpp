// Translucent 16-bit run-length planes as groups of eight lanes with their blend words made ahead.
#include "engine/blit/pixel/RunLengthBlend16.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "engine/blit/pixel/Blend565Lanes.h"
#include "engine/blit/pixel/PixelLanes.h"
#include "platform/CpuFeatures.h"

namespace {

// Reads the block's first four bytes in host byte order; memcpy needs no alignment. Build stores
// this value and IsFormOf compares it.
uint32_t BlockLength(const uint8_t* block) {
    uint32_t length;
    std::memcpy(&length, block, sizeof length);
    return length;
}

// Little-endian 16-bit value from two bytes, whatever the host order or alignment.
uint16_t Value16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

using Pair = RunLengthBlend16::Pair;
using Lane = RunLengthBlend16::Lane;
constexpr int kLanes = RunLengthBlend16::kLanes;

// Lane `lane` (0-15) of a pair: the blend words of a pixel, or (none) words that leave the
// destination as it is.
void SetLane(Pair& pair, int lane, const Lane* pixel, bool roundedLane) {
    const BlendPresetWords words = pixel != nullptr ? MakeBlendPresetWords(pixel->value, pixel->alpha, roundedLane)
                                                    : MakeBlendPresetWords(0, 0, false);
    pair.red[lane] = words.red;
    pair.blue[lane] = words.blue;
    pair.rest5[lane] = words.rest5;
    pair.green[lane] = words.green;
    pair.rest6[lane] = words.rest6;
    pair.roundedLanes[lane] = words.roundedLane;
}

// The lanes' words of one group (half 0 or 1 of its pair) in SSE2 registers.
template <bool Rounded>
CAROMBLE_LANES_INLINE __m128i BlendHalf(__m128i destination, const Pair& pair, int half) {
    // half 1 starts at element 8, and eight 16-bit words are one 128-bit load. Without Rounded,
    // the rounded-lane words are not read and a zero mask goes in their place.
    const auto words = [half](const uint16_t* field) {
        return Load128(reinterpret_cast<const uint8_t*>(field + kLanes * half));
    };
    return BlendPresetLanes<128, Rounded>(destination, words(pair.red), words(pair.blue), words(pair.rest5),
                                          words(pair.green), words(pair.rest6),
                                          Rounded ? words(pair.roundedLanes) : _mm_setzero_si128());
}

// Where group i is drawn: topRow is the destination row of source row top, rows lie step bytes
// apart, x0 is the destination column of source column 0.
struct GroupPlace {
    const RunLengthBlend16::Group* groups;
    uint8_t* topRow;
    ptrdiff_t step;
    int top;
    int x0;

    CAROMBLE_LANES_INLINE uint8_t* At(size_t i) const {
        // Two bytes a pixel. Example: row 5 with top 3, step 640, x0 10 and group x 16 gives
        // topRow + 2 * 640 + 2 * 26 = topRow + 1332.
        return topRow + (groups[i].row - top) * step + 2 * static_cast<ptrdiff_t>(x0 + groups[i].x);
    }
};

template <bool Rounded>
CAROMBLE_LANES_INLINE void BlendGroup(const Pair* pairs, const GroupPlace& place, size_t i) {
    // All eight pixels are loaded and stored back; lanes without a pixel write back the value they
    // read.
    uint8_t* to = place.At(i);
    Store128(to, BlendHalf<Rounded>(Load128(to), pairs[i / 2], static_cast<int>(i % 2)));
}

template <bool Rounded>
void BlendGroupsSse2(const Pair* pairs, const GroupPlace& place, size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) {
        BlendGroup<Rounded>(pairs, place, i);
    }
}

// Both groups' words of one field: sixteen 16-bit words, 32 bytes, from a Pair aligned to 32.
CAROMBLE_AVX2 CAROMBLE_LANES_INLINE __m256i PairWords(const uint16_t* field) {
    return Load256(reinterpret_cast<const uint8_t*>(field));
}

// The groups of a pair in one AVX2 register unless they overlap.
template <bool Rounded>
CAROMBLE_AVX2 void BlendGroupsAvx2(const Pair* pairs, const uint8_t* overlaps, const GroupPlace& place, size_t first,
                                   size_t last) {
    size_t i = first;
    // An odd first index is the second half of a pair, so it is blended alone and the loop below
    // starts on pair boundaries.
    if (i % 2 == 1 && i < last) {
        BlendGroup<Rounded>(pairs, place, i++);
    }
    for (; i + 1 < last; i += 2) {
        // Groups of one pair in the same row less than eight columns apart share destination
        // pixels. Loading both before storing either would let the second store put pre-blend
        // values back over the first group's result, so they go one after the other.
        if (overlaps[i / 2] != 0) {
            BlendGroup<Rounded>(pairs, place, i);
            BlendGroup<Rounded>(pairs, place, i + 1);
            continue;
        }
        const Pair& pair = pairs[i / 2];
        uint8_t* low = place.At(i);
        uint8_t* high = place.At(i + 1);
        const __m256i d = _mm256_inserti128_si256(_mm256_castsi128_si256(Load128(low)), Load128(high), 1);
        const __m256i blended = BlendPresetLanes<256, Rounded>(
            d, PairWords(pair.red), PairWords(pair.blue), PairWords(pair.rest5), PairWords(pair.green),
            PairWords(pair.rest6), Rounded ? PairWords(pair.roundedLanes) : _mm256_setzero_si256());
        Store128(low, _mm256_castsi256_si128(blended));
        Store128(high, _mm256_extracti128_si256(blended, 1));
    }
    // The one group left at the end of the range.
    if (i < last) {
        BlendGroup<Rounded>(pairs, place, i);
    }
}

}  // namespace

bool RunLengthBlend16::Build(const RunLengthPlane& translucent, const RunLengthPlane& alphaPlane, int planeWidth,
                             int height, bool roundedBlocks) {
    // Everything is cleared first, so a failed Build leaves block null, which makes IsFormOf false
    // and DrawWith return at once.
    pairs.clear();
    groups.clear();
    lanes.clear();
    rowGroups.clear();
    pairOverlaps.clear();
    block = nullptr;
    rows = nullptr;
    alphaBlock = nullptr;
    alphaRows = nullptr;
    width = 0;
    // A group is eight columns and is placed no further right than planeWidth - kLanes, so
    // narrower rows have no place for one; rows, columns and run ends are stored in 16 bits.
    if (planeWidth < kLanes || planeWidth > 0xFFFF || height < 0 || height > 0xFFFF ||
        !IsWellFormedRunLengthPlane(translucent, planeWidth, height, 2, &alphaPlane)) {
        return false;
    }
    std::vector<Lane> row(static_cast<size_t>(planeWidth));
    const auto expandRow = [&](int y) {
        std::fill(row.begin(), row.end(), Lane{});
        const uint8_t* codes = translucent.block + translucent.rows[y];
        const uint8_t* alphas = alphaPlane.block + alphaPlane.rows[y];
        for (int x = 0; x < planeWidth;) {
            // A code byte with the high bit set skips c & 0x7F transparent columns. Otherwise its
            // low six bits are a count n: with bit 0x40 set, n 16-bit values follow in the codes
            // and n alpha bytes in the alpha row; without it, one value and one alpha fill all n
            // pixels. Every pixel records its run as columns x .. x + n.
            const uint8_t c = *codes++;
            if ((c & 0x80) != 0) {
                x += c & 0x7F;
                continue;
            }
            const int n = c & 0x3F;
            const bool literal = (c & 0x40) != 0;
            for (int p = 0; p < n; ++p) {
                row[static_cast<size_t>(x + p)] = {Value16(codes + (literal ? 2 * p : 0)), static_cast<uint16_t>(x),
                                                   static_cast<uint16_t>(x + n), alphas[literal ? p : 0], true};
            }
            codes += literal ? 2 * n : 2;
            alphas += literal ? n : 1;
            x += n;
        }
    };
    // Each group starts at the first pixel not yet in a group (at the row's last eight columns
    // near its end) and takes the pixels of its eight columns that no group holds yet:
    // onGroup(start, first pixel not yet in a group).
    const auto walkGroups = [&](auto onGroup) {
        for (int x = 0; x < planeWidth;) {
            while (x < planeWidth && !row[static_cast<size_t>(x)].present) {
                ++x;
            }
            if (x == planeWidth) {
                break;
            }
            // Example: a width of 12 with every pixel present puts the first group at 0; then x is
            // 8 and the start clamps to 4, so columns 4-7 are empty lanes of the second group and
            // only 8-11 are blended by it.
            const int start = std::min(x, planeWidth - kLanes);
            onGroup(start, x);
            x = start + kLanes;
        }
    };
    // Counted first, so each table is made once at its size: grown a group at a time, a large
    // picture's copies and fresh pages cost more than reading it (its first draw is inside a frame).
    size_t groupCount = 0;
    // Every row is decoded twice: this pass only counts groups, so the reserves below are exact.
    for (int y = 0; y < height; ++y) {
        expandRow(y);
        walkGroups([&](int, int) { ++groupCount; });
    }
    rowGroups.reserve(static_cast<size_t>(height) + 1);
    groups.reserve(groupCount);
    lanes.reserve(groupCount * kLanes);
    pairs.reserve((groupCount + 1) / 2);
    pairOverlaps.reserve((groupCount + 1) / 2);
    for (int y = 0; y < height; ++y) {
        // Each row's first group index is pushed here, and the push after the loop makes height +
        // 1 entries, so row r ends where r + 1 starts.
        rowGroups.push_back(static_cast<uint32_t>(groups.size()));
        expandRow(y);
        walkGroups([&](int start, int x) {
            Group group{static_cast<uint16_t>(y), static_cast<uint16_t>(start), 0xFFFF, 0};
            const size_t index = groups.size();
            // An even index opens a pair whose sixteen lanes start as no-pixel words, so a final
            // odd group's empty half and every empty lane leave the destination alone.
            if (index % 2 == 0) {
                pairs.emplace_back();
                for (int lane = 0; lane < 2 * kLanes; ++lane) {
                    SetLane(pairs.back(), lane, nullptr, false);
                }
            }
            for (int lane = 0; lane < kLanes; ++lane) {
                const int column = start + lane;
                const Lane& pixel = row[static_cast<size_t>(column)];
                // Columns before x belong to the previous group in this row and would be blended
                // twice.
                if (column < x || !pixel.present) {
                    lanes.push_back(Lane{});
                    continue;
                }
                lanes.push_back(pixel);
                group.runsLeft = std::min(group.runsLeft, pixel.runLeft);
                group.runsRight = std::max(group.runsRight, pixel.runRight);
                const int runLength = pixel.runRight - pixel.runLeft;
                // Only the run's leading whole blocks of four are rounded: a run of 10 pixels
                // gives 10 / 4 * 4 = 8, so offsets 0-7 take the rounded blend and 8-9 the shifted
                // one.
                const bool roundedLane = roundedBlocks && column - pixel.runLeft < runLength / 4 * 4;
                SetLane(pairs.back(), static_cast<int>(index % 2) * kLanes + lane, &pixel, roundedLane);
            }
            groups.push_back(group);
        });
    }
    rowGroups.push_back(static_cast<uint32_t>(groups.size()));
    for (size_t i = 0; i < pairs.size(); ++i) {
        // Example: with the width-12 row above as the first row, groups 0 and 1 sit at columns 0
        // and 4 of one row, 4 apart, so pair 0 is marked overlapping.
        const bool overlap = 2 * i + 1 < groups.size() && groups[2 * i].row == groups[2 * i + 1].row &&
                             std::abs(groups[2 * i].x - groups[2 * i + 1].x) < kLanes;
        pairOverlaps.push_back(overlap ? 1 : 0);
    }
    block = translucent.block;
    rows = translucent.rows;
    alphaBlock = alphaPlane.block;
    alphaRows = alphaPlane.rows;
    length = BlockLength(translucent.block);
    alphaLength = BlockLength(alphaPlane.block);
    width = planeWidth;
    rounded = roundedBlocks;
    return true;
}

bool RunLengthBlend16::IsFormOf(const RunLengthPlane& translucent, const RunLengthPlane& alphaPlane) const {
    // Pointer identity plus the current first-word length; a null block left by a failed Build, or
    // by no Build at all, matches nothing.
    return block != nullptr && translucent.block == block && translucent.rows == rows &&
           alphaPlane.block == alphaBlock && alphaPlane.rows == alphaRows && BlockLength(translucent.block) == length &&
           BlockLength(alphaPlane.block) == alphaLength;
}

void RunLengthBlend16::BlendGroupSse2(uint8_t* at, size_t group) const {
    const Pair& pair = pairs[group / 2];
    const int half = static_cast<int>(group % 2);
    if (rounded) {
        Store128(at, BlendHalf<true>(Load128(at), pair, half));
    } else {
        Store128(at, BlendHalf<false>(Load128(at), pair, half));
    }
}

// The group's lanes in columns left .. right - 1 one by one, each run cut as the blit cuts it: the
// accelerated set's blocks of four count from the cut run's first drawn pixel.
void RunLengthBlend16::BlendLanesCut(uint8_t* row, int x0, size_t group, int left, int right) const {
    // Each lane uses its own run cut to [left, right): a run over columns 0-11 (runRight 12) cut
    // at left 3 has start 3, end 12 and 9 pixels, so columns 3-10 take the rounded blend and 11
    // the shifted one. Values are read and written little-endian, two bytes at a time.
    const int x = groups[group].x;
    for (int lane = 0; lane < kLanes; ++lane) {
        const Lane& pixel = lanes[group * kLanes + static_cast<size_t>(lane)];
        const int column = x + lane;
        if (!pixel.present || column < left || column >= right) {
            continue;
        }
        const int start = std::max<int>(pixel.runLeft, left);
        const int end = std::min<int>(pixel.runRight, right);
        uint8_t* to = row + 2 * static_cast<ptrdiff_t>(x0 + column);
        const uint32_t d = Value16(to);
        const uint32_t blended = rounded && column - start < (end - start) / 4 * 4
                                     ? BlendRounded(d, pixel.value, pixel.alpha)
                                     : BlendShifted(d, pixel.value, pixel.alpha);
        to[0] = static_cast<uint8_t>(blended);
        to[1] = static_cast<uint8_t>(blended >> 8);
    }
}

void RunLengthBlend16::DrawUncutSse2(uint8_t* topRow, ptrdiff_t step, int top, int x0, size_t first,
                                     size_t last) const {
    const GroupPlace place{groups.data(), topRow, step, top, x0};
    if (rounded) {
        BlendGroupsSse2<true>(pairs.data(), place, first, last);
    } else {
        BlendGroupsSse2<false>(pairs.data(), place, first, last);
    }
}

CAROMBLE_AVX2 void RunLengthBlend16::DrawUncutAvx2(uint8_t* topRow, ptrdiff_t step, int top, int x0, size_t first,
                                                   size_t last) const {
    const GroupPlace place{groups.data(), topRow, step, top, x0};
    if (rounded) {
        BlendGroupsAvx2<true>(pairs.data(), pairOverlaps.data(), place, first, last);
    } else {
        BlendGroupsAvx2<false>(pairs.data(), pairOverlaps.data(), place, first, last);
    }
}

template <bool Avx2>
void RunLengthBlend16::DrawWith(const CRect& sr, const RunLengthTarget& target, const CRect& dr) const {
    // Nothing is drawn when Build failed, when the target is missing or not 16-bit, or when
    // sourceRect leaves the plane; sourceRect.bottom must be at most the plane height, the last
    // index of rowGroups.
    if (block == nullptr || target.pixels == nullptr || target.rows == nullptr || target.pixelSize != 2 ||
        sr.IsEmpty() || sr.top < 0 || sr.left < 0 || sr.right > width ||
        static_cast<size_t>(sr.bottom) >= rowGroups.size()) {
        return;
    }
    const size_t first = rowGroups[static_cast<size_t>(sr.top)];
    const size_t last = rowGroups[static_cast<size_t>(sr.bottom)];
    // target.rows and target.pitch count pixels, so both are doubled into bytes.
    uint8_t* topRow = target.pixels + static_cast<ptrdiff_t>(target.rows[dr.top]) * 2;
    const ptrdiff_t step = static_cast<ptrdiff_t>(target.pitch) * 2;
    // Example: sourceRect.left 4 and destinationRect.left 100 give 96, so a group at column 8
    // lands at column 104.
    const int x0 = dr.left - sr.left;
    // Uncut: the whole width is drawn and every group's eight columns fall inside the target, so
    // groups are blended with no per-group check.
    if (sr.left == 0 && sr.right == width && x0 >= 0 && x0 + width <= target.width) {
        if constexpr (Avx2) {
            DrawUncutAvx2(topRow, step, sr.top, x0, first, last);
        } else {
            DrawUncutSse2(topRow, step, sr.top, x0, first, last);
        }
        return;
    }
    // Cut: groups whose lanes' runs the cut leaves whole as stored (the lanes without a pixel
    // store the destination back), those it passes through lane by lane.
    for (size_t i = first; i < last; ++i) {
        const Group& g = groups[i];
        uint8_t* row = topRow + (g.row - sr.top) * step;
        // A group whose runs all lie inside the cut keeps its stored rounding, and its eight
        // columns must fit in the target for the whole-register store. A group only partly inside
        // goes lane by lane, and one wholly outside is skipped.
        if (g.runsLeft >= sr.left && g.runsRight <= sr.right && x0 + g.x >= 0 && x0 + g.x + kLanes <= target.width) {
            BlendGroupSse2(row + 2 * static_cast<ptrdiff_t>(x0 + g.x), i);
        } else if (g.runsLeft < sr.right && g.runsRight > sr.left) {
            BlendLanesCut(row, x0, i, sr.left, sr.right);
        }
    }
}

void RunLengthBlend16::Draw(const CRect& sourceRect, const RunLengthTarget& target,
                            const CRect& destinationRect) const {
    // The processor is queried on every call.
    if (platform::CpuHasAvx2()) {
        DrawWith<true>(sourceRect, target, destinationRect);
    } else {
        DrawWith<false>(sourceRect, target, destinationRect);
    }
}

void RunLengthBlend16::DrawSse2(const CRect& sourceRect, const RunLengthTarget& target,
                                const CRect& destinationRect) const {
    DrawWith<false>(sourceRect, target, destinationRect);
}
