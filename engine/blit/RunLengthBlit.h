// Run-length frames drawn through the row readers.
#pragma once

#include "engine/blit/pixel/RunLengthRows.h"

class CFrameInterface;
struct CRect;

// Where the rows of a blit into a raw frame are drawn.
RunLengthTarget MakeRunLengthTarget(CFrameInterface& destination);

// An 8-bit banded frame: the plane of base level b (block 0 level 0, layer 4 level 1, layer 3
// level 2, layer 2 level 3, layer 1 level 4) is drawn at level b + alphaStep with levels[b +
// alphaStep] when that is 4 or less, lowest level first; absent planes are skipped.
void DrawLayeredRunLength8(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                           const CRect& destinationRect, int alphaStep, const SpanPair (&levels)[5]);

// A 16- or 24-bit layered frame: block 0 with the opaque pair, then layer 4 with its alpha plane
// (layer 3) and the translucent pair. Both planes are read in one pass over the rows, which gives
// the pixels of two passes (DrawRunLengthPlanes).
void DrawTwoPassRunLength(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                          const CRect& destinationRect, SpanPair opaque, AlphaSpanPair translucent);

// The same for a 16-bit frame on a 16-bit destination at blend factor 1.0 with the copy pair and
// the per-pixel alpha pair of the plain set or (accelerated) the accelerated set, drawn in place.
void DrawRunLength16AtFullAlpha(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                                const CRect& destinationRect, bool accelerated);
