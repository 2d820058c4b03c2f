// The splash picture: "splash.jpg" through the engine's JPEG decoder, or "splash.bmp" through the
// wrapper's own BMP reader, both into 32-bit pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Display.h"

class CFileStream;
class CZipLiteArchive;

// Pixels 0x00RRGGBB, top row first, rows packed.
struct CSplashBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Pictures wider or taller than this are refused: the display shows no larger surface.
inline constexpr int kMaxSplashSide = platform::kMaxSurfaceSide;

// The rest of the stream as a JPEG; null when it does not decode or a side is too long.
std::unique_ptr<CSplashBitmap> JpegToDibSection(CFileStream& stream);
// The stream from its position as a BMP, with or without its 14-byte file header; null for anything
// the reader refuses (see the .cpp).
std::unique_ptr<CSplashBitmap> ReadBmpAsBitmap(CFileStream& stream);

// The named entry of the archive decoded; null when it is missing or does not decode.
std::unique_ptr<CSplashBitmap> LoadSplashJpeg(CZipLiteArchive& archive, const char* name);
std::unique_ptr<CSplashBitmap> LoadSplashBmp(CZipLiteArchive& archive, const char* name);
