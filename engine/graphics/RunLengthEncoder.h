// Run-length encoding of raw frames into the rows the blitters walk: skips of transparent pixels,
// literal runs and fill runs, in one block for 8- and 16-bit frames, in alpha bands for 32-bit
// frames shown on 8-bit screens, and as an opaque block plus a translucent layer for 16-bit screens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CFrame;

// Fill runs are written for more than this many equal pixels (8 at start; 64 writes none).
void SetRunLengthFillThreshold(int threshold);
int GetRunLengthFillThreshold();

// Which neighbouring values may share a fill run.
enum class RunLengthEquality {
    kSameValue,        // 8- and 16-bit values, compared whole
    kSameIndex15,      // 32-bit values for 8-bit screens: same entry of the 15-bit inverse table
    kSame565,          // 32-bit values for 16-bit screens
    kSame565AndAlpha,  // translucent 32-bit values for 16-bit screens: 5-6-5 pixel and alpha >> 3
    kNever,            // literal runs only
};

// Appends one row's codes. Values are valueSize bytes (1, 2 or 4); transparent is value 0, or alpha 0
// for 4-byte values. The runs cover exactly width pixels.
void EncodeRunLengthRow(const uint8_t* row, int width, int valueSize, RunLengthEquality equality,
                        std::vector<uint8_t>& out);

// The most bytes EncodeRunLengthRow writes for width values of valueSize bytes: a literal of one at
// width 1 costs its control byte.
size_t MaxRunLengthRowBytes(int width, int valueSize);

// The step that run-length encodes a raw frame for a screen depth. Variant 0 bands 32-bit pixels by
// alpha (8-bit screens), variant 1 splits them into an opaque block and a translucent layer. 8- and
// 16-bit frames become one block; 24-bit frames are first made 32-bit with black transparent. On 24-
// and 32-bit screens 32-bit frames stay raw, translucency and all. Dither diffuses the colour error of
// the opaque pixels towards the game palette (8-bit screens) or the 5-6-5 grid (16-bit screens).
// True (and nothing changes) for a frame without pixels; false for a frame that is already encoded.
[[nodiscard]] bool RunLengthEncodeFrame(CFrame& frame, int variant, int targetDepth, bool dither);

// The two 32-bit encoders, for raw 32-bit frames.
void EncodeBanded(CFrame& frame, bool dither);
void EncodeOpaqueAndTranslucent(CFrame& frame, int targetDepth, bool dither);

// Colour error diffusion over raw 32-bit pixels at strength 0.5, alpha kept: to the game palette
// through the 15-bit inverse table, or to the 5-6-5 grid.
void DitherToGamePalette(uint8_t* pixels, int width, int height);
void DitherRowsTo565(uint8_t* pixels, int width, int height);
