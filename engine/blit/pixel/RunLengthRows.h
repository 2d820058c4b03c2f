// Run-length source rows: the row readers that hand each run of a run-length plane to a span
// kernel, and the check that a plane's rows are well formed.
#pragma once

#include <cstdint>

#include "engine/blit/pixel/SpanKernels.h"

struct CRect;

// A literal and a fill table of 64 kernels each, indexed by run length.
struct SpanPair {
    const LiteralSpan* literal;
    const FillSpan* fill;
};

// The same for runs drawn with an alpha plane.
struct AlphaSpanPair {
    const AlphaLiteralSpan* literal;
    const AlphaFillSpan* fill;
};

inline SpanPair MakeSpanPair(const SpanTable<LiteralSpan>& literal, const SpanTable<FillSpan>& fill) {
    return {literal.data(), fill.data()};
}

inline AlphaSpanPair MakeSpanPair(const SpanTable<AlphaLiteralSpan>& literal, const SpanTable<AlphaFillSpan>& fill) {
    return {literal.data(), fill.data()};
}

// A block of run-length rows: a u32 length (itself included), then the codes; rows[i] is the byte
// offset of row i's codes from the block's start.
struct RunLengthPlane {
    const uint8_t* block;
    const int32_t* rows;
};

// Where the rows are drawn: a raw frame's pixels, row table and pitch (in pixels) and pixel size.
struct RunLengthTarget {
    uint8_t* pixels;
    const int32_t* rows;
    int pitch;
    int pixelSize;
};

// Draws rows sourceRect.top .. bottom - 1 of the plane into the destination rectangle. Values are
// sourcePixelSize bytes (1, 2 or 3); the destination pixel size is the target's (1 to 4). The
// full-row reader serves blits that span the whole source width, the clipped reader all others.
void DrawRunLengthPlane(const RunLengthPlane& plane, int sourcePixelSize, int sourceWidth, const CRect& sourceRect,
                        const RunLengthTarget& target, const CRect& destinationRect, SpanPair spans);

// The same with an alpha plane: one alpha byte per literal pixel and one per fill run, in the
// order of the plane's runs, consumed for clipped-off runs too.
void DrawRunLengthAlphaPlane(const RunLengthPlane& plane, const RunLengthPlane& alphaPlane, int sourcePixelSize,
                             int sourceWidth, const CRect& sourceRect, const RunLengthTarget& target,
                             const CRect& destinationRect, AlphaSpanPair spans);

// Whether every row of the plane lies inside its block and its runs cover exactly width pixels
// (and, with an alpha plane, whether each row's alpha bytes lie inside the alpha block). Readers of
// stored frames check their planes with it before any blitter walks them.
[[nodiscard]] bool IsWellFormedRunLengthPlane(const RunLengthPlane& plane, int width, int height, int pixelSize,
                                              const RunLengthPlane* alphaPlane = nullptr);
