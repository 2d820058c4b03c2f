/*
 * Checks CFrame's pixel drawing and queries at 8, 16, 24 and 32 bits per pixel, comparing stored
 * bytes with hand-computed values and with ReferenceBlend, a per-channel model of the 16-bit
 * translucent blend. Run-length frames are built by hand with SetPlane, which installs a one-row
 * block per layer, and are queried through HitTest, GetPixelValue and GetPixelColor.
 * GamePaletteScope and PlainRoutinesScope change global state for their lifetime and undo it on
 * exit. Tests that need a game palette or the plain routines must hold one of them, and
 * RemapsAndTints relies on there being no palette before its scope opens.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/Cpu.h"
#include "engine/core/LittleEndian.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/RunLengthEncoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes pitch times height times bytes per pixel as the size, treating the pitch as a count of
// pixels; a 4 x 2 frame at 8 bits gives 8 bytes.
Bytes PixelBytes(const CFrame& frame) {
    const size_t size = static_cast<size_t>(frame.GetPitch()) * frame.GetHeight() * frame.GetBytesPerPixel();
    return Bytes(frame.GetPixels(), frame.GetPixels() + size);
}

// Reads the two bytes at (x, y) as a little-endian value.
uint16_t Pixel16(const CFrame& frame, int x, int y) { return le::Get16(frame.PixelAddress(x, y)); }

// Installs a one-row run-length block made of the codes as the frame's block of that layer.
void SetPlane(CFrame& frame, int layer, const Bytes& codes) {
    // The block begins with its own total length as a 32-bit little-endian word, so four bytes are
    // added to the codes; 7 codes make a block of 11.
    uint8_t* block = CFrame::AllocateBlock(codes.size() + 4);
    le::Put32(block, static_cast<uint32_t>(codes.size() + 4));
    std::memcpy(block + 4, codes.data(), codes.size());
    // Row table of two entries; row 0's codes start at offset 4, just past the length word.
    int32_t* rows = CFrame::AllocateRowTable(2);
    rows[0] = 4;
    frame.SetBlock(layer, block, rows);
}

// The game palette as an 8-bit display has it, for the tests that need one.
class GamePaletteScope {
public:
    // Entry i becomes the grey (i, i, i), so an index and each channel of its colour have the same
    // value; the cached-index and tint expectations below depend on that.
    GamePaletteScope() {
        CPalette& palette = GetGamePalette();
        palette.SetKind(kPaletteRgb);
        for (int i = 0; i < 256; ++i) {
            palette.SetEntry(i, i, i, i);
        }
    }
    // Freeing on exit leaves later tests with no game palette.
    ~GamePaletteScope() { GetGamePalette().Free(); }
};

// The blend written out per channel: arithmetic shifts round toward minus infinity.
uint16_t ReferenceBlend(uint16_t d, uint16_t s, int a) {
    // Each channel moves from the destination toward the source by scale / 2^bits of their
    // difference. At alpha 128, red from 0 to 31: scale 16, (16 * 31) >> 5 = 15; from 31 to 0: 31
    // + (-496 >> 5) = 31 - 16 = 15.
    const auto channel = [&](int shift, int mask, int scale, int bits) {
        const int dc = (d >> shift) & mask;
        const int sc = (s >> shift) & mask;
        return (dc + ((scale * (sc - dc)) >> bits)) << shift;
    };
    // Red sits at bit 11, green at bit 5 and blue at bit 0; alpha keeps 5 bits for red and blue
    // and 6 for green.
    return static_cast<uint16_t>(channel(11, 31, a >> 3, 5) | channel(5, 63, a >> 2, 6) | channel(0, 31, a >> 3, 5));
}

class PlainRoutinesScope {
public:
    // The destructor restores false even when an assertion inside the scope ends the test early.
    explicit PlainRoutinesScope(bool plain) { SetForcePlainRoutines(plain); }
    ~PlainRoutinesScope() { SetForcePlainRoutines(false); }
};

}  // namespace

TEST(FramePixelsTest, LinesPlotBothEnds) {
    CFrame frame;
    frame.Create(4, 2, 8);
    CColor color(10, 10, 10, 255);
    // An 8-bit frame receives the colour's index, so the bytes below are 9 whatever the RGB
    // values.
    color.SetFromIndex(9);
    // From (0,0) to (3,1): x 0 and 1 on row 0, x 2 and 3 on row 1, both end points plotted.
    frame.DrawLine(0, 0, 3, 1, color);
    EXPECT_EQ(PixelBytes(frame), (Bytes{9, 9, 0, 0, 0, 0, 9, 9}));
    CFrame dot;
    dot.Create(2, 2, 8);
    dot.DrawLine(1, 1, 1, 1, color);
    EXPECT_EQ(PixelBytes(dot), (Bytes{0, 0, 0, 9}));
}

TEST(FramePixelsTest, SixteenBitFillRectAtFullAndNoAlpha) {
    CFrame frame;
    frame.Create(3, 2, 16);
    frame.FillWithByte(0x21);
    const Bytes before = PixelBytes(frame);
    // Alpha 0 leaves every byte as it was.
    frame.FillRect(CRect(0, 0, 3, 2), CColor(255, 0, 0, 0));
    EXPECT_EQ(PixelBytes(frame), before);
    const CColor red(255, 0, 0, 255);
    // The rectangle runs past the right edge and is clipped; right and bottom are exclusive, so
    // only (1,0) and (2,0) change.
    frame.FillRect(CRect(1, 0, 5, 1), red);
    EXPECT_EQ(Pixel16(frame, 0, 0), 0x2121);
    EXPECT_EQ(Pixel16(frame, 1, 0), red.Get565());
    EXPECT_EQ(Pixel16(frame, 2, 0), red.Get565());
    EXPECT_EQ(Pixel16(frame, 2, 1), 0x2121);
}

TEST(FramePixelsTest, TranslucentFillsMatchInBothVariants) {
    std::mt19937 random(7);
    for (int alpha : {1, 8, 100, 128, 200, 254}) {
        for (int width : {1, 3, 7, 8, 9, 17, 33}) {
            CFrame frame;
            frame.Create(width, 3, 16);
            // Random bytes for width x 3 pixels at 2 bytes each.
            for (int i = 0; i < width * 3 * 2; ++i) {
                frame.GetPixels()[i] = static_cast<uint8_t>(random());
            }
            const Bytes start = PixelBytes(frame);
            const CColor color(static_cast<int>(random() & 255), static_cast<int>(random() & 255),
                               static_cast<int>(random() & 255), alpha);
            Bytes results[2];
            for (bool plain : {false, true}) {
                PlainRoutinesScope scope(plain);
                // Each pass restores the same start, so both variants blend identical input.
                std::memcpy(frame.GetPixels(), start.data(), start.size());
                frame.FillRect(CRect(0, 0, width, 3), color);
                results[plain ? 1 : 0] = PixelBytes(frame);
            }
            EXPECT_EQ(results[0], results[1]) << alpha << ", " << width;
            for (int i = 0; i < width * 3; ++i) {
                const uint16_t d = le::Get16(start.data() + 2 * i);
                // The plain result must also match the model pixel by pixel.
                ASSERT_EQ(le::Get16(results[1].data() + 2 * i), ReferenceBlend(d, color.Get565(), alpha));
            }
        }
    }
    // A brighter colour at alpha 255 - 1 stops one step short of it.
    CFrame frame;
    // From black: red and blue scale 254 >> 3 = 31, (31 * 31) >> 5 = 30; green 254 >> 2 = 63, (63
    // * 63) >> 6 = 62.
    frame.Create(1, 1, 16);
    frame.FillRect(CRect(0, 0, 1, 1), CColor(255, 255, 255, 254));
    EXPECT_EQ(Pixel16(frame, 0, 0), (30 << 11) | (62 << 5) | 30);
}

// A 32-bit frame shows every fill, rectangle, line and tint as a 16-bit one does, within the
// 16-bit frame's rounding.
TEST(FramePixelsTest, ThirtyTwoBitFramesDrawAsSixteenBitOnes) {
    uint8_t brighter[256];
    uint8_t darker[256];
    for (int i = 0; i < 256; ++i) {
        // Tint tables: i maps to 1.5 i capped at 255, or to i / 2.
        brighter[i] = static_cast<uint8_t>(std::min(i * 3 / 2, 255));
        darker[i] = static_cast<uint8_t>(i / 2);
    }
    struct Case {
        const char* name;
        void (*draw)(CFrame&, const uint8_t*, const uint8_t*);
        // With 12, green gets 12 / 2 + 2 = 8, since 6-bit green is quantised in steps of 4 against
        // 8 for red and blue.
        int tolerance = 12;  // red and blue; green half of it
    };
    const Case cases[] = {
        {"fill", [](CFrame& f, const uint8_t*, const uint8_t*) { f.Fill(CColor(200, 100, 50, 255)); }},
        {"opaque rectangle",
         [](CFrame& f, const uint8_t*, const uint8_t*) { f.FillRect(CRect(1, 1, 6, 4), CColor(20, 220, 90, 255)); }},
        {"translucent rectangle",
         [](CFrame& f, const uint8_t*, const uint8_t*) {
             // Runs past the left and bottom edges of the 8 x 6 frame to exercise clipping at both
             // depths.
             f.FillRect(CRect(-3, 0, 5, 9), CColor(250, 250, 250, 100));
             f.FillRect(CRect(2, 2, 8, 5), CColor(0, 0, 0, 180));
         }},
        {"cleared rectangle", [](CFrame& f, const uint8_t*, const uint8_t*) { f.ClearRect(CRect(2, 1, 7, 3)); }},
        {"line", [](CFrame& f, const uint8_t*, const uint8_t*) { f.DrawLine(-2, 0, 9, 5, CColor(255, 255, 0, 255)); }},
        {"anti-aliased line",
         [](CFrame& f, const uint8_t*, const uint8_t*) {
             f.DrawAntiAliasedLine(0.5f, 0.3f, 7.2f, 4.6f, CColor(255, 0, 255, 255));
         },
         // 16-bit lines weigh in 32 steps, the others in 256
         16},
        {"tints",
         [](CFrame& f, const uint8_t* up, const uint8_t* down) {
             f.RemapRect(CRect(0, 0, 4, 6), up);
             f.RemapRect(CRect(4, 0, 8, 6), down);
         }},
    };
    // The tints case needs a game palette at both depths.
    GamePaletteScope palette;
    for (const Case& c : cases) {
        CFrame frames[2];
        for (int i = 0; i < 2; ++i) {
            frames[i].Create(8, 6, i == 0 ? 16 : 32);
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 8; ++x) {
                    // A gradient: red 0 to 210 across, green 0 to 200 down, blue 128.
                    frames[i].SetPixelColor(x, y, CColor(30 * x, 40 * y, 128, 255));
                }
            }
            c.draw(frames[i], brighter, darker);
        }
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                CColor sixteen;
                CColor deep;
                ASSERT_TRUE(frames[0].GetPixelColor(x, y, &sixteen));
                ASSERT_TRUE(frames[1].GetPixelColor(x, y, &deep));
                EXPECT_NEAR(deep.GetRed(), sixteen.GetRed(), c.tolerance) << c.name << " at " << x << ", " << y;
                EXPECT_NEAR(deep.GetGreen(), sixteen.GetGreen(), c.tolerance / 2 + 2)
                    << c.name << " at " << x << ", " << y;
                EXPECT_NEAR(deep.GetBlue(), sixteen.GetBlue(), c.tolerance) << c.name << " at " << x << ", " << y;
            }
        }
    }
    // A fill's pixels are opaque; a translucent rectangle keeps each pixel's own alpha byte.
    CFrame frame;
    frame.Create(2, 1, 32);
    frame.Fill(CColor(1, 2, 3, 255));
    // 32-bit pixels are stored blue, green, red, alpha.
    EXPECT_EQ(PixelBytes(frame), (Bytes{3, 2, 1, 255, 3, 2, 1, 255}));
    frame.PixelAddress(1, 0)[3] = 7;
    frame.FillRect(CRect(0, 0, 2, 1), CColor(255, 255, 255, 128));
    // Matches d + ((128 * (s - d)) >> 8): blue 3 + 126 = 129, green 2 + 126 = 128, red 1 + 127 =
    // 128.
    EXPECT_EQ(PixelBytes(frame), (Bytes{129, 128, 128, 255, 129, 128, 128, 7}));
}

TEST(FramePixelsTest, DrawingLeavesRunLengthFramesAlone) {
    CFrame coded;
    coded.Create(4, 2, 8);
    coded.FillWithByte(5);
    ASSERT_TRUE(RunLengthEncodeFrame(coded, 0, 8, false));
    // The block's first four bytes hold its length, which sizes the copy.
    const Bytes block(coded.GetPixels(), coded.GetPixels() + le::Get32(coded.GetPixels()));
    CColor color(1, 1, 1, 255);
    // Each drawing call below must leave the encoded bytes untouched.
    coded.SetPixelColor(0, 0, color);
    coded.Fill(color);
    coded.FillWithByte(1);
    coded.Clear();
    coded.FillRect(CRect(0, 0, 4, 2), color);
    coded.DrawLine(0, 0, 3, 1, color);
    EXPECT_EQ(Bytes(coded.GetPixels(), coded.GetPixels() + block.size()), block);
}

TEST(FramePixelsTest, RawPixelValuesAndColours) {
    CFrame frame;
    frame.Create(2, 1, 24);
    frame.GetPixels()[0] = 1;
    frame.GetPixels()[1] = 2;
    frame.GetPixels()[2] = 3;
    // With offset -1 the first stored pixel sits at x = -1, and x = 1 lies past the right edge.
    frame.SetOffset(-1, 0);
    // The three stored bytes read as a little-endian value; outside the frame the value is 0.
    EXPECT_EQ(frame.GetPixelValue(-1, 0), 0x30201u);
    EXPECT_EQ(frame.GetPixelValue(1, 0), 0u);
    // True at -1, whose bytes are non-zero; false at 0, whose bytes are all zero.
    EXPECT_TRUE(frame.HitTest(-1, 0));
    EXPECT_FALSE(frame.HitTest(0, 0));
    CColor color;
    // 24-bit bytes are blue, green, red, so 1, 2, 3 read back as red 3, blue 1, opaque.
    ASSERT_TRUE(frame.GetPixelColor(-1, 0, &color));
    EXPECT_EQ(color, CColor(3, 2, 1, 255));
    // A miss returns false and clears the colour to all zeros.
    EXPECT_FALSE(frame.GetPixelColor(5, 0, &color));
    EXPECT_EQ(color, CColor(0, 0, 0, 0));

    CFrame frame16;
    frame16.Create(1, 1, 16);
    le::Put16(frame16.GetPixels(), 0xFFFF);
    ASSERT_TRUE(frame16.GetPixelColor(0, 0, &color));
    // Channels widen by a left shift without filling the low bits: 31 << 3 = 248, 63 << 2 = 252.
    EXPECT_EQ(color, CColor(248, 252, 248, 255));
}

TEST(FramePixelsTest, BandedRunLengthQueriesWalkEveryPlane) {
    // One 15-pixel row: skip 10, literal 5 in block 0; layer 4 covers column 2 with a fill of 2.
    CFrame frame;
    frame.SetSize(15, 1);
    frame.SetFlags(kFrame8Bit | kFrameStorageBanded | kFrameRunLength);
    SetPlane(frame, 0, {0x8A, 0x45, 1, 2, 3, 4, 5});
    SetPlane(frame, 4, {0x82, 0x02, 7, 0x80 | 11});
    for (int x = 0; x < 15; ++x) {
        // Block 0's literal covers columns 10 to 14; layer 4's fill covers 2 and 3.
        const bool covered = x >= 10 || x == 2 || x == 3;
        EXPECT_EQ(frame.HitTest(x, 0), covered) << x;
        // A covered run-length pixel reports 0xFFFFFFFF rather than its code; an uncovered one
        // reports 0.
        EXPECT_EQ(frame.GetPixelValue(x, 0), covered ? 0xFFFFFFFFu : 0u) << x;
    }
    EXPECT_FALSE(frame.HitTest(15, 0));
    GamePaletteScope palette;
    CColor color;
    ASSERT_TRUE(frame.GetPixelColor(12, 0, &color));
    // Column 12 holds the third literal value; with the grey palette the cached index equals it.
    EXPECT_EQ(color.GetCachedIndex(), 3);
    ASSERT_TRUE(frame.GetPixelColor(3, 0, &color));
    EXPECT_EQ(color.GetCachedIndex(), 7);
    ASSERT_TRUE(frame.GetPixelColor(0, 0, &color));
    EXPECT_EQ(color.GetCachedIndex(), 0);
}

TEST(FramePixelsTest, LayeredRunLengthColoursTakeTheirAlphaPlane) {
    // Four pixels: block 0 opaque at column 0; layer 4 a literal at 1-2 and a fill at 3, with alphas.
    CFrame frame;
    frame.SetSize(4, 1);
    frame.SetFlags(kFrame16Bit | kFrameStorageLayered | kFrameRunLength);
    SetPlane(frame, 0, {0x41, 0x1F, 0x00, 0x83});
    SetPlane(frame, 4, {0x81, 0x42, 0x00, 0xF8, 0xE0, 0x07, 0x01, 0x00, 0xF8});
    // Layer 3 supplies the alphas seen at columns 1 to 3.
    SetPlane(frame, 3, {128, 0, 64});
    CColor color;
    ASSERT_TRUE(frame.GetPixelColor(0, 0, &color));
    EXPECT_EQ(color, CColor(0, 0, 248, 255));
    ASSERT_TRUE(frame.GetPixelColor(1, 0, &color));
    EXPECT_EQ(color, CColor(248, 0, 0, 128));
    // Alpha 0 is transparent.
    ASSERT_TRUE(frame.GetPixelColor(2, 0, &color));
    EXPECT_EQ(color, CColor(0, 0, 0, 0));
    ASSERT_TRUE(frame.GetPixelColor(3, 0, &color));
    EXPECT_EQ(color, CColor(248, 0, 0, 64));
    for (int x = 0; x < 4; ++x) {
        // Coverage comes from the codes, not the alpha, so column 2 hits even at alpha 0.
        EXPECT_TRUE(frame.HitTest(x, 0)) << x;
    }
    EXPECT_EQ(frame.GetPixelValue(2, 0), 0xFFFFFFFFu);
}

TEST(FramePixelsTest, RunLengthWalksStopAtTheBlockEnd) {
    // Codes claiming more pixels than the block holds cover nothing past its end.
    CFrame frame;
    frame.SetSize(40, 1);
    frame.SetFlags(kFrame8Bit | kFrameStorageBanded | kFrameRunLength);
    // A literal of five with only two bytes behind it.
    SetPlane(frame, 0, {0x45, 1, 2});
    EXPECT_FALSE(frame.HitTest(0, 0));
    EXPECT_FALSE(frame.HitTest(30, 0));
}

TEST(FramePixelsTest, VisibleBoundsAndPixels) {
    CFrame frame;
    frame.Create(4, 4, 8);
    CRect bounds;
    frame.GetVisibleBounds(&bounds);
    // Nothing visible gives the empty rectangle at the origin.
    EXPECT_EQ(bounds, CRect(0, 0, 0, 0));
    EXPECT_FALSE(frame.HasVisiblePixels());
    *frame.PixelAddress(2, 1) = 4;
    frame.GetVisibleBounds(&bounds);
    // Right and bottom are exclusive: one pixel at (2,1) gives (2,1,3,2).
    EXPECT_EQ(bounds, CRect(2, 1, 3, 2));
    EXPECT_TRUE(frame.HasVisiblePixels());

    // 32 bits count alpha only; offsets play no part.
    CFrame frame32;
    frame32.Create(5, 3, 32);
    frame32.SetOffset(-2, -2);
    // Blue 255 at alpha 0 is not visible; the alphas at (1,1) and (4,2) give (1,1,5,3) in stored
    // coordinates, ignoring the offset.
    frame32.PixelAddress(0, 0)[0] = 255;
    frame32.PixelAddress(4, 2)[3] = 1;
    frame32.PixelAddress(1, 1)[3] = 9;
    frame32.GetVisibleBounds(&bounds);
    EXPECT_EQ(bounds, CRect(1, 1, 5, 3));
    EXPECT_TRUE(frame32.HasVisiblePixels());

    for (int bits : {16, 24}) {
        CFrame other;
        other.Create(3, 3, bits);
        EXPECT_FALSE(other.HasVisiblePixels());
        // At 16 and 24 bits a single non-zero byte counts as visible.
        other.PixelAddress(1, 2)[1] = 1;
        EXPECT_TRUE(other.HasVisiblePixels()) << bits;
        other.GetVisibleBounds(&bounds);
        EXPECT_EQ(bounds, CRect(1, 2, 2, 3));
    }
}

TEST(FramePixelsTest, RemapsAndTints) {
    uint8_t identity[256];
    uint8_t brighter[256];
    uint8_t darker[256];
    for (int i = 0; i < 256; ++i) {
        identity[i] = static_cast<uint8_t>(i);
        brighter[i] = static_cast<uint8_t>(std::min(i * 3 / 2, 255));
        darker[i] = static_cast<uint8_t>(i / 2);
    }
    CFrame frame8;
    frame8.Create(2, 1, 8);
    frame8.GetPixels()[0] = 7;
    frame8.GetPixels()[1] = 9;
    frame8.RemapRect(CRect(0, 0, 2, 1), identity);
    EXPECT_EQ(PixelBytes(frame8), (Bytes{7, 9}));
    // 8-bit remaps index the table directly: 9 becomes 9 * 3 / 2 = 13.
    frame8.RemapRect(CRect(1, 0, 2, 1), brighter);
    EXPECT_EQ(PixelBytes(frame8), (Bytes{7, 13}));

    // Without a game palette (displays above 8 bits) there is nothing to tint by.
    CFrame frame24;
    frame24.Create(2, 1, 24);
    for (int i = 0; i < 6; ++i) {
        frame24.GetPixels()[i] = static_cast<uint8_t>(40 * i);
    }
    const Bytes start = PixelBytes(frame24);
    frame24.RemapRect(CRect(0, 0, 2, 1), brighter);
    EXPECT_EQ(PixelBytes(frame24), start);
    CFrame frame16;
    frame16.Create(1, 1, 16);
    frame16.RemapRect(CRect(0, 0, 1, 1), brighter);
    EXPECT_EQ(Pixel16(frame16, 0, 0), 0);

    GamePaletteScope palette;
    frame24.RemapRect(CRect(0, 0, 2, 1), identity);
    EXPECT_EQ(PixelBytes(frame24), start);
    // With the grey palette, pixel 0's channels 0, 40, 80 halve to 0, 20, 40.
    frame24.RemapRect(CRect(0, 0, 1, 1), darker);
    EXPECT_EQ(PixelBytes(frame24), (Bytes{0, 20, 40, 120, 160, 200}));
    // Pixel 1's 120, 160, 200 become 180, 240, and 300 capped at 255.
    frame24.RemapRect(CRect(1, 0, 2, 1), brighter);
    EXPECT_EQ(PixelBytes(frame24), (Bytes{0, 20, 40, 180, 240, 255}));

    // Brightening by 1.5 fills white at alpha 0.1 * 255; darkening by a half black at half alpha.
    frame16.RemapRect(CRect(0, 0, 1, 1), brighter);
    // Red from 0: scale 25 >> 3 = 3, (3 * 31) >> 5 = 2.
    EXPECT_EQ(Pixel16(frame16, 0, 0), ReferenceBlend(0, 0xFFFF, 25));
    le::Put16(frame16.GetPixels(), 0xFFFF);
    frame16.RemapRect(CRect(0, 0, 1, 1), darker);
    // Red from 31: scale 127 >> 3 = 15, (15 * -31) >> 5 rounds down to -15, leaving 16.
    EXPECT_EQ(Pixel16(frame16, 0, 0), ReferenceBlend(0xFFFF, 0, 127));
}
