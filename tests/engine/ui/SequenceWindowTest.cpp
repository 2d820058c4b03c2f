// The sequence window over the staged base window: size, disabled state, playback by time,
// drawing, tool-tips and the fatal report for a missing name.
#include <gtest/gtest.h>

#include <memory>

#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "engine/ui/SequenceWindow.h"

namespace {

// Adds n blank 6 x 4 frames and sets the playback rate in frames per second.
void Fill(CSequence& sequence, int n, float rate) {
    for (int i = 0; i < n; ++i) {
        auto frame = std::make_unique<CFrame>();
        frame->Create(6, 4, 32);
        sequence.AddFrame(std::move(frame), false, false);
    }
    sequence.SetFramesPerSecond(rate);
}

// A parent that records tool-tip requests passed up to it.
class CRecordingWindow : public CJWindow {
public:
    // A root window with no parent that counts tool-tip requests from its children and handles
    // none.
    CRecordingWindow() : CJWindow(nullptr, "root") {}
    bool UpdateToolTip(const CWindowPoint&) override {
        ++asked;
        return false;
    }
    int asked = 0;
};

TEST(SequenceWindowTest, SizedToTheBoundsAndDisabled) {
    CSequence sequence;
    Fill(sequence, 10, 20.0f);
    CSequenceWindow window(nullptr, &sequence, "Logo");
    EXPECT_EQ(window.GetWidth(), 6);
    EXPECT_EQ(window.GetHeight(), 4);
    // The window takes the frames' 6 x 4 size and is disabled on creation.
    EXPECT_FALSE(window.IsEnabled());
    EXPECT_STREQ(window.GetText(), "Logo");
}

TEST(SequenceWindowTest, PlaysByTimeAndWraps) {
    CSequence sequence;
    Fill(sequence, 10, 20.0f);
    CSequenceWindow window(nullptr, &sequence, "Logo");
    // At 20 frames per second, 0.02 s is position 0.4, which still rounds to frame 0.
    window.Update(0.02f);
    EXPECT_EQ(window.GetShownFrameIndex(), 0);
    // 0.05 s in total is position 1.0, frame 1.
    window.Update(0.03f);
    EXPECT_EQ(window.GetShownFrameIndex(), 1);
    // Position 1.0 + 0.43 x 20 = 9.6 rounds to 10, past the last frame 9, so playback wraps: the
    // position drops below zero and frame 0 is shown.
    window.Update(0.43f);  // position 9.6 rounds to 10: wrapped
    EXPECT_LT(window.GetPosition(), 0.0f);
    EXPECT_EQ(window.GetShownFrameIndex(), 0);
    CFrame surface;
    surface.Create(8, 8, 32);
    // Drawing onto a surface larger than the frame must not fail.
    window.Draw(&surface);
}

TEST(SequenceWindowTest, ToolTipsAreAskedForOrPassedUp) {
    CSequence sequence;
    Fill(sequence, 2, 10.0f);
    CRecordingWindow root;
    auto* window = root.AddChild(std::make_unique<CSequenceWindow>(&root, &sequence, "Logo"), Place::Keep, nullptr, 0,
                                 0, PlaceFlags::KeepParentSize);
    EXPECT_TRUE(root.HasChildren());
    // Without tool-tip text of its own, the window passes the request up to the root and reports
    // it unhandled.
    EXPECT_FALSE(window->UpdateToolTip({1, 1}));
    EXPECT_EQ(root.asked, 1);
    window->SetToolTipText("Our partner");
    // With text set the window handles the request itself and the root is not asked again.
    EXPECT_TRUE(window->UpdateToolTip({1, 1}));
    EXPECT_EQ(root.asked, 1);
    // Without a screen window at the root no tool-tip is shown.
    EXPECT_FALSE(window->ShowToolTip("x", -1, -1));
}

TEST(SequenceWindowTest, WindowWithoutFramesDrawsNothing) {
    CSequence empty;
    // A sequence with no frames.
    CSequenceWindow window(nullptr, &empty, "Empty");
    window.Update(1.0f);
    CFrame surface;
    surface.Create(4, 4, 32);
    window.Draw(&surface);
    // Neither updating nor drawing an empty sequence puts a pixel on the surface.
    EXPECT_FALSE(surface.HasVisiblePixels());
}

TEST(SequenceWindowDeathTest, MissingNameIsFatal) {
    CSequenceResourceList list;
    // Creating the window from a name the list does not hold ends the process with exit code 255.
    EXPECT_EXIT(CSequenceWindow(nullptr, "Nowhere", &list), ::testing::ExitedWithCode(255), "");
}

}  // namespace
