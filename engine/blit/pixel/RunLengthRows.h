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

// Where the rows are drawn: a raw frame's pixels, row table and pitch (in pixels), pixel size and
// width (every row holds at least that many pixels).
struct RunLengthTarget {
    uint8_t* pixels;
    const int32_t* rows;
    int pitch;
    int pixelSize;
    int width;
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

// An opaque plane and a translucent plane with its alpha plane (as in 16- and 24-bit layered frames)
// in one pass over the rows: each row of the opaque plane with the opaque pair, then the same row of
// the translucent plane with the alpha pair. A destination row is drawn only from its own source
// row, so this gives the pixels of drawing one whole plane after the other. Absent planes are
// skipped (the translucent one also without its alpha plane). Source values are 2 or 3 bytes.
void DrawRunLengthPlanes(const RunLengthPlane& opaque, const RunLengthPlane& translucent,
                         const RunLengthPlane& alphaPlane, int sourcePixelSize, int sourceWidth,
                         const CRect& sourceRect, const RunLengthTarget& target, const CRect& destinationRect,
                         SpanPair opaqueSpans, AlphaSpanPair translucentSpans);

// The same for 16-bit planes on a 16-bit target with the copy pair and the per-pixel alpha pair of
// the plain set or (accelerated) of the accelerated set: the same pixels, drawn in place without a
// call per run.
void DrawRunLength16PlanesInPlace(const RunLengthPlane& opaque, const RunLengthPlane& translucent,
                                  const RunLengthPlane& alphaPlane, int sourceWidth, const CRect& sourceRect,
                                  const RunLengthTarget& target, const CRect& destinationRect, bool accelerated);

// Whether every row of the plane lies inside its block and its runs cover exactly width pixels
// (and, with an alpha plane, whether each row's alpha bytes lie inside the alpha block). Readers of
// stored frames check their planes with it before any blitter walks them.
[[nodiscard]] bool IsWellFormedRunLengthPlane(const RunLengthPlane& plane, int width, int height, int pixelSize,
                                              const RunLengthPlane* alphaPlane = nullptr);
