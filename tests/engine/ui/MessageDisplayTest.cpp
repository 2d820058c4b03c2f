// The message display and banner against their worked numbers: wrapping into at most ten lines
// that fit the box, the time running out (a 0-second show stays), the blink cycle, the fade of the
// last half second, and the banner's box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/ui/MessageBanner.h"
#include "engine/ui/MessageDisplay.h"

namespace {

// Every glyph 6 wide and 10 high, opaque white.
std::unique_ptr<CFont> UniformFont() {
    // Builds a font whose code range 32 to 127 holds 96 glyphs, all the same, so any text is six
    // pixels per character and ten high, and every width in these tests is a multiple of six.
    auto font = std::make_unique<CFont>();
    font->SetCodeRange(32, 127);
    font->SetStoredLineHeight(10);
    for (uint32_t code = 32; code <= 127; ++code) {
        auto glyph = std::make_unique<CFrame>();
        glyph->Create(6, 10, 32);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 6; ++x) {
                uint8_t* p = glyph->PixelAddress(x, y);
                // Each 32-bit pixel gets all four bytes at 255, so the glyph is fully covered and
                // draws as opaque white.
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        }
        font->AddFrame(std::move(glyph), false, false);
    }
    return font;
}

// Each test gets three fonts that draw alike but are separate objects, so the font a line uses can
// be told apart by its pointer.
class MessageDisplayTest : public ::testing::Test {
protected:
    std::unique_ptr<CFont> small = UniformFont();
    std::unique_ptr<CFont> big = UniformFont();
    std::unique_ptr<CFont> numbers = UniformFont();

    // The display's box sits at x 10, y 20 with the given width and height; only the box size
    // changes from test to test.
    CMessageDisplay Make(int width, int height) {
        return CMessageDisplay(small.get(), big.get(), numbers.get(), 10, 20, width, height);
    }
};

TEST_F(MessageDisplayTest, ShowsItsCreationTextInFontOneForFourSeconds) {
    CMessageDisplay display = Make(300, 93);
    // A new display already holds one line before any Show call, in the big font and with four
    // seconds to run.
    ASSERT_EQ(display.GetLineCount(), 1);
    EXPECT_STREQ(display.GetLine(0).GetText(), "Dor-U-Dedozu BIOS v4.31");
    EXPECT_EQ(display.GetLineFont(0), big.get());
    EXPECT_FLOAT_EQ(display.GetTimeLeft(), 4.0f);
    // With a single line the text height is that one line's glyph box height.
    EXPECT_EQ(display.GetTextHeight(), big->GetGlyphBoxHeight());
}

TEST_F(MessageDisplayTest, WrapsTrimsAndPicksTheFontByIndex) {
    CMessageDisplay display = Make(40, 200);
    // Width 40 fits six glyphs (36 px) but not seven, so "one two" (42 px) cannot share a line and
    // each of the three words gets its own line once the surrounding whitespace is trimmed.
    display.Show("  \t\r\n  one two three  \n", 0, 2.0f, false);
    ASSERT_EQ(display.GetLineCount(), 3);
    EXPECT_STREQ(display.GetLine(0).GetText(), "one");
    EXPECT_STREQ(display.GetLine(2).GetText(), "three");
    EXPECT_EQ(display.GetLineFont(0), small.get());
    // AddText appends lines and keeps the time left from Show; index 2 picks the numbers font, and
    // index 7, out of the range used here, ends up on the big font.
    display.AddText("x", 2);
    display.AddText("y", 7);
    EXPECT_EQ(display.GetLineFont(3), numbers.get());
    EXPECT_EQ(display.GetLineFont(4), big.get());
    EXPECT_FLOAT_EQ(display.GetTimeLeft(), 2.0f);
    // Text made only of whitespace adds no line, so the count stays at five.
    display.AddText(" \t ", 1);
    EXPECT_EQ(display.GetLineCount(), 5);
}

TEST_F(MessageDisplayTest, DropsTheEleventhLineAndLinesPastTheBoxHeight) {
    // Width 13 fits two glyphs, yet "a b" needs 18 px, so each letter wraps onto its own line; of
    // twelve letters only kMaxLines are kept, and the last kept one is "j".
    CMessageDisplay tall = Make(13, 1000);
    tall.Show("a b c d e f g h i j k l", 1, 1.0f, false);
    EXPECT_EQ(tall.GetLineCount(), CMessageDisplay::kMaxLines);
    EXPECT_STREQ(tall.GetLine(9).GetText(), "j");

    // Height 35 holds three ten-pixel lines (30) but not a fourth (40), so two of the five letters
    // are dropped although the line limit is not reached.
    CMessageDisplay low = Make(13, 35);
    low.Show("a b c d e", 1, 1.0f, false);
    EXPECT_EQ(low.GetLineCount(), 3);
    EXPECT_EQ(low.GetTextHeight(), 30);
}

TEST_F(MessageDisplayTest, AWordWiderThanTheBoxIsCutInsteadOfHanging) {
    CMessageDisplay display = Make(20, 200);
    // Three glyphs (18 px) fit in width 20 and four (24 px) do not, so sixteen letters split into
    // 3+3+3+3+3+1 and the last line is "p".
    display.Show("abcdefghijklmnop", 1, 1.0f, false);
    ASSERT_EQ(display.GetLineCount(), 6);
    EXPECT_STREQ(display.GetLine(0).GetText(), "abc");
    EXPECT_STREQ(display.GetLine(5).GetText(), "p");

    // Width 1 fits no glyph at all; each line still takes one character, so "ab" becomes two lines
    // rather than none.
    CMessageDisplay narrow = Make(1, 200);
    narrow.Show("ab", 1, 1.0f, false);
    EXPECT_EQ(narrow.GetLineCount(), 2);
}

TEST_F(MessageDisplayTest, TimeRunsOutAtZeroButAZeroSecondShowStays) {
    CMessageDisplay display = Make(300, 93);
    display.Show("Round", 1, 1.0f, false);
    // Half of the one second has passed: the line is still there.
    display.Update(0.5f);
    EXPECT_EQ(display.GetLineCount(), 1);
    // The second half brings the time to zero, which clears the lines and leaves the time at zero
    // rather than below it.
    display.Update(0.5f);
    EXPECT_EQ(display.GetLineCount(), 0);
    EXPECT_FLOAT_EQ(display.GetTimeLeft(), 0.0f);

    // A duration of zero means no time limit: ten seconds of 1/60 s updates leave the line shown
    // at full alpha.
    display.Show("Round 1-1", 1, 0.0f, false);
    for (int i = 0; i < 600; ++i) {
        display.Update(1.0f / 60.0f);
    }
    EXPECT_EQ(display.GetLineCount(), 1);
    EXPECT_FLOAT_EQ(display.StepDrawAlpha(), 1.0f);

    display.Show("Later", 1, 1.0f, false);
    // ExtendTime only raises the time left to the given value: 0.5 is below the 1.0 left and
    // changes nothing, 3.0 replaces it.
    display.ExtendTime(0.5f);
    EXPECT_FLOAT_EQ(display.GetTimeLeft(), 1.0f);
    display.ExtendTime(3.0f);
    EXPECT_FLOAT_EQ(display.GetTimeLeft(), 3.0f);
}

TEST_F(MessageDisplayTest, FadesDuringTheLastHalfSecond) {
    CMessageDisplay display = Make(300, 93);
    // In the last half second alpha is time left over 0.5: 0.4 / 0.5 = 0.8; at 0.6 the ratio 1.2
    // is held to 1.0.
    display.Show("Fade", 1, 0.4f, false);
    EXPECT_FLOAT_EQ(display.StepDrawAlpha(), 0.8f);
    display.Show("Fade", 1, 0.6f, false);
    EXPECT_FLOAT_EQ(display.StepDrawAlpha(), 1.0f);
}

TEST_F(MessageDisplayTest, BlinkShowsFortyFiveFadesFifteenHidesThirtyDraws) {
    CMessageDisplay display = Make(300, 93);
    display.Show("Game Over", 1, 0.0f, true);
    int full = 0;
    int fading = 0;
    int hidden = 0;
    // Ninety draws make one blink cycle; each StepDrawAlpha call advances it by one draw.
    for (int draw = 0; draw < 90; ++draw) {
        const float alpha = display.StepDrawAlpha();
        if (alpha >= 1.0f) {
            ++full;
        } else if (display.GetBlinkPhase() <= 1.0f + 1e-4f) {
            ++fading;
        } else {
            EXPECT_FLOAT_EQ(alpha, 0.0f);
            ++hidden;
        }
    }
    // Each count may be off by one because the phase moves in float steps and a draw on a boundary
    // may fall on either side.
    EXPECT_NEAR(full, 45, 1);
    EXPECT_NEAR(fading, 15, 1);
    EXPECT_NEAR(hidden, 30, 1);
    EXPECT_EQ(full + fading + hidden, 90);
    // The next cycle starts over.
    EXPECT_FLOAT_EQ(display.StepDrawAlpha(), 1.0f);
}

TEST_F(MessageDisplayTest, DrawsTheBlockCentredAndResetsTheAlphas) {
    CMessageDisplay display = Make(60, 40);
    // With 0.25 s left the draw runs at alpha 0.5 (0.25 / 0.5).
    display.Show("ab", 1, 0.25f, false);
    CFrame target;
    target.Create(100, 80, 32);
    display.Draw(&target);
    // The line (12 x 10) is centred at x 40 and starts at y 20 + (40 - 10) / 2.
    EXPECT_NE(target.PixelAddress(40, 35)[3] | target.PixelAddress(40, 35)[0], 0);
    EXPECT_EQ(target.PixelAddress(40, 34)[0], 0);
    EXPECT_EQ(target.PixelAddress(40, 45)[0], 0);
    // Draw sets the transparent mask blit's alpha for the fade and must put it back to 1.0, or
    // later blits elsewhere would stay faded.
    EXPECT_FLOAT_EQ(GetBlitTypes().transparentMask->GetAlpha(), 1.0f);
}

TEST(MessageBannerTest, CentresTheBoxInTheAreaForFourSeconds) {
    std::unique_ptr<CFont> font = UniformFont();
    CMessageBanner banner;
    banner.SetFont(font.get());
    banner.SetArea(CRect(11, 10, 501, 480));
    // Negative time and position select the defaults: four seconds, and the box centred in the
    // area; "Hi" is 12 x 10, so x = (11 + 501) / 2 - 6 = 250 and y = (10 + 480) / 2 - 5 = 240.
    banner.Show("Hi", -1.0f, -1);
    EXPECT_FLOAT_EQ(banner.GetTimeLeft(), 4.0f);
    EXPECT_EQ(banner.GetBox(), CRect(250, 240, 262, 250));
    // A position of 100 is taken from the area's top and marks the line's centre, so the box top
    // is 10 + 100 - 5 = 105.
    banner.Show("Hi", 2.0f, 100);
    EXPECT_EQ(banner.GetBox().top, 10 + 100 - 5);
    // Updating past the two seconds clears the text and holds the time at zero.
    banner.Update(2.5f);
    EXPECT_TRUE(banner.GetText().IsEmpty());
    EXPECT_FLOAT_EQ(banner.GetTimeLeft(), 0.0f);
}

// A 16-bit white frame: fills blend there by their alpha.
std::unique_ptr<CFrame> WhiteFrame() {
    // Both bytes of each 16-bit pixel are set, making every pixel 0xFFFF, so any fill drawn over
    // it shows as a value below 0xFFFF.
    auto frame = std::make_unique<CFrame>();
    frame->Create(100, 60, 16);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            frame->PixelAddress(x, y)[0] = 0xFF;
            frame->PixelAddress(x, y)[1] = 0xFF;
        }
    }
    return frame;
}

uint32_t PixelOf(CFrame& frame, int x, int y) {
    const uint8_t* p = frame.PixelAddress(x, y);
    // Reads the 16-bit pixel in little-endian byte order, matching how WhiteFrame wrote it.
    return p[0] | (p[1] << 8);
}

TEST(MessageBannerTest, BoxIsFivePixelsLargerAndFadesWithTheText) {
    std::unique_ptr<CFont> font = UniformFont();
    CMessageBanner banner;
    banner.SetFont(font.get());
    // An empty area takes the surface's bounds.
    banner.Show("Hi", 1.0f, -1);
    auto first = WhiteFrame();
    // The first Draw is what gives the empty area the surface's bounds; the box is only read after
    // the second Show, once the area is set.
    banner.Draw(first.get());
    EXPECT_EQ(banner.GetArea(), CRect(0, 0, 100, 60));
    banner.Show("Hi", 1.0f, -1);
    const CRect box = banner.GetBox();
    auto full = WhiteFrame();
    banner.Draw(full.get());
    // The dark fill reaches five pixels out from the text box on the top-left but not six, and on
    // the bottom-right it stops before box.right + 5.
    EXPECT_LT(PixelOf(*full, box.left - 5, box.top - 5), 0xFFFFu);
    EXPECT_EQ(PixelOf(*full, box.left - 6, box.top - 6), 0xFFFFu);
    EXPECT_EQ(PixelOf(*full, box.right + 5, box.bottom + 5), 0xFFFFu);
    // At 0.25 s left the box is half as dark.
    banner.Update(0.75f);
    auto faded = WhiteFrame();
    banner.Draw(faded.get());
    EXPECT_GT(PixelOf(*faded, box.left - 5, box.top - 5), PixelOf(*full, box.left - 5, box.top - 5));
    EXPECT_LT(PixelOf(*faded, box.left - 5, box.top - 5), 0xFFFFu);
}

}  // namespace
