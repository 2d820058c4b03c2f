/*
 * Tests the splash picture readers: ReadBmpAsBitmap over in-memory BMP bytes, for the pixel depths
 * and headers it accepts and the shapes it refuses, and LoadSplashJpeg and LoadSplashBmp over
 * entries of a wrapped package. A bitmap comes back with its width, its height and pixels in
 * top-row-first order. Each pixel packs one channel per byte, as the 16- and 32-bit cases trace.
 * The side limit kMaxSplashSide is checked against the display's own limit.
 */
#include "wrapper/SplashImages.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/jpeg/JpegCodec.h"
#include "tests/support/TestEnvironment.h"
#include "tests/wrapper/WrapperTestSupport.h"
#include "wrapper/ZipLiteArchive.h"

namespace {

using wrappertest::BmpShape;
using wrappertest::MakeBmp;
using wrappertest::TableColor;

// The bytes are copied into a buffer of at least one byte, so empty input never calls malloc with
// zero, and then read through a memory-backed stream.
std::unique_ptr<CSplashBitmap> ReadBmp(const std::string& bytes) {
    auto* data = static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes.size(), 1)));
    std::memcpy(data, bytes.data(), bytes.size());
    CFileStream stream;
    EXPECT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(data, static_cast<uint32_t>(bytes.size())), kOpenRead));
    return ReadBmpAsBitmap(stream);
}

// A positive height means rows are stored bottom first, yet pixels[0] must still be the top-left
// pixel.
TEST(SplashImagesTest, Reads24BitRowsBottomUp) {
    const auto bitmap = ReadBmp(wrappertest::MakeGradientBmp(5, 3));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->width, 5);
    ASSERT_EQ(bitmap->height, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(bitmap->pixels[static_cast<size_t>(y * 5 + x)], wrappertest::GradientPixel(x, y))
                << x << "," << y;
        }
    }
}

// Picture shapes and their stored rows, with the pixels they read as (top row first).
struct BmpCase {
    const char* what;
    BmpShape shape;
    std::string rows;
    std::vector<uint32_t> pixels;
};

// In each case rows8 holds two stored rows of two indexes, each row padded to four bytes. With a
// positive height the stored first row (1, 2) is the bottom, so the output starts with 3, 4. With
// height -2 the order is kept.
std::vector<BmpCase> AcceptedCases() {
    BmpShape eight;
    eight.bits = 8;
    eight.tableEntries = 256;
    BmpShape topDown = eight;
    topDown.height = -2;
    BmpShape shortTable = eight;
    // A three-entry table makes indexes 3 and 4 out of range, so they read as 0 while 1 and 2 read
    // from the table.
    shortTable.colorsUsed = 3;
    shortTable.tableEntries = 3;
    // In the 1-bit case, 0xA0 read from the high bit down gives indexes 1, 0, 1 for the three
    // pixels. In the 4-bit case, 0x1F 0x20 read high nibble first gives 1, 15, 2.
    BmpShape one;
    one.bits = 1;
    one.width = 3;
    one.height = 1;
    one.tableEntries = 2;
    BmpShape four = one;
    four.bits = 4;
    four.tableEntries = 16;
    BmpShape core = eight;
    core.core = true;
    BmpShape bare = eight;
    bare.fileHeader = false;
    // With 16 bits the table is ignored. The stored bytes 1F 7C form 0x7C1F, split 5-5-5 into red
    // 31, green 0 and blue 31, which widens to 0xFF00FF.
    BmpShape sixteen;
    sixteen.bits = 16;
    sixteen.width = 1;
    sixteen.height = 1;
    sixteen.colorsUsed = 1;
    sixteen.tableEntries = 1;
    // With 32 bits the stored bytes 01 02 03 04 read as blue, green, red and an unused byte,
    // giving 0x030201.
    BmpShape thirtyTwo = sixteen;
    thirtyTwo.bits = 32;
    const std::string rows8("\x01\x02\0\0\x03\x04\0\0", 8);
    return {
        {"8 bits", eight, rows8, {TableColor(3), TableColor(4), TableColor(1), TableColor(2)}},
        {"8 bits top down", topDown, rows8, {TableColor(1), TableColor(2), TableColor(3), TableColor(4)}},
        {"indexes past the table read black", shortTable, rows8, {0, 0, TableColor(1), TableColor(2)}},
        {"1 bit", one, std::string("\xA0\0\0\0", 4), {TableColor(1), 0, TableColor(1)}},
        {"4 bits", four, std::string("\x1F\x20\0\0", 4), {TableColor(1), TableColor(15), TableColor(2)}},
        {"core header, 3-byte entries", core, rows8, {TableColor(3), TableColor(4), TableColor(1), TableColor(2)}},
        {"no file header", bare, rows8, {TableColor(3), TableColor(4), TableColor(1), TableColor(2)}},
        {"16 bits with a table", sixteen, std::string("\x1F\x7C\0\0", 4), {0xFF00FF}},
        {"32 bits with a table", thirtyTwo, std::string("\x01\x02\x03\x04", 4), {0x030201}},
    };
}

TEST(SplashImagesTest, ReadsEveryAcceptedShape) {
    for (const BmpCase& c : AcceptedCases()) {
        SCOPED_TRACE(c.what);
        const auto bitmap = ReadBmp(MakeBmp(c.shape, c.rows));
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->width, c.shape.width);
        EXPECT_EQ(bitmap->height, c.shape.height < 0 ? -c.shape.height : c.shape.height);
        EXPECT_EQ(bitmap->pixels, c.pixels);
    }
}

TEST(SplashImagesTest, RefusesWhatItCannotRead) {
    const std::string rows(16, '\0');
    auto shape = [](auto change) {
        BmpShape s;
        change(s);
        return s;
    };
    // INT_MIN is listed because negating it to get a top-down height would overflow. The cut-short
    // cases need the reader to check each read rather than trust the header sizes.
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"16 bits without a table", MakeBmp(shape([](BmpShape& s) { s.bits = 16; }), rows)},
        {"32 bits without a table", MakeBmp(shape([](BmpShape& s) { s.bits = 32; }), rows)},
        {"run-length compressed", MakeBmp(shape([](BmpShape& s) {
                                              s.bits = 8;
                                              s.compression = 1;
                                              s.tableEntries = 256;
                                          }),
                                          rows)},
        {"2 bits", MakeBmp(shape([](BmpShape& s) { s.bits = 2; }), rows)},
        {"width 0", MakeBmp(shape([](BmpShape& s) { s.width = 0; }), rows)},
        {"width 4097", MakeBmp(shape([](BmpShape& s) { s.width = kMaxSplashSide + 1; }), rows)},
        {"negative width", MakeBmp(shape([](BmpShape& s) { s.width = -2; }), rows)},
        {"height 0", MakeBmp(shape([](BmpShape& s) { s.height = 0; }), rows)},
        {"height INT_MIN", MakeBmp(shape([](BmpShape& s) { s.height = INT_MIN; }), rows)},
        {"height -4097", MakeBmp(shape([](BmpShape& s) { s.height = -(kMaxSplashSide + 1); }), rows)},
        {"rows cut short", MakeBmp(shape([](BmpShape& s) { s.height = 3; }), rows.substr(0, 15))},
        {"table cut short", MakeBmp(shape([](BmpShape& s) {
                                        s.bits = 8;
                                        s.tableEntries = 10;
                                    }),
                                    "")},
        {"empty", ""},
        {"a file header alone", "BM" + std::string(12, '\0')},
    };
    for (const auto& [what, bytes] : refused) {
        SCOPED_TRACE(what);
        EXPECT_EQ(ReadBmp(bytes), nullptr);
    }
    // The 32-bit field at offset 14 is the info header's size. 108 is larger than the headers the
    // reader takes.
    std::string bigHeader = MakeBmp(BmpShape{}, rows);
    wrappertest::Patch32(bigHeader, 14, 108);
    EXPECT_EQ(ReadBmp(bigHeader), nullptr);
    // Offset 10 holds where the pixel bits start. 0xFFFFFFF0 lies far past the data and close to
    // the 32-bit limit, so an offset sum could wrap.
    std::string farBits = MakeBmp(BmpShape{}, rows);
    wrappertest::Patch32(farBits, 10, 0xFFFFFFF0);
    EXPECT_EQ(ReadBmp(farBits), nullptr);
}

// The JPEG is decoded lossily, so each channel of pixel 12 (row 1, column 5 of the 7 by 5 picture)
// is only expected within 4 of 200, 100 and 50.
TEST(SplashImagesTest, LoadsTheJpegFirstThenTheBmp) {
    const std::string wrapped = ziplite::BuildWrapped("program", {{"splash.bmp", wrappertest::MakeGradientBmp(4, 2)},
                                                                  {"splash.jpg", wrappertest::EncodedJpeg(7, 5)}});
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(testenv::WriteFile("wrapped", wrapped).c_str()));
    const auto jpeg = LoadSplashJpeg(archive, "splash.jpg");
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->width, 7);
    EXPECT_EQ(jpeg->height, 5);
    const uint32_t pixel = jpeg->pixels[12];
    EXPECT_NEAR(static_cast<int>(pixel >> 16), 200, 4);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 100, 4);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 50, 4);
    const auto bmp = LoadSplashBmp(archive, "splash.bmp");
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->width, 4);
    // A BMP entry is not decoded as a JPEG, and a missing entry gives null rather than an error.
    EXPECT_EQ(LoadSplashJpeg(archive, "splash.bmp"), nullptr);
    EXPECT_EQ(LoadSplashBmp(archive, "missing.bmp"), nullptr);
}

// The reader's limit is the display's: no larger picture could be shown.
TEST(SplashImagesTest, RefusesAJpegWiderThanTheDisplayShows) {
    // Tying the two constants together means exactly kMaxSplashSide passes and one pixel more is
    // refused.
    EXPECT_EQ(kMaxSplashSide, platform::kMaxSurfaceSide);
    const std::string wrapped =
        ziplite::BuildWrapped("program", {{"wide.jpg", wrappertest::EncodedJpeg(kMaxSplashSide + 1, 1)},
                                          {"fits.jpg", wrappertest::EncodedJpeg(kMaxSplashSide, 1)}});
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(testenv::WriteFile("wrapped", wrapped).c_str()));
    EXPECT_EQ(LoadSplashJpeg(archive, "wide.jpg"), nullptr);
    EXPECT_NE(LoadSplashJpeg(archive, "fits.jpg"), nullptr);
}

}  // namespace
