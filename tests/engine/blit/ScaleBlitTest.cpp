// The scaling types: registrations, nearest-pixel steps and transfers, the resampler's weights
// and worked examples, and scaled blits clipped at every edge of the destination and the source.
#include "engine/blit/ScaleBlit.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/pixel/SpanTables.h"
#include "engine/graphics/Palette.h"
#include "engine/graphics/ProxyFrame.h"
#include "tests/engine/blit/BlitTestFrames.h"

namespace {

using namespace blittest;

// Before every test the fixture rebuilds the alpha tables and fills the span tables, so no test
// depends on another having built them first.
class ScaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildAlphaTables();
        FillSpanTables();
    }
};

TEST_F(ScaleTest, RegistrationTables) {
    CNormalScaleBlit normal;
    CFilteredScaleBlit filtered;
    // In each entry the first and third numbers match the depths in the routine's name. The normal
    // type must register exactly these five depth pairs, and the filtered type only 8 to 8 and 16
    // to 16.
    EXPECT_TRUE(HasRegistrations(normal, {{8, 0, 8, 0, &NormalScale8To8},
                                          {8, 0, 16, 0, &NormalScale8To16},
                                          {16, 0, 16, 0, &NormalScale16To16},
                                          {24, 0, 24, 0, &NormalScale24To24},
                                          {24, 0, 32, 0, &NormalScale24To32}}));
    EXPECT_TRUE(HasRegistrations(filtered, {{8, 0, 8, 0, &FilteredScale8To8}, {16, 0, 16, 0, &FilteredScale16To16}}));
    // Neither type reports itself as unscaled, and the normal type asks for scaled clipping, which
    // the clipping tests below rely on.
    EXPECT_FALSE(normal.IsUnscaled());
    EXPECT_FALSE(filtered.IsUnscaled());
    EXPECT_EQ(normal.GetClipping(), BlitClipping::kScaled);
}

// A step is the source size over the destination size in 16.16 fixed point: 2 onto 4 gives 32768
// (0.5), 4 onto 2 gives 131072 (2.0).
TEST_F(ScaleTest, StepsAreSixteenDotSixteen) {
    EXPECT_EQ(NormalScaleStep(2, 4), 32768u);
    EXPECT_EQ(NormalScaleStep(4, 2), 131072u);
    // The division truncates, so 3 onto 7 gives 196608 / 7 = 28086.
    EXPECT_EQ(NormalScaleStep(3, 7), 3u * 65536 / 7);
    for (int s = 1; s < 40; ++s) {
        for (int d = 1; d < 40; ++d) {
            // Because the step is truncated, the last destination pixel never samples past the
            // source. For 3 onto 7, 6 x 28086 = 168516, and 168516 >> 16 = 2, which is the last
            // source column.
            EXPECT_LE((static_cast<uint64_t>(d - 1) * NormalScaleStep(s, d)) >> 16, static_cast<uint64_t>(s - 1));
        }
    }
}

TEST_F(ScaleTest, NearestPixelsRepeatOrSkip) {
    auto small = Numbered16(2, 2);
    auto big = MakeRawFrame(4, 4, 16);
    CNormalScaleBlit type;
    // The step is 0.5, so destination pixel x reads source x / 2 and each source pixel fills a 2 x
    // 2 block.
    NormalScale16To16(*small, CRect(0, 0, 2, 2), *big, CRect(0, 0, 4, 4), type);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(Pixel16(*big, x, y), Numbered(x / 2, y / 2)) << x << ", " << y;
        }
    }
    auto four = Numbered16(4, 4);
    auto half = MakeRawFrame(2, 2, 16);
    // The step is 2.0, so destination x reads source 2x: source columns and rows 0 and 2 are kept,
    // and 1 and 3 are skipped.
    NormalScale16To16(*four, CRect(0, 0, 4, 4), *half, CRect(0, 0, 2, 2), type);
    EXPECT_EQ(Pixel16(*half, 0, 0), Numbered(0, 0));
    EXPECT_EQ(Pixel16(*half, 1, 0), Numbered(2, 0));
    EXPECT_EQ(Pixel16(*half, 0, 1), Numbered(0, 2));
    EXPECT_EQ(Pixel16(*half, 1, 1), Numbered(2, 2));

    auto untouched = MakeRawFrame(4, 4, 16, {0x77});
    // These destination rectangles have zero width and then zero height, so the 32 bytes of the 4
    // x 4 16-bit frame must keep their fill.
    NormalScale16To16(*four, CRect(0, 0, 4, 4), *untouched, CRect(1, 1, 1, 3), type);
    NormalScale16To16(*four, CRect(0, 0, 4, 4), *untouched, CRect(1, 1, 3, 1), type);
    EXPECT_EQ(PixelBytes(*untouched), Bytes(32, 0x77)) << "zero width or height draws nothing";
}

TEST_F(ScaleTest, TransfersOfEachPair) {
    // Setting entry i to i x 3 makes the 8-to-16 conversion visible: index 9 must come out as 27.
    for (int i = 0; i < 256; ++i) {
        GamePalette565[i] = static_cast<uint32_t>(i * 3);
    }
    CNormalScaleBlit type;
    auto eight = MakeRawFrame(2, 1, 8, {0, 9});
    auto eightOut = MakeRawFrame(4, 1, 8, {5});
    // Each of the two indexes is repeated twice across four pixels. Index 0 overwrites the fill of
    // 5 like any other index.
    NormalScale8To8(*eight, CRect(0, 0, 2, 1), *eightOut, CRect(0, 0, 4, 1), type);
    EXPECT_EQ(PixelBytes(*eightOut), (Bytes{0, 0, 9, 9})) << "index 0 is drawn";
    auto sixteenOut = MakeRawFrame(2, 1, 16, {5});
    NormalScale8To16(*eight, CRect(0, 0, 2, 1), *sixteenOut, CRect(0, 0, 2, 1), type);
    // At equal size each index is looked up in GamePalette565 and written as a little-endian
    // 16-bit value.
    EXPECT_EQ(PixelBytes(*sixteenOut), Concat({Le16(0), Le16(27)}));
    auto deep = MakeRawFrame(2, 1, 24, {1, 2, 3, 4, 5, 6});
    auto deep24 = MakeRawFrame(4, 1, 24);
    // Whole 3-byte triples are repeated, never single bytes.
    NormalScale24To24(*deep, CRect(0, 0, 2, 1), *deep24, CRect(0, 0, 4, 1), type);
    EXPECT_EQ(PixelBytes(*deep24), (Bytes{1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}));
    auto deep32 = MakeRawFrame(2, 1, 32, {9});
    // Only three bytes per pixel are written; the fourth keeps the fill of 9.
    NormalScale24To32(*deep, CRect(0, 0, 2, 1), *deep32, CRect(0, 0, 2, 1), type);
    EXPECT_EQ(PixelBytes(*deep32), (Bytes{1, 2, 3, 9, 4, 5, 6, 9})) << "the fourth byte stays";
}

// A scaled draw cut at any edge covers exactly the part of the destination rectangle inside the
// frame. Where the cut falls on a whole source pixel (even shifts at twice the size) every pixel
// equals the unclipped draw's; elsewhere the cut rectangles lose the sub-pixel phase, so each
// pixel samples the source at most one pixel away.
TEST_F(ScaleTest, ClippedScaledBlitsCoverTheVisiblePartAndSampleInProportion) {
    auto source = Numbered16(4, 3);
    CBlitType& type = *GetBlitTypes().normalScale;
    // This is the unclipped target. Each source pixel covers a 2 x 2 destination block.
    const CRect wanted(0, 0, 8, 6);  // twice the size
    auto reference = MakeRawFrame(8, 6, 16);
    ASSERT_TRUE(reference->Blit(source.get(), CRect(0, 0, 4, 3), wanted, &type));
    // The shifts are both odd and even, both negative and positive, and large enough to cut away
    // up to 7 of the 8 columns.
    const int shifts[] = {-7, -5, -4, -2, -1, 0, 1, 2, 3, 5};
    for (int dx : shifts) {
        for (int dy : shifts) {
            auto frame = MakeRawFrame(8, 6, 16, {0xEE});
            // The moved rectangle hangs over the frame's edges, so the blit has to clip it.
            frame->Blit(source.get(), CRect(0, 0, 4, 3), wanted.Moved(dx, dy), &type);
            // An even shift cuts between two whole 2-pixel blocks, so no source pixel is split.
            const bool exact = dx % 2 == 0 && dy % 2 == 0;
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const int rx = x - dx;
                    const int ry = y - dy;
                    const uint32_t got = Pixel16(*frame, x, y);
                    // Pixels outside the moved rectangle must keep the 0xEE fill.
                    if (rx < 0 || rx >= 8 || ry < 0 || ry >= 6) {
                        EXPECT_EQ(got, 0xEEEEu) << "shift " << dx << ", " << dy << " at " << x << ", " << y;
                        continue;
                    }
                    const uint32_t want = Pixel16(*reference, rx, ry);
                    if (exact) {
                        EXPECT_EQ(got, want) << "shift " << dx << ", " << dy << " at " << x << ", " << y;
                    } else {
                        // The test reads a pixel's low byte less one as its source column and its
                        // high byte as its row, so the clipped pixel and the reference pixel can
                        // be compared one coordinate at a time.
                        const int column = static_cast<int>(got & 0xFF) - 1;
                        const int row = static_cast<int>(got >> 8);
                        EXPECT_LE(std::abs(column - static_cast<int>(want & 0xFF) + 1), 1) << dx << ", " << dy;
                        EXPECT_LE(std::abs(row - static_cast<int>(want >> 8)), 1) << dx << ", " << dy;
                    }
                }
            }
        }
    }
}

TEST_F(ScaleTest, SourceRectanglesBeyondTheSourceShrinkTheDestinationInProportion) {
    auto source = Numbered16(4, 4);
    CBlitType& type = *GetBlitTypes().normalScale;
    // Source columns -2 .. 6 onto 16 pixels: columns 0 .. 3 land on destination 4 .. 11.
    auto frame = MakeRawFrame(16, 2, 16, {0xEE});
    // The 8 source columns fill 16 pixels, a scale of 2. Clipping the source to columns 0 to 3
    // keeps 4 columns, or 8 pixels, starting at (0 - (-2)) x 2 = 4. The single source row fills
    // both destination rows.
    ASSERT_TRUE(frame->Blit(source.get(), CRect(-2, 0, 6, 1), CRect(0, 0, 16, 2), &type));
    for (int x = 0; x < 16; ++x) {
        // Example: x = 9 gives (9 - 4) / 2 = source column 2.
        const uint32_t expected = x >= 4 && x < 12 ? Numbered((x - 4) / 2, 0) : 0xEEEEu;
        EXPECT_EQ(Pixel16(*frame, x, 0), expected) << x;
        EXPECT_EQ(Pixel16(*frame, x, 1), expected) << x;
    }
    // Wholly outside, or inverted: nothing drawn.
    auto untouched = MakeRawFrame(4, 4, 16, {0x77});
    // The first case lies wholly right of the 4-wide source. The next two are inverted, with left
    // past right, one in the source and one in the destination. Each must return false and write
    // nothing.
    EXPECT_FALSE(untouched->Blit(source.get(), CRect(5, 0, 9, 4), CRect(0, 0, 4, 4), &type));
    EXPECT_FALSE(untouched->Blit(source.get(), CRect(3, 0, 1, 4), CRect(0, 0, 4, 4), &type));
    EXPECT_FALSE(untouched->Blit(source.get(), CRect(0, 0, 4, 4), CRect(3, 0, 1, 4), &type));
    EXPECT_EQ(PixelBytes(*untouched), Bytes(32, 0x77));
}

TEST_F(ScaleTest, TheClippedProxyCutsScaledBlitsInProportion) {
    auto source = Numbered16(4, 3);
    CBlitType& type = *GetBlitTypes().normalScale;
    auto reference = MakeRawFrame(8, 6, 16);
    ASSERT_TRUE(reference->Blit(source.get(), CRect(0, 0, 4, 3), CRect(0, 0, 8, 6), &type));
    auto frame = MakeRawFrame(8, 6, 16, {0xEE});
    CClippedProxyFrame proxy(frame.get());
    // The clip edges 2, 6, 2 and 4 are all even, so each kept pixel must equal the reference
    // exactly.
    proxy.SetClipRect(CRect(2, 2, 6, 4));  // whole source pixels: exact
    ASSERT_TRUE(proxy.Blit(source.get(), CRect(0, 0, 4, 3), CRect(0, 0, 8, 6), &type));
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 4;
            EXPECT_EQ(Pixel16(*frame, x, y), inside ? Pixel16(*reference, x, y) : 0xEEEEu) << x << ", " << y;
        }
    }
}

TEST_F(ScaleTest, FilterAndWeights) {
    // The filter is symmetric and goes to zero at 2: it gives 16/18 at 0, 1/18 at plus or minus 1,
    // and 0 at 2.
    EXPECT_NEAR(MitchellFilter(0.0), 16.0 / 18.0, 1e-12);
    EXPECT_NEAR(MitchellFilter(1.0), 1.0 / 18.0, 1e-12);
    EXPECT_NEAR(MitchellFilter(-1.0), 1.0 / 18.0, 1e-12);
    EXPECT_NEAR(MitchellFilter(2.0), 0.0, 1e-12);
    CScaleResampler resampler;
    // At equal size each list has five taps, for columns i - 2 to i + 2. The middle tap reads
    // column i with weight 16/18.
    resampler.BuildColumnWeights(8, 8);
    const auto& same = resampler.GetColumnWeights().lists;
    ASSERT_EQ(same.size(), 8u);
    ASSERT_EQ(same[3].size(), 5u);
    EXPECT_EQ(same[3][2].index, 3);
    EXPECT_NEAR(same[3][2].weight, 16.0 / 18.0, 1e-6);
    EXPECT_NEAR(same[3][1].weight, 1.0 / 18.0, 1e-6);
    // Taps before the start are mirrored, with -k becoming k. Taps past the end n are mirrored as
    // 2n - j - 1, so column 7's last tap, 9, reads 6.
    EXPECT_EQ(same[0][0].index, 2) << "-2 mirrors to 2";
    EXPECT_EQ(same[7][4].index, 6) << "9 mirrors to 2 x 8 - 9 - 1";

    // Shrinking 8 onto 4 widens the lists, but each must stay within 9 taps. Every index must be
    // mirrored into 0 to 7: -4 reads 4, and 10 reads 2 x 8 - 10 - 1 = 5.
    resampler.BuildRowWeights(8, 4);
    const auto& shrunk = resampler.GetRowWeights().lists;
    ASSERT_EQ(shrunk.size(), 4u);
    for (const auto& list : shrunk) {
        EXPECT_LE(list.size(), 9u);
        for (const CScaleResampler::Weight& w : list) {
            EXPECT_GE(w.index, 0);
            EXPECT_LT(w.index, 8);
        }
    }
    EXPECT_EQ(shrunk[0][0].index, 4) << "-4 mirrors to 4";
    EXPECT_EQ(shrunk[3].back().index, 5) << "10 mirrors to 5";
}

TEST_F(ScaleTest, NarrowSourcesKeepTheirIndexesInside) {
    CScaleResampler resampler;
    for (int size : {1, 2, 3}) {
        for (int destination : {1, 2, 5, 9}) {
            // Sources of 1 to 3 pixels are narrower than the taps. One mirror would not keep them
            // inside: -2 mirrors to 2, which is outside a 1- or 2-pixel source. So each index is
            // checked against the size.
            resampler.BuildColumnWeights(size, destination);
            for (const auto& list : resampler.GetColumnWeights().lists) {
                for (const CScaleResampler::Weight& w : list) {
                    EXPECT_GE(w.index, 0) << size << " -> " << destination;
                    EXPECT_LT(w.index, size) << size << " -> " << destination;
                }
            }
        }
    }
    // Resampling a 0 x 0 frame must leave the 8 bytes of the 2 x 2 output as they were.
    auto empty = MakeRawFrame(0, 0, 16);
    auto out = MakeRawFrame(2, 2, 16, {0x33});
    resampler.Resample(*out, *empty);
    EXPECT_EQ(PixelBytes(*out), Bytes(8, 0x33));
}

TEST_F(ScaleTest, WhiteComesOutSlightlyDarkerAfterEachPass) {
    auto white = MakeRawFrame(6, 6, 16, {0xFF});
    auto out = MakeRawFrame(6, 6, 16);
    CScaleResampler resampler;
    // The resampler itself is read as a frame below; it holds the result of the horizontal pass.
    resampler.Resample(*out, *white);
    // After the horizontal pass the intermediate holds (30, 62, 30); after both (29, 61, 29).
    EXPECT_EQ(Pixel16(resampler, 3, 3), (30u << 11) | (62u << 5) | 30u);
    EXPECT_EQ(Pixel16(*out, 3, 3), (29u << 11) | (61u << 5) | 29u);
    // Pack turns the channel sums (248, 252, 248) into the same value the intermediate holds after
    // the horizontal pass.
    EXPECT_EQ(CScaleResampler::Pack(248.0, 252.0, 248.0), (30u << 11) | (62u << 5) | 30u);
    // Sums outside the range are clamped: -500 gives red 0, and 1000 gives the full 6-bit green,
    // 63.
    EXPECT_EQ(CScaleResampler::Pack(-500.0, 1000.0, 0.0), 63u << 5) << "sums are clamped";
}

TEST_F(ScaleTest, FilteredScaleDrawsTheResampledRectangle) {
    auto source = MakeRawFrame(4, 4, 16, {0xFF});
    auto destination = MakeRawFrame(10, 10, 16);
    CBlitType& type = *GetBlitTypes().filteredScale;
    // The 4 x 4 white source is resampled onto the 8 x 8 rectangle at (1, 1). The ring of pixels
    // outside it keeps the 0 of the new frame.
    ASSERT_TRUE(destination->Blit(source.get(), CRect(0, 0, 4, 4), CRect(1, 1, 9, 9), &type));
    EXPECT_EQ(Pixel16(*destination, 0, 0), 0u);
    EXPECT_EQ(Pixel16(*destination, 9, 9), 0u);
    // The centre matches the white-after-both-passes value of the resampler test above.
    EXPECT_EQ(Pixel16(*destination, 4, 4), (29u << 11) | (61u << 5) | 29u);
}

TEST_F(ScaleTest, FilteredEightBitScaleConvertsTheResultToPaletteIndexes) {
    // A grey game palette, entry i = (i, i, i), and no inverse table: the convert step matches each
    // resampled colour against the palette itself.
    CPalette savedPalette;
    // The game palette and the inverse table are shared state. Both are saved here and put back at
    // the end, so later tests see them unchanged.
    savedPalette.Copy(GetGamePalette());
    CPalette savedInverse;
    savedInverse.Copy(InvColorTable15);
    InvColorTable15.Free();
    GetGamePalette().SetKind(kPaletteRgb);
    for (int i = 0; i < 256; ++i) {
        GamePalette565[i] = RgbTo565(i, i, i);
        GetGamePalette().SetEntry(i, static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
    }
    // Every source pixel is index 200, a grey of (200, 200, 200). The filtered result is matched
    // back to palette entries, so only a range around 200 is checked.
    auto source = MakeRawFrame(4, 4, 8, {200});
    auto destination = MakeRawFrame(8, 8, 8, {0});
    ASSERT_TRUE(destination->Blit(source.get(), CRect(0, 0, 4, 4), CRect(0, 0, 8, 8), GetBlitTypes().filteredScale));
    const int centre = destination->GetPixels()[4 * 8 + 4];
    EXPECT_GE(centre, 180);
    EXPECT_LE(centre, 210);
    // The destination starts filled with 0, so a nonzero corner shows the convert step skips index
    // 0.
    EXPECT_NE(destination->GetPixels()[0], 0) << "index 0 is never chosen";
    PutBack(GetGamePalette(), savedPalette);
    PutBack(InvColorTable15, savedInverse);
}

}  // namespace
