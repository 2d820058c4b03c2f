// The colour quantiser: a 64 x 64 x 64 histogram of an image's colours, split into boxes by
// repeatedly cutting the box of largest error where the cut leaves the least error; each box gives
// one palette colour.
#pragma once

#include <cstddef>
#include <cstdint>

class CFrame;

// Counters per cell, indexed (c0 >> 2) * 4096 + (c1 >> 2) * 64 + (c2 >> 2) for the bytes of a
// 24-bit pixel in storage order; output colours come in the same byte order.
inline constexpr size_t kColorHistogramSize = 262144;

void ClearColorHistogram(uint32_t* histogram);
// Counts every pixel of a raw 24-bit frame; other frames add nothing.
void AddFrameToHistogram(uint32_t* histogram, const CFrame& frame);

// Chooses up to wanted colours (3 bytes each at output) and stores their count. A histogram with no
// pixels gives no colours. Returns 1 when the work memory cannot be had (output and count untouched),
// else 0.
int QuantizeColors(const uint32_t* histogram, int wanted, uint8_t* output, int* count);
