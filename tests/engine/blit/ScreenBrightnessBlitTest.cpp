// The screen brightness blit types: level clamping, 5-5-5 conversion, brightening and darkening
// in both variants against reference arithmetic, and the conversions of 8- and 24-bit sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/blit/DefaultBlit.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/ScreenBrightnessBlit.h"
#include "engine/core/Cpu.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Palette.h"

namespace {

// The red, green and blue fields of a pixel, kept at their own bit widths.
struct Channels {
    int red;
    int green;
    int blue;
};

// This splits a 5-6-5 pixel into 5-bit red (bits 11 to 15), 6-bit green (bits 5 to 10) and 5-bit
// blue (bits 0 to 4).
Channels Of565(uint32_t p) {
    return {static_cast<int>(p >> 11), static_cast<int>((p >> 5) & 63), static_cast<int>(p & 31)};
}

// In 5-5-5 red starts at bit 10, and green is 5 bits wide.
uint32_t Make565(int r, int g, int b) { return static_cast<uint32_t>((r << 11) | (g << 5) | b); }
uint32_t Make555(int r, int g, int b) { return static_cast<uint32_t>((r << 10) | (g << 5) | b); }

// What each routine must give, written out channel by channel.
enum class Kind { Neutral, Brighten555Plain, Brighten555Fast, Darken555Plain, Darken555Fast, Brighten565, Darken565 };

// Both steps come from the level: level 12 gives s5 = 1 and s6 = 3. Every sum is clamped to its
// channel's range.
uint32_t Expected(Kind kind, uint32_t p, int level) {
    const int s5 = level >> 3;
    const int s6 = level >> 2;
    const Channels c = Of565(p);
    const auto fit5 = [](int v) { return std::clamp(v, 0, 31); };
    const auto fit6 = [](int v) { return std::clamp(v, 0, 63); };
    switch (kind) {
        // The neutral routine only converts: it drops green's lowest bit.
        case Kind::Neutral: return Make555(c.red, c.green >> 1, c.blue);
        // The plain variants drop green's low bit first and then add the 5-bit step. Example:
        // green 11 at level 12 gives (11 >> 1) + 1 = 6.
        case Kind::Brighten555Plain: return Make555(fit5(c.red + s5), fit5((c.green >> 1) + s5), fit5(c.blue + s5));
        case Kind::Darken555Plain: return Make555(fit5(c.red - s5), fit5((c.green >> 1) - s5), fit5(c.blue - s5));
        // The fast variants add the 6-bit step and then drop the bit. The same green 11 gives (11
        // + 3) >> 1 = 7.
        case Kind::Brighten555Fast: return Make555(fit5(c.red + s5), fit6(c.green + s6) >> 1, fit5(c.blue + s5));
        case Kind::Darken555Fast: return Make555(fit5(c.red - s5), fit6(c.green - s6) >> 1, fit5(c.blue - s5));
        case Kind::Brighten565: return Make565(fit5(c.red + s5), fit6(c.green + s6), fit5(c.blue + s5));
        case Kind::Darken565: return Make565(fit5(c.red - s5), fit6(c.green - s6), fit5(c.blue - s5));
    }
    // This is reached only by a value outside the enum.
    return 0;
}

std::unique_ptr<CFrame> Frame16(int w, int h) {
    auto frame = std::make_unique<CFrame>();
    frame->Create(w, h, 16);
    return frame;
}

// memcpy reads the two bytes whatever the address's alignment, and gives the value in host byte
// order.
uint32_t Pixel16(const CFrame& frame, int x, int y) {
    uint16_t v = 0;
    std::memcpy(&v, frame.PixelAddress(x, y), 2);
    return v;
}

void SetPixel16(CFrame& frame, int x, int y, uint32_t value) {
    const auto v = static_cast<uint16_t>(value);
    std::memcpy(frame.PixelAddress(x, y), &v, 2);
}

// Every routine variant is built by constructing its type with the plain routines forced or not.
class ScreenBrightnessBlitTest : public ::testing::TestWithParam<bool> {
protected:
    // A parameter of false forces the plain routines. The flag is set before any type is
    // constructed and cleared afterwards, so other tests start unforced.
    void SetUp() override { SetForcePlainRoutines(!GetParam()); }
    void TearDown() override { SetForcePlainRoutines(false); }
    // The fast expectations hold only when the parameter allows them and the CPU has MMX, since
    // FindBlitter is checked against the same choice.
    bool Fast() const { return GetParam() && CpuHasMMX(); }
};

// Draws a 16-bit source holding every 5-6-5 value (a 256 x 256 frame) through the type and
// checks each destination pixel, drawn at an odd offset and width so heads and tails are covered.
void CheckAllPixels(CBlitType& type, Kind kind, int level) {
    // The value y x 256 + x gives every 16-bit pixel value from 0 to 65535 exactly once.
    auto source = Frame16(256, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x)
            SetPixel16(*source, x, y, static_cast<uint32_t>(y * 256 + x));
    }
    // The destination is 4 pixels wider and the rectangle starts at column 3, so the routine
    // begins off the row's start. Columns 2 and 259 must keep the 0xAA fill.
    auto destination = Frame16(260, 256);
    destination->FillWithByte(0xAA);
    const CRect from(0, 0, 256, 256);
    const CRect to(3, 0, 259, 256);
    destination->DoBlit(source.get(), from, to, &type);
    // Failures stop being reported after five, so a broken routine does not print 65536 lines.
    int failures = 0;
    for (int y = 0; y < 256 && failures < 5; ++y) {
        for (int x = 0; x < 256 && failures < 5; ++x) {
            const auto p = static_cast<uint32_t>(y * 256 + x);
            const uint32_t got = Pixel16(*destination, x + 3, y);
            if (got != Expected(kind, p, level)) {
                ADD_FAILURE() << "pixel 0x" << std::hex << p << " level " << std::dec << level << " gave 0x" << std::hex
                              << got << ", expected 0x" << Expected(kind, p, level);
                ++failures;
            }
        }
    }
    // Outside the rectangle nothing is written.
    EXPECT_EQ(Pixel16(*destination, 2, 0), 0xAAAAu);
    EXPECT_EQ(Pixel16(*destination, 259, 255), 0xAAAAu);
}

TEST_P(ScreenBrightnessBlitTest, EveryPixelOfEveryTypeFollowsItsArithmetic) {
    CScreenBrightnessBlit neutral;
    CheckAllPixels(neutral, Kind::Neutral, 0);
    // The levels are 0, where steps are 0; 12, where steps are 1 and 3; two middle values; and 254
    // and 255, where steps are 31 and 63.
    for (int level : {0, 12, 100, 200, 254, 255}) {
        SCOPED_TRACE("level " + std::to_string(level));
        CScreenBrightenBlit brighten;
        brighten.SetLevel(level);
        CheckAllPixels(brighten, Fast() ? Kind::Brighten555Fast : Kind::Brighten555Plain, level);
        CScreenDarkenBlit darken;
        darken.SetLevel(level);
        CheckAllPixels(darken, Fast() ? Kind::Darken555Fast : Kind::Darken555Plain, level);
        CScreenBrightenBlitAlt brightenAlt;
        brightenAlt.SetLevel(level);
        CheckAllPixels(brightenAlt, Kind::Brighten565, level);
        CScreenDarkenBlitAlt darkenAlt;
        darkenAlt.SetLevel(level);
        CheckAllPixels(darkenAlt, Kind::Darken565, level);
    }
}

// The SSE2 and AVX2 forms of every routine on random pixels, every width from 1 to 70 and rows
// starting at every offset of a vector register, against the arithmetic written out.
TEST_P(ScreenBrightnessBlitTest, VectorFormsFollowTheArithmeticAtEveryWidthAndOffset) {
    // A fixed seed makes the random pixels the same on every run.
    auto source = Frame16(80, 4);
    uint32_t seed = 7;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 80; ++x) {
            // This is a linear congruential step; only its high 16 bits are used as a pixel.
            seed = seed * 1103515245u + 12345u;
            SetPixel16(*source, x, y, seed >> 16);
        }
    }
    CScreenBrightnessBlit neutral;
    CScreenBrightenBlit brighten;
    CScreenDarkenBlit darken;
    CScreenBrightenBlitAlt brightenAlt;
    CScreenDarkenBlitAlt darkenAlt;
    struct Case {
        CBlitType* type;
        Kind kind;
    };
    const Case cases[] = {{&neutral, Kind::Neutral},
                          {&brighten, Fast() ? Kind::Brighten555Fast : Kind::Brighten555Plain},
                          {&darken, Fast() ? Kind::Darken555Fast : Kind::Darken555Plain},
                          {&brightenAlt, Kind::Brighten565},
                          {&darkenAlt, Kind::Darken565}};
    const int level = 157;
    // The neutral type takes no level, so Expected is given 0 for it.
    for (CScreenLevelBlit* type :
         {static_cast<CScreenLevelBlit*>(&brighten), static_cast<CScreenLevelBlit*>(&darken),
          static_cast<CScreenLevelBlit*>(&brightenAlt), static_cast<CScreenLevelBlit*>(&darkenAlt)}) {
        type->SetLevel(level);
    }
    // Each case is run once with the SSE2 routines forced and once without. The flag is cleared
    // after the loop.
    for (bool sse2 : {true, false}) {
        SetForceSse2Routines(sse2);
        for (const Case& c : cases) {
            for (int width = 1; width <= 70; ++width) {
                // Offsets 0, 3 and 6 start the rows at different places within a vector.
                for (int offset = 0; offset < 8; offset += 3) {
                    auto destination = Frame16(84, 4);
                    destination->FillWithByte(0xAA);
                    // The destination sits one pixel right of the source, so the two rows are
                    // offset from each other.
                    destination->DoBlit(source.get(), CRect(offset, 0, offset + width, 4),
                                        CRect(offset + 1, 0, offset + 1 + width, 4), c.type);
                    for (int y = 0; y < 4; ++y) {
                        // The pixels just left and right of the rectangle must keep the fill,
                        // which catches a vector tail that writes too far.
                        ASSERT_EQ(Pixel16(*destination, offset, y), 0xAAAAu);
                        ASSERT_EQ(Pixel16(*destination, offset + 1 + width, y), 0xAAAAu);
                        for (int x = 0; x < width; ++x) {
                            const uint32_t p = Pixel16(*source, offset + x, y);
                            ASSERT_EQ(Pixel16(*destination, offset + 1 + x, y),
                                      Expected(c.kind, p, c.kind == Kind::Neutral ? 0 : level))
                                << "width " << width << " offset " << offset << " x " << x << " sse2 " << sse2;
                        }
                    }
                }
            }
        }
    }
    SetForceSse2Routines(false);
}

TEST_P(ScreenBrightnessBlitTest, GreenOfTheTwoVariantsDiffersInItsLowestBit) {
    // Green 10 and 11 (6-bit) at level 12: the plain variant adds 1 to the 5-bit green, the fast
    // one 3 to the 6-bit green before dropping a bit.
    CScreenBrightenBlit brighten;
    brighten.SetLevel(12);
    auto source = Frame16(2, 1);
    SetPixel16(*source, 0, 0, Make565(0, 10, 0));
    SetPixel16(*source, 1, 0, Make565(0, 11, 0));
    auto destination = Frame16(2, 1);
    destination->DoBlit(source.get(), CRect(0, 0, 2, 1), CRect(0, 0, 2, 1), &brighten);
    // Green 10 gives 5 + 1 = 6 in the plain variant and (10 + 3) >> 1 = 6 in the fast one.
    EXPECT_EQ((Pixel16(*destination, 0, 0) >> 5) & 31, 6u);
    // Green 11 gives 6 in the plain variant but (11 + 3) >> 1 = 7 in the fast one.
    EXPECT_EQ((Pixel16(*destination, 1, 0) >> 5) & 31, Fast() ? 7u : 6u);
}

TEST_P(ScreenBrightnessBlitTest, TheVariantIsChosenWhenTheTypeIsBuilt) {
    auto source = Frame16(1, 1);
    auto destination = Frame16(1, 1);
    CScreenBrightnessBlit neutral;
    CScreenBrightenBlit brighten;
    CScreenDarkenBlit darken;
    CScreenBrightenBlitAlt brightenAlt;
    CScreenDarkenBlitAlt darkenAlt;
    // Each type is constructed after SetUp has set the flag, so the routine it returns shows the
    // choice made at construction.
    EXPECT_EQ(neutral.FindBlitter(*source, *destination), Fast() ? &ScreenBlit565To555MMX : &ScreenBlit565To555);
    EXPECT_EQ(brighten.FindBlitter(*source, *destination),
              Fast() ? &ScreenBrighten565To555MMX : &ScreenBrighten565To555);
    EXPECT_EQ(darken.FindBlitter(*source, *destination), Fast() ? &ScreenDarken565To555MMX : &ScreenDarken565To555);
    EXPECT_EQ(brightenAlt.FindBlitter(*source, *destination), Fast() ? &ScreenBrighten565MMX : &ScreenBrighten565);
    // Darkening a 5-6-5 screen has one variant only.
    EXPECT_EQ(darkenAlt.FindBlitter(*source, *destination), &ScreenDarken565);
}

// The two instances are named Plain and Fast after their parameter.
INSTANTIATE_TEST_SUITE_P(Variants, ScreenBrightnessBlitTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& variant) {
                             return variant.param ? "Fast" : "Plain";
                         });

TEST(ScreenBrightnessBlit, LevelsAreClampedAndStepsDerived) {
    struct Case {
        int level;
        int stored;
        int step5;
        int step6;
    };
    // Levels are clamped to 0 to 255, and the steps are level >> 3 and level >> 2: 300 is stored
    // as 255, giving 31 and 63; -5 gives 0 throughout; and 7 gives steps 0 and 1.
    for (const Case& c : {Case{300, 255, 31, 63}, Case{-5, 0, 0, 0}, Case{254, 254, 31, 63}, Case{255, 255, 31, 63},
                          Case{12, 12, 1, 3}, Case{7, 7, 0, 1}}) {
        CScreenDarkenBlitAlt type;
        type.SetLevel(c.level);
        EXPECT_EQ(type.GetLevel(), c.stored) << c.level;
        EXPECT_EQ(type.GetStep5(), c.step5) << c.level;
        EXPECT_EQ(type.GetStep6(), c.step6) << c.level;
    }
}

TEST(ScreenBrightnessBlit, FullLevelsGiveWhiteAndBlack) {
    // The conversion is usable at compile time. It keeps all five bits of red and drops green's
    // lowest bit.
    static_assert(Pixel565To555(0xFFFF) == 0x7FFF);
    static_assert(Pixel565To555(0xF800) == 0x7C00);
    // The sources are black, mid grey (5-bit 16, 6-bit 32) and pure green. At level 255 the steps
    // of 31 and 63 saturate every channel, so each type gives one colour for all three.
    auto source = Frame16(3, 1);
    SetPixel16(*source, 0, 0, 0x0000);
    SetPixel16(*source, 1, 0, 0x8410);
    SetPixel16(*source, 2, 0, 0x07E0);
    const CRect all(0, 0, 3, 1);
    const auto run = [&](CScreenLevelBlit& type, uint32_t expected) {
        type.SetLevel(255);
        auto destination = Frame16(3, 1);
        destination->DoBlit(source.get(), all, all, &type);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Pixel16(*destination, x, 0), expected) << x;
    };
    // The types are built inside the loop, after the flag is set, so both variants are covered.
    for (bool plain : {true, false}) {
        SetForcePlainRoutines(plain);
        CScreenBrightenBlit brighten;
        run(brighten, 0x7FFF);
        CScreenDarkenBlit darken;
        run(darken, 0x0000);
        CScreenBrightenBlitAlt brightenAlt;
        run(brightenAlt, 0xFFFF);
        CScreenDarkenBlitAlt darkenAlt;
        run(darkenAlt, 0x0000);
    }
    SetForcePlainRoutines(false);
}

TEST(ScreenBrightnessBlit, EightAndTwentyFourBitSourcesAreConvertedButNotBrightened) {
    CPalette palette;
    palette.SetKind(kPaletteRgb);
    palette.SetEntry(1, 255, 0, 0);
    palette.SetEntry(2, 0, 128, 255);
    // The expectations below read GamePalette555, which after this call must hold 0x7C00 for the
    // red entry 1.
    BuildPaletteColorArrays16(palette);

    auto indexes = std::make_unique<CFrame>();
    indexes->Create(3, 1, 8);
    indexes->GetPixels()[0] = 0;
    indexes->GetPixels()[1] = 1;
    indexes->GetPixels()[2] = 2;
    auto triples = std::make_unique<CFrame>();
    triples->Create(2, 1, 24);
    // The bytes are stored blue, green, red, so the pixels are (0, 128, 255) and (248, 16, 8) in
    // red, green, blue order.
    const uint8_t bgr[6] = {255, 128, 0, 8, 16, 248};
    std::memcpy(triples->GetPixels(), bgr, sizeof bgr);

    // Every level must give the same pixels: these sources are only converted, never brightened or
    // darkened.
    for (int level : {0, 100, 255}) {
        CScreenBrightenBlit brighten;
        brighten.SetLevel(level);
        CScreenDarkenBlit darken;
        darken.SetLevel(level);
        CScreenBrightnessBlit neutral;
        for (CBlitType* type : std::initializer_list<CBlitType*>{&brighten, &darken, &neutral}) {
            auto destination = Frame16(3, 1);
            destination->DoBlit(indexes.get(), CRect(0, 0, 3, 1), CRect(0, 0, 3, 1), type);
            EXPECT_EQ(Pixel16(*destination, 0, 0), GamePalette555[0]);
            EXPECT_EQ(Pixel16(*destination, 1, 0), GamePalette555[1]);
            EXPECT_EQ(Pixel16(*destination, 2, 0), GamePalette555[2]);
            EXPECT_EQ(GamePalette555[1], 0x7C00u);
            destination->DoBlit(triples.get(), CRect(0, 0, 2, 1), CRect(0, 0, 2, 1), type);
            EXPECT_EQ(Pixel16(*destination, 0, 0), RgbTo555(0, 128, 255));
            EXPECT_EQ(Pixel16(*destination, 1, 0), RgbTo555(248, 16, 8));
        }
        // The 5-6-5 types draw those sources through the default routines.
        CScreenBrightenBlitAlt brightenAlt;
        brightenAlt.SetLevel(level);
        auto destination = Frame16(1, 1);
        // For these sources the 5-6-5 type returns the default 8-to-16 and 24-to-16 routines.
        EXPECT_EQ(brightenAlt.FindBlitter(*indexes, *destination), &Blit8To16);
        EXPECT_EQ(brightenAlt.FindBlitter(*triples, *destination), &Blit24To16);
    }
}

}  // namespace
