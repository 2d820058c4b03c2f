// Edit fields: keys, selection, insert and overwrite modes, numeric ranges, maximum length, paste and
// the clipboard keys, refused values and the scroll that keeps the caret visible.
#include "engine/ui/JEditField.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/ClipboardBuffer.h"
#include "tests/engine/ui/ControlTestSupport.h"

namespace {

using uitest::CNotifyLog;

class JEditFieldTest : public uitest::ControlTest {
protected:
    // Insert mode is static and shared by every field, so it is forced back to true both before
    // and after each test; a test that switches to overwrite would otherwise change the next one.
    void SetUp() override {
        ControlTest::SetUp();
        CJEditField::SetInsertMode(true);
        host = AddHost();
    }
    void TearDown() override {
        CJEditField::SetInsertMode(true);
        ControlTest::TearDown();
    }
    // The field sizes itself from its text and is only moved to (10, 10). Activating it gives it
    // the focus, with its whole text selected.
    CJEditField* AddField(const char* text) {
        auto* field = host->AddChild(std::make_unique<CJEditField>(host, text), Place::Keep, nullptr, 0, 0,
                                     PlaceFlags::KeepParentSize);
        field->MoveTo(10, 10);
        host->ActivateChild(field);
        return field;
    }

    CNotifyLog* host = nullptr;
};

TEST_F(JEditFieldTest, SizeAndInitialSelection) {
    CJEditField* empty = AddField("");
    // An empty field is still 12 * 6 = 72 wide. Its height is 15 plus a bevel on each side plus 2.
    EXPECT_EQ(empty->GetWidth(), 12 * 6);
    EXPECT_EQ(empty->GetHeight(), 15 + 2 * empty->GetBevel() + 2);
    CJEditField* field = AddField("a&b");
    // No accelerator parsing: the ampersand stays.
    EXPECT_STREQ(field->GetText(), "a&b");
    // The ampersand counts toward the width: 18 plus one bevel plus 24 plus 1.
    EXPECT_EQ(field->GetWidth(), 18 + field->GetBevel() + 24 + 1);
    EXPECT_TRUE(field->IsTabStop());
}

TEST_F(JEditFieldTest, TypingOverTheWholeSelectionReplacesIt) {
    CJEditField* field = AddField("hello");
    EXPECT_TRUE(field->HasFocus());
    // The whole text starts selected, so a single 'x' replaces "hello". The caret ends at 1 and
    // one Changed notice is sent.
    Type('x');
    EXPECT_STREQ(field->GetText(), "x");
    EXPECT_EQ(field->GetCaret(), 1u);
    EXPECT_EQ(host->Count(WindowNotice::Changed), 1);
}

TEST_F(JEditFieldTest, CaretKeysAndShiftSelection) {
    CJEditField* field = AddField("abcd");
    Type(14);  // End collapses the selection
    EXPECT_FALSE(field->HasSelection());
    Hold(42);
    Type(5);  // Shift+Home selects everything
    Release(42);
    // The anchor stays where the selection began, at the end (4), and the moving end went to 0.
    EXPECT_EQ(field->GetAnchor(), 4u);
    EXPECT_EQ(field->GetSelectionEnd(), 0u);
    Type(5);  // Home alone collapses at 0
    EXPECT_FALSE(field->HasSelection());
    EXPECT_EQ(field->GetCaret(), 0u);
    // At position 0 the 11 key has nowhere to go, so the caret stays at 0.
    Type(11);
    EXPECT_EQ(field->GetCaret(), 0u);
    // Two presses of 12 put the caret at 2. The third, with 54 held, leaves the anchor at 2 and
    // moves the caret to 3, so it extends a selection from where the caret stood.
    Type(12);
    Type(12);
    Hold(54);
    Type(12);
    Release(54);
    EXPECT_EQ(field->GetAnchor(), 2u);
    EXPECT_EQ(field->GetCaret(), 3u);
    // The 1 key selects everything: anchor 0, end 4.
    Type(1);
    EXPECT_EQ(field->GetAnchor(), 0u);
    EXPECT_EQ(field->GetSelectionEnd(), 4u);
}

TEST_F(JEditFieldTest, InsertOverwriteAndBackspace) {
    CJEditField* field = AddField("abcd");
    Type(5);
    Type(16);  // Insert toggles to overwrite
    EXPECT_FALSE(CJEditField::IsInsertMode());
    // In overwrite mode 'X' replaces the 'a' under the caret. At the end of the text there is
    // nothing to replace, so 'e' is appended.
    Type('X');
    EXPECT_STREQ(field->GetText(), "Xbcd");
    Type(14);
    Type('e');  // at the end overwrite appends
    EXPECT_STREQ(field->GetText(), "Xbcde");
    Type(16);
    // Back in insert mode, 11 moves the caret from 5 to 4, so '-' goes in before the 'e' and
    // Backspace (8) then removes it.
    Type(11);
    Type('-');
    EXPECT_STREQ(field->GetText(), "Xbcd-e");
    Type(8);
    EXPECT_STREQ(field->GetText(), "Xbcde");
    Type(5);
    Type(8);  // nothing before the caret
    EXPECT_STREQ(field->GetText(), "Xbcde");
}

TEST_F(JEditFieldTest, NumericRangeRefusesAndRestores) {
    CJEditField* field = AddField("");
    field->SetNumericOnly(true);
    field->SetRange(1.0f, 10.0f);
    // The sound count is taken here so that each refusal can be counted: a filtered character
    // makes no sound, while a refused value makes exactly one.
    const uint32_t sounds = GetWindowSoundCount();
    Type('1');
    Type('a');  // filtered: not handled, no sound
    EXPECT_EQ(GetWindowSoundCount(), sounds);
    // '5' would make "15", which is over the 10 maximum, so it is refused: the text stays "1" and
    // the error sound plays once.
    Type('5');
    EXPECT_STREQ(field->GetText(), "1");
    EXPECT_STREQ(GetLastWindowSound(), "Player Error.wav");
    EXPECT_EQ(GetWindowSoundCount(), sounds + 1);
    Type(14);
    // "10" equals the maximum and is accepted, so the range is inclusive.
    Type('0');
    EXPECT_STREQ(field->GetText(), "10");
}

TEST_F(JEditFieldTest, RefusedLongValueComesBackWhole) {
    // 300 characters, far over the range. The refused '7' must bring back all 300, not a shortened
    // copy.
    const std::string longText(300, '5');
    CJEditField* field = AddField(longText.c_str());
    field->SetRange(1.0f, 10.0f);
    Type(14);
    Type('7');
    EXPECT_EQ(std::string(field->GetText()), longText);
}

TEST_F(JEditFieldTest, MaximumLengthUpperCaseAndNotEditable) {
    CJEditField* field = AddField("");
    field->SetMaximumLength(3);
    field->SetUpperCase(true);
    // Letters are upper-cased as they arrive; the fourth one is over the length of 3, so it is
    // refused with the error sound.
    TypeText("abcd");
    EXPECT_STREQ(field->GetText(), "ABC");
    EXPECT_STREQ(GetLastWindowSound(), "Player Error.wav");
    field->SetEditable(false);
    // Once the field is not editable, neither select-all nor a character changes the text.
    Type(1);
    Type('z');
    EXPECT_STREQ(field->GetText(), "ABC");
}

TEST_F(JEditFieldTest, PasteFiltersItsCharacters) {
    CJEditField* field = AddField("");
    field->SetNumericOnly(true);
    // Six bytes go to the clipboard; the numeric filter keeps only the digits 1, 2 and 3, in
    // order.
    TheClipboardBuffer.Copy(
        "12ab\xE9"
        "3",
        6);
    Type(22);  // Ctrl+V reaches the root's clipboard handling
    EXPECT_STREQ(field->GetText(), "123");
}

TEST_F(JEditFieldTest, ClipboardKeysCopyCutAndDelete) {
    CJEditField* field = AddField("hello world");
    Type(5);
    Hold(42);
    // Home, then five Shift-held presses of 12, select "hello", positions 0 to 5.
    for (int i = 0; i < 5; ++i) {
        Type(12);
    }
    Release(42);
    Hold(29);
    Type(16);  // Ctrl+Insert copies
    Release(29);
    EXPECT_STREQ(TheClipboardBuffer.Paste(), "hello");
    // After the cut the caret sits at 0, so Delete removes the leading space.
    Type(24);  // Ctrl+X cuts
    EXPECT_STREQ(field->GetText(), " world");
    Type(17);  // Delete removes the character at the caret
    EXPECT_STREQ(field->GetText(), "world");
    Type(14);
    Hold(42);
    Type(16);  // Shift+Insert pastes
    Release(42);
    EXPECT_STREQ(field->GetText(), "worldhello");
    // Once the clipboard is disallowed, Copy and Paste both report failure by returning false.
    field->SetClipboardAllowed(false);
    EXPECT_FALSE(field->Copy());
    EXPECT_FALSE(field->Paste());
}

TEST_F(JEditFieldTest, PointerPlacesAndDragsTheCaret) {
    CJEditField* field = AddField("abcdef");
    const int left = field->GetAbsoluteRect().left;
    // Where the press lands depends on the font's character widths. The later move to left + 31
    // keeps the anchor at 2 and drags the caret to 5.
    Press(left + 13, 15);  // between the second and third characters
    EXPECT_EQ(field->GetCaret(), 2u);
    MoveMouse(left + 31, 15);
    EXPECT_EQ(field->GetAnchor(), 2u);
    EXPECT_EQ(field->GetCaret(), 5u);
    ReleaseButton();
}

TEST_F(JEditFieldTest, ScrollFollowsTheCaretAndNeverGoesNegative) {
    CJEditField* field = AddField("");
    // At 40 pixels wide, 16 characters cannot all show, so the scroll must be positive after
    // drawing. The scroll is read only after a Draw.
    field->SetSize(40, field->GetHeight());
    TypeText("abcdefghijklmnop");
    Draw();
    EXPECT_GT(field->GetScroll(), 0);
    Type(5);
    Draw();
    EXPECT_EQ(field->GetScroll(), 0);
    // A short text with the caret at the end must not leave the scroll negative from the earlier,
    // longer text.
    field->SetText("ab");
    Type(14);
    Draw();
    EXPECT_GE(field->GetScroll(), 0);
}

TEST_F(JEditFieldTest, OverwriteCaretIsABoxInsideTheText) {
    CJEditField* field = AddField("abc");
    Type(5);
    CJEditField::SetInsertMode(false);
    field->SetHighlightColor(CColor(255, 0, 0, 255));
    // The caret shows while bit 8 of the tick is set.
    while ((GetToolkitTime() & 256u) == 0) {
        platform::AdvanceCounter(16);
    }
    // A black frame first, so that the red the check expects can only come from the caret box.
    screenFrame.Fill(CColor(0, 0, 0, 255));
    Draw();
    CRect area;
    ASSERT_TRUE(field->GetVisibleClientRect(field->GetBevel(), 0, &area));
    const CRect& place = field->GetAbsoluteRect();
    CColor pixel;
    const int midY = place.top + area.top + area.Height() / 2;
    // A pixel 3 in from the visible text area's left edge and at mid-height, inside the first
    // character, must be the red highlight, which means the overwrite caret is drawn as a filled
    // box.
    ASSERT_TRUE(screenFrame.GetPixelColor(place.left + area.left + 3, midY, &pixel));
    EXPECT_GT(pixel.GetRed(), 200);
    EXPECT_LT(pixel.GetGreen(), 60);
}

}  // namespace

// The caret blinks on the clock: the field with the focus asks for a draw at each turn of the
// blink and at no other time; a field without the focus shows no caret and never asks.
TEST_F(JEditFieldTest, TheCaretsBlinkAsksForADrawAtEachTurn) {
    CJEditField* other = AddField("other");
    CJEditField* field = AddField("text");
    ASSERT_TRUE(field->HasFocus());
    ASSERT_FALSE(other->HasFocus());
    // One Tick and draw first clear any redraw request left from adding and focusing the fields,
    // so the loop starts from a clean state.
    Tick();
    screen->DrawIfShown();
    int turns = 0;
    // Over 120 ticks the screen must be invalidated exactly on the ticks where bit 8 of the
    // counter changed, and on no others; at least 6 such turns are expected.
    for (int frame = 0; frame < 120; ++frame) {
        const bool litBefore = (platform::TickCount() & 256u) != 0;
        Tick();
        const bool turned = ((platform::TickCount() & 256u) != 0) != litBefore;
        EXPECT_EQ(screen->IsInvalidated(), turned) << frame;
        turns += turned ? 1 : 0;
        screen->DrawIfShown();
    }
    EXPECT_GE(turns, 6);

    // The focus on a button: no field blinks, nothing asks.
    auto* button = host->AddChild(std::make_unique<CJWindow>(host, "button"), Place::Keep, nullptr, 0, 0,
                                  PlaceFlags::KeepParentSize);
    // Moving the focus to a plain window leaves no field with a caret, so after one flushing Tick
    // and draw, 60 further ticks must invalidate nothing.
    host->ActivateChild(button);
    ASSERT_FALSE(field->HasFocus());
    Tick();
    screen->DrawIfShown();
    for (int frame = 0; frame < 60; ++frame) {
        Tick();
        EXPECT_FALSE(screen->IsInvalidated()) << frame;
    }
}
