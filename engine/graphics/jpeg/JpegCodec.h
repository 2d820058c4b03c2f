// JPEG colour planes over the system's libjpeg: a decoder from engine streams or memory into
// 24-bit pixels (blue, green, red), an encoder of red, green, blue pixels into an engine stream, and
// the memory source and stream destination managers they install.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

class CFileStream;
struct jpeg_compress_struct;
struct jpeg_decompress_struct;

struct JpegPixelsDeleter {
    void operator()(uint8_t* pixels) const { std::free(pixels); }
};
// Pixels from malloc, so a frame can take them over as its block.
using JpegPixels = std::unique_ptr<uint8_t, JpegPixelsDeleter>;

// The largest picture the decoder accepts, in pixels; bigger headers are refused before any
// pixel memory is taken.
inline constexpr uint64_t kMaxJpegPixels = uint64_t{1} << 24;

// Decodes the rest of the stream (which is left at its end): width x height x 3 bytes, blue, green,
// red, top row first; null for any library error, a picture that is not three-channel colour or one
// larger than kMaxJpegPixels. Library warnings, such as a stream cut short, show the "JPEG Error" box
// and decoding goes on.
JpegPixels DecodeJPEG(CFileStream& stream, int* width, int* height);
// The same over bytes in memory.
JpegPixels DecodeJPEGMemory(const uint8_t* data, size_t size, int* width, int* height);

// Encodes width x height pixels (red, green, blue, no padding) at the quality (0..100, baseline
// tables) into the stream; colour false writes a one-channel greyscale picture. False for null
// pixels, an empty size or a library error (a short write of the stream among them).
[[nodiscard]] bool EncodeJPEG(CFileStream& stream, const uint8_t* pixels, int width, int height, bool color,
                              int quality);

// Installs the source manager that feeds the decompressor from the bytes, 4096 at a time.
void SetJpegMemorySource(jpeg_decompress_struct* decompressor, const uint8_t* data, size_t size);
// Installs the destination manager that writes the compressor's output to the stream.
void SetJpegStreamDestination(jpeg_compress_struct* compressor, CFileStream* stream);
// CFileStream::Write of n bytes; the count written.
uint32_t WriteStreamBytes(CFileStream* stream, const void* data, uint32_t n);
