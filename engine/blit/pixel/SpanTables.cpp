/*
 * Holds the process-wide alpha row and palette table pointers, and the two span table sets that
 * run-length readers index by run length. FillAllTables gives every conversion table its loop in
 * all 64 entries. It then builds each same-depth table from its kernel set: fixed-length routines
 * first, and the general loop for longer runs. A function-local static in FillSpanTables makes
 * this happen once, and both accessors call it first, so any reader gets complete tables.
 */
#include "engine/blit/pixel/SpanTables.h"

#include <algorithm>

#include "engine/blit/pixel/AlphaTables.h"

// It starts pointing into a static table, so the kernels can read it before any blitter sets it;
// GlobalLevel then reads AlphaScaleTable[255][255].
const int32_t* CurrentAlphaRow = AlphaScaleTable[255];
// Stays null until an 8-bit table blitter stores its table.
const uint8_t* CurrentPaletteTable = nullptr;

namespace {

// Reachable only through the accessors, which fill them first: no reader can see a half-made table.
SpanKernelTables kernelTables;
SpanConvertTables convertTables;

template <typename Kernel>
void StoreLoop(SpanTable<Kernel>& table, Kernel loop) {
    // Every entry gets the loop, entry 0 included. The loops in this program handle a count of 0
    // by running no iterations.
    table.fill(loop);
}

template <typename Kernel>
void StoreKernels(SpanTable<Kernel>& table, const SpanKernelSet<Kernel>& kernels) {
    // Entries 0 to kFixedSpanLengths come from the set's per-length routines. Each later entry
    // gets the set's general loop, so a run longer than the fixed lengths is drawn by the loop.
    std::copy(kernels.lengths.begin(), kernels.lengths.end(), table.begin());
    std::fill(table.begin() + kFixedSpanLengths + 1, table.end(), kernels.loop);
}

void FillAllTables() {
    SpanConvertTables& c = convertTables;
    StoreLoop(c.SpanConvert8To16, &SpanConvert8To16Loop);
    StoreLoop(c.SpanConvertFill8To16, &SpanConvertFill8To16Loop);
    StoreLoop(c.SpanConvert16To24, &SpanConvert16To24Loop);
    StoreLoop(c.SpanConvertFill16To24, &SpanConvertFill16To24Loop);
    StoreLoop(c.SpanConvertAlpha16To24, &SpanConvertAlpha16To24Loop);
    StoreLoop(c.SpanConvertAlphaFill16To24, &SpanConvertAlphaFill16To24Loop);
    StoreLoop(c.SpanConvert16To32, &SpanConvert16To32Loop);
    StoreLoop(c.SpanConvertFill16To32, &SpanConvertFill16To32Loop);
    StoreLoop(c.SpanConvertAlpha16To32, &SpanConvertAlpha16To32Loop);
    StoreLoop(c.SpanConvertAlphaFill16To32, &SpanConvertAlphaFill16To32Loop);

    SpanKernelTables& t = kernelTables;
    StoreKernels(t.SpanCopy8, SpanCopy8Kernels);
    StoreKernels(t.SpanFill8, SpanFill8Kernels);
    StoreKernels(t.SpanBlend20_80, SpanBlend20_80Kernels);
    StoreKernels(t.SpanBlendFill20_80, SpanBlendFill20_80Kernels);
    StoreKernels(t.SpanBlend40_60, SpanBlend40_60Kernels);
    StoreKernels(t.SpanBlendFill40_60, SpanBlendFill40_60Kernels);
    StoreKernels(t.SpanBlend60_40, SpanBlend60_40Kernels);
    StoreKernels(t.SpanBlendFill60_40, SpanBlendFill60_40Kernels);
    StoreKernels(t.SpanBlend80_20, SpanBlend80_20Kernels);
    StoreKernels(t.SpanBlendFill80_20, SpanBlendFill80_20Kernels);
    StoreKernels(t.SpanCopy16, SpanCopy16Kernels);
    StoreKernels(t.SpanFill16, SpanFill16Kernels);
    StoreKernels(t.SpanAlpha16, SpanAlpha16Kernels);
    StoreKernels(t.SpanAlphaFill16, SpanAlphaFill16Kernels);
    StoreKernels(t.SpanGlobal16, SpanGlobal16Kernels);
    StoreKernels(t.SpanGlobalFill16, SpanGlobalFill16Kernels);
    StoreKernels(t.SpanAlphaGlobal16, SpanAlphaGlobal16Kernels);
    StoreKernels(t.SpanAlphaGlobalFill16, SpanAlphaGlobalFill16Kernels);
    // The MMX tables take their own kernel sets, not the plain 16-bit ones.
    StoreKernels(t.SpanAlpha16MMX, SpanAlpha16MMXKernels);
    StoreKernels(t.SpanAlphaFill16MMX, SpanAlphaFill16MMXKernels);
    StoreKernels(t.SpanGlobal16MMX, SpanGlobal16MMXKernels);
    StoreKernels(t.SpanGlobalFill16MMX, SpanGlobalFill16MMXKernels);
    StoreKernels(t.SpanAlphaGlobal16MMX, SpanAlphaGlobal16MMXKernels);
    StoreKernels(t.SpanAlphaGlobalFill16MMX, SpanAlphaGlobalFill16MMXKernels);
    StoreKernels(t.SpanCopy24, SpanCopy24Kernels);
    StoreKernels(t.SpanFill24, SpanFill24Kernels);
    StoreKernels(t.SpanAlpha24, SpanAlpha24Kernels);
    StoreKernels(t.SpanAlphaFill24, SpanAlphaFill24Kernels);
    StoreKernels(t.SpanGlobal24, SpanGlobal24Kernels);
    StoreKernels(t.SpanGlobalFill24, SpanGlobalFill24Kernels);
    StoreKernels(t.SpanAlphaGlobal24, SpanAlphaGlobal24Kernels);
    StoreKernels(t.SpanAlphaGlobalFill24, SpanAlphaGlobalFill24Kernels);
}

}  // namespace

// The static's initialiser runs only on the first call. C++ runs it once even when several threads
// make that first call together, and the others wait until it has finished.
void FillSpanTables() {
    // The kernel sets are constant-initialised, so this is safe from any static initialiser.
    static const bool filled = (FillAllTables(), true);
    (void)filled;
}

// The reference points at a static object, so it stays valid for the rest of the program.
const SpanKernelTables& GetSpanKernelTable() {
    FillSpanTables();
    return kernelTables;
}

const SpanConvertTables& GetSpanConvertTables() {
    FillSpanTables();
    return convertTables;
}
