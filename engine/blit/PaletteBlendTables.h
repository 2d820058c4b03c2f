// Palette blend tables and their cache files.
#pragma once

// Builds the blend tables for the palette; true when the palette differed from its cached copy.
bool BuildPaletteBlendTables(const char* folder, const char* name);
