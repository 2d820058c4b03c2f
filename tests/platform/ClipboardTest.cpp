/*
 * Tests the platform clipboard for text and for named binary formats. Each parameterised test runs
 * twice: once with the clipboard kept inside the process, and once with SDL's video subsystem
 * started. The tests check round trips, that text is cut at its first zero, that format names
 * match regardless of case, and that text and named data replace each other.
 */
#include "platform/Clipboard.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

namespace {

// The zero and the 255 make the test require that every byte value comes back unchanged.
const std::vector<uint8_t> kBytes = {1, 0, 2, 255};

// Both ways the clipboard runs: inside the process, and on SDL's (dummy) video clipboard.
class ClipboardTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // A true parameter starts the video subsystem so the SDL clipboard is used; false leaves
        // video down.
        if (GetParam()) {
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        }
    }
    void TearDown() override {
        if (GetParam()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
};

}  // namespace

TEST_P(ClipboardTest, TextRoundTripsAsWindows1252) {
    std::string text = "junk";
    platform::SetClipboardText("Caf\xE9 \x80 5");
    ASSERT_TRUE(platform::GetClipboardText(&text));
    EXPECT_EQ(text, "Caf\xE9 \x80 5");
}

// The length-5 constructor keeps the zero inside the string; a bare literal would stop there.
TEST_P(ClipboardTest, TextEndsAtItsFirstZero) {
    std::string text;
    platform::SetClipboardText(std::string("ab\0cd", 5));
    ASSERT_TRUE(platform::GetClipboardText(&text));
    EXPECT_EQ(text, "ab");
}

TEST_P(ClipboardTest, NamedFormatsReplaceTextAndTheOtherWayRound) {
    platform::SetClipboardText("plain");
    platform::SetClipboardData("Caromble Object", kBytes);
    std::vector<uint8_t> bytes;
    // Different case on purpose: the lookup ignores case in format names.
    ASSERT_TRUE(platform::GetClipboardData("CAROMBLE object", &bytes));
    EXPECT_EQ(bytes, kBytes);
    EXPECT_FALSE(platform::GetClipboardData("Other Format", &bytes));
    std::string text;
    // Setting named data removed the text set before it.
    EXPECT_FALSE(platform::GetClipboardText(&text));

    platform::SetClipboardText("plain again");
    EXPECT_FALSE(platform::GetClipboardData("Caromble Object", &bytes));
    ASSERT_TRUE(platform::GetClipboardText(&text));
    EXPECT_EQ(text, "plain again");
}

INSTANTIATE_TEST_SUITE_P(InProcessAndVideo, ClipboardTest, ::testing::Values(false, true));

TEST(ClipboardVideoTest, NamedFormatsLapseWhenAnotherProgramTakesTheClipboard) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    platform::SetClipboardData("Caromble Object", kBytes);
    // Text set straight through SDL, bypassing platform, drops the named data.
    SDL_SetClipboardText("copied elsewhere");
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(platform::GetClipboardData("Caromble Object", &bytes));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
