// The convert step: raw frames and run-length codes rewritten into 8, 16 and 24 bits.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/LittleEndian.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"

namespace {

// Converts the whole frame without dithering, since true is passed only in the dithered test;
// success is expected even where the frame is left unchanged.
void Convert(CFrame& frame, int depth) {
    CFrameConvertDepthStep step(false, depth);
    EXPECT_TRUE(step.Apply(frame, CRect(0, 0, frame.GetWidth(), frame.GetHeight())));
}

// Each value is stored low byte first, so 0xFFFF0000 becomes the bytes 00 00 FF FF, with byte 2 as
// red and byte 3 as alpha; only as many pixels as values are filled.
void Fill32(CFrame& frame, int width, int height, const std::vector<uint32_t>& argb) {
    frame.Create(width, height, 32);
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint32_t v = argb[i];
        uint8_t* p = frame.GetPixels() + 4 * i;
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = static_cast<uint8_t>(v >> 24);
    }
}

// A game palette with a few known colours, everything else black, while the scope lasts: the
// process has none otherwise (displays above 8 bits).
class GamePaletteScope {
public:
    // Every entry is first set to black, then 2, 3 and 4 get pure red, green and blue; both 0 and
    // 1 are black, so a black pixel can go to 1 without using 0.
    GamePaletteScope() {
        CPalette& palette = GetGamePalette();
        palette.SetKind(kPaletteRgb);
        for (int i = 0; i < 256; ++i) {
            palette.SetEntry(i, 0, 0, 0);
        }
        palette.SetEntry(1, 0, 0, 0);
        palette.SetEntry(2, 255, 0, 0);
        palette.SetEntry(3, 0, 255, 0);
        palette.SetEntry(4, 0, 0, 255);
    }
    // Frees the palette when the scope ends, so no game palette is left for later tests.
    ~GamePaletteScope() { GetGamePalette().Free(); }
};

// A layered run-length block: one row of (skip 1, literal 2, fill 3) of 4-byte values.
void MakeLayeredBlock(CFrame& frame, int layer, uint32_t first, uint32_t second, uint32_t fill) {
    // The first four bytes are room for the block's length, patched once the size is known; the
    // two literal values follow 0x81 0x42 and the fill value follows 0x03, 19 bytes in all.
    std::vector<uint8_t> codes = {0, 0, 0, 0, 0x81, 0x42};
    for (uint32_t v : {first, second}) {
        for (int i = 0; i < 4; ++i) {
            codes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    codes.push_back(0x03);
    for (int i = 0; i < 4; ++i) {
        codes.push_back(static_cast<uint8_t>(fill >> (8 * i)));
    }
    le::Put32(codes.data(), static_cast<uint32_t>(codes.size()));
    // The block and the row table are made with the frame's own allocators before being handed
    // over through SetBlock.
    uint8_t* block = CFrame::AllocateBlock(codes.size());
    std::memcpy(block, codes.data(), codes.size());
    int32_t* rows = CFrame::AllocateRowTable(2);
    // Row 0 starts after the 4-byte length; rows[1] is not set.
    rows[0] = 4;
    frame.SetBlock(layer, block, rows);
}

TEST(FrameConvertDepthTest, FrameWithoutPixelsOnlyGetsTheFormatBits) {
    CFrame frame;
    Convert(frame, 16);
    // An empty frame gets only the 16-bit format flag and nothing else.
    EXPECT_EQ(frame.GetFlags(), static_cast<uint32_t>(kFrame16Bit));
}

TEST(FrameConvertDepthTest, SameDepthAndThirtyTwoChangeNothing) {
    CFrame frame;
    frame.Create(2, 1, 8);
    frame.GetPixels()[0] = 7;
    Convert(frame, 8);
    EXPECT_EQ(frame.GetPixels()[0], 7);
    CFrame sixteen;
    sixteen.Create(2, 1, 16);
    // A 32-bit target leaves the 16-bit frame as it is.
    Convert(sixteen, 32);
    EXPECT_EQ(sixteen.GetBitsPerPixel(), 16);
}

TEST(FrameConvertDepthTest, ThirtyTwoToSixteenKeepsTransparencyAsZero) {
    CFrame frame;
    Fill32(frame, 3, 1, {0xFFFF0000, 0x00FF0000, 0x80000000});
    Convert(frame, 16);
    ASSERT_EQ(frame.GetBitsPerPixel(), 16);
    // Opaque red becomes its 5-6-5 value; the second pixel has alpha 0 and becomes 0.
    EXPECT_EQ(le::Get16(frame.GetPixels()), RgbTo565(255, 0, 0));
    EXPECT_EQ(le::Get16(frame.GetPixels() + 2), 0u);  // alpha 0: pixel 0
    // The pitch counts pixels: 3 for a width of 3.
    EXPECT_EQ(frame.GetPitch(), 3);
}

TEST(FrameConvertDepthTest, ToEightMatchesTheGamePaletteAndNeverChoosesZero) {
    const GamePaletteScope palette;
    CFrame frame;
    Fill32(frame, 4, 1, {0xFFFF0000, 0xFF00FF00, 0x00FF0000, 0xFF000000});
    Convert(frame, 8);
    ASSERT_EQ(frame.GetBitsPerPixel(), 8);
    const uint8_t* p = frame.GetPixels();
    // Red and green match entries 2 and 3; the transparent pixel takes index 0, and opaque black
    // must land on some index other than 0, as the palette's entry 1 allows.
    EXPECT_EQ(p[0], 2);
    EXPECT_EQ(p[1], 3);
    EXPECT_EQ(p[2], 0);  // alpha 0: index 0
    EXPECT_NE(p[3], 0);  // black stays visible

    CFrame bgr;
    bgr.Create(1, 1, 24);
    Convert(bgr, 8);
    // A fresh 24-bit pixel also maps to an index of at least 1.
    EXPECT_GE(bgr.GetPixels()[0], 1);
}

TEST(FrameConvertDepthTest, ToTwentyFourKeepsTranslucentFramesWhole) {
    CFrame translucent;
    Fill32(translucent, 2, 1, {0xFF102030, 0x64102030});
    Convert(translucent, 24);
    // Alpha 0x64 (100) keeps the whole frame at 32 bits, with its alpha byte at offset 7.
    EXPECT_EQ(translucent.GetBitsPerPixel(), 32);
    EXPECT_EQ(translucent.GetPixels()[7], 0x64);

    CFrame opaque;
    Fill32(opaque, 2, 1, {0xFF102030, 0xFA405060});
    Convert(opaque, 24);
    // Alpha 0xFA (250) still lets the frame drop to 24 bits, with each pixel's blue, green and red
    // kept in that order.
    ASSERT_EQ(opaque.GetBitsPerPixel(), 24);
    const uint8_t expected[] = {0x30, 0x20, 0x10, 0x60, 0x50, 0x40};
    EXPECT_EQ(std::memcmp(opaque.GetPixels(), expected, 6), 0);
}

TEST(FrameConvertDepthTest, SourcesWithoutAConverterStayAsTheyAre) {
    CFrame eight;
    eight.Create(2, 1, 8);
    eight.GetPixels()[0] = 9;
    // The 8-to-16 case has no converter, so depth and bytes stay.
    Convert(eight, 16);
    EXPECT_EQ(eight.GetBitsPerPixel(), 8);
    EXPECT_EQ(eight.GetPixels()[0], 9);

    CFrame layered;
    layered.SetSize(6, 1);
    layered.SetFlags(kFrame32Bit | kFrameStorageLayered | kFrameRunLength);
    MakeLayeredBlock(layered, 0, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF);
    Convert(layered, 8);  // the layered form has no 8-bit converter
    EXPECT_EQ(layered.GetBitsPerPixel(), 32);
}

// Layers 0, 3 and 4 are filled; layer 4 is not checked after the conversion.
TEST(FrameConvertDepthTest, LayeredCodesBecomeSixteenBitWithAnAlphaPlane) {
    CFrame frame;
    frame.SetSize(6, 1);
    frame.SetFlags(kFrame32Bit | kFrameStorageLayered | kFrameRunLength);
    MakeLayeredBlock(frame, 0, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF);
    MakeLayeredBlock(frame, 4, 0x80FF0000, 0x4000FF00, 0x200000FF);
    MakeLayeredBlock(frame, 3, 0x80FF0000, 0x4000FF00, 0x200000FF);
    Convert(frame, 16);
    ASSERT_EQ(frame.GetBitsPerPixel(), 16);

    const uint8_t* block = frame.GetBlock(0);
    // 13 bytes: the 4-byte length, two code bytes, two 2-byte literals, the fill code and one
    // 2-byte fill value.
    ASSERT_EQ(le::Get32(block), 4u + 2u + 4u + 1u + 2u);
    EXPECT_EQ(block[4], 0x81);
    EXPECT_EQ(block[5], 0x42);
    EXPECT_EQ(le::Get16(block + 6), RgbTo565(255, 0, 0));
    EXPECT_EQ(le::Get16(block + 8), RgbTo565(0, 255, 0));
    EXPECT_EQ(block[10], 0x03);
    EXPECT_EQ(le::Get16(block + 11), RgbTo565(0, 0, 255));

    const uint8_t* alpha = frame.GetBlock(3);
    // The alpha layer keeps only the three alpha bytes after its 4-byte length; its codes are
    // gone, while its row 0 still starts at 4.
    ASSERT_EQ(le::Get32(alpha), 4u + 3u);
    EXPECT_EQ(alpha[4], 0x80);
    EXPECT_EQ(alpha[5], 0x40);
    EXPECT_EQ(alpha[6], 0x20);
    EXPECT_EQ(frame.GetBlockRowOffsets(3)[0], 4);
}

// Layers 0 and 2 both become the indexes 2, 3 and 4 of the palette's red, green and blue; layer
// 2's alpha of 0x60 does not change the index chosen.
TEST(FrameConvertDepthTest, BandedCodesBecomeIndexes) {
    const GamePaletteScope palette;
    CFrame frame;
    frame.SetSize(6, 1);
    frame.SetFlags(kFrame32Bit | kFrameStorageBanded | kFrameRunLength);
    MakeLayeredBlock(frame, 0, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF);
    MakeLayeredBlock(frame, 2, 0x60FF0000, 0x6000FF00, 0x600000FF);
    Convert(frame, 8);
    ASSERT_EQ(frame.GetBitsPerPixel(), 8);
    for (int layer : {0, 2}) {
        const uint8_t* block = frame.GetBlock(layer);
        // 10 bytes: the length, two code bytes, two 1-byte literals, the fill code and a 1-byte
        // fill.
        ASSERT_EQ(le::Get32(block), 4u + 2u + 2u + 1u + 1u);
        const uint8_t expected[] = {0x81, 0x42, 2, 3, 0x03, 4};
        EXPECT_EQ(std::memcmp(block + 4, expected, sizeof expected), 0) << layer;
    }
}

}  // namespace

namespace {

// All 64 pixels hold one colour; plain conversion maps them to one 5-6-5 value, while dithering
// gives more than one.
TEST(FrameConvertDepthTest, DitheredSixteenBitSpreadsTheErrorOverNeighbours) {
    // A flat colour between two 5-6-5 steps: plain conversion gives one value, dithering mixes two.
    std::vector<uint32_t> flat(64, 0xFF847C84);
    CFrame plain;
    Fill32(plain, 8, 8, flat);
    Convert(plain, 16);
    CFrame dithered;
    Fill32(dithered, 8, 8, flat);
    CFrameConvertDepthStep step(true, 16);
    // Apply's result is not checked; only the bits per pixel and the values are.
    step.Apply(dithered, CRect(0, 0, 8, 8));
    ASSERT_EQ(dithered.GetBitsPerPixel(), 16);
    std::set<uint16_t> plainValues;
    std::set<uint16_t> ditheredValues;
    for (int i = 0; i < 64; ++i) {
        plainValues.insert(le::Get16(plain.GetPixels() + 2 * i));
        ditheredValues.insert(le::Get16(dithered.GetPixels() + 2 * i));
    }
    EXPECT_EQ(plainValues.size(), 1u);
    EXPECT_GT(ditheredValues.size(), 1u);
}

}  // namespace
