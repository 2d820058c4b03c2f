// Static texts measure themselves and show a cut-off line as a tool-tip; containers fill their
// parent or draw a separator line.
#include "engine/ui/JStaticText.h"

#include <gtest/gtest.h>

#include "engine/ui/JContainer.h"
#include "tests/engine/ui/ControlTestSupport.h"

namespace {

class JStaticTextTest : public uitest::ControlTest {};

TEST_F(JStaticTextTest, SingleLineGrowsAndNeverShrinks) {
    CJStaticText text(nullptr, "abcdef");
    const int frame = 2 * text.GetBevel() + 2;
    // Six characters at 6 pixels each, plus a bevel on each side.
    EXPECT_EQ(text.GetWidth(), 36 + 2 * text.GetBevel());
    EXPECT_EQ(text.GetHeight(), 15 + frame);
    // A shorter text keeps the wider size.
    text.SetText("ab");
    EXPECT_EQ(text.GetWidth(), 36 + 2 * text.GetBevel());
    EXPECT_FALSE(text.IsMultiLine());
    CJStaticText empty(nullptr, "");
    // Even an empty text measures 18 wide inside its bevels.
    EXPECT_EQ(empty.GetWidth(), 18 + 2 * empty.GetBevel());
}

TEST_F(JStaticTextTest, LineBreakMakesTwoLines) {
    CJStaticText text(nullptr, "one\ntwo");
    EXPECT_TRUE(text.IsMultiLine());
    // The widest line, "one", is 18 wide; the bevels and 2 more are added for a multi-line text.
    EXPECT_EQ(text.GetWidth(), 18 + 2 * text.GetBevel() + 2);
    // The height is the font's measure of both lines plus the bevels and 2, which is more than two
    // 15-pixel lines.
    EXPECT_EQ(text.GetHeight(), font->GetTextHeight("one\ntwo", 2 * 3) + 2 * text.GetBevel() + 2);
    EXPECT_GT(text.GetHeight(), 2 * 15);
}

TEST_F(JStaticTextTest, WrapWidthAndMaximumHeight) {
    CJStaticText text(nullptr, "");
    text.SetWrapWidth(80);
    // Wrapped at 80, the text spreads over more than three 15-pixel lines.
    text.SetText("aaaa bbbb cccc dddd eeee");
    EXPECT_LE(text.GetWidth(), 80);
    EXPECT_GT(text.GetHeight(), 3 * 15);
    // The cap applies at the next measure, so even a longer text is 20 high.
    text.SetMaximumHeight(20);
    text.SetText("aaaa bbbb cccc dddd eeee ffff");
    EXPECT_EQ(text.GetHeight(), 20);
}

TEST_F(JStaticTextTest, SetFontRemeasures) {
    CJStaticText text(nullptr, "abcdef");
    auto wide = uitest::MakeFont(15, 10);
    // At 10 pixels a character, the six characters take 60.
    text.SetFont(wide.get());
    EXPECT_EQ(text.GetWidth(), 60 + 2 * text.GetBevel());
    // Unlike SetText, changing the font back shrinks the width to 36.
    text.SetFont(font.get());
    EXPECT_EQ(text.GetWidth(), 36 + 2 * text.GetBevel());
}

TEST_F(JStaticTextTest, CutOffLineShowsItsToolTipByAlignment) {
    // The text is 60 pixels wide in a 40-pixel label at x = 100.
    for (const Justify alignment : {Justify::Left, Justify::Center, Justify::Right}) {
        auto ownedText = std::make_unique<CJStaticText>(screen.get(), "abcdefghij");
        auto* text = ownedText.get();
        const int bevel = text->GetBevel();
        // Left starts inside the bevel; Center puts the 60-pixel tip around the label's middle,
        // 120 - 30 = 90; Right ends it at 140 - bevel - 1.
        const int expectedX =
            alignment == Justify::Left ? 100 + bevel : (alignment == Justify::Center ? 100 - 10 : 140 - bevel - 1 - 60);
        screen->AddChild(std::move(ownedText), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
        text->SetAlignment(alignment);
        text->SetRect(CRect(100, 50, 140, 70));
        // Moving the pointer away first makes each pass enter the label anew.
        MoveMouse(0, 0);
        MoveMouse(110, 60);
        EXPECT_STREQ(screen->GetToolTipText().GetText(), "abcdefghij") << static_cast<int>(alignment);
        EXPECT_EQ(screen->GetToolTipBox().left, expectedX) << static_cast<int>(alignment);
        EXPECT_EQ(screen->GetToolTipBox().top, 50 + text->GetBevel() + 1);
        // Each label is removed and its tip hidden before the next alignment.
        text->DeleteSelf();
        screen->HideToolTip();
    }
}

TEST_F(JStaticTextTest, LineThatFitsShowsNoToolTip) {
    auto* text = screen->AddChild(std::make_unique<CJStaticText>(screen.get(), "abc"), Place::Keep, nullptr, 0, 0,
                                  PlaceFlags::KeepParentSize);
    // Moved without SetRect, the label keeps its measured size, so "abc" fits.
    text->MoveTo(100, 50);
    MoveMouse(105, 55);
    EXPECT_TRUE(screen->GetToolTipText().IsEmpty());
}

TEST_F(JStaticTextTest, ContainerSeparatorAndFilling) {
    CJWindow parent(nullptr, "parent");
    parent.SetRect(CRect(0, 0, 200, 100));
    // Width 0 and height 1 give a line along the parent's top, inset by 1 at each end.
    auto* line = parent.AddChild(std::make_unique<CJContainer>(&parent, 0, 1), Place::Keep, nullptr, 0, 0,
                                 PlaceFlags::KeepParentSize);
    EXPECT_EQ(line->GetRect(), CRect(1, 0, 199, 1));
    // Width and height 0 fill the parent, inset by 1 on every side.
    auto* panel = parent.AddChild(std::make_unique<CJContainer>(&parent, 0, 0), Place::Keep, nullptr, 0, 0,
                                  PlaceFlags::KeepParentSize);
    EXPECT_EQ(panel->GetRect(), CRect(1, 1, 199, 99));
    // Nonzero sizes are kept as given.
    auto* fixed = parent.AddChild(std::make_unique<CJContainer>(&parent, 30, 20), Place::Keep, nullptr, 0, 0,
                                  PlaceFlags::KeepParentSize);
    EXPECT_EQ(fixed->GetWidth(), 30);
    EXPECT_EQ(fixed->GetHeight(), 20);
    CFrame surface;
    surface.Create(200, 100, 16);
    surface.Fill(CColor(0, 0, 0, 255));
    parent.Draw(&surface);
    CColor pixel;
    ASSERT_TRUE(surface.GetPixelColor(100, 0, &pixel));
    // The line draws in the focus colour; at 16 bits only the top 5 bits of red survive, hence the
    // 0xF8 mask.
    EXPECT_EQ(pixel.GetRed(), line->GetFocusColor().GetRed() & 0xF8);
}

}  // namespace
