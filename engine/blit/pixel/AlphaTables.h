// The depth-independent alpha tables every blitter reads.
#pragma once

#include <cstdint>

// Row a, column k: floor(a * k / 255). A blit with alpha byte a points CurrentAlphaRow at row a.
extern int32_t AlphaScaleTable[256][256];
// Entry i: 5 - floor(6 * i / 256), the number of layers an 8-bit layered frame drops at alpha i.
extern int32_t AlphaStepTable[256];

// Fills AlphaScaleTable, and AlphaStepTable unless its entry 128 is already set. Runs on every
// display, from BuildPaletteBlendTables.
void BuildAlphaTables();
