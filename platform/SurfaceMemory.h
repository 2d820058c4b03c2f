// The display's surfaces emulated in memory: byte buffers in the mode's depth with padded rows,
// their lock and loss marks, fills, copies and the flip chain's turn of contents. No window here.
#pragma once

#include "platform/DisplayTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct EmulatedSurface {
    std::vector<uint8_t> memory;
    bool locked = false;
    bool lost = false;
};

class SurfaceMemory {
public:
    // The size and depth every surface takes; rows get their padding here.
    void SetGeometry(int width, int height, int bytesPerPixel);
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Pitch() const { return pitch_; }
    int BytesPerPixel() const { return bytesPerPixel_; }

    // count surfaces of the geometry, all black: [0] the primary, [1] the back surface, [2] a flip
    // chain's second back buffer.
    void Create(size_t count);
    void Release() { surfaces_.clear(); }
    bool Empty() const { return surfaces_.empty(); }
    std::vector<EmulatedSurface>& All() { return surfaces_; }

    EmulatedSurface* Find(SurfaceId id);
    const EmulatedSurface* Find(SurfaceId id) const;
    uint8_t* Row(EmulatedSurface& surface, int y) const {
        return surface.memory.data() + static_cast<ptrdiff_t>(y) * pitch_;
    }

    // The part of `rect` inside the surfaces; empty (left >= right) when none is.
    DisplayRect Clip(const DisplayRect& rect) const;

    // Fills a rectangle already clipped with the value's low bytes (little-endian).
    void Fill(EmulatedSurface& surface, const DisplayRect& area, uint32_t value) const;
    // Copies source rectangle `from` of one surface to destination rectangle `to` of another (or
    // the same), stretching when the sizes differ, drawing only the clipped part `area` of `to`.
    void Copy(EmulatedSurface& destination, const DisplayRect& area, const DisplayRect& to,
              const EmulatedSurface& source, const DisplayRect& from) const;
    // Makes a lost surface black and usable again.
    static void Restore(EmulatedSurface& surface);
    // The memory moves one place toward the front; the old front goes to the end of the chain.
    void TurnFlipChain();

private:
    std::vector<EmulatedSurface> surfaces_;
    int width_ = 0;
    int height_ = 0;
    int pitch_ = 0;
    int bytesPerPixel_ = 0;
};

bool IsEmpty(const DisplayRect& rect);

}  // namespace platform
