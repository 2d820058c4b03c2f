// The "Transparent Mask" type: its registration table, the colour-keyed copies, 32-bit alpha on
// both deep destinations, and 24-bit run-length sources on 24- and 32-bit destinations.
#include "engine/blit/TransparentMaskBlit.h"

#include <gtest/gtest.h>

#include "engine/blit/BlendAmplifyLightBlit.h"
#include "engine/blit/DefaultBlit.h"
#include "engine/blit/PaletteBlendBlit.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/pixel/SpanTables.h"
#include "engine/core/Cpu.h"
#include "tests/engine/blit/BlitTestFrames.h"

namespace {

using namespace blittest;

// The same table setup as the tiling tests, run before every test.
class TransparentMaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildAlphaTables();
        FillSpanTables();
    }
};

TEST_F(TransparentMaskTest, RegistersFifteenRoutinesInOrder) {
    // The plain-routine switch takes effect when the type is built. It is set just before
    // construction and cleared right after, so later tests get the default choice.
    for (bool plain : {true, false}) {
        SetForcePlainRoutines(plain);
        CTransparentMaskBlit type;
        SetForcePlainRoutines(false);
        // In this list only the 16-bit layered to 16-bit pair varies. It gets the MMX routine when
        // plain routines are not forced and the CPU reports MMX.
        const BlitterRoutine layered16 = !plain && CpuHasMMX() ? &BlitRle16To16MMX : &BlitRle16To16;
        EXPECT_TRUE(HasRegistrations(type,
                                     {
                                         {8, 0, 8, 0, &BlitKeyed8To8},
                                         {8, 0, 16, 0, &BlitKeyed8To16},
                                         {8, 0, 24, 0, &BlitKeyed8To24},
                                         {8, 0, 32, 0, &BlitKeyed8To32},
                                         {16, 0, 16, 0, &BlitKeyed16To16},
                                         {16, 0, 24, 0, &BlitKeyed16To24},
                                         {24, 0, 24, 0, &Blit24To24},
                                         {24, 0, 32, 0, &Blit24To32},
                                         {32, 0, 24, 0, &Blit32To24},
                                         {32, 0, 32, 0, &BlitAlpha32To32},
                                         {8, 2, 8, 0, &BlitRle8To8},
                                         {8, 2, 16, 0, &BlitRle8To16},
                                         {16, 4, 16, 0, layered16},
                                         {24, 4, 24, 0, &BlitRle24To24},
                                         {24, 4, 32, 0, &BlitRle24To32},
                                     }))
            << (plain ? "plain" : "chosen");
    }
}

TEST_F(TransparentMaskTest, PairsWithoutARoutineDrawNothing) {
    CBlitType& type = *GetBlitTypes().transparentMask;
    // Depth and kind pairs absent from the fifteen registrations; each must give a null routine.
    const std::pair<std::pair<int, int>, std::pair<int, int>> missing[] = {
        {{16, 0}, {8, 0}},  {{16, 0}, {32, 0}}, {{24, 0}, {8, 0}},  {{24, 0}, {16, 0}},
        {{16, 4}, {24, 0}}, {{16, 4}, {32, 0}}, {{32, 0}, {16, 0}}, {{8, 2}, {24, 0}},
    };
    for (const auto& [from, to] : missing) {
        auto source = FormatOnly(from.first, from.second);
        auto destination = FormatOnly(to.first, to.second);
        EXPECT_EQ(type.FindBlitter(*source, *destination), nullptr) << from.first << " -> " << to.first;
    }
}

TEST_F(TransparentMaskTest, KeyedCopiesLeaveTheDestinationUnderValueZero) {
    // The 8-to-16 copy takes its colours from the global GamePalette565, set here so that index i
    // gives 0x1000 + i. The 8-to-24 and 8-to-32 copies use the frame's RGB palette, where index i
    // holds (i, i + 1, i + 2).
    for (int i = 0; i < 256; ++i) {
        GamePalette565[i] = static_cast<uint32_t>(0x1000 + i);
    }
    auto eight = MakeRawFrame(3, 1, 8, {0, 1, 7});
    CPalette palette;
    palette.SetKind(kPaletteRgb);
    for (int i = 0; i < 256; ++i) {
        palette.GetData()[3 * i] = static_cast<uint8_t>(i);
        palette.GetData()[3 * i + 1] = static_cast<uint8_t>(i + 1);
        palette.GetData()[3 * i + 2] = static_cast<uint8_t>(i + 2);
    }
    eight->SetPalette(palette);
    auto sixteen = MakeRawFrame(3, 1, 16, Concat({Le16(0), Le16(1), Le16(0xFFFF)}));
    CBlitType& type = *GetBlitTypes().transparentMask;
    const CRect r(0, 0, 3, 1);
    struct Case {
        CFrame* source;
        int destinationBits;
        Bytes expected;
    };
    // Value 0 keeps the 0xEE bytes at every depth. Index 7 gives 0x1007 at 16 bits, bytes 7, 8, 9
    // at 24, and those plus alpha 255 at 32. At 24 bits the 16-bit pixel 1 becomes 8, 0, 0, and
    // 0xFFFF becomes 248, 252, 248.
    const Case cases[] = {
        {eight.get(), 8, {0xEE, 1, 7}},
        {eight.get(), 16, Concat({Le16(0xEEEE), Le16(0x1001), Le16(0x1007)})},
        {eight.get(), 24, {0xEE, 0xEE, 0xEE, 1, 2, 3, 7, 8, 9}},
        {eight.get(), 32, {0xEE, 0xEE, 0xEE, 0xEE, 1, 2, 3, 255, 7, 8, 9, 255}},
        {sixteen.get(), 16, Concat({Le16(0xEEEE), Le16(1), Le16(0xFFFF)})},
        {sixteen.get(), 24, {0xEE, 0xEE, 0xEE, 8, 0, 0, 248, 252, 248}},
    };
    for (const Case& c : cases) {
        auto destination = MakeRawFrame(3, 1, c.destinationBits, {0xEE});
        ASSERT_TRUE(destination->Blit(c.source, r, r, &type));
        EXPECT_EQ(PixelBytes(*destination), c.expected) << c.source->GetBitsPerPixel() << " -> " << c.destinationBits;
    }
    auto black24 = MakeRawFrame(2, 1, 24, {0});
    auto under = MakeRawFrame(2, 1, 24, {0x55});
    // The black 24-bit pixels replace the 0x55 bytes.
    under->Blit(black24.get(), CRect(0, 0, 2, 1), CRect(0, 0, 2, 1), &type);
    EXPECT_EQ(PixelBytes(*under), Bytes(6, 0)) << "24-bit sources have no transparent colour";
}

TEST_F(TransparentMaskTest, WideSixteenBitRowsKeepEveryZeroPixelsDestination) {
    Bytes pattern = NoiseBytes(2 * 37 * 3, 77);
    // Every third pixel is set to 0. Since 37 is not a multiple of 3, the zero columns move from
    // row to row.
    for (size_t p = 0; p < pattern.size() / 2; p += 3) {
        pattern[2 * p] = pattern[2 * p + 1] = 0;
    }
    auto source = MakeRawFrame(37, 3, 16, pattern);
    auto destination = MakeRawFrame(40, 4, 16, NoiseBytes(2 * 40 * 4, 78));
    Bytes expected = PixelBytes(*destination);
    // The expected bytes start as the destination's noise and take only the nonzero source pixels,
    // placed at offset (2, 1) to match the destination rectangle.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 37; ++x) {
            const uint32_t v = Pixel16(*source, x, y);
            if (v != 0) {
                Store16(expected.data() + 2 * ((y + 1) * 40 + x + 2), v);
            }
        }
    }
    CTransparentMaskBlit type;
    BlitKeyed16To16(*source, CRect(0, 0, 37, 3), *destination, CRect(2, 1, 39, 4), type);
    EXPECT_EQ(PixelBytes(*destination), expected);
}

TEST_F(TransparentMaskTest, ThirtyTwoBitSourcesBlendByTheirAlphaOnEitherDeepDestination) {
    // Alpha 0 keeps, 253 copies, 128 moves each channel by (s - d) x 128 / 255 toward zero.
    auto source = MakeRawFrame(3, 1, 32, {200, 100, 50, 0, 200, 100, 50, 253, 200, 100, 50, 128});
    const Bytes d = {100, 200, 10};
    // mix truncates toward zero, as C++ integer division does: mix(200, 100, 128) = 200 - 50 =
    // 150, and mix(10, 50, 128) = 10 + 20 = 30.
    const auto mix = [](int dc, int sc, int a) { return static_cast<uint8_t>(dc + (sc - dc) * a / 255); };
    const Bytes blended = {mix(100, 200, 128), mix(200, 100, 128), mix(10, 50, 128)};
    CBlitType& type = *GetBlitTypes().transparentMask;
    const CRect r(0, 0, 3, 1);

    auto deep24 = MakeRawFrame(3, 1, 24, d);
    // On 24 bits the alpha-0 pixel keeps (100, 200, 10), and the alpha-253 pixel is copied
    // exactly, not blended to 199.
    deep24->Blit(source.get(), r, r, &type);
    EXPECT_EQ(PixelBytes(*deep24), Concat({d, {200, 100, 50}, blended}));

    auto deep32 = MakeRawFrame(3, 1, 32, {100, 200, 10, 7});
    // On 32 bits the kept pixel keeps its alpha 7, and each drawn pixel gets alpha 255.
    deep32->Blit(source.get(), r, r, &type);
    EXPECT_EQ(PixelBytes(*deep32), Concat({{100, 200, 10, 7}, {200, 100, 50, 255}, blended, {255}}));

    // At a factor of 0.5 (byte 128) the pixel of alpha 253 blends by floor(253 x 128 / 255) = 126.
    CTransparentMaskBlit half;
    half.SetAlpha(0.5f);
    auto faded = MakeRawFrame(3, 1, 32, {100, 200, 10, 7});
    // The factor scales each pixel's alpha before the blend, so 253 becomes 126 and the first
    // channel is 100 + 100 x 126 / 255 = 149. Only the first two pixels are compared.
    BlitAlpha32To32(*source, r, *faded, r, half);
    const Bytes expected = {100, 200, 10, 7, mix(100, 200, 126), mix(200, 100, 126), mix(10, 50, 126), 255};
    EXPECT_EQ(Bytes(faded->GetPixels(), faded->GetPixels() + 8), expected);
}

// A 24-bit layered frame: row 0 an opaque fill of 2 and a literal of 1; the translucent layer a
// skip of 1 and a literal of 2 with alphas 64 and 255.
std::unique_ptr<CFrame> Layered24() {
    // The translucent literal lies over opaque columns 1 and 2, so column 0 is opaque only and
    // columns 1 and 2 are drawn by both layers.
    return MakeRunLengthFrame(3, 1, 24, kStorageLayered,
                              {{0, {{Fill(2), 10, 20, 30, Literal(1), 40, 50, 60}}},
                               {4, {{Skip(1), Literal(2), 100, 100, 100, 200, 200, 200}}},
                               {3, {{64, 255}}}});
}

TEST_F(TransparentMaskTest, TwentyFourBitRunLengthSourcesWriteWholePixelsOnThirtyTwoBits) {
    auto frame = Layered24();
    CBlitType& type = *GetBlitTypes().transparentMask;
    auto destination = MakeRawFrame(4, 1, 32, {0, 0, 0, 9});
    // BlitAt puts the 3-wide frame at x = 1, leaving destination pixel 0 and its alpha 9
    // untouched.
    ASSERT_TRUE(destination->BlitAt(frame.get(), 1, 0, &type));
    // This mix divides by 256, so even alpha 255 does not copy: 40 + 160 x 255 / 256 = 199. Column
    // 2 blends 10 toward 100 at 64: 10 + 90 x 64 / 256 = 32.
    const auto mix = [](int dc, int sc, int a) { return static_cast<uint8_t>(dc + (sc - dc) * a / 256); };
    const Bytes expected = Concat({{0, 0, 0, 9},
                                   {10, 20, 30, 255},
                                   {mix(10, 100, 64), mix(20, 100, 64), mix(30, 100, 64), 255},
                                   {mix(40, 200, 255), mix(50, 200, 255), mix(60, 200, 255), 255}});
    EXPECT_EQ(PixelBytes(*destination), expected);

    // The same frame on 24 bits gives the same colours.
    auto deep24 = MakeRawFrame(4, 1, 24, {0});
    // At 24 bits each pixel's three bytes must equal the colour bytes of the matching 32-bit
    // expected pixel.
    ASSERT_TRUE(deep24->BlitAt(frame.get(), 1, 0, &type));
    for (int x = 0; x < 4; ++x) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(deep24->GetPixels()[3 * x + c], expected[4 * x + c]) << x;
        }
    }
}

TEST_F(TransparentMaskTest, TwentyFourBitRunLengthSourcesBlendEveryPassAtOtherFactors) {
    auto frame = Layered24();
    CTransparentMaskBlit type;
    type.SetAlpha(0.5f);  // byte 128
    auto destination = MakeRawFrame(3, 1, 32, {0, 0, 0, 9});
    // Source columns 1 and 2 land at destination 0 and 1, and destination pixel 2 keeps 0, 0, 0,
    // 9.
    BlitRle24To32(*frame, CRect(1, 0, 3, 1), *destination, CRect(0, 0, 2, 1), type);
    const auto mix = [](int dc, int sc, int a) { return static_cast<uint8_t>(dc + (sc - dc) * a / 256); };
    // Column 1 of the source: opaque 10, 20, 30 at 128, then translucent 100 at floor(64 x 128 / 255).
    const int scaled = 64 * 128 / 255;
    const uint8_t c0 = mix(mix(0, 10, 128), 100, scaled);
    const uint8_t c1 = mix(mix(0, 20, 128), 100, scaled);
    const uint8_t c2 = mix(mix(0, 30, 128), 100, scaled);
    // Alpha 255 scales to exactly 128, the factor itself.
    const int scaled2 = 255 * 128 / 255;
    const Bytes expected = {c0,
                            c1,
                            c2,
                            255,
                            mix(mix(0, 40, 128), 200, scaled2),
                            mix(mix(0, 50, 128), 200, scaled2),
                            mix(mix(0, 60, 128), 200, scaled2),
                            255,
                            0,
                            0,
                            0,
                            9};
    EXPECT_EQ(PixelBytes(*destination), expected);
}

// The windows draw dimmed pictures through this type and the palette blend types at 40 %; their
// shared plain routines blend at 24 and 32 bits as the 16-bit ones do.
TEST_F(TransparentMaskTest, SharedDeepRoutinesBlendAtTheFactorForThisAndThePaletteTypes) {
    struct Case {
        const char* name;
        CBlitType* type;
        int sourceBits;
        int destinationBits;
    };
    // Two Transparent Mask and two Blend Black Bias pairs at 24 and 32 bits, all drawn at 0.4.
    const Case cases[] = {
        {"Transparent Mask", GetBlitTypes().transparentMask, 24, 24},
        {"Transparent Mask", GetBlitTypes().transparentMask, 24, 32},
        {"Blend Black Bias", GetBlitTypes().blendBlackBias, 24, 24},
        {"Blend Black Bias", GetBlitTypes().blendBlackBias, 32, 32},
    };
    // Source (0, 255, 100) over (200, 10, 100) at byte 102: -200 x 102 / 255 = -80, 245 x 102 / 255 = 98.
    for (const Case& c : cases) {
        Bytes pixel = {0, 255, 100};
        if (c.sourceBits == 32) {
            // The 32-bit source carries alpha 255, so the expected blend depends only on the 0.4
            // factor.
            pixel.push_back(255);
        }
        Bytes under = {200, 10, 100};
        Bytes blended = {120, 108, 100};
        if (c.destinationBits == 32) {
            // The 32-bit destination's alpha byte 77 must come through unchanged.
            under.push_back(77);
            blended.push_back(77);
        }
        auto source = MakeRawFrame(2, 1, c.sourceBits, pixel);
        auto destination = MakeRawFrame(2, 1, c.destinationBits, under);
        // The types are shared objects from GetBlitTypes, so the factor is restored right after
        // the draw. This keeps other tests at their own settings.
        const float saved = c.type->GetAlpha();
        c.type->SetAlpha(0.4f);
        const bool drawn = destination->Blit(source.get(), CRect(0, 0, 2, 1), CRect(0, 0, 2, 1), c.type);
        c.type->SetAlpha(saved);
        ASSERT_TRUE(drawn) << c.name << ", " << c.sourceBits << " to " << c.destinationBits;
        EXPECT_EQ(PixelBytes(*destination), Concat({blended, blended}))
            << c.name << ", " << c.sourceBits << " to " << c.destinationBits;
    }
}

}  // namespace
