// Screen shots: the first free number of the pattern in the current folder, and the picture written
// as a TGA file that reads back.
#include "shell/ScreenShot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/FileStream.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/TgaImage.h"
#include "platform/TestSwitches.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The shot decoded as the 24-bit picture it holds.
CColor ReadBackPixel(const CString& name, int x, int y) {
    // Reads the whole file, checks that it is run-length encoded, decodes it into a 24-bit frame
    // and fetches one pixel. A failed check only records the failure, so the caller still gets a
    // colour.
    const std::string bytes = testenv::ReadFile(name.GetText());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    CFrame frame;
    EXPECT_TRUE(IsTGARunLength(name.GetText()));
    EXPECT_GT(DecodeTGA(&frame, std::span<const uint8_t>(data, bytes.size()), name.GetText(), nullptr, 24), 0);
    CColor color;
    EXPECT_TRUE(frame.GetPixelColor(x, y, &color));
    return color;
}

// Each save in the same folder takes the next free number (00, 01, 02), and its fill colour, the
// rectangle's pixel at (5, 6) and the header's 40 by 30 size all read back.
TEST(ScreenShotTest, ShotsTakeTheFirstFreeNumbersAndReadBack) {
    const char* expected[] = {"Caromble Screen Shot 00.TGA", "Caromble Screen Shot 01.TGA",
                              "Caromble Screen Shot 02.TGA"};
    for (int i = 0; i < 3; ++i) {
        CFrame frame;
        frame.Create(40, 30, 24);
        // The red channel is 0, 10 and 20 across the passes, so each file's colour differs from
        // the shots saved before it.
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

// A free 00 is chosen ahead of an existing 01. Once 00 to 99 all exist, the number grows to three
// digits.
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
    // White saved from a 16-bit frame is checked as at least 248 per channel, allowing for the low
    // bits a 16-bit pixel cannot hold.
    const CColor color = ReadBackPixel(name, 3, 3);
    EXPECT_GE(color.GetRed(), 248);
    EXPECT_GE(color.GetGreen(), 248);
    EXPECT_GE(color.GetBlue(), 248);
}

// A shot killed at any step of its save (a child process saves it with the test build's fault switch)
// leaves no shot or a whole one, and the next shot takes the temporary the kill left away.
TEST(ScreenShotTest, AShotKilledAtAnyStepLeavesNoneOrAWholeOne) {
    if (!platform::AreTestSwitchesBuiltIn()) {
        GTEST_SKIP() << "this build does not honour the test switches";
    }
    CFrame frame;
    frame.Create(320, 240, 24);  // over 64 KiB: the save takes several writes
    frame.Fill(CColor(12, 34, 56, 255));
    const std::string shot = "Caromble Screen Shot 00.TGA";
    ASSERT_STREQ(SaveScreenShot(frame).GetText(), shot.c_str());
    // These are the bytes of an uninterrupted save, which every surviving shot must match exactly.
    const std::string whole = testenv::ReadFile(shot);
    // Pass n kills the child at save step n. Once n is past the save's last step, the child
    // finishes and the loop ends; 50 passes at most.
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 50);
        std::filesystem::remove(shot);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("CAROMBLE_SAVE_FAULT", (shot + ":" + std::to_string(n) + ":kill").c_str(), 1);
            // The child's exit code is 1 if the save returned an empty name and 0 otherwise.
            _exit(SaveScreenShot(frame).IsEmpty() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // An ordinary exit means the whole save ran before step n. It must have taken more than
        // four steps and written the full file.
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_GT(n, 4);
            EXPECT_EQ(testenv::ReadFile(shot), whole);
            break;
        }
        // Otherwise the kill must have come. Any shot it left is complete, never a part.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << n;
        if (std::filesystem::exists(shot)) {
            EXPECT_EQ(testenv::ReadFile(shot), whole) << n;
        }
        (void)SaveScreenShot(frame);
        for (const auto& entry : std::filesystem::directory_iterator(testenv::TestFolder())) {
            EXPECT_EQ(entry.path().filename().string().find(".TGA.tmp"), std::string::npos) << n;
        }
        // That save took 00 if the kill left no shot, or 01 if it did. With both removed, the next
        // pass starts from an empty set of shots.
        std::filesystem::remove("Caromble Screen Shot 01.TGA");
    }
}

}  // namespace
