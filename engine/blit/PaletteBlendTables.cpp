// Palette blend tables.
#include "engine/blit/PaletteBlendTables.h"

bool BuildPaletteBlendTables(const char*, const char*) { return false; }
