// Sliders and scroll bars: geometry, keys, dragging, repeat and wheel, degenerate tracks.
#include "engine/ui/JSlider.h"

#include <gtest/gtest.h>

#include "engine/ui/JScrollBar.h"
#include "tests/engine/ui/ControlTestSupport.h"

namespace {

using uitest::CNotifyLog;

class JSliderTest : public uitest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        host = AddHost();
    }
    // Places a slider at (20, 20) with the given width and its own measured height, and activates
    // it for keys.
    CJSlider* AddSlider(uint32_t range, uint32_t step, int width) {
        auto* slider = host->AddChild(std::make_unique<CJSlider>(host, range, step), Place::Keep, nullptr, 0, 0,
                                      PlaceFlags::KeepParentSize);
        slider->SetRect(CRect(20, 20, 20 + width, 20 + slider->GetHeight()));
        host->ActivateChild(slider);
        return slider;
    }
    // Scroll bars are placed at a given rectangle and are not activated; the tests drive them by
    // pointer and wheel.
    CJScrollBar* AddBar(bool vertical, const CRect& place) {
        auto* bar = host->AddChild(std::make_unique<CJScrollBar>(host, vertical), Place::Keep, nullptr, 0, 0,
                                   PlaceFlags::KeepParentSize);
        bar->SetRect(place);
        return bar;
    }

    CNotifyLog* host = nullptr;
};

TEST_F(JSliderTest, StepsSizeAndKeys) {
    CJSlider* slider = AddSlider(100, 0, 200);
    // A step of 0 becomes 5 for a range of 100.
    EXPECT_EQ(slider->GetStep(), 5u);
    EXPECT_STREQ(slider->GetText(), "~CJSlider");
    // Key 12 adds one step.
    Type(12);
    EXPECT_EQ(slider->GetValue(), 5u);
    EXPECT_EQ(host->Count(WindowNotice::Changed), 1);
    // Key 14 goes to the top value, range - 1.
    Type(14);
    EXPECT_EQ(slider->GetValue(), 99u);
    slider->SetValue(98, true);
    Type(12);  // past the end: range - 1
    EXPECT_EQ(slider->GetValue(), 99u);
    slider->SetValue(3, true);
    Type(11);  // not above the step: 0
    EXPECT_EQ(slider->GetValue(), 0u);
    Type(14);
    // Key 5 returns to 0, where the value already is.
    Type(5);
    EXPECT_EQ(slider->GetValue(), 0u);
}

TEST_F(JSliderTest, ThumbGeometryAndDragging) {
    CJSlider* slider = AddSlider(11, 1, 116);  // travel 116 - 15 - 1 = 100 over 10 steps
    slider->SetValue(5, true);
    // There are 10 pixels per step, so value 5 puts the thumb at 50.
    EXPECT_EQ(slider->GetThumbRect().left, 50);
    EXPECT_EQ(slider->GetThumbRect().Width(), 16);
    const int left = slider->GetAbsoluteRect().left;
    // Presses the middle of the 16-pixel thumb (50 + 8), then drags 20 pixels right, which is two
    // steps.
    Press(left + 8 + 50, 25);
    MoveMouse(left + 8 + 70, 25);
    EXPECT_EQ(slider->GetValue(), 7u);
    // Dragging far past either end clamps the value to 10 (range - 1) or to 0.
    MoveMouse(left + 500, 25);
    EXPECT_EQ(slider->GetValue(), 10u);
    MoveMouse(left - 500, 25);
    EXPECT_EQ(slider->GetValue(), 0u);
    ReleaseButton();
}

TEST_F(JSliderTest, WheelActsAsArrowKeys) {
    CJSlider* slider = AddSlider(20, 2, 100);
    const int x = slider->GetAbsoluteRect().left + 5;
    const int y = slider->GetAbsoluteRect().top + 5;
    // One notch up adds the step of 2, and one notch down takes it back.
    Wheel(x, y, 1);
    EXPECT_EQ(slider->GetValue(), 2u);
    Wheel(x, y, -1);
    EXPECT_EQ(slider->GetValue(), 0u);
}

TEST_F(JSliderTest, DegenerateRangesAndTracksStayAtZero) {
    // Ranges of 0 and 1 hold only the value 0.
    for (const uint32_t range : {0u, 1u}) {
        CJSlider* slider = AddSlider(range, 0, 100);
        for (const int key : {12, 14, 11, 5}) {
            Type(key);
            EXPECT_EQ(slider->GetValue(), 0u) << range << " " << key;
        }
        EXPECT_EQ(slider->GetThumbRect().left, 0);
        Press(slider->GetAbsoluteRect().left + 60, 25);
        MoveMouse(slider->GetAbsoluteRect().left + 80, 25);
        EXPECT_EQ(slider->GetValue(), 0u);
        ReleaseButton();
        // Each slider is removed before the next one is added at the same place.
        slider->DeleteSelf();
    }
    // A track no wider than the thumb: no division by zero, the thumb does not move.
    CJSlider* narrow = AddSlider(10, 1, 16);
    // The travel is 16 - 15 - 1 = 0, so any value leaves the thumb at 0.
    narrow->SetValue(4, true);
    EXPECT_EQ(narrow->GetThumbRect().left, 0);
    // This drag has no value check; it only has to run through.
    Press(narrow->GetAbsoluteRect().left + 8, 25);
    MoveMouse(narrow->GetAbsoluteRect().left + 12, 25);
    ReleaseButton();
}

TEST_F(JSliderTest, ScrollBarThumbLengths) {
    // A vertical bar 15 wide with a track of 100 pixels between its arrows.
    CJScrollBar* bar = AddBar(true, CRect(300, 10, 315, 140));
    // The 130-pixel height minus the 100-pixel track leaves 15 for each arrow.
    EXPECT_EQ(bar->GetTrackRect().Height(), 100);
    struct Case {
        float range;
        int thumb;
    };
    // The thumbs fit track * track / (track + range): 10000 / 400 = 25 and 10000 / 1100 is about
    // 9; for 10000 that gives under 1, and the thumb is 4.
    for (const Case c : {Case{300.0f, 25}, Case{1000.0f, 9}, Case{10000.0f, 4}}) {
        bar->SetRange(0.0f, c.range);
        EXPECT_EQ(bar->GetThumbRect().Height(), c.thumb) << c.range;
    }
    bar->SetRange(0.0f, 300.0f);
    // At the maximum, the thumb sits at the end of the track.
    bar->SetPosition(300.0f, true);
    EXPECT_EQ(bar->GetThumbRect().bottom, bar->GetTrackRect().bottom);
}

TEST_F(JSliderTest, EmptyTrackOrRangeShowsAFullThumbThatDoesNotMove) {
    CJScrollBar* bar = AddBar(true, CRect(300, 10, 315, 40));  // arrows leave no track
    bar->SetRange(0.0f, 100.0f);
    EXPECT_EQ(bar->GetThumbRect(), bar->GetTrackRect());
    // With no track to move over, there are 0 pixels per unit.
    EXPECT_EQ(bar->GetPixelsPerUnit(), 0.0f);
    CJScrollBar* flat = AddBar(false, CRect(10, 300, 210, 315));
    // A range of 5 to 5 holds one value only.
    flat->SetRange(5.0f, 5.0f);
    EXPECT_EQ(flat->GetThumbRect(), flat->GetTrackRect());
    // The thumb rectangle is relative to the bar; Moved shifts it to screen coordinates.
    const CRect thumb = flat->GetThumbRect().Moved(10, 300);
    Press(thumb.left + 20, 305);
    MoveMouse(thumb.left + 60, 305);
    ReleaseButton();
    // The drag leaves the position at 5.
    EXPECT_EQ(flat->GetPosition(), 5.0f);
}

TEST_F(JSliderTest, ArrowsRepeatWhileHeldAndPagesMoveByThePageStep) {
    CJScrollBar* bar = AddBar(true, CRect(300, 10, 315, 140));
    bar->SetRange(0.0f, 100.0f);
    Press(305, 15);  // decrement arrow at the minimum: nothing moves
    ReleaseButton();
    EXPECT_EQ(bar->GetPosition(), 0.0f);
    // Pressing the bottom arrow steps by 1 at once.
    Press(305, 135);
    EXPECT_EQ(bar->GetPosition(), 1.0f);
    EXPECT_EQ(bar->GetPressedPart(), CJScrollBar::kIncrement);
    const int delayMs = static_cast<int>(GetKeyRepeatDelay() * 1000.0f);
    const int intervalMs = static_cast<int>(GetKeyRepeatInterval() * 1000.0f);
    // Just past the repeat delay comes one more step, then one more after each interval.
    Tick(delayMs + 1);
    EXPECT_EQ(bar->GetPosition(), 2.0f);
    Tick(intervalMs + 1);
    EXPECT_EQ(bar->GetPosition(), 3.0f);
    // Releasing stops the repeat, so later ticks change nothing.
    ReleaseButton();
    EXPECT_EQ(bar->GetPressedPart(), CJScrollBar::kNone);
    Tick(delayMs + intervalMs);
    EXPECT_EQ(bar->GetPosition(), 3.0f);
    Click(305, 120);  // the track past the thumb: one page
    // A page here is 10 units: 3 + 10.
    EXPECT_EQ(bar->GetPosition(), 13.0f);
    // There are at least four changes: to 1, 2, 3 and 13.
    EXPECT_GE(host->Count(WindowNotice::Changed), 4);
}

TEST_F(JSliderTest, ThumbDragAndWheel) {
    CJScrollBar* bar = AddBar(true, CRect(300, 10, 315, 140));
    bar->SetRange(0.0f, 300.0f);  // thumb 25, travel 75: 0.25 pixels per unit
    const CRect thumb = bar->GetThumbRect().Moved(300, 10);
    Press(305, thumb.top + 5);
    // 10 pixels at 0.25 pixels per unit make 40 units.
    MoveMouse(305, thumb.top + 15);
    EXPECT_FLOAT_EQ(bar->GetPosition(), 40.0f);
    ReleaseButton();
    // One notch down adds 12 here.
    Wheel(305, 60, -1);
    EXPECT_FLOAT_EQ(bar->GetPosition(), 52.0f);
}

TEST_F(JSliderTest, OwnerContentThatFitsKeepsTheBarAtZero) {
    auto* view = host->AddChild(std::make_unique<CJWindow>(host, "view"), Place::Keep, nullptr, 0, 0,
                                PlaceFlags::KeepParentSize);
    view->SetRect(CRect(0, 0, 100, 200));
    // The 150-pixel content fits in the 200-pixel view.
    view->SetScrollExtent(100, 150);
    CJScrollBar* bar = AddBar(true, CRect(300, 10, 315, 140));
    bar->Configure(view);
    // With nothing to scroll, the maximum is 0 and the thumb fills the track.
    EXPECT_EQ(bar->GetMaximum(), 0.0f);
    EXPECT_EQ(bar->GetThumbRect(), bar->GetTrackRect());
    view->SetScrollExtent(100, 500);
    bar->Configure(view);
    // There are 500 - 200 = 300 pixels to scroll, and the page is the view's height.
    EXPECT_EQ(bar->GetMaximum(), 300.0f);
    EXPECT_EQ(bar->GetPageStep(), 200.0f);
    EXPECT_EQ(bar->GetArrowStep(), 10.0f);
    bar->SetPosition(120.0f, false);
    // Setting the bar's position scrolls the view by the same amount.
    EXPECT_EQ(view->GetScrollY(), 120);
}

TEST_F(JSliderTest, ClipRectCutsAtTheBar) {
    CJScrollBar* bar = AddBar(true, CRect(100, 0, 115, 100));
    CRect area(0, 0, 110, 50);
    // The area's right edge at 110 reaches into the bar at 100 to 115 and is cut back to 99.
    EXPECT_TRUE(bar->ClipRect(&area, CWindowPoint{0, 0}));
    EXPECT_EQ(area.right, 99);
    CRect apart(200, 0, 300, 50);
    // An area clear of the bar is left alone, and the call returns false.
    EXPECT_FALSE(bar->ClipRect(&apart, CWindowPoint{0, 0}));
    CRect right(105, 0, 300, 50);
    EXPECT_TRUE(bar->ClipRect(&right, CWindowPoint{0, 0}));
    // An area that starts inside the bar is moved to start at 116.
    EXPECT_EQ(right.left, 116);
}

}  // namespace
