// Opaque 16-bit run-length planes as spans of written-out pixels.
#include "engine/blit/pixel/RunLengthSpans16.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/blit/pixel/PixelLanes.h"
#include "engine/blit/pixel/Rect.h"
#include "platform/CpuFeatures.h"

namespace {

uint32_t BlockLength(const uint8_t* block) {
    uint32_t length;
    std::memcpy(&length, block, sizeof length);
    return length;
}

}  // namespace

bool RunLengthSpans16::Build(const RunLengthPlane& plane, int planeWidth, int height) {
    spans.clear();
    rowStarts.clear();
    pixels.clear();
    block = nullptr;
    rows = nullptr;
    length = 0;
    width = 0;
    if (plane.block == nullptr || plane.rows == nullptr || planeWidth < 0 || planeWidth > 0xFFFF || height < 0) {
        return false;
    }
    const uint32_t blockLength = BlockLength(plane.block);
    rowStarts.reserve(static_cast<size_t>(height) + 1);
    for (int row = 0; row < height; ++row) {
        rowStarts.push_back(static_cast<uint32_t>(spans.size()));
        int64_t at = plane.rows[row];
        if (at < 4 || at > blockLength) {
            return false;
        }
        int x = 0;
        while (x < planeWidth) {
            if (at >= blockLength) {
                return false;
            }
            const uint8_t c = plane.block[at++];
            if ((c & 0x80) != 0) {
                x += c & 0x7F;
                continue;
            }
            const int n = c & 0x3F;
            const bool literal = (c & 0x40) != 0;
            const int64_t bytes = literal ? 2 * n : 2;
            if (at + bytes > blockLength || x + n > planeWidth) {
                return false;
            }
            if (n == 0) {
                at += bytes;  // a fill of nothing still holds its value
                continue;
            }
            const bool touches = spans.size() > rowStarts.back() && spans.back().x + spans.back().count == x;
            if (!touches) {
                spans.push_back({static_cast<uint16_t>(x), 0, static_cast<uint32_t>(pixels.size())});
            }
            for (int p = 0; p < n; ++p) {
                const uint8_t* value = plane.block + at + (literal ? 2 * p : 0);
                pixels.push_back(static_cast<uint16_t>(value[0] | value[1] << 8));
            }
            spans.back().count = static_cast<uint16_t>(spans.back().count + n);
            at += bytes;
            x += n;
        }
    }
    rowStarts.push_back(static_cast<uint32_t>(spans.size()));
    block = plane.block;
    rows = plane.rows;
    length = blockLength;
    this->width = planeWidth;
    return true;
}

bool RunLengthSpans16::IsFormOf(const RunLengthPlane& plane) const {
    return block != nullptr && plane.block == block && plane.rows == rows && BlockLength(plane.block) == length;
}

// Copies of 32 bytes a step in AVX2, the last one overlapping the one before.
CAROMBLE_AVX2 CAROMBLE_LANES_INLINE void CopyPixels16Avx2(uint8_t* destination, const uint8_t* source, int count) {
    const int bytes = 2 * count;
    if (bytes < 32) {
        CopyPixels16(destination, source, count);
        return;
    }
    for (int i = 0; i + 32 < bytes; i += 32) {
        Store256(destination + i, Load256(source + i));
    }
    Store256(destination + bytes - 32, Load256(source + bytes - 32));
}

template <bool Avx2>
CAROMBLE_AVX2 void RunLengthSpans16::DrawRows(const CRect& sr, const RunLengthTarget& target, const CRect& dr) const {
    const int x0 = dr.left - sr.left;  // destination column of source column 0
    const bool fullRow = sr.left == 0 && sr.right == width;
    uint8_t* destinationRow = target.pixels + static_cast<ptrdiff_t>(target.rows[dr.top]) * 2;
    const ptrdiff_t step = static_cast<ptrdiff_t>(target.pitch) * 2;
    const auto* values = reinterpret_cast<const uint8_t*>(pixels.data());
    for (int row = sr.top; row < sr.bottom; ++row, destinationRow += step) {
        const Span* span = spans.data() + rowStarts[static_cast<size_t>(row)];
        const Span* end = spans.data() + rowStarts[static_cast<size_t>(row) + 1];
        for (; span != end; ++span) {
            int left = span->x;
            int right = span->x + span->count;
            if (!fullRow) {
                left = std::max(left, static_cast<int>(sr.left));
                right = std::min(right, static_cast<int>(sr.right));
                if (left >= right) {
                    continue;
                }
            }
            const uint8_t* from =
                values + 2 * (static_cast<size_t>(span->offset) + static_cast<size_t>(left - span->x));
            uint8_t* to = destinationRow + 2 * static_cast<ptrdiff_t>(x0 + left);
            if constexpr (Avx2) {
                CopyPixels16Avx2(to, from, right - left);
            } else {
                CopyPixels16(to, from, right - left);
            }
        }
    }
}

void RunLengthSpans16::Draw(const CRect& sr, const RunLengthTarget& target, const CRect& dr) const {
    if (block == nullptr || target.pixels == nullptr || target.pixelSize != 2 || sr.IsEmpty() || sr.top < 0 ||
        static_cast<size_t>(sr.bottom) >= rowStarts.size()) {
        return;
    }
    if (platform::CpuHasAvx2()) {
        DrawRows<true>(sr, target, dr);
    } else {
        DrawRows<false>(sr, target, dr);
    }
}
