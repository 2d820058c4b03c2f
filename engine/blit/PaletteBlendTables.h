// Palette blend tables and their cache files, the colour-packing helpers, and the depth-independent
// alpha tables every blitter reads.
#pragma once

#include <cstdint>

class CPalette;

// Row a, column k: floor(a * k / 255). A blit with alpha byte a points CurrentAlphaRow at row a.
extern int32_t AlphaScaleTable[256][256];
// Entry i: 5 - floor(6 * i / 256), the number of layers an 8-bit layered frame drops at alpha i.
extern int32_t AlphaStepTable[256];

// The game palette (256 entries of blue, green, red), read from its BMP on 8-bit displays.
CPalette& GetGamePalette();
// 15-bit (red << 10 | green << 5 | blue) and 5-6-5 colours to the nearest game palette index among
// 1 to 255. Empty except on 8-bit displays.
extern CPalette InvColorTable15;
extern CPalette InvColorTable16;

// The 8-bit blend tables of level 0.2 and 0.4: 256 x 256 palette indexes, [i][j] at i * 256 + j,
// row i keeping the level's share. Until they are built (and on displays other than 8-bit) they
// point at a table with [i][j] = j, so the blends read valid memory and keep the column's index.
extern const uint8_t* Alpha20_80Table;
extern const uint8_t* Alpha40_60Table;

// 32 lightness remaps of 256 entries: table L at offset 256 * L (L = 16 keeps, L = 0 is black).
inline constexpr int kFadeTableSize = 8192;
extern uint8_t FadeTable[kFadeTableSize];

// Channel tables: ChannelTable5[i] = floor(i * 31 / 255 + 0.5), shifted into place for 5-5-5 and
// 5-6-5 pixels; GreenTable565 uses 63 steps. Zero until the 8-bit tables are built.
extern uint32_t ChannelTable5[256];
extern uint32_t GreenTable555[256];
extern uint32_t RedTable555[256];
extern uint32_t RedTable565[256];
extern uint32_t GreenTable565[256];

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

// 8-bit channels to a 16-bit pixel: through the channel tables once they are filled, else by
// rounding each channel to its nearest step.
uint32_t RgbTo555(int red, int green, int blue);
uint32_t RgbTo565(int red, int green, int blue);

// Fills GamePalette555 and GamePalette565 from a 256-entry palette: entry 0 is 0 (transparent),
// and a black entry among 1 to 255 becomes the pixel 1 so it stays visible.
void BuildPaletteColorArrays16(const CPalette& palette);

// Builds the tables for the screen depth in use (GetScreenBitDepth): on an 8-bit display, from the
// palette folder "/" name ".bmp", each table read from its cache file under "Cache/" folder or
// built and cached; on every display the alpha tables. True when the palette differed from its
// cached copy (every derived cache was then discarded). A missing or unreadable palette BMP ends
// the process with the "FATAL ERROR!" box.
bool BuildPaletteBlendTables(const char* folder, const char* name);
// The same for an explicit screen depth.
bool BuildPaletteBlendTables(const char* folder, const char* name, int screenBitDepth);

// Deletes every cache file derived from the palette of folder (the tables, not the palette copy),
// so each is rebuilt from the current palette the next time it is needed.
void InvalidatePaletteBlendCaches(const char* folder);

// Fills AlphaScaleTable, and AlphaStepTable unless its entry 128 is already set. Runs on every
// display, from BuildPaletteBlendTables.
void BuildAlphaTables();
