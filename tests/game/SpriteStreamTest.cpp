// The clip command that draws a sprite frame: frame fields only for sequences of two or more frames,
// coordinates still read for a name that resolves to nothing drawable, and the drawing itself.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "game/DemoRecorder.h"
#include "game/DemoStream.h"
#include "tests/game/SpriteTestSupport.h"
#include "tools/demo-stream/DemoStreamEncoder.h"

namespace {

using demostream::Encoder;
using namespace spritetest;

// Command codes for Encoder::Command: the sprite draw under test and the command that may follow
// it.
constexpr uint32_t kDrawSprite = 8;
constexpr uint32_t kEndOfFrame = 10;

// A target that notes what is drawn on it: the source frame and where its rectangle lands.
class CNotingFrame : public CFrame {
public:
    struct Drawn {
        CFrameInterface* source;
        CRect where;
    };
    // Notes the source and destination, then leaves the drawing to CFrame::Blit, so pixels still
    // land and its result is returned.
    bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type) override {
        drawn.push_back({source, destRect});
        return CFrame::Blit(source, sourceRect, destRect, type);
    }
    std::vector<Drawn> drawn;
};

class SpriteStreamTest : public ::testing::Test {
protected:
    // FillSequenceList must find exactly the two sequences saved to "Resources" here, "Ball" of
    // three 4 x 4 frames and "Dot", so each test draws from a known list.
    void SetUp() override {
        // "Ball" of three frames, "Dot" of one.
        std::vector<std::unique_ptr<CFrame>> frames;
        for (int i = 0; i < 3; ++i) {
            frames.push_back(Block(4, 4, 0, 0, 4, 4));
        }
        ASSERT_TRUE(SequenceOf(std::move(frames))->SaveSourceFile("Resources", "Ball", 65, true, false));
        ASSERT_TRUE(Solid(2, 2)->SaveSourceFile("Resources", "Dot", 65, true, false));
        ASSERT_EQ(FillSequenceList(), 2);
        target.Create(64, 64, 8);
        GetDemoRecorder().SetTargetFrame(&target);
    }
    // Unregisters the target before the fixture frame is destroyed and empties the list for the
    // next SetUp.
    void TearDown() override {
        GetDemoRecorder().SetTargetFrame(nullptr);
        GetSequenceList().Clear();
    }

    // Clears the stream and its string caches so one play's state cannot feed the next, then reads
    // commands while any byte remains.
    void Play(const Encoder& encoder) {
        CDemoStream& stream = GetDemoRecorder().GetStream();
        stream.Clear();
        stream.ResetStringCaches();
        stream.AppendBytes(encoder.bytes.data(), static_cast<uint32_t>(encoder.bytes.size()));
        while (stream.HasBytes(1)) {
            stream.ReadCommand();
        }
    }

    CNotingFrame target;
};

TEST_F(SpriteStreamTest, AOneFrameSequenceCarriesNoFrameField) {
    Encoder encoder;
    encoder.Command(kDrawSprite).Int32(2).Bits(1, 1).Name("Dot").Point(10, 20);
    const size_t afterY = encoder.bytes.size();
    encoder.Command(kEndOfFrame);
    ASSERT_EQ(encoder.bytes.size(), afterY + 1);  // the next command begins right after y's byte
    Play(encoder);
    // Not exhausted means the reads stayed within the bytes given; the frame lands at its bounds
    // moved by (10, 20).
    EXPECT_FALSE(GetDemoRecorder().GetStream().IsExhausted());
    ASSERT_EQ(target.drawn.size(), 1u);
    EXPECT_EQ(target.drawn[0].source, GetSequenceList().GetSequenceByName("Dot")->GetFrame(0));
    CRect bounds;
    target.drawn[0].source->GetBounds(&bounds);
    EXPECT_EQ(target.drawn[0].where, bounds.Moved(10, 20));
}

TEST_F(SpriteStreamTest, LongerSequencesSendTheFrameIndex) {
    Encoder encoder;
    encoder.Command(kDrawSprite).Int32(2).Bits(0, 1).Name("Ball").Point(30, 5).Bits(2, 2);
    // This command has neither the 32-bit field nor a name yet draws from "Ball", so the stream
    // keeps the sprite between commands; each ends with the 2-bit frame index, 2 then 1.
    encoder.Command(kDrawSprite).Bits(0, 1).Point(40, 5).Bits(1, 2);
    Play(encoder);
    // Stopping at exactly the byte count shows every bit of both commands was read.
    EXPECT_EQ(GetDemoRecorder().GetStream().GetReadPosition(), encoder.bytes.size());
    CSequence* ball = GetSequenceList().GetSequenceByName("Ball");
    ASSERT_EQ(target.drawn.size(), 2u);
    EXPECT_EQ(target.drawn[0].source, ball->GetFrame(2));
    EXPECT_EQ(target.drawn[1].source, ball->GetFrame(1));
    CRect bounds;
    target.drawn[1].source->GetBounds(&bounds);
    EXPECT_EQ(target.drawn[1].where, bounds.Moved(40, 5));
}

TEST_F(SpriteStreamTest, WithoutATargetTheFieldsAreStillRead) {
    GetDemoRecorder().SetTargetFrame(nullptr);
    Encoder encoder;
    // With no target nothing is drawn, but the frame index is still read, so the end-of-frame
    // command that follows is found.
    encoder.Command(kDrawSprite).Int32(2).Bits(0, 1).Name("Ball").Point(0, 0).Bits(1, 2).Command(kEndOfFrame);
    Play(encoder);
    EXPECT_EQ(GetDemoRecorder().GetStream().GetReadPosition(), encoder.bytes.size());
    EXPECT_TRUE(target.drawn.empty());
}

}  // namespace
