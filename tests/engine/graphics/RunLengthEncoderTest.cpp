/*
 * Checks the run-length encoder in three ways: single rows encoded to byte codes, whole frames
 * rewritten in place into length-prefixed blocks, and the extra per-alpha blocks that 32-bit
 * frames get depending on the screen depth, plus the 5-6-5 dither. Row tests call
 * EncodeRunLengthRow directly. Frame tests call RunLengthEncodeFrame, then read the blocks through
 * BlockBytes or draw them back with Unpack. The fill threshold set by SetRunLengthFillThreshold is
 * global, so RowExamples puts it back to 8 before it ends. The inverse colour table used for 8-bit
 * screens is also global and exists only while an InverseTableScope lives.
 */
#include "engine/graphics/RunLengthEncoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/blit/BlitType.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/pixel/RunLengthRows.h"
#include "engine/graphics/Frame.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Encodes 8-bit pixels, one byte each, treating two pixels as equal only when their values match.
Bytes Row8(const Bytes& values) {
    Bytes out;
    EncodeRunLengthRow(values.data(), static_cast<int>(values.size()), 1, RunLengthEquality::kSameValue, out);
    return out;
}

// Each block starts with a 32-bit length that counts its own four bytes, so the result includes
// that header. For example, a block holding six bytes of codes reports 10.
Bytes BlockBytes(const uint8_t* block) {
    uint32_t length = 0;
    std::memcpy(&length, block, 4);
    return Bytes(block, block + length);
}

// Writes the four bytes in the blue, green, red, alpha order that the 32-bit expectations below
// use.
void Fill32(CFrame& frame, int x, int y, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha) {
    uint8_t* p = frame.PixelAddress(x, y);
    p[0] = blue;
    p[1] = green;
    p[2] = red;
    p[3] = alpha;
}

// Draws a run-length frame back into a raw frame of its depth.
void Unpack(CFrame& encoded, int bits, CFrame& raw) {
    raw.Create(encoded.GetWidth(), encoded.GetHeight(), bits);
    CRect all(0, 0, encoded.GetWidth(), encoded.GetHeight());
    // Drawing back through the default blit type checks the encoding against the decoder rather
    // than against fixed bytes.
    raw.DoBlit(&encoded, all, all, &GetDefaultBlit());
}

// The 15-bit inverse table of a palette of a few distinct colours, for the 8-bit screen rules.
class InverseTableScope {
public:
    // The entries only need to be varied enough to build an inverse table from. The table is built
    // into the global InvColorTable15 and freed by the destructor, so later tests start without
    // it.
    InverseTableScope() {
        palette.SetKind(kPaletteRgb);
        for (int i = 0; i < 256; ++i) {
            palette.SetEntry(i, i, (i * 7) & 255, (i * 13) & 255);
        }
        InvColorTable15.BuildInverseTable(&palette, kPaletteInverse15, 1, 256);
    }
    ~InverseTableScope() { InvColorTable15.Free(); }

private:
    CPalette palette;
};

}  // namespace

TEST(RunLengthEncoderTest, RowExamples) {
    // With threshold 8, a run needs more than eight equal pixels to become a fill, as the next two
    // rows show.
    SetRunLengthFillThreshold(8);
    // Traced: the three zeros give the skip 0x83, the nine 5s give the fill code 0x09 followed by
    // the value, and the final 7 gives a one-pixel literal 0x41 followed by 7.
    EXPECT_EQ(Row8({0, 0, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 7}), (Bytes{0x83, 0x09, 0x05, 0x41, 0x07}));
    // With only eight 5s the run is too short for a fill, so the 5s and the 7 join one literal of
    // nine pixels, 0x49.
    EXPECT_EQ(Row8({0, 0, 0, 5, 5, 5, 5, 5, 5, 5, 5, 7}), (Bytes{0x83, 0x49, 5, 5, 5, 5, 5, 5, 5, 5, 7}));
    // 200 transparent pixels split into skips of 127 and 73, because 127 is the most one skip code
    // holds.
    EXPECT_EQ(Row8(Bytes(200, 0)), (Bytes{0x80 | 127, 0x80 | 73}));
    // A fill holds at most 63 pixels, so 100 nines become fills of 63 and 37, each followed by the
    // value.
    EXPECT_EQ(Row8(Bytes(100, 9)), (Bytes{63, 9, 37, 9}));
    // A literal stops before a run that will be filled; skips end stretches.
    Bytes mixed = {1, 2};
    mixed.insert(mixed.end(), 10, 3);
    mixed.push_back(0);
    mixed.push_back(4);
    // Traced: a literal of 1 and 2, a fill of ten 3s, a skip of one for the 0, and a literal of
    // the 4.
    EXPECT_EQ(Row8(mixed), (Bytes{0x42, 1, 2, 10, 3, 0x81, 0x41, 4}));
    // 70 distinct values: literals are capped at 63.
    Bytes distinct(70);
    for (int i = 0; i < 70; ++i) {
        distinct[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
    }
    const Bytes codes = Row8(distinct);
    // The 70 pixels plus one header for each of the two literals, 63 then 7; the second header
    // sits at index 64.
    ASSERT_EQ(codes.size(), 72u);
    EXPECT_EQ(codes[0], 0x40 | 63);
    EXPECT_EQ(codes[64], 0x40 | 7);

    // With a threshold of 64 every visible pixel goes into literals.
    SetRunLengthFillThreshold(64);
    const Bytes literals = Row8(Bytes(100, 9));
    size_t covered = 0;
    // Steps over each literal header and its pixels. The low six bits hold the count and the top
    // two bits mark the code as a literal.
    for (size_t at = 0; at < literals.size(); at += 1 + (literals[at] & 0x3F)) {
        ASSERT_EQ(literals[at] & 0xC0, 0x40) << at;
        covered += literals[at] & 0x3F;
    }
    EXPECT_EQ(covered, 100u);
    // Restores the global threshold that the other tests assume.
    SetRunLengthFillThreshold(8);
}

TEST(RunLengthEncoderTest, SixteenBitRowsCompareWholePixels) {
    const uint16_t values[] = {0, 0x1234, 0x1234, 0x1234, 0x1234, 0x1234, 0x1234, 0x1234, 0x1234, 0x1234, 0x0034};
    Bytes out;
    // The last pixel 0x0034 shares its low byte with 0x1234 yet stays out of the fill, because
    // two-byte pixels are compared whole. Values are written low byte first.
    EncodeRunLengthRow(reinterpret_cast<const uint8_t*>(values), 11, 2, RunLengthEquality::kSameValue, out);
    EXPECT_EQ(out, (Bytes{0x81, 9, 0x34, 0x12, 0x41, 0x34, 0x00}));
}

TEST(RunLengthEncoderTest, EightAndSixteenBitFramesBecomeOneBlock) {
    for (int bits : {8, 16}) {
        CFrame frame;
        frame.Create(20, 3, bits);
        for (int i = 0; i < 20 * 3 * (bits / 8); ++i) {
            // Mixes zeros, repeated 6s and varied bytes so that skips, fills and literals all
            // appear.
            frame.GetPixels()[i] = static_cast<uint8_t>(i % 11 < 4 ? 0 : (i % 9 < 5 ? 6 : i));
        }
        frame.SetOffset(-4, -2);
        const Bytes raw(frame.GetPixels(), frame.GetPixels() + 20 * 3 * (bits / 8));
        // Encoding replaces the pixels with one block and sets new flags, but keeps the offset and
        // the width.
        ASSERT_TRUE(RunLengthEncodeFrame(frame, 1, 16, false));
        EXPECT_EQ(frame.GetFlags(), bits == 8 ? 0x2022u : 0x2044u);
        EXPECT_EQ(frame.GetOffsetX(), -4);
        EXPECT_EQ(frame.GetOffsetY(), -2);
        EXPECT_EQ(frame.GetWidth(), 20);
        // The first row's codes begin just after the four-byte length word.
        EXPECT_EQ(frame.GetRowOffsets()[0], 4);
        EXPECT_TRUE(IsWellFormedRunLengthPlane({frame.GetPixels(), frame.GetRowOffsets()}, 20, 3, bits / 8));
        CFrame back;
        Unpack(frame, bits, back);
        EXPECT_EQ(Bytes(back.GetPixels(), back.GetPixels() + raw.size()), raw) << bits;

        // A frame that is already encoded is refused the second time.
        EXPECT_FALSE(RunLengthEncodeFrame(frame, 1, 16, false));
    }
    CFrame empty;
    // A frame with no pixels counts as success and keeps flags 0.
    EXPECT_TRUE(RunLengthEncodeFrame(empty, 0, 8, false));
    EXPECT_EQ(empty.GetFlags(), 0u);
}

TEST(RunLengthEncoderTest, NarrowFramesFitTheirWorstCase) {
    // Width 1, every pixel visible and different: two bytes a pixel plus the length word.
    CFrame frame;
    // Width 1 is the worst case: every row needs a one-pixel literal, header plus pixel, so 700
    // rows take 1400 bytes after the length word.
    frame.Create(1, 700, 8);
    for (int y = 0; y < 700; ++y) {
        frame.GetPixels()[y] = static_cast<uint8_t>(1 + y % 255);
    }
    ASSERT_TRUE(RunLengthEncodeFrame(frame, 0, 8, false));
    EXPECT_EQ(BlockBytes(frame.GetPixels()).size(), 4u + 2 * 700);
    // The row bound is one header byte plus the pixel bytes: 2 for one 8-bit pixel, 5 for one
    // 32-bit pixel.
    EXPECT_EQ(MaxRunLengthRowBytes(1, 1), 2u);
    EXPECT_EQ(MaxRunLengthRowBytes(1, 4), 5u);

    CFrame frame16;
    frame16.Create(1, 600, 16);
    for (int y = 0; y < 600; ++y) {
        reinterpret_cast<uint16_t*>(frame16.GetPixels())[y] = static_cast<uint16_t>(y + 1);
    }
    ASSERT_TRUE(RunLengthEncodeFrame(frame16, 1, 16, false));
    // Two-byte pixels make each row a header plus two bytes, three bytes in all.
    EXPECT_EQ(BlockBytes(frame16.GetPixels()).size(), 4u + 3 * 600);
}

TEST(RunLengthEncoderTest, BandedFramesSplitByAlpha) {
    // Encoding a 32-bit frame for an 8-bit screen needs the inverse colour table, so it is kept
    // alive for the whole test.
    InverseTableScope table;
    CFrame frame;
    frame.Create(6, 1, 32);
    const uint8_t alphas[] = {255, 200, 150, 100, 50, 20};
    for (int x = 0; x < 6; ++x) {
        Fill32(frame, x, 0, static_cast<uint8_t>(10 * x + 5), 100, 200, alphas[x]);
    }
    // For an 8-bit screen only the fully opaque pixel stays in the main block, as a literal of its
    // four bytes, followed by a skip over the other five.
    ASSERT_TRUE(RunLengthEncodeFrame(frame, 0, 8, false));
    EXPECT_EQ(frame.GetFlags(), 0x2102u);
    EXPECT_EQ(BlockBytes(frame.GetPixels()), (Bytes{10, 0, 0, 0, 0x41, 5, 100, 200, 255, 0x85}));
    // Block 4 holds alpha 200, 3 holds 150, 2 holds 100, 1 holds 50; alpha 20 is dropped.
    const uint8_t* layers[] = {frame.GetLayer4Pixels(), frame.GetLayer3Pixels(), frame.GetLayer2Pixels(),
                               frame.GetLayer1Pixels()};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(layers[i], nullptr) << i;
        const Bytes codes = BlockBytes(layers[i]);
        ASSERT_EQ(codes.size(), 4u + 1 + 1 + 4 + 1) << i;
        // The pixel of layer i sits at x = i + 1, so each layer skips that many pixels, holds one
        // literal, and ends with a skip code.
        EXPECT_EQ(codes[4], 0x80 | (i + 1));
        EXPECT_EQ(codes[5], 0x41);
        EXPECT_EQ(codes[9], alphas[i + 1]);
    }

    CFrame faint;
    faint.Create(3, 2, 32);
    for (int i = 0; i < 6; ++i) {
        Fill32(faint, i % 3, i / 3, 50, 50, 50, 20);
    }
    // When every pixel is too faint for any layer, the main block is just two rows of three-pixel
    // skips and no layer blocks are made.
    ASSERT_TRUE(RunLengthEncodeFrame(faint, 0, 8, false));
    EXPECT_EQ(BlockBytes(faint.GetPixels()), (Bytes{6, 0, 0, 0, 0x83, 0x83}));
    EXPECT_EQ(faint.GetLayer1Pixels(), nullptr);
    EXPECT_EQ(faint.GetLayer4Pixels(), nullptr);
}

TEST(RunLengthEncoderTest, TwoLayerFramesForSixteenBitScreens) {
    CFrame frame;
    frame.Create(12, 1, 32);
    // Ten opaque pixels of one 5-6-5 colour (bytes differ below its precision), two translucent.
    for (int x = 0; x < 10; ++x) {
        // Blue alternates between 64 and 65, yet the ten pixels still form one fill of ten
        // carrying the first pixel's bytes, 64, 128, 255, 255.
        Fill32(frame, x, 0, static_cast<uint8_t>(64 + (x & 1)), 128, 255, 255);
    }
    Fill32(frame, 10, 0, 0, 0, 255, 100);
    Fill32(frame, 11, 0, 0, 0, 255, 101);
    ASSERT_TRUE(RunLengthEncodeFrame(frame, 1, 16, false));
    EXPECT_EQ(frame.GetFlags(), 0x2104u);
    // The main block is that fill of 10 followed by a skip over the two translucent pixels.
    EXPECT_EQ(BlockBytes(frame.GetPixels()), (Bytes{10, 0, 0, 0, 10, 64, 128, 255, 255, 0x82}));
    ASSERT_NE(frame.GetLayer4Pixels(), nullptr);
    // Alphas 100 and 101 share alpha >> 3, but a fill needs more than eight.
    EXPECT_EQ(BlockBytes(frame.GetLayer4Pixels()),
              (Bytes{14, 0, 0, 0, 0x80 | 10, 0x42, 0, 0, 255, 100, 0, 0, 255, 101}));
    // For a 16-bit screen the translucent pixels go into layer 4 and an identical layer 3, leaving
    // layers 1 and 2 empty.
    EXPECT_EQ(BlockBytes(frame.GetLayer3Pixels()), BlockBytes(frame.GetLayer4Pixels()));
    EXPECT_EQ(frame.GetLayer1Pixels(), nullptr);
    EXPECT_EQ(frame.GetLayer2Pixels(), nullptr);
}

TEST(RunLengthEncoderTest, TwentyFourBitFramesLoseTheirBlack) {
    CFrame frame;
    frame.Create(3, 1, 24);
    const Bytes pixels = {0, 0, 0, 1, 2, 3, 0, 0, 9};
    std::memcpy(frame.GetPixels(), pixels.data(), pixels.size());
    ASSERT_TRUE(RunLengthEncodeFrame(frame, 1, 16, false));
    // The black 24-bit pixel becomes a skip. The others are widened to four bytes with alpha 255,
    // so the literal holds 1, 2, 3, 255 and 0, 0, 9, 255.
    EXPECT_EQ(BlockBytes(frame.GetPixels()), (Bytes{14, 0, 0, 0, 0x81, 0x42, 1, 2, 3, 255, 0, 0, 9, 255}));
    EXPECT_EQ(frame.GetLayer4Pixels(), nullptr);
}

TEST(RunLengthEncoderTest, DeepScreensKeepThirtyTwoBitFramesWhole) {
    for (int depth : {24, 32}) {
        CFrame frame;
        frame.Create(2, 1, 32);
        Fill32(frame, 0, 0, 1, 2, 3, 100);
        Fill32(frame, 1, 0, 4, 5, 6, 255);
        ASSERT_TRUE(RunLengthEncodeFrame(frame, 1, depth, false));
        // At screen depths 24 and 32 a 32-bit frame keeps its raw pixels and alpha; only its flags
        // change.
        EXPECT_EQ(frame.GetFlags(), 0x100u);
        EXPECT_EQ(Bytes(frame.GetPixels(), frame.GetPixels() + 8), (Bytes{1, 2, 3, 100, 4, 5, 6, 255}));

        CFrame frame24;
        frame24.Create(2, 1, 24);
        frame24.GetPixels()[3] = 7;
        ASSERT_TRUE(RunLengthEncodeFrame(frame24, 1, depth, false));
        EXPECT_EQ(frame24.GetFlags(), 0x100u);
        // A 24-bit frame becomes 32 bits: the black pixel gets alpha 0 and the other gets alpha
        // 255.
        EXPECT_EQ(Bytes(frame24.GetPixels(), frame24.GetPixels() + 8), (Bytes{0, 0, 0, 0, 7, 0, 0, 255}));
    }
}

TEST(RunLengthEncoderTest, DitherToTheFiveSixFiveGridKeepsGridColours) {
    // A colour already on the grid carries no error; an off-grid flat colour averages out near itself.
    Bytes onGrid(4 * 16);
    Bytes offGrid(4 * 16);
    for (int i = 0; i < 16; ++i) {
        onGrid[4 * i] = 0;
        onGrid[4 * i + 1] = 255;
        onGrid[4 * i + 2] = 255;
        onGrid[4 * i + 3] = 255;
        offGrid[4 * i] = 100;
        offGrid[4 * i + 1] = 100;
        offGrid[4 * i + 2] = 100;
        offGrid[4 * i + 3] = 7;
    }
    const Bytes before = onGrid;
    // The colour (0, 255, 255) sits on the 5-6-5 grid, so no error spreads and every byte stays as
    // it was.
    DitherRowsTo565(onGrid.data(), 4, 4);
    EXPECT_EQ(onGrid, before);
    DitherRowsTo565(offGrid.data(), 4, 4);
    int sum = 0;
    // Blue 100 is off the grid. The spread error moves single pixels, but their mean stays within
    // 4 of 100, and every alpha byte keeps its 7.
    for (int i = 0; i < 16; ++i) {
        sum += offGrid[4 * i];
        EXPECT_EQ(offGrid[4 * i + 3], 7);
    }
    EXPECT_NEAR(sum / 16.0, 100.0, 4.0);
}
