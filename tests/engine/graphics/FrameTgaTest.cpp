// The frame TGA loader: the shared read buffer's growth, uncompressed files rewritten as run-length
// ones, the load steps and the given palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/TgaImage.h"
#include "tests/support/TestEnvironment.h"

namespace {

// An uncompressed 24-bit TGA of w x h, rows bottom to top, padded with an image id to the size.
std::string UncompressedTga(int w, int h, size_t totalSize = 0) {
    const size_t pixels = static_cast<size_t>(w) * h * 3;
    // The image id is the padding, and its length byte caps it at 255, so any larger total is made
    // up by trailing zeros below: for 8 x 8, the header and 192 pixel bytes leave 199790 bytes of
    // a 200000 total, 255 of them in the id.
    const size_t id = totalSize > 18 + pixels ? std::min<size_t>(totalSize - 18 - pixels, 255) : 0;
    std::string file(18, '\0');
    file[0] = static_cast<char>(id);
    // Byte 2 is the TGA image type, 2 for uncompressed true color; width and height are
    // little-endian at bytes 12 and 14, and the depth is at byte 16.
    file[2] = 2;
    file[12] = static_cast<char>(w);
    file[13] = static_cast<char>(w >> 8);
    file[14] = static_cast<char>(h);
    file[15] = static_cast<char>(h >> 8);
    file[16] = 24;
    file += std::string(id, 'i');
    for (size_t i = 0; i < pixels; ++i) {
        file += static_cast<char>(i % 3 == 2 ? 200 : 40);
    }
    if (totalSize > file.size()) {
        file += std::string(totalSize - file.size(), '\0');  // trailing bytes the decoder ignores
    }
    return file;
}

TEST(FrameTgaTest, UncompressedFileIsRewrittenAsRunLengthAndLoads) {
    testenv::WriteFile("Art/Plain.tga", UncompressedTga(4, 3));
    // The file starts uncompressed; loading rewrites it on disk in run-length form, and a second
    // load of the rewritten file gives the same pixels.
    ASSERT_FALSE(IsTGARunLength("Art/Plain.tga"));
    CFrameLoadStep steps(kStepHead);
    CFrame frame;
    ASSERT_TRUE(frame.LoadTGA("Art/Plain.tga", &steps, nullptr, 0));
    EXPECT_TRUE(IsTGARunLength("Art/Plain.tga"));
    EXPECT_EQ(frame.GetWidth(), 4);
    EXPECT_EQ(frame.GetHeight(), 3);

    CFrame again;
    ASSERT_TRUE(again.LoadTGA("Art/Plain.tga", &steps, nullptr, 0));
    EXPECT_EQ(again.GetBitsPerPixel(), frame.GetBitsPerPixel());
    EXPECT_EQ(std::memcmp(again.GetPixels(), frame.GetPixels(), 4 * 3 * frame.GetBytesPerPixel()), 0);
    EXPECT_FALSE(frame.LoadTGA("Art/Missing.tga", &steps, nullptr, 0));
}

TEST(FrameTgaTest, StepsRunAfterTheDecodeAndTheGivenPaletteIsCopied) {
    testenv::WriteFile("Art/Plain.tga", UncompressedTga(5, 2));
    CFrameLoadStep steps(kStepHead);
    // Steps run on the decoded picture: centering a 5 x 2 frame gives offset (-2, -1).
    steps.AddStep(kStepCenterHotSpot);
    CPalette palette;
    palette.SetKind(kPaletteRgb);
    palette.SetEntry(7, 1, 2, 3);
    CFrame frame;
    ASSERT_TRUE(frame.LoadTGA("Art/Plain.tga", &steps, &palette, 0));
    EXPECT_EQ(frame.GetOffsetX(), -2);
    EXPECT_EQ(frame.GetOffsetY(), -1);
    int r = 0;
    int g = 0;
    int b = 0;
    // Entry 7 comes from the given palette: 1 + 2 + 3 = 6.
    frame.GetPalette()->GetEntry(7, &r, &g, &b);
    EXPECT_EQ(r + g + b, 6);
}

TEST(FrameTgaTest, ReadBufferGrowsByTheNeedOrTwiceItsSize) {
    testenv::WriteFile("Tiny.tga", std::string(10, '\0'));
    testenv::WriteFile("Big.tga", UncompressedTga(8, 8, 200000));
    testenv::WriteFile("Bigger.tga", UncompressedTga(8, 8, 210000));
    // The buffer is the process's and never shrinks: it grows from nothing in a process of its own.
    EXPECT_EXIT(
        {
            std::string loads;
            {
                CFrameLoadStep steps(kStepHead);
                CFrame frame;
                for (const char* name : {"Tiny.tga", "Big.tga", "Bigger.tga"}) {
                    // One frame loads all three in turn. Tiny is refused but still leaves 65536;
                    // Big needs 200000, more than twice 65536, so the buffer grows to the need;
                    // Bigger needs 210000, less than twice 200000, so it doubles to 400000.
                    const bool loaded = frame.LoadTGA(name, &steps, nullptr, 0);
                    loads += std::string(name) + (loaded ? " loaded, " : " refused, ") +
                             std::to_string(CFrame::GetTGABufferCapacity()) + "\n";
                }
            }
            std::fputs(loads.c_str(), stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "Tiny.tga refused, 65536\nBig.tga loaded, 200000\nBigger.tga loaded, 400000\n");
}

TEST(FrameTgaTest, SixteenBitFramesAreSavedThroughATwentyFourBitCopy) {
    CFrame frame;
    frame.Create(3, 2, 16);
    frame.FillWithByte(0xFF);
    frame.SetOffset(-1, -1);
    ASSERT_TRUE(frame.SaveTGA("Saved.tga", 0));
    // Saving a 16-bit frame writes a 24-bit file and leaves the frame's own offset as it was.
    EXPECT_EQ(GetTGABitsPerPixel("Saved.tga"), 24);
    EXPECT_EQ(frame.GetOffsetX(), -1);
    CFrameLoadStep steps(kStepHead);
    CFrame read;
    ASSERT_TRUE(read.LoadTGA("Saved.tga", &steps, nullptr, 0));
    EXPECT_EQ(read.GetWidth(), 3);
}

}  // namespace
