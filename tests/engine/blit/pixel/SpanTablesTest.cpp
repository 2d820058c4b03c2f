// How the span tables are completed: the empty entry, the length entries, the shared general loop.
#include "engine/blit/pixel/SpanTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/blit/PaletteBlendTables.h"

namespace {

// Blit types complete the tables from their static constructors; the accessor must serve them then.
const bool kCompleteDuringStaticStart =
    GetSpanKernelTable().SpanGlobal16MMX[40] != nullptr && GetSpanConvertTables().SpanConvert16To32[0] != nullptr;

// Checks one same-depth table. Entries 0 through kFixedSpanLengths must be non-null and pairwise
// distinct. Entry kFixedSpanLengths + 1 and every later entry must hold one routine that is none
// of them.
template <typename Kernel>
void ExpectSameDepthLayout(const std::string& name, const SpanTable<Kernel>& table) {
    SCOPED_TRACE(name);
    std::set<Kernel> lengthRoutines;
    for (int n = 0; n <= kFixedSpanLengths; ++n) {
        // ASSERT_NE returns only from this helper, so a null entry ends the check of this table
        // while the test goes on to the next table.
        ASSERT_NE(table[n], nullptr) << "entry " << n;
        lengthRoutines.insert(table[n]);
    }
    // The set drops duplicate pointers, so its size reaches kFixedSpanLengths + 1 only when no two
    // lengths share a routine.
    EXPECT_EQ(lengthRoutines.size(), static_cast<size_t>(kFixedSpanLengths + 1)) << "a routine per length";
    // The general loop is taken from the first entry past the fixed lengths, then required of all
    // the entries after it.
    const Kernel loop = table[kFixedSpanLengths + 1];
    EXPECT_EQ(lengthRoutines.count(loop), 0u) << "the general loop is none of the length routines";
    for (int n = kFixedSpanLengths + 1; n < kSpanTableSize; ++n) {
        EXPECT_EQ(table[n], loop) << "entry " << n;
    }
}

// Checks that every entry of a table, including the empty entry 0, holds the given loop.
template <typename Kernel>
void ExpectLoopEverywhere(const std::string& name, const SpanTable<Kernel>& table, Kernel loop) {
    SCOPED_TRACE(name);
    for (int n = 0; n < kSpanTableSize; ++n) {
        EXPECT_EQ(table[n], loop) << "entry " << n;
    }
}

// Stringizes the member name for the trace and reads that member from a local named t, which each
// caller must declare.
#define EXPECT_SAME_DEPTH_LAYOUT(name) ExpectSameDepthLayout(#name, t.name)

TEST(SpanTablesTest, SameDepthTablesHoldLengthRoutinesThenTheLoop) {
    // The flag was computed during static initialization by reading two entries. Those entries are
    // non-null only if the accessor had already completed the tables on that first call.
    EXPECT_TRUE(kCompleteDuringStaticStart);
    const SpanKernelTables& t = GetSpanKernelTable();
    EXPECT_SAME_DEPTH_LAYOUT(SpanCopy8);
    EXPECT_SAME_DEPTH_LAYOUT(SpanFill8);
    EXPECT_SAME_DEPTH_LAYOUT(SpanBlend20_80);
    EXPECT_SAME_DEPTH_LAYOUT(SpanBlendFill20_80);
    EXPECT_SAME_DEPTH_LAYOUT(SpanBlend40_60);
    EXPECT_SAME_DEPTH_LAYOUT(SpanBlendFill40_60);
    EXPECT_SAME_DEPTH_LAYOUT(SpanBlend60_40);
    EXPECT_SAME_DEPTH_LAYOUT(SpanBlendFill60_40);
    EXPECT_SAME_DEPTH_LAYOUT(SpanBlend80_20);
    EXPECT_SAME_DEPTH_LAYOUT(SpanBlendFill80_20);
    EXPECT_SAME_DEPTH_LAYOUT(SpanCopy16);
    EXPECT_SAME_DEPTH_LAYOUT(SpanFill16);
    EXPECT_SAME_DEPTH_LAYOUT(SpanAlpha16);
    EXPECT_SAME_DEPTH_LAYOUT(SpanAlphaFill16);
    EXPECT_SAME_DEPTH_LAYOUT(SpanGlobal16);
    EXPECT_SAME_DEPTH_LAYOUT(SpanGlobalFill16);
    EXPECT_SAME_DEPTH_LAYOUT(SpanAlphaGlobal16);
    EXPECT_SAME_DEPTH_LAYOUT(SpanAlphaGlobalFill16);
    EXPECT_SAME_DEPTH_LAYOUT(SpanAlpha16MMX);
    EXPECT_SAME_DEPTH_LAYOUT(SpanAlphaFill16MMX);
    EXPECT_SAME_DEPTH_LAYOUT(SpanGlobal16MMX);
    EXPECT_SAME_DEPTH_LAYOUT(SpanGlobalFill16MMX);
    EXPECT_SAME_DEPTH_LAYOUT(SpanAlphaGlobal16MMX);
    EXPECT_SAME_DEPTH_LAYOUT(SpanAlphaGlobalFill16MMX);
    EXPECT_SAME_DEPTH_LAYOUT(SpanCopy24);
    EXPECT_SAME_DEPTH_LAYOUT(SpanFill24);
    EXPECT_SAME_DEPTH_LAYOUT(SpanAlpha24);
    EXPECT_SAME_DEPTH_LAYOUT(SpanAlphaFill24);
    EXPECT_SAME_DEPTH_LAYOUT(SpanGlobal24);
    EXPECT_SAME_DEPTH_LAYOUT(SpanGlobalFill24);
    EXPECT_SAME_DEPTH_LAYOUT(SpanAlphaGlobal24);
    EXPECT_SAME_DEPTH_LAYOUT(SpanAlphaGlobalFill24);

    // Entry 20 must be the loop and entry 9 a length routine, so kFixedSpanLengths lies between 9
    // and 19.
    EXPECT_EQ(t.SpanCopy16[20], SpanCopy16Kernels.loop);
    EXPECT_EQ(t.SpanAlphaGlobal16MMX[9], SpanAlphaGlobal16MMXKernels.lengths[9]);
}

// Conversion tables keep no routine per length: even entry 0 points at the loop.
TEST(SpanTablesTest, ConversionTablesHoldTheLoopInEveryEntry) {
    const SpanConvertTables& t = GetSpanConvertTables();
    ExpectLoopEverywhere("SpanConvert8To16", t.SpanConvert8To16, &SpanConvert8To16Loop);
    ExpectLoopEverywhere("SpanConvertFill8To16", t.SpanConvertFill8To16, &SpanConvertFill8To16Loop);
    ExpectLoopEverywhere("SpanConvert16To24", t.SpanConvert16To24, &SpanConvert16To24Loop);
    ExpectLoopEverywhere("SpanConvertFill16To24", t.SpanConvertFill16To24, &SpanConvertFill16To24Loop);
    ExpectLoopEverywhere("SpanConvertAlpha16To24", t.SpanConvertAlpha16To24, &SpanConvertAlpha16To24Loop);
    ExpectLoopEverywhere("SpanConvertAlphaFill16To24", t.SpanConvertAlphaFill16To24, &SpanConvertAlphaFill16To24Loop);
    ExpectLoopEverywhere("SpanConvert16To32", t.SpanConvert16To32, &SpanConvert16To32Loop);
    ExpectLoopEverywhere("SpanConvertFill16To32", t.SpanConvertFill16To32, &SpanConvertFill16To32Loop);
    ExpectLoopEverywhere("SpanConvertAlpha16To32", t.SpanConvertAlpha16To32, &SpanConvertAlpha16To32Loop);
    ExpectLoopEverywhere("SpanConvertAlphaFill16To32", t.SpanConvertAlphaFill16To32, &SpanConvertAlphaFill16To32Loop);
}

// FillSpanTables may run again after the tables are complete. It must keep the same table object
// and leave its entries as they were.
TEST(SpanTablesTest, FillingAgainChangesNothing) {
    const SpanKernelTables& before = GetSpanKernelTable();
    const auto copy = before.SpanFill24;
    FillSpanTables();
    FillSpanTables();
    EXPECT_EQ(&GetSpanKernelTable(), &before);
    EXPECT_EQ(GetSpanKernelTable().SpanFill24, copy);
}

TEST(SpanTablesTest, AlphaRowStartsAtTheOpaqueRow) {
    // In the starting state, CurrentAlphaRow points at row 255 of AlphaScaleTable and no palette
    // table is selected.
    EXPECT_EQ(CurrentAlphaRow, AlphaScaleTable[255]);
    EXPECT_EQ(CurrentPaletteTable, nullptr);
}

}  // namespace
