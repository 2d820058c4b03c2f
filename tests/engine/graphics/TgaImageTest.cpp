/*
 * Checks the TGA reader and writer against byte buffers built in memory and files in the test
 * folder. MakeTGA assembles a header and pixel rows that DecodeTGA turns into a frame at a
 * requested depth, and PixelsOf flattens the frame back to top-first rows for comparison. The
 * decoder returns the width on success and 0 when it refuses a header or runs short of bytes,
 * while a packet that overruns its row ends the process. EncodeTGA and WriteTGA output is checked
 * byte by byte, and the probes read a written file's depth and compression back.
 */
#include "engine/graphics/TgaImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/RunLengthEncoder.h"
#include "platform/FileSystem.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A true-colour file from pixels listed top row first: type 2 rows or type 10 with one raw packet
// per pixel, stored bottom to top unless topDown.
Bytes MakeTGA(int width, int height, int depth, uint8_t type, bool topDown, const Bytes& pixels, const Bytes& id = {}) {
    const int bytes = depth / 8;
    // Header: byte 0 is the ID length, byte 2 the image type, bytes 12 to 15 width and height low
    // byte first, byte 16 the depth and byte 17 the descriptor with the row-order flag.
    Bytes file(kTGAHeaderSize, 0);
    file[0] = static_cast<uint8_t>(id.size());
    file[2] = type;
    file[12] = static_cast<uint8_t>(width);
    file[13] = static_cast<uint8_t>(width >> 8);
    file[14] = static_cast<uint8_t>(height);
    file[15] = static_cast<uint8_t>(height >> 8);
    file[16] = static_cast<uint8_t>(depth);
    file[17] = topDown ? kTGATopToBottom : 0;
    // The ID sits between header and pixels, so the reader has to skip it.
    file.insert(file.end(), id.begin(), id.end());
    for (int i = 0; i < height; ++i) {
        // Bottom-up files store the last picture row first: for height 2, file row 0 is picture
        // row 1.
        const int y = topDown ? i : height - 1 - i;
        for (int x = 0; x < width; ++x) {
            if (type == 10) {
                // A zero packet byte is a raw packet of one pixel, so each type 10 pixel costs one
                // extra byte.
                file.push_back(0);
            }
            const auto at = pixels.begin() + (y * width + x) * bytes;
            file.insert(file.end(), at, at + bytes);
        }
    }
    return file;
}

// Pixels of a frame, top row first, pitch dropped.
Bytes PixelsOf(const CFrame& frame) {
    Bytes out;
    const int rowBytes = frame.GetWidth() * frame.GetBytesPerPixel();
    for (int y = 0; y < frame.GetHeight(); ++y) {
        const uint8_t* row = frame.PixelAddress(0, y);
        out.insert(out.end(), row, row + rowBytes);
    }
    return out;
}

// Writes the bytes in one block from the first pixel, so the list must match how the frame's rows
// are stored.
void FillFrame(CFrame& frame, const Bytes& pixels) { std::memcpy(frame.GetPixels(), pixels.data(), pixels.size()); }

Bytes ReadAll(const std::string& path) {
    const std::string text = testenv::ReadFile(testenv::TestFolder() / path);
    return Bytes(text.begin(), text.end());
}

}  // namespace

TEST(TgaImageTest, DecodesBothTypesAndRowOrders) {
    // 3 x 2 pictures with a run of equal pixels, a black pixel and, at 32 bits, varied alpha.
    const Bytes pixels24 = {1, 2, 3, 1, 2, 3, 0, 0, 0, 40, 50, 60, 70, 80, 90, 9, 9, 9};
    // At 32 bits the alpha bytes, 0, 128 and 7 among them, must come through unchanged.
    const Bytes pixels32 = {1, 2, 3, 255, 1, 2, 3, 255, 0, 0, 0, 0, 40, 50, 60, 128, 70, 80, 90, 7, 9, 9, 9, 255};
    for (int depth : {24, 32}) {
        for (uint8_t type : {uint8_t{2}, uint8_t{10}}) {
            for (bool topDown : {false, true}) {
                SCOPED_TRACE(testing::Message() << depth << " bits, type " << int{type} << ", top-down " << topDown);
                const Bytes& pixels = depth == 24 ? pixels24 : pixels32;
                const Bytes file = MakeTGA(3, 2, depth, type, topDown, pixels, {'i', 'd'});
                CFrame frame;
                frame.SetOffset(5, 5);
                // Success returns the width, 3; the preset offset must be cleared and the pixels
                // come out top row first whatever the row order or type.
                ASSERT_EQ(DecodeTGA(&frame, file, "pic.tga", nullptr, depth), 3);
                EXPECT_EQ(frame.GetBitsPerPixel(), depth);
                EXPECT_EQ(frame.GetHeight(), 2);
                EXPECT_EQ(frame.GetPitch(), 3);
                EXPECT_EQ(frame.GetOffsetX(), 0);
                EXPECT_EQ(PixelsOf(frame), pixels);
            }
        }
    }
}

TEST(TgaImageTest, TwentyFourBitsDecodedToThirtyTwoMakeBlackTransparent) {
    // Stored bottom to top: the last file row becomes row 0.
    const Bytes file = MakeTGA(2, 2, 24, 2, false, {0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0, 0});
    CFrame frame;
    // Widening 24 to 32 bits gives black alpha 0 and every other colour alpha 255.
    ASSERT_EQ(DecodeTGA(&frame, file, "pic.tga", nullptr, 32), 2);
    EXPECT_EQ(PixelsOf(frame), (Bytes{0, 0, 0, 0, 1, 2, 3, 255, 4, 5, 6, 255, 0, 0, 0, 0}));
}

TEST(TgaImageTest, DecodesToSixteenAndEightBits) {
    const Bytes file = MakeTGA(3, 1, 24, 2, true, {0, 0, 255, 0, 0, 0, 250, 250, 250});
    CFrame frame16;
    ASSERT_EQ(DecodeTGA(&frame16, file, "pic.tga", nullptr, 16), 3);
    const auto* p = reinterpret_cast<const uint16_t*>(frame16.GetPixels());
    // File pixels are blue, green, red, so the bytes 0, 0, 255 decode to red; black stays 0.
    EXPECT_EQ(p[0], RgbTo565(255, 0, 0));
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], RgbTo565(250, 250, 250));

    // Black is index 0; other colours are matched among entries 1 to 255, never 0.
    CPalette palette;
    palette.SetKind(kPaletteRgb);
    for (int i = 0; i < 256; ++i) {
        palette.SetEntry(i, 0, 0, 0);
    }
    // Red still matches 7, the nearest among entries 1 to 255, even though entry 0 is exact red;
    // 250 grey matches white at 9.
    palette.SetEntry(0, 255, 0, 0);
    palette.SetEntry(7, 250, 0, 0);
    palette.SetEntry(9, 255, 255, 255);
    CFrame frame8;
    ASSERT_EQ(DecodeTGA(&frame8, file, "pic.tga", &palette, 8), 3);
    EXPECT_EQ(PixelsOf(frame8), (Bytes{7, 0, 9}));
}

TEST(TgaImageTest, RefusesHeadersItCannotRead) {
    Bytes mapped = MakeTGA(1, 1, 24, 2, false, {1, 2, 3});
    mapped[1] = 1;
    Bytes sixteen = MakeTGA(1, 1, 24, 2, false, {1, 2, 3});
    sixteen[16] = 16;
    Bytes indexed = MakeTGA(1, 1, 24, 2, false, {1, 2, 3});
    indexed[2] = 1;
    // Refused: a colour map flag in byte 1, a 16-bit depth, image type 1, and 17 bytes, one short
    // of the 18-byte header; each leaves the 2 x 2 8-bit frame as it was.
    for (const Bytes& file : {mapped, sixteen, indexed, Bytes(17, 0)}) {
        CFrame frame;
        frame.Create(2, 2, 8);
        EXPECT_EQ(DecodeTGA(&frame, file, "pic.tga", nullptr, 24), 0);
        EXPECT_EQ(frame.GetWidth(), 2);
        EXPECT_EQ(frame.GetBitsPerPixel(), 8);
    }
    CFrame frame;
    EXPECT_EQ(DecodeTGA(&frame, MakeTGA(1, 1, 24, 2, false, {1, 2, 3}), "pic.tga", nullptr, 15), 0);
}

TEST(TgaImageTest, ShortFilesFailCleanly) {
    const Bytes pixels(4 * 4 * 4, 77);
    // Uncompressed (types 2 and 9) and run-length files cut anywhere inside their pixels.
    for (uint8_t type : {uint8_t{2}, uint8_t{9}, uint8_t{10}}) {
        // MakeTGA adds packet bytes only for type 10, so the type 9 file holds plain rows, and
        // each whole file must decode before its cuts are tried.
        const Bytes whole = MakeTGA(4, 4, 32, type, false, pixels, {'x'});
        CFrame check;
        ASSERT_EQ(DecodeTGA(&check, whole, "pic.tga", nullptr, 32), 4) << int{type};
        for (size_t cut = kTGAHeaderSize; cut < whole.size(); cut += 7) {
            const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            CFrame frame;
            EXPECT_EQ(DecodeTGA(&frame, part, "pic.tga", nullptr, 32), 0) << int{type} << " cut at " << cut;
        }
    }
    // A run-length header claiming more rows than its bytes could carry is refused before any storage.
    Bytes huge = MakeTGA(1, 1, 32, 10, false, {1, 2, 3, 4});
    // Width and height both become 65535, far beyond the few bytes that follow.
    huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;
    CFrame kept;
    kept.Create(2, 2, 8);
    EXPECT_EQ(DecodeTGA(&kept, huge, "pic.tga", nullptr, 32), 0);
    EXPECT_EQ(kept.GetWidth(), 2);

    // An image ID longer than the file.
    Bytes id = MakeTGA(1, 1, 24, 2, false, {1, 2, 3});
    // An ID length of 200 points well past the 3 bytes after the header.
    id[0] = 200;
    CFrame frame;
    EXPECT_EQ(DecodeTGA(&frame, id, "pic.tga", nullptr, 24), 0);
}

TEST(TgaImageDeathTest, PacketsOverrunningTheirRowAreFatal) {
    // Two rows of two pixels stored bottom to top; the first file row (row 1) claims three pixels.
    Bytes file = MakeTGA(2, 2, 32, 10, false, Bytes(16, 1));
    // 0x02 is a raw packet of three pixels in a row of two; the message names row 1, the picture
    // row the first file row fills.
    file[kTGAHeaderSize] = 0x02;
    EXPECT_EXIT(
        {
            CFrame frame;
            (void)DecodeTGA(&frame, file, "Sprites/Bad.tga", nullptr, 32);
        },
        testing::ExitedWithCode(255), "FATAL ERROR: The TGA you loaded 'Sprites/Bad.tga' is corrupt \\(line 1\\)\\.");
}

TEST(TgaImageTest, WriterPacketsFollowTheRunRules) {
    CFrame frame8;
    frame8.Create(3, 1, 8);
    FillFrame(frame8, {5, 5, 7});
    Bytes file;
    ASSERT_TRUE(EncodeTGA(&frame8, &file));
    // 8-bit output is the header, a 768-byte map of 256 three-byte entries and 5 packet bytes: 5,
    // 5 goes out as a raw packet of two (0x01) and 7 as a raw packet of one, so two equal 8-bit
    // pixels make no run.
    ASSERT_EQ(file.size(), kTGAHeaderSize + 768 + 5);
    EXPECT_EQ(Bytes(file.end() - 5, file.end()), (Bytes{0x01, 5, 5, 0x00, 7}));

    CFrame frame24;
    frame24.Create(3, 1, 24);
    FillFrame(frame24, {1, 2, 3, 1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(EncodeTGA(&frame24, &file));
    // At 24 bits an equal pair does make a run: 0x81 is a run of two, then a raw packet of one.
    EXPECT_EQ(Bytes(file.begin() + kTGAHeaderSize, file.end()), (Bytes{0x81, 1, 2, 3, 0x00, 4, 5, 6}));

    // A 24-bit raw packet ends before a pair of equal pixels.
    FillFrame(frame24, {1, 1, 1, 2, 2, 2, 2, 2, 2});
    ASSERT_TRUE(EncodeTGA(&frame24, &file));
    EXPECT_EQ(Bytes(file.begin() + kTGAHeaderSize, file.end()), (Bytes{0x00, 1, 1, 1, 0x81, 2, 2, 2}));
}

TEST(TgaImageTest, WriterHeaderAndColorMap) {
    CFrame frame;
    frame.Create(2, 1, 8);
    Bytes file;
    ASSERT_TRUE(EncodeTGA(&frame, &file));
    // Colour map type 1, image type 9, 256 entries of 24 bits from entry 0, width 2, height 1,
    // depth 8, descriptor 0.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + kTGAHeaderSize),
              (Bytes{0, 1, 9, 0, 0, 0, 1, 24, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0}));
    // No palette of its own: a grey ramp.
    EXPECT_EQ(file[kTGAHeaderSize + 3 * 100], 100);
    EXPECT_EQ(file[kTGAHeaderSize + 3 * 100 + 2], 100);

    CPalette palette;
    palette.SetKind(kPaletteRgb);
    palette.SetEntry(100, 10, 20, 30);
    frame.SetPalette(palette);
    ASSERT_TRUE(EncodeTGA(&frame, &file));
    // Map entries are stored blue, green, red, so (10, 20, 30) appears as 30, 20, 10.
    EXPECT_EQ(Bytes(file.begin() + kTGAHeaderSize + 300, file.begin() + kTGAHeaderSize + 303), (Bytes{30, 20, 10}));

    CFrame frame32;
    frame32.Create(1, 1, 32);
    ASSERT_TRUE(EncodeTGA(&frame32, &file));
    // A 32-bit frame gets no colour map and image type 10.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + kTGAHeaderSize),
              (Bytes{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0}));
}

TEST(TgaImageTest, WrittenFilesReadBack) {
    for (int depth : {24, 32}) {
        CFrame frame;
        // A 130-pixel row is longer than one packet can cover (at most 128), so packets must split
        // inside a row; the fill mixes repeats with changes.
        frame.Create(130, 3, depth);
        Bytes pixels(130 * 3 * (depth / 8));
        for (size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = static_cast<uint8_t>(i % 7 == 0 ? 9 : (i / 40) % 5);
        }
        FillFrame(frame, pixels);
        ASSERT_TRUE(WriteTGA(&frame, "Out.tga", 0));
        EXPECT_TRUE(IsTGARunLength("Out.tga"));
        EXPECT_EQ(GetTGABitsPerPixel("Out.tga"), depth);
        CFrame back;
        ASSERT_EQ(DecodeTGA(&back, ReadAll("Out.tga"), "Out.tga", nullptr, depth), 130);
        EXPECT_EQ(PixelsOf(back), pixels);
    }
}

TEST(TgaImageTest, WriteRefusesSixteenBitFramesWithoutTouchingTheFile) {
    CFrame frame;
    frame.Create(2, 2, 16);
    // A 16-bit or empty frame is refused without creating the file or changing an existing one.
    EXPECT_FALSE(WriteTGA(&frame, "Sixteen.tga", 0));
    EXPECT_FALSE(std::filesystem::exists(testenv::TestFolder() / "Sixteen.tga"));

    testenv::WriteFile("Old.tga", "keep");
    EXPECT_FALSE(WriteTGA(&frame, "Old.tga", 0));
    CFrame empty;
    EXPECT_FALSE(WriteTGA(&empty, "Old.tga", 0));
    EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / "Old.tga"), "keep");
}

TEST(TgaImageTest, RewritingReplacesTheFileWhole) {
    const Bytes uncompressed = MakeTGA(2, 1, 24, 2, false, {1, 2, 3, 1, 2, 3});
    testenv::WriteFile("Pics/Flat.tga", std::string(uncompressed.begin(), uncompressed.end()));
    EXPECT_FALSE(IsTGARunLength("Pics/Flat.tga"));
    CFrame frame;
    ASSERT_EQ(DecodeTGA(&frame, ReadAll("Pics/Flat.tga"), "Pics/Flat.tga", nullptr, 24), 2);
    ASSERT_TRUE(WriteTGA(&frame, "Pics/Flat.tga", 0));
    EXPECT_TRUE(IsTGARunLength("Pics/Flat.tga"));
    // Nothing is left beside it.
    int files = 0;
    // Counting entries shows the rewrite leaves no second file beside the target.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(testenv::TestFolder() / "Pics")) {
        ++files;
    }
    EXPECT_EQ(files, 1);

    // A write-protected file stays as it was; new folders are made only when asked.
    platform::SetFileWritable((testenv::TestFolder() / "Pics/Flat.tga").string(), false);
    CFrame other;
    other.Create(1, 1, 24);
    EXPECT_FALSE(WriteTGA(&other, "Pics/Flat.tga", 0));
    EXPECT_EQ(GetTGABitsPerPixel("Pics/Flat.tga"), 24);
    // Without kOpenCreateFolders a missing folder makes the write fail; with it the folder is
    // made.
    EXPECT_FALSE(WriteTGA(&other, "New/Shot.tga", 0));
    EXPECT_TRUE(WriteTGA(&other, "New/Shot.tga", kOpenCreateFolders));
}

TEST(TgaImageTest, ProbesRefuseShortAndMissingFiles) {
    const Bytes file = MakeTGA(1, 1, 32, 10, false, {1, 2, 3, 4});
    testenv::WriteFile("Small.tga", std::string(file.begin(), file.end()));
    EXPECT_EQ(GetTGABitsPerPixel("Small.tga"), 32);
    EXPECT_TRUE(IsTGARunLength("Small.tga"));
    // 19 bytes, one past the header, are too short for either probe, which then answers as for a
    // missing file.
    testenv::WriteFile("Tiny.tga", std::string(file.begin(), file.begin() + 19));
    EXPECT_EQ(GetTGABitsPerPixel("Tiny.tga"), 0);
    EXPECT_FALSE(IsTGARunLength("Tiny.tga"));
    EXPECT_EQ(GetTGABitsPerPixel("Missing.tga"), 0);
    EXPECT_FALSE(IsTGARunLength("Missing.tga"));
}

TEST(TgaImageTest, RunLengthFramesAreWrittenAsTheirPixels) {
    CFrame frame;
    frame.Create(12, 2, 8);
    for (int i = 0; i < 24; ++i) {
        frame.GetPixels()[i] = static_cast<uint8_t>(i < 5 ? 0 : 3 + i % 2);
    }
    Bytes plain;
    ASSERT_TRUE(EncodeTGA(&frame, &plain));
    // Once the frame holds run-length codes, EncodeTGA must produce the same file as it did from
    // the plain pixels.
    ASSERT_TRUE(RunLengthEncodeFrame(frame, 0, 8, false));
    Bytes fromCodes;
    ASSERT_TRUE(EncodeTGA(&frame, &fromCodes));
    EXPECT_EQ(fromCodes, plain);
}
