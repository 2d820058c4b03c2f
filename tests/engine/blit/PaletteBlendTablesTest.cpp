// The depth-independent alpha tables.
#include "engine/blit/PaletteBlendTables.h"

#include <gtest/gtest.h>

namespace {

TEST(PaletteBlendTablesTest, AlphaScaleTableIsTheFlooredProduct) {
    BuildAlphaTables();
    for (int a = 0; a < 256; ++a) {
        EXPECT_EQ(AlphaScaleTable[a][255], a);
        EXPECT_EQ(AlphaScaleTable[a][0], 0);
    }
    EXPECT_EQ(AlphaScaleTable[128][128], 64);   // 16384 / 255 = 64.25
    EXPECT_EQ(AlphaScaleTable[100][200], 78);   // 20000 / 255 = 78.4
    EXPECT_EQ(AlphaScaleTable[255][254], 254);
    EXPECT_EQ(AlphaScaleTable[254][1], 0);
}

TEST(PaletteBlendTablesTest, AlphaStepTableDropsOneLayerPerSixthOfTheRange) {
    BuildAlphaTables();
    struct Case {
        int first;
        int last;
        int step;
    };
    const Case cases[] = {{0, 42, 5}, {43, 85, 4}, {86, 127, 3}, {128, 170, 2}, {171, 213, 1}, {214, 255, 0}};
    for (const Case& c : cases) {
        for (int i = c.first; i <= c.last; ++i) {
            EXPECT_EQ(AlphaStepTable[i], c.step) << "alpha byte " << i;
        }
    }
}

TEST(PaletteBlendTablesTest, AFilledStepTableIsKept) {
    BuildAlphaTables();
    AlphaStepTable[0] = 9;
    AlphaScaleTable[3][3] = 99;
    EXPECT_FALSE(BuildPaletteBlendTables("Palettes", "GamePalette"));
    EXPECT_EQ(AlphaStepTable[0], 9);
    EXPECT_EQ(AlphaScaleTable[3][3], 0);
}

}  // namespace
