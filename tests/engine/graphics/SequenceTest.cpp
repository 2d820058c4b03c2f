// Animation sequences: frame queries by time and position, bounds and render offsets, the legacy
// key and the load steps the flags ask for.
#include <gtest/gtest.h>

#include <memory>

#include "engine/blit/BlitType.h"
#include "engine/core/FileStream.h"
#include "engine/core/ValueNameList.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/Sequence.h"
#include "engine/object/ObjectFile.h"

namespace {

// Each frame carries its own offset, which the bounds and render offset tests read back.
std::unique_ptr<CFrame> MakeFrame(int w, int h, int offsetX, int offsetY) {
    auto frame = std::make_unique<CFrame>();
    frame->Create(w, h, 32);
    frame->SetOffset(offsetX, offsetY);
    return frame;
}

void Fill(CSequence& sequence, int n) {
    for (int i = 0; i < n; ++i) {
        sequence.AddFrame(MakeFrame(4 + i, 2, -1, -1), false, false);
    }
}

// Maps a returned pointer back to its index so expectations compare small numbers; null or a
// foreign frame gives -1.
int IndexOf(const CSequence& sequence, const CFrame* frame) {
    for (int i = 0; i < sequence.GetFrameCount(); ++i) {
        if (sequence.GetFrame(i) == frame) {
            return i;
        }
    }
    return -1;
}

// Starts after the head and reports each step's type, except dithered depth conversions, which get
// their own code so the lists show whether dithering was chosen.
std::vector<int32_t> StepTypes(const CFrameLoadStep& chain) {
    std::vector<int32_t> types;
    for (const CFrameLoadStep* s = chain.GetNext(); s != nullptr; s = s->GetNext()) {
        const auto* convert = dynamic_cast<const CFrameConvertDepthStep*>(s);
        types.push_back(convert != nullptr && convert->GetDither() ? kStepConvertDepthDithered : s->GetType());
    }
    return types;
}

TEST(SequenceTest, FrameAtPositionFollowsTheTruncatedProduct) {
    CSequence sequence;
    Fill(sequence, 4);
    const struct {
        float position;
        int frame;
    } cases[] = {{0.0f, 0}, {0.5f, 2}, {0.99f, 3}, {1.0f, 3}, {7.0f, 3}, {-0.5f, 3}, {-0.25f, 3}, {-0.1f, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(IndexOf(sequence, sequence.GetFrameAtPosition(c.position)), c.frame) << c.position;
    }
}

TEST(SequenceTest, FrameAtTickRoundsAndWraps) {
    CSequence sequence;
    Fill(sequence, 4);
    sequence.SetFramesPerSecond(10.0f);
    // With ticks as thousandths of a second at 10 frames a second, 149 is 1.49 frames, rounded to
    // 1; 160 is 1.6, rounded to 2; 400 is 4, wrapped to frame 0.
    EXPECT_EQ(IndexOf(sequence, sequence.GetFrameAtTick(0)), 0);
    EXPECT_EQ(IndexOf(sequence, sequence.GetFrameAtTick(149)), 1);
    EXPECT_EQ(IndexOf(sequence, sequence.GetFrameAtTick(160)), 2);
    EXPECT_EQ(IndexOf(sequence, sequence.GetFrameAtTick(400)), 0);
    // Only the low 24 bits of the tick count.
    EXPECT_EQ(IndexOf(sequence, sequence.GetFrameAtTick(0x1000000u + 100)), 1);
    sequence.SetFramesPerSecond(-10.0f);
    // A negative rate must still yield a frame, not null.
    EXPECT_NE(sequence.GetFrameAtTick(100), nullptr);
}

TEST(SequenceTest, EmptySequenceAnswersNullEverywhere) {
    CSequence sequence;
    EXPECT_EQ(sequence.GetFrame(0), nullptr);
    EXPECT_EQ(sequence.GetFrameAtPosition(0.5f), nullptr);
    EXPECT_EQ(sequence.GetFrameAtTick(1234), nullptr);
    EXPECT_EQ(sequence.GetSequenceBounds(), CSequence::kEmptyBounds);
    Fill(sequence, 2);
    // Indices below zero or at the count give null, as an empty sequence does.
    EXPECT_EQ(sequence.GetFrame(2), nullptr);
    EXPECT_EQ(sequence.GetFrame(-1), nullptr);
}

TEST(SequenceTest, BoundsAreTheUnionOfTheFrames) {
    CSequence sequence;
    sequence.AddFrame(MakeFrame(4, 2, -1, -1), false, false);
    sequence.AddFrame(nullptr, false, false);
    sequence.AddFrame(MakeFrame(2, 6, -3, 0), false, false);
    // The null frame counts toward the frame count but not the bounds: the 4 x 2 frame at (-1, -1)
    // reaches x 3, the 2 x 6 frame at (-3, 0) reaches y 6, so the union is (-3, -1, 3, 6).
    EXPECT_EQ(sequence.GetSequenceBounds(), CRect(-3, -1, 3, 6));
    EXPECT_EQ(sequence.GetFrameCount(), 3);
}

TEST(SequenceTest, RenderOffsetsMoveTheFramesOnceAndUpdateBoundsAgain) {
    CSequence sequence;
    sequence.AddFrame(MakeFrame(4, 2, 0, 0), false, false);
    sequence.SetRenderOffsetX(4);
    EXPECT_EQ(sequence.GetFrame(0)->GetOffsetX(), -4);
    // A new render offset replaces the old one rather than adding to it: 4 then 6 leaves -6, not
    // -10.
    sequence.SetRenderOffsetX(6);
    EXPECT_EQ(sequence.GetFrame(0)->GetOffsetX(), -6);
    EXPECT_EQ(sequence.GetSequenceBounds().left, -6);
    sequence.SetRenderOffsetX(4);
    // Each UpdateBounds applies the render offset again, so after resetting to -4 the two calls
    // move the frame to -8 and then -12.
    sequence.UpdateBounds();
    sequence.UpdateBounds();
    EXPECT_EQ(sequence.GetFrame(0)->GetOffsetX(), -12);
}

TEST(SequenceTest, LegacyBlackBiasKeySelectsItsBlitType) {
    const int bias = GetBlitTypeList().Find("Blend Black Bias", -1);
    ASSERT_GE(bias, 0);
    for (const char* value : {"1", "0"}) {
        CSequence sequence;
        sequence.SetBlitTypeIndex(2);
        // The legacy key is accepted with either value; only "1" switches to the black bias blit
        // type, and "0" keeps index 2.
        EXPECT_TRUE(sequence.ReadCustomProperties("load black bias", value, nullptr));
        EXPECT_EQ(sequence.GetBlitTypeIndex(), value[0] == '1' ? bias : 2);
    }
}

TEST(SequenceTest, LoadStepsFollowTheFlagsAndTheBlitType) {
    CSequence sequence;
    sequence.ResetProperties();
    EXPECT_EQ(sequence.GetLoadFlags(), 0x17u);
    // Against these defaults, Blend Amplify Light adds step 5 and drops 7, and Blend Black Bias
    // adds 4 and drops 7; SetLoadFlags replaces the whole flag set, so the last two lists lose
    // steps the defaults had.
    EXPECT_EQ(StepTypes(*sequence.BuildLoadSteps(nullptr)), (std::vector<int32_t>{2, 3, 6, 7, 8, 12}));
    sequence.SetBlitTypeIndex(GetBlitTypeList().Find("Blend Amplify Light", -1));
    EXPECT_EQ(StepTypes(*sequence.BuildLoadSteps(nullptr)), (std::vector<int32_t>{2, 3, 5, 6, 8, 12}));
    sequence.SetBlitTypeIndex(GetBlitTypeList().Find("Blend Black Bias", -1));
    EXPECT_EQ(StepTypes(*sequence.BuildLoadSteps(nullptr)), (std::vector<int32_t>{2, 3, 4, 6, 8, 12}));
    sequence.SetLoadFlags(kSequenceCenterHotSpot);
    sequence.SetBlitTypeIndex(GetBlitTypeList().Find("Transparent Mask", -1));
    EXPECT_EQ(StepTypes(*sequence.BuildLoadSteps(nullptr)), (std::vector<int32_t>{2, 3, 8, 11}));
    sequence.SetLoadFlags(kSequenceUse8BitAlpha);
    EXPECT_EQ(StepTypes(*sequence.BuildLoadSteps(nullptr)), (std::vector<int32_t>{3, 9, 11}));
}

TEST(SequenceTest, PropertiesTextHasTheDefaults) {
    CSequence sequence;
    sequence.ResetProperties();
    CObjectFileStream stream;
    ASSERT_TRUE(stream.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead));
    // The text is read from the memory buffer up to the stream's size and must hold the rate key,
    // the default blit type and 65.
    sequence.WriteText(stream);
    const auto* memory = static_cast<const CMemoryFileBuf*>(stream.GetBuffer());
    const std::string text(memory->GetData(), memory->GetData() + stream.GetSize());
    EXPECT_NE(text.find("Frames Per Second"), std::string::npos);
    EXPECT_NE(text.find("Transparent Mask"), std::string::npos);
    EXPECT_NE(text.find("65"), std::string::npos);
}

}  // namespace
