// The credits text: which lines are kept, where each line's markup puts its ink at two moments of a
// pass, the fading at both ends, the start of a new pass, and the limits of the kept lines.
#include "shell/menus/CreditsScroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/graphics/Frame.h"
#include "platform/Clock.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Glyphs are solid boxes 6 wide and 10 high: a line is 14 pixels, scrolled at 0.028 per millisecond.
constexpr int kAdvance = 6;
constexpr int kFontHeight = 10;
constexpr int kLineHeight = kFontHeight + 4;
// The text area: 7 lines high, its centre at x 102.
const CRect kArea(2, 2, 202, 100);
constexpr int kCentre = 102;

// The credits of the markup cases, with comments between them.
const char* const kCredits =
    "/ a comment that never shows\r\n"
    "Name:Role\r\n"
    "_Heading\r\n"
    "/another\r\n"
    "+Green\r\n"
    ":first\r\n"
    "a:b:cd\r\n"
    "plain\r\n";

// The ink of one row of a 16-bit frame: first and last lit column and the brightest value.
struct RowInk {
    int left = -1;
    int right = -1;  // excluded
    uint16_t brightest = 0;
};

class CreditsScrollerTest : public uitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        lineFont = uitest::MakeFont(kFontHeight, kAdvance);
        platform::DriveClock(1000, 100000);
    }
    void TearDown() override {
        platform::ReleaseClock();
        WindowTest::TearDown();
    }

    // The area drawn afresh at ms milliseconds after the scroller was made.
    void DrawAt(CCreditsScroller& scroller, uint32_t ms) {
        platform::SetCounter(100000 + ms);
        picture.Create(204, 102, 16);
        picture.Clear();
        scroller.Draw(&picture, kArea);
    }
    RowInk InkOf(int y) const {
        RowInk ink;
        const auto* row = reinterpret_cast<const uint16_t*>(picture.PixelAddress(0, y));
        for (int x = 0; x < picture.GetWidth(); ++x) {
            if (row[x] == 0) {
                continue;
            }
            if (ink.left < 0) {
                ink.left = x;
            }
            ink.right = x + 1;
            ink.brightest = std::max(ink.brightest, row[x]);
        }
        return ink;
    }
    uint16_t PixelAt(int x, int y) const { return reinterpret_cast<const uint16_t*>(picture.PixelAddress(x, y))[0]; }
    std::vector<uint8_t> Snapshot() const {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < picture.GetHeight(); ++y) {
            const uint8_t* row = picture.PixelAddress(0, y);
            pixels.insert(pixels.end(), row, row + picture.GetWidth() * 2);
        }
        return pixels;
    }
    bool IsBlank() const {
        for (int y = 0; y < picture.GetHeight(); ++y) {
            if (InkOf(y).left >= 0) {
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<CFont> lineFont;
    CFrame picture;
};

TEST_F(CreditsScrollerTest, KeepsEveryLineButTheComments) {
    testenv::WriteFile("Credits.txt", kCredits);
    CCreditsScroller scroller("Credits.txt", lineFont.get());
    EXPECT_EQ(scroller.GetLineHeight(), kLineHeight);
    EXPECT_FLOAT_EQ(scroller.GetSpeed(), kLineHeight * 0.002f);
    const std::vector<std::string> kept = {"Name:Role", "_Heading", "+Green", ":first", "a:b:cd", "plain"};
    ASSERT_EQ(scroller.GetLineCount(), static_cast<int>(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(scroller.GetLine(static_cast<int>(i)), kept[i]);
    }
    EXPECT_STREQ(scroller.GetLine(static_cast<int>(kept.size())), "");
}

// Where each line of the markup table lands, at two moments of the first pass.
TEST_F(CreditsScrollerTest, MarkupPlacesTheTextAboutTheCentreAndUnderlinesHeadings) {
    testenv::WriteFile("Credits.txt", kCredits);
    CCreditsScroller scroller("Credits.txt", lineFont.get());
    DrawAt(scroller, 0);
    EXPECT_TRUE(IsBlank());  // the first line starts below the area

    // 2 s: 56 pixels scrolled, line i at 42 + 14 i below the area's top.
    DrawAt(scroller, 2000);
    const int top = kArea.top + 42;
    const RowInk split = InkOf(top + 2);
    EXPECT_EQ(split.left, kCentre - 4 * kAdvance);   // "Name" ends at the centre
    EXPECT_EQ(split.right, kCentre + 4 * kAdvance);  // "Role" starts there; the colon is not drawn
    const RowInk heading = InkOf(top + kLineHeight + 2);
    EXPECT_EQ(heading.left, kCentre - 7 * kAdvance / 2);
    EXPECT_EQ(heading.right, kCentre + 7 * kAdvance / 2);
    // One pixel below the text's line height, from the centre less half the width to one past
    // the centre plus half: dark red.
    const int underline = top + kLineHeight + kFontHeight + 1;
    const RowInk red = InkOf(underline);
    EXPECT_EQ(red.left, kCentre - 21);
    EXPECT_EQ(red.right, kCentre + 22);
    CColor shade;
    shade.SetFrom16Bit(PixelAt(kCentre, underline));
    EXPECT_NEAR(shade.GetRed(), 156, 8);
    EXPECT_EQ(shade.GetGreen(), 0);
    EXPECT_TRUE(InkOf(underline + 1).left < 0);
    EXPECT_TRUE(InkOf(underline - 1).left < 0);
    // Line 2, "+Green", is underlined in green.
    shade.SetFrom16Bit(PixelAt(kCentre, top + 2 * kLineHeight + kFontHeight + 1));
    EXPECT_EQ(shade.GetRed(), 0);
    EXPECT_GT(shade.GetGreen(), 0);

    // 4 s: 112 pixels, line i at -14 + 14 i. Line 1 sits on the top edge (alpha 0), line 2 just
    // below the top eighth; line 3 is ":first", centred with its colon.
    DrawAt(scroller, 4000);
    EXPECT_TRUE(InkOf(kArea.top + 2).left < 0);
    const RowInk green = InkOf(kArea.top + kLineHeight + 2);
    EXPECT_EQ(green.left, kCentre - 5 * kAdvance / 2);
    const RowInk colonFirst = InkOf(kArea.top + 2 * kLineHeight + 2);
    EXPECT_EQ(colonFirst.left, kCentre - 3 * kAdvance);
    EXPECT_EQ(colonFirst.right, kCentre + 3 * kAdvance);
    // Two colons split at the second: "a:b" ends at the centre, "cd" starts there.
    const RowInk twoColons = InkOf(kArea.top + 3 * kLineHeight + 2);
    EXPECT_EQ(twoColons.left, kCentre - 3 * kAdvance);
    EXPECT_EQ(twoColons.right, kCentre + 2 * kAdvance);
    const RowInk plain = InkOf(kArea.top + 4 * kLineHeight + 2);
    EXPECT_EQ(plain.left, kCentre - 5 * kAdvance / 2);
    EXPECT_EQ(plain.right, kCentre + 5 * kAdvance / 2);
}

TEST_F(CreditsScrollerTest, LinesFadeNearBothEndsAndTheMaskAlphaIsPutBack) {
    testenv::WriteFile("Credits.txt", "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven\r\n");
    CCreditsScroller scroller("Credits.txt", lineFont.get());
    GetBlitTypes().transparentMask->SetAlpha(0.75f);
    // 3 s: 84 pixels, line 0 at y 14 (full), line 6 at 98 (below); line 5 at 84 fades in.
    DrawAt(scroller, 3000);
    EXPECT_FLOAT_EQ(GetBlitTypes().transparentMask->GetAlpha(), 0.75f);
    GetBlitTypes().transparentMask->SetAlpha(1.0f);
    const uint16_t full = InkOf(kArea.top + 14 + 3).brightest;
    EXPECT_EQ(full, 0xFFFF);
    const uint16_t fadingIn = InkOf(kArea.top + 84 + 3).brightest;
    EXPECT_GT(fadingIn, 0);
    EXPECT_LT(fadingIn, full);
    // 3.25 s: 91 pixels, line 0 at 7, inside the top eighth: dimmer, still there.
    DrawAt(scroller, 3250);
    const uint16_t fadingOut = InkOf(kArea.top + 7 + 3).brightest;
    EXPECT_GT(fadingOut, 0);
    EXPECT_LT(fadingOut, full);
}

TEST_F(CreditsScrollerTest, ANewPassStartsOnceTheLastLineHasLongLeft) {
    testenv::WriteFile("Credits.txt", kCredits);
    CCreditsScroller scroller("Credits.txt", lineFont.get());
    DrawAt(scroller, 2000);
    const std::vector<uint8_t> first = Snapshot();
    // 6 lines and 7 visible: the pass ends when 20 line heights (280 pixels, 10 s) have gone by.
    DrawAt(scroller, 9980);
    EXPECT_TRUE(IsBlank());
    EXPECT_EQ(scroller.GetStartTime(), 100000u);
    DrawAt(scroller, 10000);
    EXPECT_EQ(scroller.GetStartTime(), 110000u);
    DrawAt(scroller, 12000);
    EXPECT_EQ(Snapshot(), first);
}

TEST_F(CreditsScrollerTest, AMissingOrEmptyFileShowsNothingAndKeepsStartingOver) {
    for (const char* body : {static_cast<const char*>(nullptr), "", "/only\r\n/comments\r\n"}) {
        if (body != nullptr) {
            testenv::WriteFile("Credits.txt", body);
        }
        platform::SetCounter(100000);
        CCreditsScroller scroller("Credits.txt", lineFont.get());
        EXPECT_EQ(scroller.GetLineCount(), 0);
        // 7 visible lines: a pass of no line ends after 14 line heights (7 s).
        DrawAt(scroller, 7000);
        EXPECT_TRUE(IsBlank());
        EXPECT_EQ(scroller.GetStartTime(), 107000u);
        DrawAt(scroller, 14000);
        EXPECT_EQ(scroller.GetStartTime(), 114000u);
    }
}

// A first read that fails keeps no line: an unended or overlong first line is not half kept.
TEST_F(CreditsScrollerTest, AFailedReadCountsNoLine) {
    const std::string overlong = std::string(300, 'x') + "\r\nnext\r\n";
    for (const std::string& body : {std::string("no line end"), overlong, std::string("one\r\ntwo")}) {
        testenv::WriteFile("Credits.txt", body);
        platform::SetCounter(100000);
        CCreditsScroller scroller("Credits.txt", lineFont.get());
        const bool twoLines = body.starts_with("one");
        ASSERT_EQ(scroller.GetLineCount(), twoLines ? 1 : 0) << body;
        if (twoLines) {
            EXPECT_STREQ(scroller.GetLine(0), "one");
        }
        EXPECT_STREQ(scroller.GetLine(scroller.GetLineCount()), "");
        DrawAt(scroller, 2000);
        EXPECT_EQ(IsBlank(), !twoLines);
    }
}

// 999 lines are kept and the rest dropped; near the end of the pass the window of lines reaches
// past the last kept line and past the block that holds them, and only kept lines are drawn.
TEST_F(CreditsScrollerTest, KeepsAtMost999LinesAndDrawsNoneBeyondThem) {
    std::string body;
    for (int i = 0; i < 1200; ++i) {
        body += "line " + std::to_string(i) + "\r\n";
        if (i % 100 == 0) {
            body += "/ comment\r\n";
        }
    }
    testenv::WriteFile("Credits.txt", body);
    CCreditsScroller scroller("Credits.txt", lineFont.get());
    ASSERT_EQ(scroller.GetLineCount(), 999);
    EXPECT_STREQ(scroller.GetLine(998), "line 998");
    EXPECT_STREQ(scroller.GetLine(999), "");
    // Scrolled 1002 line heights: lines 994 to 1002 are in the window, the last kept one (998)
    // 98 - 14 * 4 = 42 pixels down; nothing below it.
    const uint32_t ms = 1002 * 500;
    DrawAt(scroller, ms);
    const int lastTop = kArea.top + 98 - 1002 * kLineHeight + 998 * kLineHeight;
    EXPECT_EQ(InkOf(lastTop + 2).left, kCentre - 4 * kAdvance);
    for (int y = lastTop + kLineHeight; y < kArea.bottom; ++y) {
        EXPECT_LT(InkOf(y).left, 0) << y;
    }
    // Every step up to the end of the pass stays inside the kept lines.
    for (uint32_t t = ms; t < ms + 6000; t += 250) {
        DrawAt(scroller, t);
    }
}

}  // namespace
