// A blit type for frame tests: copies raw pixels of equal depth and records every call.
#pragma once

#include <cstring>
#include <vector>

#include "engine/blit/BlitType.h"
#include "engine/graphics/Frame.h"

// One recorded routine call; the rectangles are in pixel coordinates, after clipping.
struct RecordedBlit {
    CFrameInterface* source;
    CRect sourceRect;
    CFrameInterface* destination;
    CRect destinationRect;
};

class CRecordingCopyBlit : public CBlitType {
public:
    // Registers Copy only for same-depth pairs, so a blit between different depths finds no
    // routine.
    CRecordingCopyBlit() {
        for (int bits : {8, 16, 24, 32}) {
            RegisterBlitter(bits, 0, bits, 0, &Copy);
        }
    }
    ~CRecordingCopyBlit() override = default;

    // One static list shared by every instance and test, so each test clears it before the blits
    // it checks.
    static std::vector<RecordedBlit>& Calls() {
        static std::vector<RecordedBlit> calls;
        return calls;
    }

private:
    static void Copy(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                     const CRect& destinationRect, CBlitType&) {
        Calls().push_back({&source, sourceRect, &destination, destinationRect});
        const int bytes = source.GetBytesPerPixel();
        for (int y = 0; y < sourceRect.Height(); ++y) {
            // Row offsets count pixels, so the index is scaled by bytes per pixel below; both
            // rectangles are taken to be the same size.
            const size_t fromIndex = static_cast<size_t>(source.GetRowOffsets()[sourceRect.top + y]) + sourceRect.left;
            const size_t toIndex =
                static_cast<size_t>(destination.GetRowOffsets()[destinationRect.top + y]) + destinationRect.left;
            const uint8_t* from = source.GetPixels() + fromIndex * bytes;
            uint8_t* to = destination.GetPixels() + toIndex * bytes;
            std::memcpy(to, from, static_cast<size_t>(sourceRect.Width()) * bytes);
        }
    }
};

// Pixel (x, y) of an 8-bit frame, in pixel coordinates.
inline uint8_t PixelAt(const CFrame& frame, int x, int y) { return *frame.PixelAddress(x, y); }
