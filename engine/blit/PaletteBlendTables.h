// Palette blend tables and their cache files: the game palette, its inverse tables and the tables
// derived from it, built on 8-bit displays; the alpha tables on every display.
#pragma once

#include <cstdint>

#include "engine/blit/pixel/AlphaTables.h"
#include "engine/blit/pixel/ColorPacking.h"
#include "engine/blit/pixel/PaletteIndexTables.h"

class CPalette;

// The game palette (256 entries of blue, green, red), read from its BMP on 8-bit displays.
CPalette& GetGamePalette();
// 15-bit (red << 10 | green << 5 | blue) and 5-6-5 colours to the nearest game palette index among
// 1 to 255. Empty except on 8-bit displays.
extern CPalette InvColorTable15;
extern CPalette InvColorTable16;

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
