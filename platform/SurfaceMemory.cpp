// Surfaces as plain byte buffers; every operation works on whole pixels of the mode's size.
#include "platform/SurfaceMemory.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {
namespace {

// Rows carry a few unused pixels, as video memory often did, so that code which takes the pitch
// for the width shows its fault at once.
constexpr int kRowPaddingPixels = 8;

}  // namespace

bool IsEmpty(const DisplayRect& rect) { return rect.left >= rect.right || rect.top >= rect.bottom; }

// Sets only the numbers: buffers already made keep their old size until Create runs again. For 640
// pixels wide at 4 bytes, the pitch is (640 + 8) * 4 = 2592 bytes.
void SurfaceMemory::SetGeometry(int width, int height, int bytesPerPixel) {
    width_ = width;
    height_ = height;
    bytesPerPixel_ = bytesPerPixel;
    pitch_ = (width + kRowPaddingPixels) * bytesPerPixel;
}

// Every surface is refilled with zeros, old ones included. At 2592 bytes of pitch and 480 rows,
// each surface takes 1,244,160 bytes.
void SurfaceMemory::Create(size_t count) {
    surfaces_.resize(count);
    for (EmulatedSurface& surface : surfaces_) {
        surface.memory.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height_), 0);
    }
}

EmulatedSurface* SurfaceMemory::Find(SurfaceId id) {
    // The primary id maps to index 0 and every other id to index 1. The result is null when fewer
    // surfaces exist, as after Release.
    const size_t index = id == SurfaceId::Primary ? 0 : 1;
    return index < surfaces_.size() ? &surfaces_[index] : nullptr;
}

const EmulatedSurface* SurfaceMemory::Find(SurfaceId id) const { return const_cast<SurfaceMemory*>(this)->Find(id); }

// For a width of 640, {-10, 5, 700, 20} becomes {0, 5, 640, 20}. A rectangle wholly outside comes
// out with left >= right or top >= bottom, which IsEmpty reports.
DisplayRect SurfaceMemory::Clip(const DisplayRect& rect) const {
    return {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width_),
            std::min(rect.bottom, height_)};
}

// Expects a clipped, non-empty rectangle. Only the first row is built pixel by pixel; each later
// row copies it. With 2 bytes a pixel, the value 0x1234 writes 0x34 then 0x12.
void SurfaceMemory::Fill(EmulatedSurface& surface, const DisplayRect& rect, uint32_t value) const {
    const int bpp = bytesPerPixel_;
    const size_t rowBytes = static_cast<size_t>(rect.right - rect.left) * bpp;
    uint8_t* first = Row(surface, rect.top) + static_cast<ptrdiff_t>(rect.left) * bpp;
    uint8_t bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);  // little-endian: the low byte first
    for (int x = rect.left; x < rect.right; ++x) {
        std::memcpy(first + static_cast<ptrdiff_t>(x - rect.left) * bpp, bytes, bpp);
    }
    for (int y = rect.top + 1; y < rect.bottom; ++y) {
        std::memcpy(Row(surface, y) + static_cast<ptrdiff_t>(rect.left) * bpp, first, rowBytes);
    }
}

void SurfaceMemory::Copy(EmulatedSurface& destination, const DisplayRect& area, const DisplayRect& dst,
                         const EmulatedSurface& source, const DisplayRect& src) const {
    const int bpp = bytesPerPixel_;
    const int64_t srcWidth = src.right - src.left;
    const int64_t srcHeight = src.bottom - src.top;
    const int64_t dstWidth = dst.right - dst.left;
    const int64_t dstHeight = dst.bottom - dst.top;

    // A copy within one surface reads from a snapshot, so overlapping rectangles copy cleanly.
    std::vector<uint8_t> snapshot;
    const uint8_t* fromMemory = source.memory.data();
    if (&source == &destination) {
        snapshot = source.memory;
        fromMemory = snapshot.data();
    }
    for (int y = area.top; y < area.bottom; ++y) {
        // The source row is scaled by proportion: a destination 200 rows high from a source 100
        // high maps offset 150 to src.top + 75. The products are taken in 64 bits.
        const int64_t sy = src.top + (y - dst.top) * srcHeight / dstHeight;
        const uint8_t* srcRow = fromMemory + sy * pitch_;
        uint8_t* dstRow = Row(destination, y);
        if (srcWidth == dstWidth) {
            // With equal widths, each row is one memcpy, shifted by where the clipped area starts
            // within `to`.
            const int64_t sx = src.left + (area.left - dst.left);
            std::memcpy(dstRow + static_cast<ptrdiff_t>(area.left) * bpp, srcRow + sx * bpp,
                        static_cast<size_t>(area.right - area.left) * bpp);
            continue;
        }
        for (int x = area.left; x < area.right; ++x) {
            const int64_t sx = src.left + (x - dst.left) * srcWidth / dstWidth;
            std::memcpy(dstRow + static_cast<ptrdiff_t>(x) * bpp, srcRow + sx * bpp, bpp);
        }
    }
}

void SurfaceMemory::Restore(EmulatedSurface& surface) {
    if (surface.lost) {
        std::fill(surface.memory.begin(), surface.memory.end(), uint8_t{0});
        surface.lost = false;
    }
}

// Adjacent swaps: the chain A, B, C becomes B, A, C and then B, C, A. With fewer than two surfaces
// nothing moves.
void SurfaceMemory::TurnFlipChain() {
    for (size_t i = 0; i + 1 < surfaces_.size(); ++i) {
        std::swap(surfaces_[i].memory, surfaces_[i + 1].memory);
    }
}

}  // namespace platform
