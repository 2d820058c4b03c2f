// Palette blend tables and their cache files, and the depth-independent alpha tables every
// blitter reads.
#pragma once

#include <cstdint>

// Row a, column k: floor(a * k / 255). A blit with alpha byte a points CurrentAlphaRow at row a.
extern int32_t AlphaScaleTable[256][256];
// Entry i: 5 - floor(6 * i / 256), the number of layers an 8-bit layered frame drops at alpha i.
extern int32_t AlphaStepTable[256];
// Each game palette entry as a 5-6-5 pixel in the low 16 bits; zero until the palette is set.
extern uint32_t GamePalette565[256];
// The 8-bit blend tables of level 0.2 and 0.4: 256 x 256 palette indexes, [i][j] at i * 256 + j,
// row i keeping the level's share. Null until built on an 8-bit display.
extern const uint8_t* Alpha20_80Table;
extern const uint8_t* Alpha40_60Table;

// Builds the blend tables for the palette; true when the palette differed from its cached copy.
bool BuildPaletteBlendTables(const char* folder, const char* name);

// Fills AlphaScaleTable, and AlphaStepTable unless its entry 128 is already set. Runs on every
// display, from BuildPaletteBlendTables.
void BuildAlphaTables();
