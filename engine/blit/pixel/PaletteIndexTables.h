// The game palette's tables as plain arrays, which the 8-bit and palette kernels read. The palette
// blend tables fill them from the game palette.
#pragma once

#include <cstdint>

// The 8-bit blend tables of level 0.2 and 0.4: 256 x 256 palette indexes, [i][j] at i * 256 + j,
// row i keeping the level's share. Until they are built (and on displays other than 8-bit) they
// point at a table with [i][j] = j, so the blends read valid memory and keep the column's index.
extern const uint8_t* Alpha20_80Table;
extern const uint8_t* Alpha40_60Table;

// 32 lightness remaps of 256 entries: table L at offset 256 * L (L = 16 keeps, L = 0 is black).
inline constexpr int kFadeTableSize = 8192;
extern uint8_t FadeTable[kFadeTableSize];

// For palette entry i: the index nearest to its colour scaled by 0.8, 0.6, 0.4 or 0.2, shifted
// left by 8 (a row offset into a 256 x 256 table).
extern uint32_t DimmedIndexTable80[256];
extern uint32_t DimmedIndexTable60[256];
extern uint32_t DimmedIndexTable40[256];
extern uint32_t DimmedIndexTable20[256];

// Red, green and blue of each game palette entry.
extern uint32_t GamePaletteRed[256];
extern uint32_t GamePaletteGreen[256];
extern uint32_t GamePaletteBlue[256];

// Each game palette entry as a 5-5-5 and a 5-6-5 pixel in the low 16 bits; zero until the palette
// is set.
extern uint32_t GamePalette555[256];
extern uint32_t GamePalette565[256];
