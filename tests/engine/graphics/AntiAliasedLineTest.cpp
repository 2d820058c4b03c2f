// Anti-aliased lines: the worked examples per format, direction independence, single points,
// far-away end points, and clipping that keeps every written pixel inside frames and proxies.
#include "engine/graphics/AntiAliasedLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Palette.h"
#include "engine/graphics/ProxyFrame.h"

namespace {

// Fills w * h * (bits / 8) bytes from the start of the pixels with fill, so each test starts from
// a known background.
std::unique_ptr<CFrame> Frame(int w, int h, int bits, uint8_t fill) {
    auto frame = std::make_unique<CFrame>();
    frame->Create(w, h, bits);
    std::memset(frame->GetPixels(), fill, static_cast<size_t>(w) * h * (bits / 8));
    return frame;
}

uint32_t Pixel16(const CFrame& f, int x, int y) {
    // The byte offset is 2 * (y * pitch + x), so pitch is read in pixels here; pixel (3, 1) of a
    // 40-wide frame sits at byte 86. The value is read low byte first.
    const uint8_t* p = f.GetPixels() + 2 * (static_cast<size_t>(y) * f.GetPitch() + x);
    return static_cast<uint32_t>(p[0] | p[1] << 8);
}

std::vector<uint8_t> Bytes(const CFrame& f) {
    // Copies width * height * bytes-per-pixel bytes, so two frames of the same size compare byte
    // for byte.
    return {f.GetPixels(), f.GetPixels() + static_cast<size_t>(f.GetWidth()) * f.GetHeight() * f.GetBytesPerPixel()};
}

// The 16-bit blend of a destination pixel toward the line colour with weights out of 32 and 64.
uint32_t Blend16(uint32_t d, uint32_t l, int w5, int w6) {
    // Moves channel dc toward lc by w / 2^shift of their difference. For white over black at full
    // weight: red 31 * 31 >> 5 = 30, green 63 * 63 >> 6 = 62, so even a full-weight pixel falls
    // just short of white.
    const auto ch = [](int dc, int lc, int w, int shift) { return dc + (((lc - dc) * w) >> shift); };
    // Red is taken from bits 11 and up, green from the 6 bits at bit 5, and blue from the low 5
    // bits, and each is put back in the same place.
    return static_cast<uint32_t>(ch(static_cast<int>(d >> 11), static_cast<int>(l >> 11), w5, 5) << 11 |
                                 ch(static_cast<int>(d >> 5) & 63, static_cast<int>(l >> 5) & 63, w6, 6) << 5 |
                                 ch(static_cast<int>(d & 31), static_cast<int>(l & 31), w5, 5));
}

// Always opaque, so only the line's coverage sets the blend weight.
CColor Colour(int r, int g, int b) { return CColor(r, g, b, 255); }

// A flat line on a whole row covers only that row, at weights 31 and 63, from x = 10 through x =
// 30 inclusive; the rows above and below must stay black.
TEST(AntiAliasedLineTest, HorizontalSixteenBitLineBlendsOneRow) {
    auto frame = Frame(40, 30, 16, 0x00);
    const CColor white = Colour(255, 255, 255);
    frame->DrawAntiAliasedLine(10.0f, 20.0f, 30.0f, 20.0f, white);
    for (int x = 0; x < 40; ++x) {
        const uint32_t want = x >= 10 && x <= 30 ? Blend16(0, white.Get565(), 31, 63) : 0;
        EXPECT_EQ(Pixel16(*frame, x, 20), want) << x;
        EXPECT_EQ(Pixel16(*frame, x, 21), 0u) << x;
        EXPECT_EQ(Pixel16(*frame, x, 19), 0u) << x;
    }
}

// At y = 20.5 the coverage splits 127 and 128 out of 256 between rows 20 and 21. For blue 50: 50 *
// 127 / 256 = 24 and 50 * 128 / 256 = 25. Byte 0 is blue and byte 2 is red.
TEST(AntiAliasedLineTest, HalfwayTwentyFourBitLineSplitsBetweenTwoRows) {
    auto frame = Frame(40, 30, 24, 0x00);
    frame->DrawAntiAliasedLine(10.0f, 20.5f, 30.0f, 20.5f, Colour(200, 100, 50));
    const uint8_t* row20 = frame->GetPixels() + 3 * (20 * 40 + 15);
    const uint8_t* row21 = frame->GetPixels() + 3 * (21 * 40 + 15);
    EXPECT_EQ(row20[0], 50 * 127 / 256);
    EXPECT_EQ(row20[2], 200 * 127 / 256);
    EXPECT_EQ(row21[0], 50 * 128 / 256);
    EXPECT_EQ(row21[1], 100 * 128 / 256);
    EXPECT_EQ(row21[2], 200 * 128 / 256);
}

TEST(AntiAliasedLineTest, DirectionDoesNotMatter) {
    // A shallow line, a steep line, and a line whose end points come first right to left.
    const float lines[][4] = {{3.2f, 4.7f, 35.9f, 17.1f}, {5.5f, 1.25f, 12.0f, 28.75f}, {30, 2, 2, 27}};
    for (const auto& l : lines) {
        for (int bits : {16, 24}) {
            // The frames are filled with 0x21 rather than zero, so the blends start from a
            // non-black background.
            auto forward = Frame(40, 30, bits, 0x21);
            auto backward = Frame(40, 30, bits, 0x21);
            forward->DrawAntiAliasedLine(l[0], l[1], l[2], l[3], Colour(250, 10, 130));
            backward->DrawAntiAliasedLine(l[2], l[3], l[0], l[1], Colour(250, 10, 130));
            EXPECT_EQ(Bytes(*forward), Bytes(*backward)) << bits;
        }
    }
}

// A zero-length line at y = 6.5 covers pixels (4, 6) and (4, 7), and no other pixel may change.
TEST(AntiAliasedLineTest, SinglePointsDrawTheirOneOrTwoPixels) {
    auto frame = Frame(10, 10, 16, 0x00);
    const CColor white = Colour(255, 255, 255);
    frame->DrawAntiAliasedLine(4.0f, 6.5f, 4.0f, 6.5f, white);
    EXPECT_NE(Pixel16(*frame, 4, 6), 0u);
    EXPECT_NE(Pixel16(*frame, 4, 7), 0u);
    int drawn = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            drawn += Pixel16(*frame, x, y) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(drawn, 2);
}

TEST(AntiAliasedLineTest, FarAwayEndPointsAreClippedBeforeTheFixedPointConversion) {
    auto frame = Frame(40, 30, 16, 0x00);
    // Both end points lie a million pixels outside, yet every column of row 3 must still be drawn.
    frame->DrawAntiAliasedLine(-1.0e6f, 3.0f, 1.0e6f, 3.0f, Colour(255, 255, 255));
    for (int x = 0; x < 40; ++x) {
        EXPECT_NE(Pixel16(*frame, x, 3), 0u) << x;
    }
    auto other = Frame(40, 30, 16, 0x00);
    // This diagonal passes through (10, 10). The NaN line after it must return without changing
    // that pixel.
    other->DrawAntiAliasedLine(-40000.0f, -40000.0f, 50000.0f, 50000.0f, Colour(255, 255, 255));
    other->DrawAntiAliasedLine(NAN, 1.0f, 3.0f, 4.0f, Colour(255, 255, 255));
    EXPECT_NE(Pixel16(*other, 10, 10), 0u);
}

TEST(AntiAliasedLineTest, LinesAtTheLastColumnStayInsideTheFrame) {
    // A steep line at x = 39.5 spills into column 40, which does not exist.
    auto frame = Frame(40, 30, 24, 0x00);
    // The line straddles column 39 and column 40; only the part in column 39 may be written.
    frame->DrawAntiAliasedLine(39.5f, 0.0f, 39.5f, 29.0f, Colour(255, 255, 255));
    // Byte 3 * 39 is the first byte of pixel (39, 0).
    EXPECT_NE(frame->GetPixels()[3 * 39], 0);
}

TEST(AntiAliasedLineTest, ProxiesKeepEveryWrittenPixelInsideTheirClip) {
    auto frame = Frame(20, 20, 16, 0x00);
    CClippedProxyFrame proxy(frame.get());
    // The clip's right and bottom edges are exclusive: the loop below treats x = 8 and y = 8 as
    // outside.
    proxy.SetClipRect(CRect(2, 2, 8, 8));
    // Steep at x = 7.5 (spills into column 8) and flat at y = 7.5 (spills into row 8).
    proxy.DrawAntiAliasedLine(7.5f, 0.0f, 7.5f, 19.0f, Colour(255, 255, 255));
    proxy.DrawAntiAliasedLine(0.0f, 7.5f, 19.0f, 7.5f, Colour(255, 255, 255));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Any pixel outside the clip that is not zero means the proxy wrote past its clip.
            if (x < 2 || x >= 8 || y < 2 || y >= 8) {
                ASSERT_EQ(Pixel16(*frame, x, y), 0u) << x << ", " << y;
            }
        }
    }
    // Pixel (7, 4) lies inside the clip and gets the left half of the steep line at 7.5.
    EXPECT_NE(Pixel16(*frame, 7, 4), 0u);

    auto target = Frame(20, 20, 16, 0x00);
    COffsetClippedProxyFrame offset(target.get());
    // The offset is subtracted: the line at proxy x = 9.5 lands at 4.5 on the target, splitting
    // between columns 4 and 5. Column 5, and proxy rows 5 to 9 mapped to target rows 0 to 4,
    // decide what may be written.
    offset.SetOffset(5, 5);
    offset.SetClipRect(CRect(5, 5, 10, 10));
    offset.DrawAntiAliasedLine(9.5f, 5.0f, 9.5f, 9.0f, Colour(255, 255, 255));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Only target pixels with x and y both below 5 may change.
            if (x >= 5 || y >= 5) {
                ASSERT_EQ(Pixel16(*target, x, y), 0u) << x << ", " << y;
            }
        }
    }
    // Pixel (4, 2) is proxy (9, 7), inside the clip and on the line.
    EXPECT_NE(Pixel16(*target, 4, 2), 0u);
}

TEST(AntiAliasedLineTest, ThirtyTwoBitFramesBlendAsTwentyFourBitOnesAndKeepTheirFourthByte) {
    auto deep = Frame(10, 10, 32, 0x00);
    auto wide = Frame(10, 10, 24, 0x00);
    deep->DrawAntiAliasedLine(1.0f, 1.3f, 8.0f, 6.7f, Colour(255, 120, 40));
    wide->DrawAntiAliasedLine(1.0f, 1.3f, 8.0f, 6.7f, Colour(255, 120, 40));
    int drawn = 0;
    // Index i walks the 100 pixels in order, assuming rows follow each other without padding. The
    // first three bytes must match the 24-bit frame, and the fourth must keep its fill of 0.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(0, std::memcmp(deep->GetPixels() + 4 * i, wide->GetPixels() + 3 * i, 3)) << i;
        EXPECT_EQ(deep->GetPixels()[4 * i + 3], 0) << i;
        // Counts pixels whose red byte (byte 2) changed.
        drawn += deep->GetPixels()[4 * i + 2] != 0 ? 1 : 0;
    }
    EXPECT_GT(drawn, 8);
}

// Keeps the process-wide palette tables the 8-bit test fills, and puts them back afterwards.
class SavedPaletteTables {
public:
    // Copies the inverse table and the six channel tables before the test changes them.
    SavedPaletteTables() {
        saved.Copy(InvColorTable15);
        std::memcpy(red, GamePaletteRed, sizeof red);
        std::memcpy(green, GamePaletteGreen, sizeof green);
        std::memcpy(blue, GamePaletteBlue, sizeof blue);
        std::memcpy(c5, ChannelTable5, sizeof c5);
        std::memcpy(g555, GreenTable555, sizeof g555);
        std::memcpy(r555, RedTable555, sizeof r555);
    }
    ~SavedPaletteTables() {
        // If the inverse table had no data at first, it is freed rather than copied back.
        if (saved.HasData()) {
            InvColorTable15.Copy(saved);
        } else {
            InvColorTable15.Free();
        }
        std::memcpy(GamePaletteRed, red, sizeof red);
        std::memcpy(GamePaletteGreen, green, sizeof green);
        std::memcpy(GamePaletteBlue, blue, sizeof blue);
        std::memcpy(ChannelTable5, c5, sizeof c5);
        std::memcpy(GreenTable555, g555, sizeof g555);
        std::memcpy(RedTable555, r555, sizeof r555);
    }
    // Copying is removed so that only one object can restore the tables.
    SavedPaletteTables(const SavedPaletteTables&) = delete;
    SavedPaletteTables& operator=(const SavedPaletteTables&) = delete;

private:
    CPalette saved;
    // Each array holds 256 entries, and the memcpy calls use their sizes for both directions.
    uint32_t red[256], green[256], blue[256], c5[256], g555[256], r555[256];
};

TEST(AntiAliasedLineTest, EightBitLinesBlendThroughThePaletteAndStartAtWholePixels) {
    const SavedPaletteTables keep;
    // A grey palette: entry i is (i, i, i); the inverse table maps a 15-bit grey back to its index.
    for (int i = 0; i < 256; ++i) {
        GamePaletteRed[i] = GamePaletteGreen[i] = GamePaletteBlue[i] = static_cast<uint32_t>(i);
        // Rounds i to 5 bits: i = 128 gives floor(15.56 + 0.5) = 16.
        const auto c5 = static_cast<uint32_t>(std::floor(i * 31.0 / 255.0 + 0.5));
        ChannelTable5[i] = c5;
        GreenTable555[i] = c5 << 5;
        RedTable555[i] = c5 << 10;
    }
    InvColorTable15.SetKind(kPaletteInverse15);
    for (int c = 0; c < 32768; ++c) {
        // Every palette entry is grey, so only the low 5 bits (blue) pick the index: ((c & 31) *
        // 255 + 15) / 31, so 31 maps to 255 and 0 to 0.
        InvColorTable15.GetData()[c] = static_cast<uint8_t>(((c & 31) * 255 + 15) / 31);
    }
    CColor line;
    // In the grey palette, index 255 is white.
    line.SetFromIndex(255);
    auto a = Frame(40, 30, 8, 0);
    auto b = Frame(40, 30, 8, 0);
    // Same-length lines with fractional and with whole end points must give identical bytes, which
    // shows the 8-bit path drops the fractions.
    a->DrawAntiAliasedLine(10.7f, 20.7f, 30.2f, 20.7f, line);
    b->DrawAntiAliasedLine(10.0f, 20.0f, 30.0f, 20.0f, line);
    EXPECT_EQ(Bytes(*a), Bytes(*b));
    const int grey = 255 * 255 / 256;  // 254, then through 5 bits: 31 -> 255
    // The blended grey's red, green and blue 15-bit parts are added and looked up in the inverse
    // table, the way an 8-bit blend turns a colour back into an index.
    const uint8_t expected = InvColorTable15.GetData()[RedTable555[grey] + GreenTable555[grey] + ChannelTable5[grey]];
    EXPECT_EQ(a->GetPixels()[20 * 40 + 10], expected);
    EXPECT_EQ(a->GetPixels()[20 * 40 + 30], expected);
    // A line on a whole row gives the row below weight 0, so it stays unchanged.
    EXPECT_EQ(a->GetPixels()[21 * 40 + 20], 0) << "weight 0";
    // Column 31 lies past the line's end point.
    EXPECT_EQ(a->GetPixels()[20 * 40 + 31], 0);
}

}  // namespace
