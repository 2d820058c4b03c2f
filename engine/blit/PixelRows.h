// Row access for the plain-pixel blitters of the effect, scaling and texture types: the address
// of a pixel through a frame's row table, and a walk over the rows of two same-size rectangles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/blit/pixel/Rect.h"
#include "engine/graphics/Frame.h"

// The frame's pixel (x, y) through its row table; null when the frame has no pixels or rows.
inline uint8_t* PixelAt(const CFrameInterface& frame, int x, int y) {
    uint8_t* pixels = frame.GetPixels();
    const int32_t* rows = frame.GetRowOffsets();
    if (pixels == nullptr || rows == nullptr) {
        return nullptr;
    }
    return pixels + (static_cast<ptrdiff_t>(rows[y]) + x) * frame.GetBytesPerPixel();
}

// Calls draw(destination row, source row, width) for each row of the destination rectangle, the
// source read from the source rectangle's top-left corner.
template <typename Draw>
void ForEachRowPair(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                    const CRect& destinationRect, Draw draw) {
    const int width = destinationRect.Width();
    const int height = destinationRect.Height();
    if (width <= 0 || height <= 0) {
        return;
    }
    const uint8_t* from = PixelAt(source, sourceRect.left, sourceRect.top);
    uint8_t* to = PixelAt(destination, destinationRect.left, destinationRect.top);
    if (from == nullptr || to == nullptr) {
        return;
    }
    const ptrdiff_t sourceStep = static_cast<ptrdiff_t>(source.GetPitch()) * source.GetBytesPerPixel();
    const ptrdiff_t destinationStep = static_cast<ptrdiff_t>(destination.GetPitch()) * destination.GetBytesPerPixel();
    for (int row = 0; row < height; ++row, from += sourceStep, to += destinationStep) {
        draw(to, from, width);
    }
}
