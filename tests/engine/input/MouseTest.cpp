/*
 * Tests the shared mouse state: wheel steps and their fraction, the stored position, the animated
 * pointer drawn from a frame sequence, and double clicks. CMouse::Get() is one object for all
 * tests, so TearDown hides the pointer, drops its sequence and clears the wheel, buttons and
 * position. Fill builds the sequences, giving each frame its own red, so a drawn pixel shows which
 * frame was used.
 */
#include "engine/input/Mouse.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/graphics/Color.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"

namespace {

// Frames of 4 x 3 pixels, hotspot at (1, 1), each filled with its own colour.
void Fill(CSequence& sequence, int n, float rate) {
    for (int i = 0; i < n; ++i) {
        auto frame = std::make_unique<CFrame>();
        frame->Create(4, 3, 32);
        frame->SetOffset(-1, -1);
        // Frame i gets red 10 * (i + 1), so frame 1 is red 20.
        frame->Fill(CColor(10 * (i + 1), 0, 0, 255));
        sequence.AddFrame(std::move(frame), false, false);
    }
    sequence.SetFramesPerSecond(rate);
}

class MouseTest : public ::testing::Test {
protected:
    void TearDown() override {
        (void)mouse.HidePointer();
        (void)mouse.SetPointerSequence(nullptr);
        mouse.AllowDrawnPointer();
        // The wheel's fraction of a step and the buttons a test pressed stay in the record otherwise.
        mouse.ForgetWheel();
        mouse.ForgetButtons();
        mouse.OnMove(0, 0);
    }
    CMouse& mouse = CMouse::Get();
};

TEST_F(MouseTest, WheelStepsKeepTheFraction) {
    mouse.OnWheel(60);
    EXPECT_EQ(mouse.TakeWheelSteps(), 0);
    mouse.OnWheel(60);
    // Two 60s make one whole step, so a step is 120 units.
    EXPECT_EQ(mouse.TakeWheelSteps(), 1);
    EXPECT_NEAR(mouse.GetWheel(), 0.0f, 1e-5f);
    // -180 is -1.5 steps: one step is taken toward zero and -0.5 is left.
    mouse.OnWheel(-180);
    EXPECT_EQ(mouse.TakeWheelSteps(), -1);
    EXPECT_NEAR(mouse.GetWheel(), -0.5f, 1e-5f);
}

TEST_F(MouseTest, SetPositionStoresThePoint) {
    mouse.SetPosition(12, -3);
    EXPECT_EQ(mouse.GetPoint().x, 12);
    EXPECT_EQ(mouse.GetPoint().y, -3);
    EXPECT_FLOAT_EQ(mouse.GetPointF().x, 12.0f);
}

TEST_F(MouseTest, AnimationRestartsPastTheLastFrame) {
    CSequence sequence;
    Fill(sequence, 4, 10.0f);
    EXPECT_EQ(mouse.SetPointerSequence(&sequence), nullptr);
    mouse.AnimatePointer(0.25f);
    // 0.25 s at 10 frames per second is 2.5 frames.
    EXPECT_FLOAT_EQ(mouse.GetAnimationPosition(), 2.5f);
    mouse.AnimatePointer(0.2f);  // 4.5: restarts without carrying the overshoot
    EXPECT_FLOAT_EQ(mouse.GetAnimationPosition(), 0.0f);

    CSequence single;
    Fill(single, 1, 10.0f);
    (void)mouse.SetPointerSequence(&single);
    mouse.AnimatePointer(1.0f);
    // A one-frame sequence stays at 0.
    EXPECT_FLOAT_EQ(mouse.GetAnimationPosition(), 0.0f);
}

TEST_F(MouseTest, ASequenceTooShortForThePositionRestartsIt) {
    CSequence eight;
    Fill(eight, 8, 10.0f);
    (void)mouse.SetPointerSequence(&eight);
    mouse.AnimatePointer(0.55f);
    ASSERT_FLOAT_EQ(mouse.GetAnimationPosition(), 5.5f);
    CSequence six;
    Fill(six, 6, 10.0f);
    // Six frames keep 5.5, since frame 5 exists, and the call returns the sequence it replaced;
    // four frames have no frame 5, so the position restarts.
    EXPECT_EQ(mouse.SetPointerSequence(&six), &eight);
    EXPECT_FLOAT_EQ(mouse.GetAnimationPosition(), 5.5f);
    CSequence four;
    Fill(four, 4, 10.0f);
    (void)mouse.SetPointerSequence(&four);
    EXPECT_FLOAT_EQ(mouse.GetAnimationPosition(), 0.0f);
}

TEST_F(MouseTest, DrawsTheCurrentFrameAroundItsHotspot) {
    CSequence sequence;
    Fill(sequence, 2, 10.0f);
    (void)mouse.SetPointerSequence(&sequence);
    mouse.OnMove(5, 6);
    CFrame target;
    target.Create(16, 16, 32);
    target.Fill(CColor(0, 0, 0, 255));
    CRect rect;
    // A hidden pointer has no rect and draws nothing, so the pixel under it keeps the background.
    EXPECT_FALSE(mouse.GetPointerRect(&rect));  // hidden
    mouse.DrawPointer(&target);
    EXPECT_EQ(target.GetPixelValue(5, 6), target.GetPixelValue(0, 0));

    (void)mouse.ShowPointer();
    mouse.ForceSystemCursor();  // the drawn pointer is drawn all the same
    // 0.15 s is 1.5 frames, so frame 1 is drawn; the hotspot at (1, 1) places the 4 x 3 frame from
    // (4, 5) to (8, 8), right and bottom excluded, which is why (8, 8) keeps the background.
    mouse.AnimatePointer(0.15f);
    mouse.DrawPointer(&target);
    ASSERT_TRUE(mouse.GetPointerRect(&rect));
    EXPECT_EQ(rect, CRect(4, 5, 8, 8));
    CColor drawn;
    ASSERT_TRUE(target.GetPixelColor(4, 5, &drawn));
    CColor second;
    ASSERT_TRUE(sequence.GetFrame(1)->GetPixelColor(0, 0, &second));
    EXPECT_EQ(drawn.GetRed(), second.GetRed());
    EXPECT_EQ(target.GetPixelValue(8, 8), target.GetPixelValue(0, 0));
}

TEST_F(MouseTest, NoRectWithoutAFrame) {
    CSequence empty;
    (void)mouse.SetPointerSequence(&empty);
    (void)mouse.ShowPointer();
    CRect rect;
    // An empty sequence has no frame, so there is no rect, and DrawPointer runs with nothing to
    // draw.
    EXPECT_FALSE(mouse.GetPointerRect(&rect));
    CFrame target;
    target.Create(4, 4, 32);
    mouse.DrawPointer(&target);
}

TEST_F(MouseTest, DoubleClickReleasesTheButton) {
    mouse.OnDoubleClick(platform::MouseButton::Left);
    // A double click can be taken once, and it leaves the button not held.
    EXPECT_TRUE(mouse.TakeDoubleClick(platform::MouseButton::Left));
    EXPECT_FALSE(mouse.GetButtons().Has(platform::MouseButton::Left));
    EXPECT_FALSE(mouse.TakeDoubleClick(platform::MouseButton::Left));
}

}  // namespace
