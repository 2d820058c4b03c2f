// Screen shots: the first free number of the pattern in the current folder, and the picture written
// as a TGA file that reads back.
#include "shell/ScreenShot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>

#include "engine/core/FileStream.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/TgaImage.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The shot decoded as the 24-bit picture it holds.
CColor ReadBackPixel(const CString& name, int x, int y) {
    const std::string bytes = testenv::ReadFile(name.GetText());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    CFrame frame;
    EXPECT_TRUE(IsTGARunLength(name.GetText()));
    EXPECT_GT(DecodeTGA(&frame, std::span<const uint8_t>(data, bytes.size()), name.GetText(), nullptr, 24), 0);
    CColor color;
    EXPECT_TRUE(frame.GetPixelColor(x, y, &color));
    return color;
}

TEST(ScreenShotTest, ShotsTakeTheFirstFreeNumbersAndReadBack) {
    const char* expected[] = {"Caromble Screen Shot 00.TGA", "Caromble Screen Shot 01.TGA",
                              "Caromble Screen Shot 02.TGA"};
    for (int i = 0; i < 3; ++i) {
        CFrame frame;
        frame.Create(40, 30, 24);
        frame.Fill(CColor(10 * i, 200, 30, 255));
        frame.FillRect(CRect{5, 6, 7, 8}, CColor(255, 0, 255, 255));
        const CString name = SaveScreenShot(frame);
        EXPECT_STREQ(name.GetText(), expected[i]);
        ASSERT_TRUE(std::filesystem::exists(expected[i]));
        EXPECT_EQ(ReadBackPixel(name, 0, 0), CColor(10 * i, 200, 30, 255));
        EXPECT_EQ(ReadBackPixel(name, 5, 6), CColor(255, 0, 255, 255));
        const std::string bytes = testenv::ReadFile(expected[i]);
        TGAHeader header;
        ASSERT_TRUE(ReadTGAHeader(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &header));
        EXPECT_EQ(header.width, 40);
        EXPECT_EQ(header.height, 30);
    }
}

TEST(ScreenShotTest, AGapIsFilledAndNumbersGoPastNinetyNine) {
    testenv::WriteFile("Caromble Screen Shot 01.TGA", "taken");
    EXPECT_STREQ(MakeScreenShotName().GetText(), "Caromble Screen Shot 00.TGA");
    for (int i = 0; i < 100; ++i) {
        CString name;
        name.Format(kScreenShotPattern, i);
        testenv::WriteFile(name.GetText(), "taken");
    }
    EXPECT_STREQ(MakeScreenShotName().GetText(), "Caromble Screen Shot 100.TGA");
}

TEST(ScreenShotTest, ASixteenBitBackBufferIsSavedToo) {
    CFrame frame;
    frame.Create(16, 16, 16);
    frame.Fill(CColor(255, 255, 255, 255));
    const CString name = SaveScreenShot(frame);
    ASSERT_STREQ(name.GetText(), "Caromble Screen Shot 00.TGA");
    const CColor color = ReadBackPixel(name, 3, 3);
    EXPECT_GE(color.GetRed(), 248);
    EXPECT_GE(color.GetGreen(), 248);
    EXPECT_GE(color.GetBlue(), 248);
}

}  // namespace
