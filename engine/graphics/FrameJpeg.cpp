// CFrame's JPEG operations over the JPEG glue.
#include <vector>

#include "engine/blit/BlitType.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/jpeg/JpegCodec.h"

// The frame changes only after decoding succeeds; a failed decode leaves it untouched. The decoded
// buffer is taken over with release and described as packed 24-bit with pitch equal to width.
bool CFrame::LoadJPEG(CFileStream& stream) {
    int w = 0;
    int h = 0;
    JpegPixels pixels = DecodeJPEG(stream, &w, &h);
    if (pixels == nullptr) {
        return false;
    }
    FreeStorage();
    SetSize(w, h);
    SetBlock(0, pixels.release(), nullptr);
    BuildRowOffsets(w, 1);
    SetPixelFormat(24);
    return true;
}

bool CFrame::SaveJPEG(CFileStream& stream, int quality) {
    const int w = GetWidth();
    const int h = GetHeight();
    if (GetPixels() == nullptr || w == 0 || h == 0) {
        return false;
    }
    CFrame copy;
    const CFrame* source = this;
    // Frames that are not 24-bit, are coded, or are padded are first blitted into a packed 24-bit
    // copy. Frames that are empty or have no pixels return false.
    if (GetBitsPerPixel() != 24 || (GetFlags() & kFrameStorageBits) != 0 || GetPitch() != w) {
        copy.Create(w, h, 24);
        if (copy.GetPixels() == nullptr) {
            return false;
        }
        copy.DoBlit(this, CRect(0, 0, w, h), CRect(0, 0, w, h), &GetDefaultBlit());
        source = &copy;
    }
    // The encoder takes red, green, blue.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    uint8_t* to = rgb.data();
    for (int y = 0; y < h; ++y) {
        const uint8_t* from = source->PixelAddress(0, y);
        // Byte order is reversed per pixel: byte 2 goes first.
        for (int x = 0; x < w; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return EncodeJPEG(stream, rgb.data(), w, h, true, quality);
}
