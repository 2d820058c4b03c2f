// The tiling and texture-wrap types: registrations, the wrapped columns and rows, tiles of any
// phase, narrow and empty sources, recoloured run-length shapes, and pattern blits clipped at every
// edge, which keep the pattern where the unclipped rectangle put it.
#include "engine/blit/TileBlit.h"

#include <gtest/gtest.h>

#include "engine/blit/DefaultBlit.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/blit/pixel/SpanTables.h"
#include "engine/graphics/ProxyFrame.h"
#include "tests/engine/blit/BlitTestFrames.h"

namespace {

using namespace blittest;

// Each test starts by building the alpha tables and filling the span tables, so every test runs
// with both shared tables ready whatever ran before it.
class TileTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildAlphaTables();
        FillSpanTables();
    }
};

// Each registration tuple gives a source bit depth and kind, a destination bit depth and kind, and
// the routine for that pair. The tile type uses one routine for every pair. Texture wrap has one
// routine per depth, plus a 16-bit one for kind-4 destinations.
TEST_F(TileTest, RegistrationTables) {
    CTileBlit tile;
    CTextureWrapBlit wrap;
    CTextureWrapXBlit wrapX;
    CTextureWrapYBlit wrapY;
    EXPECT_TRUE(HasRegistrations(tile, {{8, 0, 8, 0, &TileBlit},
                                        {8, 4, 8, 0, &TileBlit},
                                        {16, 0, 16, 0, &TileBlit},
                                        {16, 4, 16, 0, &TileBlit},
                                        {24, 0, 24, 0, &TileBlit},
                                        {24, 4, 24, 0, &TileBlit},
                                        {32, 0, 32, 0, &TileBlit}}));
    EXPECT_TRUE(HasRegistrations(wrap, {{8, 0, 8, 0, &TextureWrap8},
                                        {16, 0, 16, 0, &TextureWrap16},
                                        {24, 0, 24, 0, &TextureWrap24},
                                        {16, 0, 16, 4, &TextureFillShape16},
                                        {32, 0, 32, 0, &TextureWrap32}}));
    EXPECT_TRUE(HasRegistrations(wrapX, {{8, 0, 8, 0, &TextureWrapX8},
                                         {16, 0, 16, 0, &TextureWrapX16},
                                         {24, 0, 24, 0, &TextureWrapX24},
                                         {32, 0, 32, 0, &TextureWrapX32}}));
    EXPECT_TRUE(HasRegistrations(wrapY, {{8, 0, 8, 0, &TextureWrapY8},
                                         {16, 0, 16, 0, &TextureWrapY16},
                                         {24, 0, 24, 0, &TextureWrapY24},
                                         {32, 0, 32, 0, &TextureWrapY32}}));
    // All four types report pattern clipping, the mode the clipped-edge test below relies on: a
    // clipped blit keeps the phase the unclipped rectangle would have drawn.
    for (CBlitType* type : {static_cast<CBlitType*>(&tile), static_cast<CBlitType*>(&wrap),
                            static_cast<CBlitType*>(&wrapX), static_cast<CBlitType*>(&wrapY)}) {
        EXPECT_EQ(type->GetClipping(), BlitClipping::kPattern);
    }
    // These FormatOnly frames are only asked for a routine here and never drawn. An 8-bit kind-2
    // source appears nowhere in the tile list above, so no routine is found.
    auto banded = FormatOnly(8, 2);
    auto eight = FormatOnly(8, 0);
    EXPECT_EQ(tile.FindBlitter(*banded, *eight), nullptr) << "8-bit banded frames do not tile";
}

TEST_F(TileTest, WrappedColumnsAndRows) {
    auto texture = Numbered16(64, 64);
    auto destination = MakeRawFrame(8, 2, 16);
    CTextureWrapBlit type;
    // The source rectangle runs past the 64 x 64 texture on both axes. Columns 64 to 67 wrap to 0
    // to 3, and row 64 wraps to row 0, so destination row 0 shows texture row 63 and row 1 shows
    // row 0.
    TextureWrap16(*texture, CRect(60, 63, 68, 65), *destination, CRect(0, 0, 8, 2), type);
    const int columns[] = {60, 61, 62, 63, 0, 1, 2, 3};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(Pixel16(*destination, x, 0), Numbered(columns[x], 63)) << x;
        EXPECT_EQ(Pixel16(*destination, x, 1), Numbered(columns[x], 0)) << x;
    }

    // 100 x 100 repeats its top-left 64 x 64.
    auto big = MakeRawFrame(100, 100, 8, NoiseBytes(10000, 5));
    auto out = MakeRawFrame(130, 130, 8);
    // The source rectangle starts at x = -3 and y = 70, both outside 0..63. Destination (0, 0)
    // reads column Mod(-3, 64) = 61 and row Mod(70, 64) = 6. No expected value uses a column or
    // row past 63 of the 100-wide frame, so the wrap is by 64 and not by the frame size.
    TextureWrap8(*big, CRect(-3, 70, 127, 200), *out, CRect(0, 0, 130, 130), type);
    for (int y = 0; y < 130; y += 7) {
        for (int x = 0; x < 130; x += 3) {
            ASSERT_EQ(out->GetPixels()[y * 130 + x], big->GetPixels()[Mod(70 + y, 64) * 100 + Mod(x - 3, 64)])
                << x << ", " << y;
        }
    }
}

TEST_F(TileTest, OneWayWrapsRepeatNarrowSourcesByTheirOwnSize) {
    auto strip = Numbered16(8, 3);  // 8 wide (a texture), 3 high (not one)
    CTextureWrapXBlit across;
    auto x = MakeRawFrame(10, 5, 16);
    // Across wraps columns by the strip's 8 and rows by its own 3, even though 3 is not a texture
    // height. Destination (0, 0) reads column 5, row 1, and (3, 2) reads column (5 + 3) & 7 = 0,
    // row (1 + 2) % 3 = 0.
    TextureWrapX16(*strip, CRect(5, 1, 15, 6), *x, CRect(0, 0, 10, 5), across);
    CTextureWrapYBlit down;
    auto column = Numbered16(3, 4);  // 3 wide (not a texture), 4 high
    auto y = MakeRawFrame(7, 6, 16);
    // Down is the mirror case, with rows wrapping by 4 and columns by 3. Destination (1, 1) reads
    // column (2 + 1) % 3 = 0 and row (3 + 1) & 3 = 0.
    TextureWrapY16(*column, CRect(2, 3, 9, 9), *y, CRect(0, 0, 7, 6), down);
    for (int j = 0; j < 10; ++j) {
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(Pixel16(*x, j, k), Numbered((5 + j) & 7, (1 + k) % 3)) << j << ", " << k;
        }
    }
    for (int j = 0; j < 7; ++j) {
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(Pixel16(*y, j, k), Numbered((2 + j) % 3, (3 + k) & 3)) << j << ", " << k;
        }
    }
}

TEST_F(TileTest, TilesStartAtTheirPhase) {
    auto tileFrame = Numbered16(10, 10);
    auto destination = MakeRawFrame(25, 10, 16);
    CTileBlit type;
    TileBlit(*tileFrame, CRect(3, 0, 28, 10), *destination, CRect(0, 0, 25, 10), type);
    // Tiles at x = -3, 7 and 17: column c shows tile column (c + 3) mod 10.
    for (int c = 0; c < 25; ++c) {
        EXPECT_EQ(Pixel16(*destination, c, 4), Numbered((c + 3) % 10, 4)) << c;
    }
    // A phase beyond one tile or below zero still covers the whole rectangle.
    for (int phase : {-4, 13, 1003}) {
        // The destination starts as 0xEE bytes, so any pixel the tiles leave uncovered reads
        // 0xEEEE and fails the check.
        auto out = MakeRawFrame(25, 12, 16, {0xEE});
        TileBlit(*tileFrame, CRect(phase, phase, phase + 25, phase + 12), *out, CRect(0, 0, 25, 12), type);
        for (int r = 0; r < 12; ++r) {
            for (int c = 0; c < 25; ++c) {
                // Mod keeps negative phases positive: for phase -4, column 0 shows tile column 6,
                // and for phase 1003 it shows column 3.
                ASSERT_EQ(Pixel16(*out, c, r), Numbered(Mod(c + phase, 10), Mod(r + phase, 10))) << phase;
            }
        }
    }
}

TEST_F(TileTest, RunLengthTilesDrawThroughTheDefaultType) {
    // A 3 x 1 layered run-length row: one skipped pixel, then two pixels filled with 0x1234.
    auto sprite = MakeRunLengthFrame(3, 1, 16, kStorageLayered, {{0, {Concat({{Skip(1), Fill(2)}, Le16(0x1234)})}}});
    auto destination = MakeRawFrame(7, 1, 16, {0});
    // The 7-wide destination repeats the 3-wide sprite at 0, 3 and 6. The skipped pixel of each
    // repeat keeps the destination's 0, and the last repeat is cut after its skip.
    ASSERT_TRUE(destination->Blit(sprite.get(), CRect(0, 0, 7, 1), CRect(0, 0, 7, 1), GetBlitTypes().tile));
    const uint32_t expected[] = {0, 0x1234, 0x1234, 0, 0x1234, 0x1234, 0};
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(Pixel16(*destination, x, 0), expected[x]) << x;
    }
}

TEST_F(TileTest, EmptySourcesDrawNothing) {
    auto empty = MakeRawFrame(0, 0, 16);
    auto destination = MakeRawFrame(4, 4, 16, {0x55});
    for (BlitterRoutine routine : {&TileBlit, &TextureWrap16, &TextureWrapX16, &TextureWrapY16}) {
        // The 0 x 0 source is passed straight to each routine, with the tile type for all four.
        // The check below expects no write at all, so all 32 bytes of the 4 x 4 16-bit destination
        // stay 0x55.
        routine(*empty, CRect(0, 0, 4, 4), *destination, CRect(0, 0, 4, 4), *GetBlitTypes().tile);
    }
    EXPECT_EQ(PixelBytes(*destination), Bytes(32, 0x55));
}

TEST_F(TileTest, PatternBlitsClippedAtEveryEdgeKeepTheirPhase) {
    auto texture = Numbered16(8, 4);
    for (CBlitType* type :
         {static_cast<CBlitType*>(GetBlitTypes().textureWrap), static_cast<CBlitType*>(GetBlitTypes().textureWrapX),
          static_cast<CBlitType*>(GetBlitTypes().textureWrapY), static_cast<CBlitType*>(GetBlitTypes().tile)}) {
        // Shifts from -9 to 5 put the 12 x 9 rectangle past each side of the 10 x 7 frame in turn.
        // At dy = -9 the rectangle lies wholly above the frame, and nothing may be drawn.
        const int shifts[] = {-9, -3, -1, 0, 2, 5};
        for (int dx : shifts) {
            for (int dy : shifts) {
                // The rectangle (dx, dy) .. (dx + 12, dy + 9) with phase (1, 2).
                auto frame = MakeRawFrame(10, 7, 16, {0xEE});
                frame->Blit(texture.get(), CRect(1, 2, 13, 11), CRect(dx, dy, dx + 12, dy + 9), type);
                // The proxy is built on frame and then pointed at viaProxy, so the second blit
                // lands in viaProxy, cut to the clip rectangle (1, 1)-(9, 6).
                CClippedProxyFrame proxy(frame.get());
                auto viaProxy = MakeRawFrame(10, 7, 16, {0xEE});
                proxy.SetFrame(viaProxy.get());
                proxy.SetClipRect(CRect(1, 1, 9, 6));
                proxy.Blit(texture.get(), CRect(1, 2, 13, 11), CRect(dx, dy, dx + 12, dy + 9), type);
                for (int y = 0; y < 7; ++y) {
                    for (int x = 0; x < 10; ++x) {
                        const bool inside = x >= dx && x < dx + 12 && y >= dy && y < dy + 9;
                        // Phase is measured from the unclipped corner. With dx = -3 and source x
                        // 1, destination x 0 shows texture column Mod(1 + 3, 8) = 4, not column 1.
                        const uint32_t want = inside ? Numbered(Mod(1 + x - dx, 8), Mod(2 + y - dy, 4)) : 0xEEEEu;
                        ASSERT_EQ(Pixel16(*frame, x, y), want) << dx << ", " << dy << " at " << x << ", " << y;
                        const bool clipped = x >= 1 && x < 9 && y >= 1 && y < 6;
                        // Inside the clip rectangle the proxy result must equal the unclipped one
                        // exactly. Outside it the 0xEE bytes must stay.
                        ASSERT_EQ(Pixel16(*viaProxy, x, y), clipped ? want : 0xEEEEu)
                            << "proxy " << dx << ", " << dy << " at " << x << ", " << y;
                    }
                }
            }
        }
    }
}

TEST_F(TileTest, ShapesTakeTheTexturesColours) {
    // 16 x 2: row 0 a skip of 2, a fill of 12 and a literal of 2; row 1 a literal of 3 and a skip of
    // 13. The translucent layer: row 0 a skip of 15 and a literal of 1, row 1 a fill of 16.
    Bytes row0 = Concat({{Skip(2), Fill(12)}, Le16(0x1111), {Literal(2)}, Le16(1), Le16(2)});
    Bytes row1 = Concat({{Literal(3)}, Le16(3), Le16(4), Le16(5), {Skip(13)}});
    // Layer 0 holds the opaque rows and layer 4 the translucent colours. Layer 3 holds the bytes
    // 77 and 88, one for each translucent row.
    auto shape = MakeRunLengthFrame(16, 2, 16, kStorageLayered,
                                    {{0, {row0, row1}},
                                     {4, {Concat({{Skip(15), Literal(1)}, Le16(9)}), Concat({{Fill(16)}, Le16(9)})}},
                                     {3, {{77}, {88}}}});
    // Six bytes of layer 3 are copied before the recolouring, so the last check can show that the
    // recolouring leaves them untouched.
    const Bytes alphaBefore(shape->GetLayer3Pixels(), shape->GetLayer3Pixels() + 6);
    auto texture = Numbered16(4, 2);
    // Here the shape is the destination. A 16-bit kind-0 texture onto a 16-bit kind-4 shape is the
    // pair registered for TextureFillShape16.
    ASSERT_TRUE(shape->Blit(texture.get(), CRect(1, 1, 17, 3), CRect(0, 0, 16, 2), GetBlitTypes().textureWrap));
    const uint8_t* base = shape->GetPixels();
    // Row 0 reads texture row 1; x starts at 1: the fill at column 3 takes column 3, the literal at
    // columns 15 and 16 takes 3 and 0.
    const uint8_t* r0 = base + shape->GetRowOffsets()[0];
    EXPECT_EQ(r0[0], Skip(2));
    // The offsets follow the row encoding. In row 0 the skip code is byte 0, the fill code byte 1,
    // and the fill value bytes 2 and 3. The literal code is byte 4, and its two values start at
    // bytes 5 and 7.
    EXPECT_EQ(Load16(r0 + 2), Numbered(3, 1));
    EXPECT_EQ(Load16(r0 + 5), Numbered(3, 1));
    EXPECT_EQ(Load16(r0 + 7), Numbered(0, 1));
    const uint8_t* r1 = base + shape->GetRowOffsets()[1];
    // Row 1 wraps to texture row 0. Its three literal pixels at columns 0 to 2 take texture
    // columns 1 to 3.
    EXPECT_EQ(Load16(r1 + 1), Numbered(1, 0));
    EXPECT_EQ(Load16(r1 + 3), Numbered(2, 0));
    EXPECT_EQ(Load16(r1 + 5), Numbered(3, 0));
    const uint8_t* layer = shape->GetLayer4Pixels();
    // In the translucent layer, row 0's literal at column 15 takes column Mod(16, 4) = 0 of
    // texture row 1. Row 1's fill, starting at column 0, takes column 1 of texture row 0.
    EXPECT_EQ(Load16(layer + shape->GetLayer4RowOffsets()[0] + 2), Numbered(0, 1));
    EXPECT_EQ(Load16(layer + shape->GetLayer4RowOffsets()[1] + 1), Numbered(1, 0));
    EXPECT_EQ(Bytes(shape->GetLayer3Pixels(), shape->GetLayer3Pixels() + 6), alphaBefore);
}

// A shape drawn before it is recoloured draws its new colours after, as a shape recoloured before
// its first drawing does: the in-memory forms made at the first drawing are made again.
TEST_F(TileTest, ShapesDrawnBeforeTheirRecolouringDrawTheirNewColours) {
    // Only row 0 has opaque content and only row 1 has translucent content. Row 1's alphas 40, 90,
    // 200 and 150 cover its three literal pixels and its fill.
    Bytes opaqueRow = Concat({{Skip(2), Fill(12)}, Le16(0x1111), {Literal(2)}, Le16(1), Le16(2)});
    Bytes translucentRow = Concat({{Literal(3)}, Le16(3), Le16(4), Le16(5), {Skip(3), Fill(10)}, Le16(9)});
    // Each call builds a fresh shape from the same rows, so the two shapes differ only in whether
    // drawing or recolouring comes first.
    const auto makeShape = [&] {
        return MakeRunLengthFrame(16, 2, 16, kStorageLayered,
                                  {{0, {opaqueRow, Concat({{Skip(16)}})}},
                                   {4, {Concat({{Skip(16)}}), translucentRow}},
                                   {3, {{}, {40, 90, 200, 150}}}});
    };
    auto drawnFirst = makeShape();
    auto recolouredFirst = makeShape();
    auto texture = Numbered16(4, 2);
    // drawnFirst is drawn with both types before it is recoloured. The screens are discarded,
    // because only the act of drawing matters.
    for (CBlitType* type : {&GetDefaultBlit(), static_cast<CBlitType*>(GetBlitTypes().transparentMask)}) {
        auto screen = MakeRawFrame(16, 2, 16);
        ASSERT_TRUE(screen->Blit(drawnFirst.get(), CRect(0, 0, 16, 2), CRect(0, 0, 16, 2), type));
    }
    for (CFrame* shape : {drawnFirst.get(), recolouredFirst.get()}) {
        ASSERT_TRUE(shape->Blit(texture.get(), CRect(1, 1, 17, 3), CRect(0, 0, 16, 2), GetBlitTypes().textureWrap));
    }
    // After the recolouring both shapes are drawn with each type, and their bytes must match. So
    // nothing made at the first drawing may keep the old colours.
    for (CBlitType* type : {&GetDefaultBlit(), static_cast<CBlitType*>(GetBlitTypes().transparentMask)}) {
        auto expected = MakeRawFrame(16, 2, 16);
        auto actual = MakeRawFrame(16, 2, 16);
        ASSERT_TRUE(expected->Blit(recolouredFirst.get(), CRect(0, 0, 16, 2), CRect(0, 0, 16, 2), type));
        ASSERT_TRUE(actual->Blit(drawnFirst.get(), CRect(0, 0, 16, 2), CRect(0, 0, 16, 2), type));
        EXPECT_EQ(PixelBytes(*actual), PixelBytes(*expected));
    }
}

TEST_F(TileTest, ThirtyTwoBitScreensDrawTilesAndTextures) {
    auto texture = MakeRawFrame(2, 1, 32, {1, 2, 3, 4, 5, 6, 7, 8});
    for (CBlitType* type :
         {static_cast<CBlitType*>(GetBlitTypes().tile), static_cast<CBlitType*>(GetBlitTypes().textureWrap)}) {
        auto destination = MakeRawFrame(3, 1, 32);
        // The source rectangle starts at x = 1, so the three destination pixels read texture
        // columns 1, 0 and 1 as whole 4-byte pixels, with tile and texture wrap alike.
        ASSERT_TRUE(destination->Blit(texture.get(), CRect(1, 0, 4, 1), CRect(0, 0, 3, 1), type));
        EXPECT_EQ(PixelBytes(*destination), (Bytes{5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8}));
    }
}

}  // namespace
