// The span tables the run-length row readers index by run length, and the process-wide values
// their kernels read.
#pragma once

#include <cstdint>

#include "engine/blit/pixel/SpanKernels.h"

// Tables for a destination of the source's own depth, in the order of their index (0 to 31),
// each literal table followed by its fill table. Entry 0 draws nothing, entries 1 to 16 are
// routines for that length, entries 17 to 63 the table's general loop.
struct SpanKernelTables {
    SpanTable<LiteralSpan> SpanCopy8;
    SpanTable<FillSpan> SpanFill8;
    SpanTable<LiteralSpan> SpanBlend20_80;
    SpanTable<FillSpan> SpanBlendFill20_80;
    SpanTable<LiteralSpan> SpanBlend40_60;
    SpanTable<FillSpan> SpanBlendFill40_60;
    SpanTable<LiteralSpan> SpanBlend60_40;
    SpanTable<FillSpan> SpanBlendFill60_40;
    SpanTable<LiteralSpan> SpanBlend80_20;
    SpanTable<FillSpan> SpanBlendFill80_20;
    SpanTable<LiteralSpan> SpanCopy16;
    SpanTable<FillSpan> SpanFill16;
    SpanTable<AlphaLiteralSpan> SpanAlpha16;
    SpanTable<AlphaFillSpan> SpanAlphaFill16;
    SpanTable<LiteralSpan> SpanGlobal16;
    SpanTable<FillSpan> SpanGlobalFill16;
    SpanTable<AlphaLiteralSpan> SpanAlphaGlobal16;
    SpanTable<AlphaFillSpan> SpanAlphaGlobalFill16;
    SpanTable<AlphaLiteralSpan> SpanAlpha16MMX;
    SpanTable<AlphaFillSpan> SpanAlphaFill16MMX;
    SpanTable<LiteralSpan> SpanGlobal16MMX;
    SpanTable<FillSpan> SpanGlobalFill16MMX;
    SpanTable<AlphaLiteralSpan> SpanAlphaGlobal16MMX;
    SpanTable<AlphaFillSpan> SpanAlphaGlobalFill16MMX;
    SpanTable<LiteralSpan> SpanCopy24;
    SpanTable<FillSpan> SpanFill24;
    SpanTable<AlphaLiteralSpan> SpanAlpha24;
    SpanTable<AlphaFillSpan> SpanAlphaFill24;
    SpanTable<LiteralSpan> SpanGlobal24;
    SpanTable<FillSpan> SpanGlobalFill24;
    SpanTable<AlphaLiteralSpan> SpanAlphaGlobal24;
    SpanTable<AlphaFillSpan> SpanAlphaGlobalFill24;
};

// Tables for a run-length source drawn into a deeper destination: all 64 entries hold the loop.
struct SpanConvertTables {
    SpanTable<LiteralSpan> SpanConvert8To16;
    SpanTable<FillSpan> SpanConvertFill8To16;
    SpanTable<LiteralSpan> SpanConvert16To24;
    SpanTable<FillSpan> SpanConvertFill16To24;
    SpanTable<AlphaLiteralSpan> SpanConvertAlpha16To24;
    SpanTable<AlphaFillSpan> SpanConvertAlphaFill16To24;
    SpanTable<LiteralSpan> SpanConvert16To32;
    SpanTable<FillSpan> SpanConvertFill16To32;
    SpanTable<AlphaLiteralSpan> SpanConvertAlpha16To32;
    SpanTable<AlphaFillSpan> SpanConvertAlphaFill16To32;
};

// Completes every span table: first the conversion tables, then all entries of the same-depth
// tables. Runs once however often it is called (the blit-type start-up calls it); the tables
// never change afterwards.
void FillSpanTables();

// The completed tables; filling them first when nobody has yet.
const SpanKernelTables& GetSpanKernelTable();
const SpanConvertTables& GetSpanConvertTables();

// Row of AlphaScaleTable for the alpha byte of the blit being drawn: the global-alpha kernels
// take their level from entry 255, the per-pixel-times-global kernels entry k for alpha byte k.
// Set by the blitter before it runs a reader; starts at row 255.
extern const int32_t* CurrentAlphaRow;

// Data of the blit type's 256 x 256 palette table, set by the 8-bit table blitters before drawing.
extern const uint8_t* CurrentPaletteTable;
