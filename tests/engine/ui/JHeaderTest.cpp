// Column headers resize and turn title clicks into sort requests; tab controls switch pages by
// click and Ctrl+Tab.
#include "engine/ui/JHeader.h"

#include <gtest/gtest.h>

#include "engine/ui/JCallback.h"
#include "engine/ui/JPanel.h"
#include "engine/ui/JTabControl.h"
#include "tests/engine/ui/ControlTestSupport.h"

namespace {

using uitest::CNotifyLog;

// Counts how often the header's sort callback runs.
struct CSortCounter {
    void Run() { ++runs; }
    int runs = 0;
};

class JHeaderTest : public uitest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        host = AddHost();
    }
    // A 300-wide header at y = 100 with columns 100, 80 and 60 wide, laid left to right from x =
    // 0. The sort callback points at the fixture's counter, so the counter must outlive the
    // header.
    CJHeader* AddHeader() {
        auto* header =
            host->AddChild(std::make_unique<CJHeader>(host), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
        header->SetRect(CRect(0, 100, 300, 100 + header->GetHeight()));
        header->AddColumn("Name", 100, nullptr, Justify::Left, 1, 0);
        header->AddColumn("Score", 80, nullptr, Justify::Right, 0, 1);
        header->AddColumn("Date", 60, nullptr, Justify::Center, 1, 0);
        header->SetSortCallback(std::make_unique<CJMethodCallback<CSortCounter>>(&sorts, &CSortCounter::Run));
        return header;
    }

    CNotifyLog* host = nullptr;
    CSortCounter sorts;
};

TEST_F(JHeaderTest, ColumnsLayOutAndAnswerPastTheLast) {
    CJHeader* header = AddHeader();
    // Left edges add up: 0, then 100, then 100 + 80 = 180.
    EXPECT_EQ(header->GetColumn(1)->left, 100);
    EXPECT_EQ(header->GetColumn(2)->left, 180);
    // Index 7 is past the last column, so width 0, no numeric sort and sort state 0 come back
    // rather than a failure.
    EXPECT_EQ(header->GetColumnWidth(7), 0);
    EXPECT_FALSE(header->IsNumericSort(7));
    EXPECT_TRUE(header->IsNumericSort(1));
    EXPECT_EQ(header->GetSortState(7), 0);
    // With a fixed total of 300, the 60 spare pixels (300 - 240) go to the last column: 60 + 60 =
    // 120.
    header->SetFixedTotalWidth(300);
    header->LayoutColumns();
    EXPECT_EQ(header->GetColumnWidth(2), 120);
}

TEST_F(JHeaderTest, ClicksSortAndTheSecondClickReverses) {
    CJHeader* header = AddHeader();
    // x = 150 falls in Score, which spans 100 to 179. The first click makes it the sort column,
    // runs the callback once and sends one Invoked notice.
    Click(150, 105);  // "Score"
    EXPECT_EQ(header->GetSortColumn(), 1);
    EXPECT_EQ(header->GetSortState(1), 1);  // its own stored direction
    EXPECT_EQ(sorts.runs, 1);
    EXPECT_EQ(host->Count(WindowNotice::Invoked), 1);
    // A second click on the sorted column flips its state from 1 to 0 and runs the callback again.
    Click(150, 105);
    EXPECT_EQ(header->GetSortState(1), 0);
    EXPECT_EQ(sorts.runs, 2);
    // A release outside the pressed title changes nothing.
    Press(50, 105);
    MoveMouse(150, 105);
    ReleaseButton();
    EXPECT_EQ(header->GetSortColumn(), 1);
    EXPECT_EQ(sorts.runs, 2);
}

TEST_F(JHeaderTest, EdgesResizeWithinThreePixelsAndKeepAFixedTotal) {
    CJHeader* header = AddHeader();
    header->SetFixedTotalWidth(300);
    header->LayoutColumns();
    // A press and release with no movement leaves the width at 100.
    Press(101, 105);  // 2 pixels right of the first column's last pixel: a resize
    EXPECT_EQ(header->GetResizeColumn(), 0);
    ReleaseButton();
    EXPECT_EQ(header->GetColumnWidth(0), 100);
    Press(97, 105);  // 2 pixels left of it
    EXPECT_EQ(header->GetResizeColumn(), 0);
    // The drag from 97 to 117 adds 20 to the first column, 100 to 120, and the last column gives
    // up 20, 120 to 100, so the total stays 300.
    MoveMouse(117, 105);
    EXPECT_EQ(header->GetColumnWidth(0), 120);
    EXPECT_EQ(header->GetColumnWidth(2), 100);
    EXPECT_EQ(header->GetColumnWidth(0) + header->GetColumnWidth(1) + header->GetColumnWidth(2), 300);
    // Every step of the drag tells the parent twice.
    EXPECT_GE(host->Count(WindowNotice::Changed), 2);
    EXPECT_EQ(host->Count(WindowNotice::Changed) % 2, 0);
    // A drag far to the left stops the first column at 1 pixel, not zero or negative. Resizing
    // never runs the sort callback.
    MoveMouse(-400, 105);
    EXPECT_EQ(header->GetColumnWidth(0), 1);
    ReleaseButton();
    EXPECT_EQ(sorts.runs, 0);
}

TEST_F(JHeaderTest, DrawingWithoutColumnsDrawsOnlyTheBottomLine) {
    auto* header =
        host->AddChild(std::make_unique<CJHeader>(host), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    header->SetRect(CRect(0, 0, 100, 20));
    screenFrame.Fill(CColor(0, 0, 0, 255));
    Draw();
    CColor pixel;
    // On black, the header's bottom row (y = 19) is drawn light, while the middle (y = 10) stays
    // black because there are no titles.
    ASSERT_TRUE(screenFrame.GetPixelColor(50, 19, &pixel));
    EXPECT_GT(pixel.GetRed(), 150);
    ASSERT_TRUE(screenFrame.GetPixelColor(50, 10, &pixel));
    EXPECT_EQ(pixel.GetRed(), 0);
}

class JTabControlTest : public JHeaderTest {
protected:
    // Adds n 50-square panels named from kNames, so n may be at most 6, then gives the tab control
    // the focus. The tab control owns the pages.
    CJTabControl* AddTabs(int n, int width) {
        auto* tabs = host->AddChild(std::make_unique<CJTabControl>(host), Place::Keep, nullptr, 0, 0,
                                    PlaceFlags::KeepParentSize);
        tabs->SetRect(CRect(0, 0, width, 200));
        static const char* kNames[] = {"One", "Two", "Three", "Four", "Five", "Six"};
        for (int i = 0; i < n; ++i) {
            auto ownedPage = std::make_unique<CJPanel>(tabs, kNames[i]);
            auto* page = ownedPage.get();
            page->SetSize(50, 50);
            tabs->AddPage(std::move(ownedPage));
        }
        host->ActivateChild(tabs);
        return tabs;
    }
};

TEST_F(JTabControlTest, LastAddedPageIsShownAndSelectPageSwitches) {
    CJTabControl* tabs = AddTabs(3, 400);
    // The last page added is the one shown. Pages sit just below the tab strip, with their top at
    // the tab height.
    EXPECT_EQ(tabs->GetSelectedPage(), 2);
    EXPECT_FALSE(tabs->GetPage(0)->IsShown());
    EXPECT_TRUE(tabs->GetPage(2)->IsShown());
    EXPECT_EQ(tabs->GetPage(0)->GetRect().top, tabs->GetTabHeight());
    const uint32_t sounds = GetWindowSoundCount();
    // SelectPage makes no sound whether its flag is true or false.
    tabs->SelectPage(0, true);
    EXPECT_EQ(GetWindowSoundCount(), sounds);
    EXPECT_TRUE(tabs->GetPage(0)->IsShown());
    EXPECT_FALSE(tabs->GetPage(2)->IsShown());
    tabs->SelectPage(0, false);
    EXPECT_EQ(GetWindowSoundCount(), sounds);
    EXPECT_EQ(tabs->FindPage("Two"), tabs->GetPage(1));
}

TEST_F(JTabControlTest, ClicksOnTabsSwitchWithTheSound) {
    CJTabControl* tabs = AddTabs(3, 400);
    const uint32_t sounds = GetWindowSoundCount();
    const CRect first = tabs->GetTabRect(0);
    // A click on an unselected tab switches to it and plays the switch sound once; a click on the
    // tab already selected plays nothing.
    Click(first.left + 3, first.top + 3);
    EXPECT_EQ(tabs->GetSelectedPage(), 0);
    EXPECT_STREQ(GetLastWindowSound(), "UI/Button Switch.wav");
    EXPECT_EQ(GetWindowSoundCount(), sounds + 1);
    Click(first.left + 3, first.top + 3);  // the selected tab: no sound
    EXPECT_EQ(GetWindowSoundCount(), sounds + 1);
}

TEST_F(JTabControlTest, CtrlTabAndCtrlShiftTabWrap) {
    CJTabControl* tabs = AddTabs(3, 400);
    Hold(29);
    // From page 2, Ctrl+Tab wraps forward to 0, and Ctrl+Shift+Tab wraps back to 2.
    Type(9);
    EXPECT_EQ(tabs->GetSelectedPage(), 0);
    Hold(42);
    Type(9);
    EXPECT_EQ(tabs->GetSelectedPage(), 2);
    Release(42);
    Release(29);
}

TEST_F(JTabControlTest, TabsWiderThanTheControlOverlapEvenly) {
    // Six tabs squeezed into 120 pixels overlap, and the last one ends exactly at the control's
    // right edge.
    CJTabControl* tabs = AddTabs(6, 120);
    EXPECT_EQ(tabs->GetTabRect(5).right, 120);
    EXPECT_GT(tabs->GetOverlap(), 0);
    // Where tabs 0 and 1 overlap, the later one wins.
    const int x = tabs->GetTabRect(1).left + 1;
    ASSERT_LT(x, tabs->GetTabRect(0).right);
    // The click lands inside both tab 0 and tab 1, and selects tab 1.
    Click(x, 5);
    EXPECT_EQ(tabs->GetSelectedPage(), 1);
    Draw();
}

}  // namespace
