// Sequence playback: setting the sequence, clamped and looped advances, sequences without frames,
// and the gamma message's type id.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/SystemHelpers.h"
#include "engine/graphics/ChangedGammaMessage.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "engine/graphics/SequencePosition.h"

namespace {

// Adds n blank 2 x 2 frames, then sets the rate that the advance steps depend on.
void Fill(CSequence& sequence, int n, float rate) {
    for (int i = 0; i < n; ++i) {
        auto frame = std::make_unique<CFrame>();
        frame->Create(2, 2, 32);
        sequence.AddFrame(std::move(frame), false, false);
    }
    sequence.SetFramesPerSecond(rate);
}

TEST(SequencePositionTest, SettingTheSequenceStartsAtFrameZero) {
    CSequence sequence;
    Fill(sequence, 4, 60.0f);
    // SetSequence resets the position to 0 whatever the constructor was given; with four frames
    // 0.6 gives 2.4, truncated to frame 2, and 1.0 gives 4, which is held to the last frame, 3.
    CSequencePosition playback(5);
    playback.SetSequence(&sequence);
    EXPECT_FLOAT_EQ(playback.GetPosition(), 0.0f);
    EXPECT_EQ(playback.GetFrameIndex(), 0);
    playback.SetPosition(0.6f);
    EXPECT_EQ(playback.GetFrameIndex(), 2);
    playback.SetPosition(1.0f);
    EXPECT_EQ(playback.GetFrameIndex(), 3);
    EXPECT_EQ(playback.GetFrame(), sequence.GetFrame(3));
}

TEST(SequencePositionTest, ClampedAdvanceEndsOnTheFourthUpdate) {
    CSequence sequence;
    Fill(sequence, 4, 60.0f);
    CSequencePosition playback;
    playback.SetSequence(&sequence);
    // Only the advance that reaches the end reports it: the fourth returns true, stays on frame 3
    // and leaves the position at exactly 1.0.
    const int frames[] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(playback.AdvanceClamped(), i == 3) << i;
        EXPECT_EQ(playback.GetFrameIndex(), frames[i]) << i;
    }
    EXPECT_FLOAT_EQ(playback.GetPosition(), 1.0f);
}

TEST(SequencePositionTest, LoopedAdvanceWrapsPastTheEnd) {
    CSequence sequence;
    Fill(sequence, 4, 48.0f);  // a step of 0.2
    CSequencePosition playback;
    playback.SetSequence(&sequence);
    // 0.9 plus a 0.2 step is 1.1, which wraps to about 0.1; 0.1 times four frames truncates to
    // frame 0.
    playback.SetPosition(0.9f);
    playback.AdvanceLooped();
    EXPECT_NEAR(playback.GetPosition(), 0.1f, 1e-5f);
    EXPECT_EQ(playback.GetFrameIndex(), 0);
}

TEST(SequencePositionTest, SequenceWithoutFramesSelectsNone) {
    CSequence empty;
    CSequencePosition playback;
    // Without frames the index is -1, a clamped advance reports the end at once and a looped one
    // leaves the index at -1.
    playback.SetSequence(&empty);
    EXPECT_EQ(playback.GetFrameIndex(), -1);
    EXPECT_TRUE(playback.AdvanceClamped());
    playback.AdvanceLooped();
    EXPECT_EQ(playback.GetFrameIndex(), -1);
    EXPECT_EQ(playback.GetFrame(), nullptr);
}

TEST(ChangedGammaMessageTest, CarriesItsRegisteredTypeAndValue) {
    const CChangedGammaMessage message(1.5f);
    // The type id must equal the id registered under the class's name.
    EXPECT_EQ(message.typeId, FindOrAddMessageName("CChangedGammaMessage"));
    EXPECT_EQ(message.reserved, 0);
    EXPECT_FLOAT_EQ(message.value, 1.5f);
}

}  // namespace
