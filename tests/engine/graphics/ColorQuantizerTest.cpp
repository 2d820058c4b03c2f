#include "engine/graphics/ColorQuantizer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/ErrorDiffusionDither.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Palette.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Histogram {
    std::vector<uint32_t> cells = std::vector<uint32_t>(kColorHistogramSize, 0);
    void Add(int a, int b, int c, uint32_t n) {
        cells[static_cast<size_t>(a) * 4096 + static_cast<size_t>(b) * 64 + static_cast<size_t>(c)] += n;
    }
    Bytes Quantize(int wanted) {
        Bytes out(static_cast<size_t>(wanted) * 3 + 3, 0xEE);
        int count = -1;
        EXPECT_EQ(QuantizeColors(cells.data(), wanted, out.data(), &count), 0);
        out.resize(static_cast<size_t>(count) * 3);
        return out;
    }
};

}  // namespace

TEST(ColorQuantizerTest, OneCellGivesOneColour) {
    Histogram h;
    h.Add(10, 20, 30, 7);
    EXPECT_EQ(h.Quantize(254), (Bytes{40, 80, 120}));
}

TEST(ColorQuantizerTest, EmptyHistogramGivesNoColours) {
    Histogram h;
    EXPECT_TRUE(h.Quantize(254).empty());
    h.Add(1, 1, 1, 1);
    EXPECT_TRUE(h.Quantize(0).empty());
}

TEST(ColorQuantizerTest, TwoColoursSplitLowerFirst) {
    Histogram h;
    h.Add(10, 0, 0, 5);
    h.Add(20, 0, 0, 5);
    EXPECT_EQ(h.Quantize(254), (Bytes{40, 0, 0, 80, 0, 0}));

    Histogram other;
    other.Add(0, 50, 3, 2);
    other.Add(0, 2, 3, 9);
    EXPECT_EQ(other.Quantize(254), (Bytes{0, 8, 12, 0, 200, 12}));
}

TEST(ColorQuantizerTest, StopsAtTheWantedCountWithTheLargestErrorsSplitFirst) {
    Histogram h;
    // Two tight clusters far apart and one lone cell: two colours take the clusters' halves apart.
    h.Add(0, 0, 0, 100);
    h.Add(1, 0, 0, 100);
    h.Add(60, 60, 60, 100);
    h.Add(61, 60, 60, 100);
    EXPECT_EQ(h.Quantize(2).size(), 6u);
    const Bytes four = h.Quantize(4);
    ASSERT_EQ(four.size(), 12u);
    EXPECT_EQ(h.Quantize(300).size(), 12u);

    // Large pixel counts keep exact means (moments beyond 32 bits).
    Histogram big;
    big.Add(63, 63, 63, 4000000000u);
    big.Add(62, 63, 63, 4000000000u);
    EXPECT_EQ(big.Quantize(2), (Bytes{248, 252, 252, 252, 252, 252}));
}

TEST(ColorQuantizerTest, FramesFillTheHistogram) {
    Histogram h;
    CFrame frame;
    frame.Create(3, 1, 24);
    const Bytes pixels = {4, 8, 12, 5, 9, 13, 255, 255, 255};
    std::copy(pixels.begin(), pixels.end(), frame.GetPixels());
    AddFrameToHistogram(h.cells.data(), frame);
    EXPECT_EQ(h.cells[1 * 4096 + 2 * 64 + 3], 2u);
    EXPECT_EQ(h.cells[kColorHistogramSize - 1], 1u);
    ClearColorHistogram(h.cells.data());
    EXPECT_EQ(h.cells[1 * 4096 + 2 * 64 + 3], 0u);
}

namespace {

// Black at 1, white at 2, mid grey at 3; entry 0 is never chosen.
void GreyPalette(CPalette& palette, bool withGrey) {
    palette.SetKind(kPaletteRgb);
    for (int i = 0; i < 256; ++i) {
        palette.SetEntry(i, 0, 0, 0);
    }
    palette.SetEntry(0, 128, 128, 128);
    palette.SetEntry(2, 255, 255, 255);
    palette.SetEntry(3, withGrey ? 128 : 0, withGrey ? 128 : 0, withGrey ? 128 : 0);
}

}  // namespace

TEST(ErrorDiffusionDitherTest, ExactColoursCarryNoError) {
    CPalette palette;
    GreyPalette(palette, true);
    CErrorDiffusionDither dither;
    dither.Init(4, 0.5f, &palette, nullptr);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(dither.DitherToPalette(128 / 255.0f, 128 / 255.0f, 128 / 255.0f), 3) << i;
    }
}

TEST(ErrorDiffusionDitherTest, ChoicesTooFarFromTheIncomingColourAreMadeAgain) {
    // Without a grey entry, mid grey comes out white; the carried error would make the next one
    // black, more than 0.5 from grey, so it is chosen again from grey and is white too.
    CPalette palette;
    GreyPalette(palette, false);
    CErrorDiffusionDither dither;
    dither.Init(4, 0.5f, &palette, nullptr);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(dither.DitherToPalette(0.5f, 0.5f, 0.5f), 2) << i;
    }
}

TEST(ErrorDiffusionDitherTest, ErrorSpreadsToTheRightAndBelow) {
    struct Case {
        int column;  // the one pixel of the first row that leaves an error
        float below[3];
    };
    const float e = 0.16f;
    const Case cases[] = {
        {0, {e * 5 / 16, e * 1 / 16, 0}},  // first column: nothing below-left
        {1, {e * 3 / 16, e * 5 / 16, e * 1 / 16}},
        {2, {e * 7 / 16, e * 3 / 16, e * 5 / 16}},  // last column: nothing below-right, the rest wraps on
    };
    for (const Case& c : cases) {
        CErrorDiffusionDither dither;
        dither.Init(3, 0.5f, nullptr, nullptr);
        for (int x = 0; x < 3; ++x) {
            float r = 0.5f;
            float g = 0.5f;
            float b = 0.5f;
            dither.PrepareColor(&r, &g, &b);
            if (x == c.column) {
                r += e;
                g += e;
                b += e;
            }
            EXPECT_FALSE(dither.DiffuseError(&r, &g, &b));
        }
        for (int x = 0; x < 3; ++x) {
            float r = 0.5f;
            float g = 0.5f;
            float b = 0.5f;
            dither.PrepareColor(&r, &g, &b);
            EXPECT_NEAR(0.5f - r, c.below[x], 1e-6) << c.column << ", " << x;
            EXPECT_FALSE(dither.DiffuseError(&r, &g, &b));
        }
    }
}
