// "Blend Amplify Light" and the palette blend types: registration tables, the 16-bit amplify and
// white translucency, the 8-bit palette-table routines with their dimmed levels.
#include "engine/blit/BlendAmplifyLightBlit.h"

#include <gtest/gtest.h>

#include "engine/blit/DefaultBlit.h"
#include "engine/blit/PaletteBlendBlit.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/pixel/SpanTables.h"
#include "engine/core/Cpu.h"
#include "engine/graphics/Palette.h"
#include "tests/engine/blit/BlitTestFrames.h"

namespace {

using namespace blittest;

// Each test starts with the alpha, span and amplify tables built again. The amplify checks below
// read AmplifyRedTable, AmplifyGreenTable and AmplifyBlueTable, so those tables must be filled
// before any routine runs.
class AmplifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildAlphaTables();
        FillSpanTables();
        BuildAmplifyTables();
    }
};

// Holds the eight entries that both palette-blend types register, in order. The two types differ
// only in the routine for layered 16-bit sources, which is passed in as layered16. `accelerated`
// switches the raw 16-bit copy between Blit16To16MMX and Blit16To16.
std::vector<Registration> PaletteTableRegistrations(bool accelerated, BlitterRoutine layered16) {
    return {
        {8, 0, 8, 0, &BlitTable8To8}, {16, 0, 16, 0, accelerated ? &Blit16To16MMX : &Blit16To16},
        {24, 0, 24, 0, &Blit24To24},  {32, 0, 24, 0, &Blit32To24},
        {32, 0, 32, 0, &Blit32To32},  {8, 2, 8, 0, &BlitRleTable8To8},
        {16, 4, 16, 0, layered16},    {24, 4, 24, 0, &BlitRle24To24},
    };
}

TEST_F(AmplifyTest, RegistrationTablesOfBothVariants) {
    for (bool plain : {true, false}) {
        // The types pick their routines when they are built, so the forcing flag is set before
        // construction. It is cleared again at once so later tests see the default choice.
        SetForcePlainRoutines(plain);
        CBlendAmplifyLightBlit amplify;
        CPaletteBlendBlit blend;
        SetForcePlainRoutines(false);
        // The accelerated routines are expected only when plain routines are not forced and the
        // processor reports MMX.
        const bool accelerated = !plain && CpuHasMMX();
        EXPECT_TRUE(HasRegistrations(
            amplify,
            PaletteTableRegistrations(accelerated, accelerated ? &BlitRleAmplify16To16MMX : &BlitRleAmplify16To16)));
        EXPECT_TRUE(HasRegistrations(
            blend, PaletteTableRegistrations(accelerated, accelerated ? &BlitRle16To16MMX : &BlitRle16To16)));
    }
    auto eight = FormatOnly(8, 0);
    auto sixteen = FormatOnly(16, 0);
    // An 8-bit source with a 16-bit destination has no registered pair, so both shared types
    // answer nullptr instead of a converting routine.
    EXPECT_EQ(GetBlitTypes().blendBlackBias->FindBlitter(*eight, *sixteen), nullptr) << "no conversions";
    EXPECT_EQ(GetBlitTypes().blendAmplifyLight->FindBlitter(*eight, *sixteen), nullptr);
}

TEST_F(AmplifyTest, AmplifyTablesDoubleUnderWhiteAndKeepUnderBlack) {
    // The tables are indexed [destination][source]. Under a white source (31) a channel is doubled
    // and clamped: 10 becomes 20, while 20 gives 40, clamped to 31. Under black (0) it is kept: 7
    // stays 7. The red results are already shifted into bits 11 and up.
    EXPECT_EQ(AmplifyRedTable[20][31], 31u << 11) << "20 + 20 clamps at 31";
    EXPECT_EQ(AmplifyRedTable[10][31], 20u << 11);
    EXPECT_EQ(AmplifyBlueTable[7][0], 7u);
    EXPECT_EQ(AmplifyGreenTable[31][31], 31u << 6);
    EXPECT_EQ(AmplifyBlueTable[10][15], 15u) << "10 + 150 / 31 = 14.84 rounds to 15";
}

// A 4 x 1 layered frame: an opaque literal of 3 then a translucent fill of 1 with alpha 90.
std::unique_ptr<CFrame> Sprite16(uint32_t a, uint32_t b, uint32_t c) {
    // Block 0 holds the three opaque pixels and skips the fourth. Block 4 skips three and fills
    // one pixel with 0x1234, and block 3 gives that pixel alpha 90. The fill colour is never
    // drawn, because amplify paints translucent pixels white.
    return MakeRunLengthFrame(4, 1, 16, kStorageLayered,
                              {{0, {Concat({{Literal(3)}, Le16(a), Le16(b), Le16(c), {Skip(1)}})}},
                               {4, {Concat({{Skip(3), Fill(1)}, Le16(0x1234)})}},
                               {3, {{90}}}});
}

TEST_F(AmplifyTest, SixteenBitSpritesAmplifyAndDrawTranslucentPixelsWhite) {
    auto sprite = Sprite16(0xFFFF, 0x0000, 0xFFFF);
    // Destination red 20 and 10 under white; under black red and blue stay, green loses its low bit.
    const uint32_t under[4] = {(20u << 11) | (63u << 5) | 10, (5u << 11) | (33u << 5) | 7, (10u << 11), 0x0841};
    // The plain and the accelerated routine must give the same pixels at both factors.
    for (bool accelerated : {false, true}) {
        for (float alpha : {1.0f, 0.5f}) {
            auto destination = MakeRawFrame(4, 1, 16);
            for (int x = 0; x < 4; ++x) {
                Store16(destination->GetPixels() + 2 * x, under[x]);
            }
            CBlendAmplifyLightBlit type;
            type.SetAlpha(alpha);
            (accelerated ? &BlitRleAmplify16To16MMX : &BlitRleAmplify16To16)(*sprite, CRect(0, 0, 4, 1), *destination,
                                                                             CRect(0, 0, 4, 1), type);
            EXPECT_EQ(Pixel16(*destination, 3, 0), 0xFFFFu) << "white at any factor";
            if (alpha == 1.0f) {
                // Tracing pixel 0 under white: red 20 doubles and clamps to 31, green 63 comes out
                // 62, and blue 10 doubles to 20.
                EXPECT_EQ(Pixel16(*destination, 0, 0), (31u << 11) | (62u << 5) | 20);
                EXPECT_EQ(Pixel16(*destination, 1, 0), (5u << 11) | (32u << 5) | 7);
                EXPECT_EQ(Pixel16(*destination, 2, 0), 20u << 11);
            } else {
                // A plain blend by the factor, not an amplify: black over the second pixel halves it.
                const uint32_t second = Pixel16(*destination, 1, 0);
                // Blending black into red 5 by one half must leave red below 5.
                EXPECT_LT(second >> 11, 5u);
                EXPECT_NE(Pixel16(*destination, 0, 0), (31u << 11) | (62u << 5) | 20);
            }
        }
    }
}

TEST_F(AmplifyTest, PlainSixteenBitSourcesAreCopied) {
    auto source = MakeRawFrame(3, 2, 16, NoiseBytes(12, 3));
    auto destination = MakeRawFrame(3, 2, 16, NoiseBytes(12, 4));
    // The registry's raw 16-bit entry copies the source byte for byte, so the destination's own
    // noise is lost.
    ASSERT_TRUE(destination->BlitAt(source.get(), 0, 0, GetBlitTypes().blendAmplifyLight));
    EXPECT_EQ(PixelBytes(*destination), PixelBytes(*source));
}

// T[row][column] = row ^ column; the dimmed tables send index i to row i / 2, i / 3, i / 4, i / 5.
void UseTestTables(CBlitType& type) {
    // Marking the table as kPaletteBlend and filling it with i ^ j makes every lookup easy to
    // predict.
    CPalette& table = type.GetPaletteTable();
    table.SetKind(kPaletteBlend);
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < 256; ++j) {
            table.GetData()[i * 256 + j] = static_cast<uint8_t>(i ^ j);
        }
        // Each dimmed value is a row number shifted left by 8, which is the offset of that
        // 256-byte row in the table. These are process-wide tables, and each call to UseTestTables
        // writes them again.
        DimmedIndexTable80[i] = static_cast<uint32_t>(i / 2) << 8;
        DimmedIndexTable60[i] = static_cast<uint32_t>(i / 3) << 8;
        DimmedIndexTable40[i] = static_cast<uint32_t>(i / 4) << 8;
        DimmedIndexTable20[i] = static_cast<uint32_t>(i / 5) << 8;
    }
}

TEST_F(AmplifyTest, EightBitPlainSourcesReadTheTableAtLevelZeroWhateverTheFactor) {
    auto source = MakeRawFrame(5, 3, 8, NoiseBytes(15, 8));
    for (float alpha : {1.0f, 0.5f, 0.0f}) {
        CPaletteBlendBlit type;
        UseTestTables(type);
        type.SetAlpha(alpha);
        auto destination = MakeRawFrame(5, 3, 8, NoiseBytes(15, 9));
        Bytes expected = PixelBytes(*destination);
        // For a raw 8-bit source the lookup is row source, column destination at level 0. Under
        // the XOR table the expected byte is therefore destination ^ source, whatever the factor.
        for (size_t i = 0; i < expected.size(); ++i) {
            expected[i] = static_cast<uint8_t>(expected[i] ^ source->GetPixels()[i]);
        }
        BlitTable8To8(*source, CRect(0, 0, 5, 3), *destination, CRect(0, 0, 5, 3), type);
        EXPECT_EQ(PixelBytes(*destination), expected) << alpha;
        // After the blit, CurrentPaletteTable must be left at nullptr.
        EXPECT_EQ(CurrentPaletteTable, nullptr);
    }
}

TEST_F(AmplifyTest, EightBitLayeredSourcesDimEachLayerOneLevelPerStep) {
    // Base plane 100, layer 4 100, layer 3 100 over a destination of 0: level 0 gives 100, level 1
    // row 50, level 2 row 33, level 3 row 25, level 4 row 20 (each XOR 0).
    auto sprite = MakeRunLengthFrame(
        3, 1, 8, kStorageBanded,
        {{0, {{Fill(1), 100, Skip(2)}}}, {4, {{Skip(1), Fill(1), 100, Skip(1)}}}, {3, {{Skip(2), Fill(1), 100}}}});
    struct Case {
        float alpha;
        Bytes expected;
    };
    // Each plane adds one level to the factor's step: the base plane sits at the step, layer 4 one
    // above it, and layer 3 two above. At 0.75 the levels are 1, 2 and 3, giving rows 100/2 = 50,
    // 100/3 = 33 and 100/4 = 25, each XOR 0.
    const Case cases[] = {
        {1.0f, {100, 50, 33}},  // step 0
        {0.75f, {50, 33, 25}},  // byte 191, step 1
        {0.5f, {33, 25, 20}},   // byte 128, step 2
        {0.0f, {0, 0, 0}},      // step 5 draws nothing
    };
    for (const Case& c : cases) {
        CBlendAmplifyLightBlit type;
        UseTestTables(type);
        type.SetAlpha(c.alpha);
        auto destination = MakeRawFrame(3, 1, 8);
        BlitRleTable8To8(*sprite, CRect(0, 0, 3, 1), *destination, CRect(0, 0, 3, 1), type);
        EXPECT_EQ(PixelBytes(*destination), c.expected) << c.alpha;
    }
}

TEST_F(AmplifyTest, EightBitRoutinesDrawNothingWithoutATable) {
    auto source = MakeRawFrame(2, 1, 8, {5, 6});
    auto sprite = MakeRunLengthFrame(2, 1, 8, kStorageBanded, {{0, {{Fill(2), 9}}}});
    // UseTestTables is not called here, so the type's palette table holds no data.
    CPaletteBlendBlit type;
    auto destination = MakeRawFrame(2, 1, 8, {7});
    BlitTable8To8(*source, CRect(0, 0, 2, 1), *destination, CRect(0, 0, 2, 1), type);
    BlitRleTable8To8(*sprite, CRect(0, 0, 2, 1), *destination, CRect(0, 0, 2, 1), type);
    // The pattern {7} repeats, so both destination bytes start at 7 and must still be 7 after
    // either routine.
    EXPECT_EQ(PixelBytes(*destination), Bytes(2, 7));
}

TEST_F(AmplifyTest, PaletteBlendTypesDrawSixteenBitFramesAsTheDefaultTypeDoes) {
    auto source = MakeRawFrame(6, 2, 16, NoiseBytes(24, 5));
    auto sprite = Sprite16(0x1111, 0x2222, 0x3333);
    for (CBlitType* type : {static_cast<CBlitType*>(GetBlitTypes().blendBlackBias),
                            static_cast<CBlitType*>(GetBlitTypes().blendTestLight)}) {
        for (CFrame* frame : {source.get(), sprite.get()}) {
            // Both destinations come from seed 6, so they start identical. Any difference
            // afterwards comes from the blit alone, for both the raw and the layered source.
            auto mine = MakeRawFrame(6, 2, 16, NoiseBytes(24, 6));
            auto theirs = MakeRawFrame(6, 2, 16, NoiseBytes(24, 6));
            mine->BlitAt(frame, 0, 0, type);
            theirs->BlitAt(frame, 0, 0, &GetDefaultBlit());
            EXPECT_EQ(PixelBytes(*mine), PixelBytes(*theirs));
        }
    }
}

}  // namespace
