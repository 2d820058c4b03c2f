// "Blit As Shadow": one registration, opaque and translucent shading in both variants, and
// nothing drawn at other factors or for other pairs.
#include "engine/blit/BlitAsShadowBlit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/pixel/SpanTables.h"
#include "engine/core/Cpu.h"
#include "tests/engine/blit/BlitTestFrames.h"

namespace {

using namespace blittest;

// Each test rebuilds the alpha and span tables. No amplify tables are needed for shadows.
class ShadowTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildAlphaTables();
        FillSpanTables();
    }
};

// Toward black by k5 = level >> 3 and k6 = level >> 2: shifted (toward minus infinity) or rounded.
uint32_t Shade(uint32_t d, int level, bool rounded) {
    const int k5 = level >> 3;
    const int k6 = level >> 2;
    const auto channel = [rounded](int v, int k, int steps) {
        if (rounded) {
            return static_cast<int>(std::lround(static_cast<double>(v * (steps - 1 - k)) / (steps - 1)));
        }
        return v + static_cast<int>(std::floor(static_cast<double>(-v * k) / steps));
    };
    return static_cast<uint32_t>(channel(static_cast<int>(d >> 11), k5, 32) << 11 |
                                 channel(static_cast<int>(d >> 5) & 63, k6, 64) << 5 |
                                 channel(static_cast<int>(d & 31), k5, 32));
}

TEST_F(ShadowTest, RegistersOneRoutineChosenByProcessor) {
    for (bool plain : {true, false}) {
        SetForcePlainRoutines(plain);
        CBlitAsShadowBlit type;
        SetForcePlainRoutines(false);
        // A 16-bit layered source and a raw 32-bit source get one entry each. Only the 16-bit
        // entry depends on the processor.
        EXPECT_TRUE(HasRegistrations(
            type, {{16, 4, 16, 0, !plain && CpuHasMMX() ? &BlitShadowRle16To16MMX : &BlitShadowRle16To16},
                   {32, 0, 32, 0, &BlitShadow32To32}}));
    }
    CBlitType& shadow = *GetBlitTypes().blitAsShadow;
    // Lookups for an 8-bit run-length source, a raw 16-bit source, a 24-bit layered source and a
    // raw 8-bit source, each onto raw 16-bit, all return nullptr.
    for (auto [bits, storage] : {std::pair{8, 2}, std::pair{16, 0}, std::pair{24, 4}, std::pair{8, 0}}) {
        auto source = FormatOnly(bits, storage);
        auto destination = FormatOnly(16, 0);
        EXPECT_EQ(shadow.FindBlitter(*source, *destination), nullptr) << bits;
    }
}

// Opaque: a literal of 5 pixels and a fill of 3; translucent: a literal of 2 (alphas 0 and 255) and a
// fill of 1 (alpha 128), over a 12-pixel row.
std::unique_ptr<CFrame> ShadowSprite(uint32_t colour) {
    // The colour only fills the byte stream. The routines darken what lies beneath without reading
    // the sprite's colours.
    Bytes opaque = {Literal(5)};
    for (int i = 0; i < 5; ++i) {
        opaque = Concat({opaque, Le16(colour)});
    }
    opaque = Concat({opaque, {Fill(3)}, Le16(colour), {Skip(4)}});
    return MakeRunLengthFrame(
        12, 1, 16, kStorageLayered,
        {{0, {opaque}},
         {4, {Concat({{Skip(8), Literal(2)}, Le16(colour), Le16(colour), {Fill(1)}, Le16(colour), {Skip(1)}})}},
         {3, {{0, 255, 128}}}});
}

TEST_F(ShadowTest, PixelsDarkenByTheirLevelInBothVariants) {
    const Bytes under = NoiseBytes(24, 41);
    for (bool accelerated : {false, true}) {
        auto white = MakeRawFrame(12, 1, 16, under);
        auto black = MakeRawFrame(12, 1, 16, under);
        CBlitAsShadowBlit type;
        const BlitterRoutine routine = accelerated ? &BlitShadowRle16To16MMX : &BlitShadowRle16To16;
        routine(*ShadowSprite(0xFFFF), CRect(0, 0, 12, 1), *white, CRect(0, 0, 12, 1), type);
        routine(*ShadowSprite(0x0000), CRect(0, 0, 12, 1), *black, CRect(0, 0, 12, 1), type);
        // One sprite is white and the other black, over the same noise, yet they give the same
        // bytes.
        EXPECT_EQ(PixelBytes(*white), PixelBytes(*black)) << "the sprite's colours are not used";
        const auto before = [&](int x) { return Load16(under.data() + 2 * x); };
        for (int x = 0; x < 5; ++x) {
            // The literal of 5: one rounded block of four, then one shifted pixel.
            EXPECT_EQ(Pixel16(*white, x, 0), Shade(before(x), 100, accelerated && x < 4)) << x;
        }
        for (int x = 5; x < 8; ++x) {
            EXPECT_EQ(Pixel16(*white, x, 0), Shade(before(x), 100, false)) << "fill of 3 " << x;
        }
        EXPECT_EQ(Pixel16(*white, 8, 0), before(8)) << "alpha 0 leaves the pixel";
        // Tracing alpha 255: accelerated, 255 × 100 >> 8 = 99; plain, the level stays 100.
        EXPECT_EQ(Pixel16(*white, 9, 0), Shade(before(9), accelerated ? 99 : 100, false)) << "alpha 255";
        // Here alpha 128 gives 128 × 100 >> 8 = 50 in both variants.
        EXPECT_EQ(Pixel16(*white, 10, 0), Shade(before(10), 128 * 100 >> 8, false)) << "fill of alpha 128";
        EXPECT_EQ(Pixel16(*white, 11, 0), before(11));
        // Drawing leaves the type's factor at 1.0.
        EXPECT_EQ(type.GetAlpha(), 1.0f);
    }
}

TEST_F(ShadowTest, WorkedExamples) {
    auto sprite = MakeRunLengthFrame(1, 1, 16, kStorageLayered, {{0, {Concat({{Fill(1)}, Le16(0xFFFF)})}}});
    // The destination is pure red 31, so only the red channel moves, from 31 to 19.
    auto destination = MakeRawFrame(1, 1, 16, Le16(31u << 11));
    CBlitAsShadowBlit type;
    BlitShadowRle16To16(*sprite, CRect(0, 0, 1, 1), *destination, CRect(0, 0, 1, 1), type);
    EXPECT_EQ(Pixel16(*destination, 0, 0), 19u << 11) << "31 + floor(-31 x 12 / 32)";
}

// Raw 32-bit sprites, as 32-bit screens keep them, shade by the same levels as the 16-bit ones.
TEST_F(ShadowTest, ThirtyTwoBitSpritesShadeAsSixteenBitOnes) {
    // Alphas 0, 5, 6, 128, 249, 250 and 255 over a grey of 200.
    const int alphas[] = {0, 5, 6, 128, 249, 250, 255};
    Bytes sprite;
    Bytes under;
    for (int a : alphas) {
        sprite = Concat({sprite, {10, 20, 30, static_cast<uint8_t>(a)}});
        under = Concat({under, {200, 200, 200, 77}});
    }
    auto source = MakeRawFrame(7, 1, 32, sprite);
    auto destination = MakeRawFrame(7, 1, 32, under);
    CBlitAsShadowBlit type;
    BlitShadow32To32(*source, CRect(0, 0, 7, 1), *destination, CRect(0, 0, 7, 1), type);
    // Tracing alpha 128 at level 50: 200 - (200 × 50 + 255) / 256 = 200 - 40 = 160.
    const int levels[] = {0, 0, 2, 50, 97, 100, 100};
    for (int i = 0; i < 7; ++i) {
        const uint8_t* p = destination->GetPixels() + 4 * i;
        const int want = 200 - (200 * levels[i] + 255) / 256;
        EXPECT_EQ(p[0], want) << alphas[i];
        EXPECT_EQ(p[2], want) << alphas[i];
        EXPECT_EQ(p[3], 77) << "the destination keeps its fourth byte";
    }
    // An opaque pixel keeps the share of its channel that a 16-bit one keeps, within the rounding.
    EXPECT_NEAR(destination->GetPixels()[4 * 6], 200 * static_cast<int>(Shade(0xFFFF, 100, false) & 31) / 31, 4);
    // At factor 0.5 the 32-bit routine writes nothing, so the second destination must keep its
    // bytes.
    type.SetAlpha(0.5f);
    auto untouched = MakeRawFrame(7, 1, 32, under);
    BlitShadow32To32(*source, CRect(0, 0, 7, 1), *untouched, CRect(0, 0, 7, 1), type);
    EXPECT_EQ(PixelBytes(*untouched), under);
}

TEST_F(ShadowTest, OtherFactorsDrawNothing) {
    const Bytes under = NoiseBytes(24, 42);
    // Both variants are checked, so neither one draws at a factor other than 1.
    for (BlitterRoutine routine : {&BlitShadowRle16To16, &BlitShadowRle16To16MMX}) {
        auto destination = MakeRawFrame(12, 1, 16, under);
        CBlitAsShadowBlit type;
        type.SetAlpha(0.5f);
        routine(*ShadowSprite(0xFFFF), CRect(0, 0, 12, 1), *destination, CRect(0, 0, 12, 1), type);
        EXPECT_EQ(PixelBytes(*destination), under);
    }
}

TEST_F(ShadowTest, LongRunsUseWholeBlocks) {
    // A literal of 63 over white: 60 rounded pixels, then 3 shifted; the accelerated blocks take
    // eight pixels at a time.
    Bytes row = {Literal(63)};
    for (int i = 0; i < 63; ++i) {
        row = Concat({row, Le16(0x1234)});
    }
    auto sprite = MakeRunLengthFrame(63, 1, 16, kStorageLayered, {{0, {row}}});
    // The pattern {0xFF} makes every destination pixel 0xFFFF, so Shade(0xFFFF, ...) is the
    // expected value. The source colour 0x1234 is never used.
    auto destination = MakeRawFrame(63, 1, 16, {0xFF});
    CBlitAsShadowBlit type;
    BlitShadowRle16To16MMX(*sprite, CRect(0, 0, 63, 1), *destination, CRect(0, 0, 63, 1), type);
    for (int x = 0; x < 63; ++x) {
        EXPECT_EQ(Pixel16(*destination, x, 0), Shade(0xFFFF, 100, x < 60)) << x;
    }
}

TEST_F(ShadowTest, LongTranslucentRunsScaleEachAlphaInBothVariants) {
    // A translucent literal of 22 pixels with alphas 0, 12, 24, ...: 20 in blocks, 2 after them.
    Bytes row = {Literal(22)};
    Bytes alphas;
    for (int i = 0; i < 22; ++i) {
        row = Concat({row, Le16(0xFFFF)});
        alphas.push_back(static_cast<uint8_t>(i * 12));
    }
    // The base plane skips all 22 pixels, so every pixel comes from layer 4 with its own alpha in
    // block 3.
    auto sprite = MakeRunLengthFrame(22, 1, 16, kStorageLayered, {{0, {{Skip(22)}}}, {4, {row}}, {3, {alphas}}});
    for (bool accelerated : {false, true}) {
        const Bytes under = NoiseBytes(44, 43);
        auto destination = MakeRawFrame(22, 1, 16, under);
        CBlitAsShadowBlit type;
        (accelerated ? &BlitShadowRle16To16MMX : &BlitShadowRle16To16)(*sprite, CRect(0, 0, 22, 1), *destination,
                                                                       CRect(0, 0, 22, 1), type);
        for (int x = 0; x < 22; ++x) {
            const int a = x * 12;
            // The two variants scale alpha differently. For alpha 204 (x = 17), accelerated gives
            // 20400 >> 8 = 79 and plain gives 20400 / 255 = 80.
            const int level = accelerated ? (100 * a) >> 8 : 100 * a / 255;
            EXPECT_EQ(Pixel16(*destination, x, 0), Shade(Load16(under.data() + 2 * x), level, accelerated && x < 20))
                << (accelerated ? "accelerated " : "plain ") << x;
        }
    }
}

}  // namespace
