#include "engine/graphics/Color.h"

#include <gtest/gtest.h>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/graphics/Palette.h"
#include "engine/graphics/ScreenFrame.h"

namespace {

// A game palette whose entry i is (i, 255 - i, i / 2); entry 0 black.
void LoadTestGamePalette() {
    CPalette& palette = GetGamePalette();
    palette.SetKind(kPaletteRgb);
    for (int i = 0; i < 256; ++i) {
        palette.SetEntry(i, i, 255 - i, i / 2);
    }
    palette.SetEntry(0, 0, 0, 0);
}

// The game palette and its inverse table belong to the process, which has neither until an 8-bit
// display loads them: each test leaves them so.
class ColorTest : public ::testing::Test {
protected:
    void TearDown() override {
        GetGamePalette().Free();
        InvColorTable15.Free();
    }
};

}  // namespace

TEST_F(ColorTest, ConstructorsAndSettersKeepTheCachedForms) {
    const CColor none;
    EXPECT_EQ(none.GetFlags(), 0u);

    const CColor c(255, 128, 8, 200);
    EXPECT_EQ(c.GetRed(), 255);
    EXPECT_EQ(c.GetGreen(), 128);
    EXPECT_EQ(c.GetBlue(), 8);
    EXPECT_EQ(c.GetAlpha(), 200);
    EXPECT_EQ(c.GetFlags(), CColor::kApproximate);
    EXPECT_EQ(c.Get565(), RgbTo565(255, 128, 8));
    EXPECT_EQ(c.GetBytes24()[0], 8);
    EXPECT_EQ(c.GetBytes24()[2], 255);
    EXPECT_EQ(c.GetBytes32()[3], 200);

    CColor d;
    d.SetFrom16Bit(0xFFFF);
    EXPECT_EQ(d.GetRed(), 248);
    EXPECT_EQ(d.GetGreen(), 252);
    EXPECT_EQ(d.GetBlue(), 248);
    EXPECT_EQ(d.GetAlpha(), 255);
    EXPECT_TRUE(d.IsApproximate());

    d.SetBlack();
    EXPECT_EQ(d.GetIndex(), 1);
    EXPECT_EQ(d.GetFlags(), CColor::kIndexValid);
    EXPECT_EQ(d.Get565(), 0);

    d.SetExact(1, 2, 3, 4);
    EXPECT_EQ(d.GetFlags(), 0u);
    d.SetIndexZeroValid();
    EXPECT_EQ(d.GetFlags(), CColor::kIndexValid);
    EXPECT_EQ(d.GetIndex(), 0);
    EXPECT_EQ(d.GetAlpha(), 255);
}

TEST_F(ColorTest, ExactIndexesAreSearchedInTheGamePalette) {
    LoadTestGamePalette();
    CColor c;
    c.SetExact(40, 215, 20, 255);
    EXPECT_EQ(c.GetIndex(), 40);
    EXPECT_EQ(c.GetFlags() & CColor::kIndexValid, CColor::kIndexValid);
    // A new colour looks its index up again.
    c.SetExact(90, 165, 45, 255);
    EXPECT_EQ(c.GetIndex(), 90);
    // Black is never the transparent entry 0.
    c.SetExact(0, 0, 0, 255);
    EXPECT_NE(c.GetIndex(), 0);

    CColor fromIndex;
    fromIndex.SetFromIndex(77);
    EXPECT_EQ(fromIndex.GetRed(), 77);
    EXPECT_EQ(fromIndex.GetGreen(), 178);
    EXPECT_EQ(fromIndex.GetBlue(), 38);
    EXPECT_EQ(fromIndex.GetIndex(), 77);
    EXPECT_EQ(fromIndex.GetFlags(), CColor::kIndexValid | CColor::kApproximate);
}

TEST_F(ColorTest, ApproximateIndexesComeFromTheInverseTable) {
    CColor c(120, 135, 60, 255);
    EXPECT_EQ(c.GetIndex(), 0);  // no inverse table (deeper than 8 bits)
    LoadTestGamePalette();
    InvColorTable15.BuildInverseTable(&GetGamePalette(), kPaletteInverse15, 1, 256);
    c.Set(120, 135, 60, 255);
    EXPECT_EQ(c.GetIndex(), InvColorTable15.FindNearestColor(120, 135, 60, 0, 256));
    EXPECT_NEAR(c.GetIndex(), 120, 8);
}

TEST_F(ColorTest, ExactIndexesFallBackToTheScreensPaletteWithoutAGamePalette) {
    GetGamePalette().Free();
    CColor c;
    c.SetExact(40, 215, 20, 255);
    EXPECT_EQ(c.GetIndex(), 0);  // neither a game palette nor a screen

    CScreenFrame screen;
    CPalette colours;
    colours.SetKind(kPaletteRgb);
    for (int i = 0; i < 256; ++i) {
        colours.SetEntry(i, 255 - i, i, i / 3);
    }
    screen.SetPalette(colours);
    c.SetExact(255 - 77, 77, 77 / 3, 255);
    EXPECT_EQ(c.GetIndex(), 0);  // a screen, but not the application's
    SetMainScreen(&screen);
    c.SetExact(255 - 77, 77, 77 / 3, 255);
    EXPECT_EQ(c.GetIndex(), 77);

    // A game palette, once loaded, is searched instead.
    LoadTestGamePalette();
    c.SetExact(40, 215, 20, 255);
    EXPECT_EQ(c.GetIndex(), 40);
    GetGamePalette().Free();
    SetMainScreen(nullptr);
}
