// Drop-down lists: opening below or above, following the pop-up's selection, picks, cancels
// restoring the first choice, focus loss and the root torn down while a pop-up is open.
#include "engine/ui/JDropList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/JButton.h"
#include "tests/engine/ui/ControlTestSupport.h"
#include "tests/engine/ui/ListTestSupport.h"

namespace {

using uitest::CNotifyLog;
using uitest::CTextList;

// Height of one list row, used in every expected pop-up size: a pop-up of n rows is n * kRow + 8
// high, so 14 rows give 302 and 3 rows give 71.
constexpr int kRow = 21;

// Builds n texts numbered from 10, so index 0 is "entry 10" and index 5 is "entry 15"; the Escape
// test relies on index 0 reading "entry 10".
std::vector<std::string> Numbered(int n) {
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) {
        texts.push_back("entry " + std::to_string(10 + i));
    }
    return texts;
}

class JDropListTest : public uitest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        host = AddHost();
    }
    // Gives the field a 150-wide rect one row plus 8 high at (x, y), then activates it so that
    // typed keys reach it; the host owns it and the raw pointer is only borrowed.
    CJDropList* AddDropList(CNamedList* list, int x, int y) {
        auto* drop = host->AddChild(std::make_unique<CJDropList>(host, list, 999999), Place::Keep, nullptr, 0, 0,
                                    PlaceFlags::KeepParentSize);
        drop->SetRect(CRect(x, y, x + 150, y + kRow + 8));
        host->ActivateChild(drop);
        return drop;
    }

    // Set in SetUp and owned by the window tree; it records the Changed and Invoked notices that
    // its children send.
    CNotifyLog* host = nullptr;
};

// Twenty entries cap at 14 rows (14 * 21 + 8 = 302) with a scroll bar, and the pop-up's top meets
// the field's bottom. Three entries need no cap: 3 * 21 + 8 = 71.
TEST_F(JDropListTest, PopupHeightFollowsTheRowsUpTo14) {
    CTextList many(Numbered(20));
    CTextList three(Numbered(3));
    CJDropList* drop = AddDropList(many.Get(), 10, 10);
    drop->OpenDropDown();
    ASSERT_NE(drop->GetPopup(), nullptr);
    EXPECT_EQ(drop->GetPopup()->GetHeight(), 14 * kRow + 8);
    EXPECT_NE(drop->GetPopup()->GetScrollBar(), nullptr);
    EXPECT_EQ(drop->GetPopup()->GetAbsoluteRect().top, drop->GetAbsoluteRect().bottom);
    EXPECT_EQ(screen->GetFrontChild(), drop->GetPopup());
    drop->OpenDropDown();  // a second opening does nothing
    // Escape closes the pop-up and clears the pointer, so the second drop list below opens a
    // pop-up of its own.
    Type(27);
    EXPECT_EQ(drop->GetPopup(), nullptr);
    CJDropList* small = AddDropList(three.Get(), 200, 10);
    small->OpenDropDown();
    EXPECT_EQ(small->GetPopup()->GetHeight(), 3 * kRow + 8);
}

TEST_F(JDropListTest, PopupThatDoesNotFitBelowOpensAbove) {
    CTextList many(Numbered(20));
    // Placed at y = 400, a 302-high pop-up below the field would not fit, so the test expects the
    // pop-up's bottom edge on the field's top edge instead.
    CJDropList* drop = AddDropList(many.Get(), 10, 400);
    drop->OpenDropDown();
    EXPECT_EQ(drop->GetPopup()->GetAbsoluteRect().bottom, drop->GetAbsoluteRect().top);
}

TEST_F(JDropListTest, ArrowKeyOpensAndMovesInOnePress) {
    CTextList names(Numbered(5));
    CJDropList* drop = AddDropList(names.Get(), 10, 10);
    // With item 1 selected, one press both opens the pop-up and moves to item 2. The field takes
    // the pop-up's selection at once and sends exactly one Changed notice.
    drop->SelectByData(1, true);
    Type(10);
    ASSERT_NE(drop->GetPopup(), nullptr);
    EXPECT_EQ(drop->GetPopup()->GetSelectedItem(), 2);
    EXPECT_EQ(drop->GetSelectedItem(), 2);  // the field follows
    EXPECT_EQ(host->Count(WindowNotice::Changed), 1);
}

TEST_F(JDropListTest, EscapeRestoresTheFirstChoiceAfterFollowing) {
    CTextList names(Numbered(6));
    CJDropList* drop = AddDropList(names.Get(), 10, 10);
    drop->SelectByData(0, true);
    Type(20);  // F4 opens
    ASSERT_NE(drop->GetPopup(), nullptr);
    // Each of the three moves sends its own Changed notice as the field follows, from 0 to 3. The
    // Escape that follows puts back item 0 and its text, and sends no Invoked notice.
    Type(10);
    Type(10);
    Type(10);
    EXPECT_EQ(drop->GetSelectedItem(), 3);
    EXPECT_EQ(host->Count(WindowNotice::Changed), 3);
    Type(27);
    EXPECT_EQ(drop->GetPopup(), nullptr);
    EXPECT_EQ(drop->GetSelectedItem(), 0);
    EXPECT_STREQ(drop->GetSelectedText(), "entry 10");
    EXPECT_EQ(host->Count(WindowNotice::Invoked), 0);
}

TEST_F(JDropListTest, PickByKeyOrClickSendsACommand) {
    CTextList names(Numbered(6));
    CJDropList* drop = AddDropList(names.Get(), 10, 10);
    const CRect field = drop->GetAbsoluteRect();
    Click(field.left + 10, field.top + 10);  // a press on the field opens
    ASSERT_NE(drop->GetPopup(), nullptr);
    Type(10);
    // Enter picks the row that one move reached, index 0. It closes the pop-up and sends one
    // Invoked notice from the drop list.
    Type(13);
    EXPECT_EQ(drop->GetPopup(), nullptr);
    EXPECT_EQ(host->CountFrom(drop, WindowNotice::Invoked), 1);
    EXPECT_EQ(drop->GetSelectedItem(), 0);
    Click(field.right - 5, field.top + 5);  // the arrow button opens too
    ASSERT_NE(drop->GetPopup(), nullptr);
    const CRect popup = drop->GetPopup()->GetAbsoluteRect();
    // Rows start 3 pixels below the pop-up's top, so y = top + 3 + 42 + 5 lies 5 pixels into the
    // third row, index 2, which is what the click picks.
    Click(popup.left + 20, popup.top + 3 + 2 * kRow + 5);
    EXPECT_EQ(drop->GetPopup(), nullptr);
    EXPECT_EQ(drop->GetSelectedItem(), 2);
    EXPECT_EQ(host->CountFrom(drop, WindowNotice::Invoked), 2);
    Type(20);
    Type(9);  // Tab always picks
    EXPECT_EQ(drop->GetPopup(), nullptr);
    EXPECT_EQ(host->CountFrom(drop, WindowNotice::Invoked), 3);
}

TEST_F(JDropListTest, ClickOutsideCancels) {
    CTextList names(Numbered(6));
    CJDropList* drop = AddDropList(names.Get(), 10, 10);
    // Starts from item 4. The 6 key moves the following field up to 3, and then a click far away
    // at (600, 450) cancels and puts item 4 back.
    drop->SelectByData(4, true);
    drop->OpenDropDown();
    Type(6);
    EXPECT_EQ(drop->GetSelectedItem(), 3);
    Click(600, 450);
    EXPECT_EQ(drop->GetPopup(), nullptr);
    EXPECT_EQ(drop->GetSelectedItem(), 4);
}

TEST_F(JDropListTest, FocusLossClosesWithoutNotice) {
    CTextList names(Numbered(6));
    CJDropList* drop = AddDropList(names.Get(), 10, 10);
    drop->OpenDropDown();
    // The watch turns false once the pop-up window is really destroyed, which may come later than
    // the drop list forgetting it.
    CJWindowWatch popup(drop->GetPopup());
    auto* other = screen->AddChild(std::make_unique<CJWindow>(screen.get(), "other"), Place::Keep, nullptr, 0, 0,
                                   PlaceFlags::KeepParentSize);
    // Focus moving to another screen child clears the drop list's pointer at once, but the pop-up
    // is only destroyed at the next Tick. No Invoked notice is sent, and the drop list can open
    // again afterwards.
    screen->ActivateChild(other);
    EXPECT_EQ(drop->GetPopup(), nullptr);
    Tick();
    EXPECT_FALSE(popup);
    EXPECT_EQ(host->Count(WindowNotice::Invoked), 0);
    drop->OpenDropDown();
    EXPECT_NE(drop->GetPopup(), nullptr);
}

TEST_F(JDropListTest, TearingTheRootDownWhileOpenFreesThePopupOnce) {
    CTextList names(Numbered(6));
    CJDropList* drop = AddDropList(names.Get(), 10, 10);
    drop->OpenDropDown();
    // The pop-up sits in front of the host: it goes first and tells its owner.
    screen.reset();
    // Reaching this line means the whole tree was torn down with the pop-up still open and nothing
    // crashed.
    SUCCEED();
}

TEST_F(JDropListTest, DeletingTheDropListTakesItsPopup) {
    CTextList names(Numbered(6));
    CJDropList* drop = AddDropList(names.Get(), 10, 10);
    drop->OpenDropDown();
    CJWindowWatch popup(drop->GetPopup());
    // Deleting the drop list destroys its open pop-up at once, with no Tick needed. The Draw then
    // runs with both gone.
    drop->DeleteSelf();
    EXPECT_FALSE(popup);
    Draw();
}

}  // namespace
