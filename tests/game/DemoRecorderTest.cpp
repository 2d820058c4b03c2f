// The clip player: clips read whole and played frame by frame to their end, stopped, chained behind
// one another, and refused when they cannot be read whole.
#include "game/DemoRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "engine/ui/JCallback.h"
#include "game/StreamBlockReader.h"
#include "platform/Clock.h"
#include "tests/game/SpriteTestSupport.h"
#include "tools/demo-stream/DemoStreamEncoder.h"

namespace {

using demostream::Encoder;
using namespace spritetest;

// Indexes into the stream's sorted command table: 1 is CDemoRecorder::ReInitFromStream, 8
// CSprite::DrawFromStream and 10 EndOfFrameBlockReader, as the registry test lists them.
constexpr uint32_t kReInit = 1;
constexpr uint32_t kDrawSprite = 8;
constexpr uint32_t kEndOfFrame = 10;

// A target that notes the x of each drawn frame's position.
class CNotingFrame : public CFrame {
public:
    // Subtracting the source's bounds left from the destination left gives the sprite's x whatever
    // offset its frame has; the blit itself then goes ahead unchanged.
    bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type) override {
        CRect bounds;
        source->GetBounds(&bounds);
        drawn.push_back(destRect.left - bounds.left);
        return CFrame::Blit(source, sourceRect, destRect, type);
    }
    std::vector<int> drawn;
};

// The deleted counter is static and shared across tests, so tests compare it with a value taken
// beforehand.
class CCountingCallback : public CJCallback {
public:
    explicit CCountingCallback(int* calls) : calls(calls) {}
    ~CCountingCallback() override { ++deleted; }
    void Invoke() override { ++*calls; }
    int* calls;
    static inline int deleted = 0;
};

class TestApplication : public CApplication {
public:
    TestApplication() : CApplication(1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 12.0f, nullptr, nullptr, nullptr) {}
    bool IsInMainMenu() override { return false; }
};

// The asserts only leave this helper, so a failed write is reported but the calling test carries
// on.
void WriteClip(const char* name, const std::vector<uint8_t>& bytes) {
    CFileStream file;
    ASSERT_TRUE(file.Open(name, kOpenCreate | kOpenWrite | kOpenLiteral));
    ASSERT_EQ(file.Write(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
    file.Close();
}

// A clip of two frames, each drawing "Dot" once at its x; the first use of "Dot" names it.
std::vector<uint8_t> TwoFrameClip(int firstX, int secondX, bool closeLastFrame = true) {
    Encoder encoder;
    encoder.Command(kReInit);
    // The count of 2 matches the two sequences SetUp loads; the index takes Bits(1, 1) because two
    // entries need one bit, and the name follows only on this first use.
    encoder.Command(kDrawSprite).Int32(2).Bits(1, 1).Name("Dot").Point(firstX, 5);
    encoder.Command(kEndOfFrame);
    // The second draw sends no count or name, since the stream has cached them.
    encoder.Command(kDrawSprite).Bits(1, 1).Point(secondX, 5);
    if (closeLastFrame) {
        encoder.Command(kEndOfFrame);
    }
    return encoder.bytes;
}

class DemoRecorderTest : public ::testing::Test {
protected:
    // Dot and Ball are saved as source files so FillSequenceList finds exactly two sequences,
    // matching the count the clips carry.
    void SetUp() override {
        ASSERT_TRUE(Solid(2, 2)->SaveSourceFile("Resources", "Ball", 65, true, false));
        ASSERT_TRUE(Solid(2, 2)->SaveSourceFile("Resources", "Dot", 65, true, false));
        ASSERT_EQ(FillSequenceList(), 2);
        target.Create(64, 64, 8);
        recorder().SetCompletionHandler(std::make_unique<CCountingCallback>(&endings));
    }
    // The recorder is a single shared object, so its stream, handler, target and the sequence list
    // are reset so one test cannot leak into the next.
    void TearDown() override {
        recorder().Stop();
        // A stopped clip leaves its unread rest in the stream for the next one; a fresh process has none.
        recorder().GetStream().Clear();
        recorder().SetCompletionHandler(nullptr);
        recorder().SetTargetFrame(nullptr);
        GetSequenceList().Clear();
    }
    static CDemoRecorder& recorder() { return GetDemoRecorder(); }
    // Plays one frame and gives the x of what it drew.
    std::vector<int> Frame() {
        target.drawn.clear();
        recorder().PlayFrame();
        return target.drawn;
    }

    CNotingFrame target;
    int endings = 0;
};

TEST_F(DemoRecorderTest, TheRecorderStartsIdleWithEveryCommand) {
    EXPECT_EQ(&recorder(), &GetDemoRecorder());
    EXPECT_FALSE(recorder().IsPlaying());
    EXPECT_EQ(recorder().GetState(), CDemoRecorder::kIdle);
    EXPECT_EQ(recorder().GetTargetFrame(), nullptr);
    // The command table holds every registered reader; 12 commands need 4 index bits, since 8 < 12
    // ≤ 16.
    EXPECT_EQ(recorder().GetStream().GetCommandCount(), static_cast<uint32_t>(CStreamBlockReader::Registry().size()));
    EXPECT_EQ(recorder().GetStream().GetIndexWidth(), 4u);
    EXPECT_FALSE(recorder().GetStream().HasBytes(1));
}

// Each PlayFrame draws one recorded frame; the call that draws the last one also ends the clip and
// runs the handler once, and later calls do nothing.
TEST_F(DemoRecorderTest, AClipPlaysOneRecordedFramePerCallToItsEnd) {
    WriteClip("One.clip", TwoFrameClip(10, 20));
    recorder().PlayFile(&target, "One.clip", kOpenLiteral);
    ASSERT_TRUE(recorder().IsPlaying());
    EXPECT_EQ(recorder().GetTargetFrame(), &target);
    EXPECT_EQ(Frame(), std::vector<int>{10});
    EXPECT_TRUE(recorder().IsPlaying());
    EXPECT_EQ(endings, 0);
    EXPECT_EQ(Frame(), std::vector<int>{20});
    EXPECT_FALSE(recorder().IsPlaying());
    EXPECT_EQ(endings, 1);
    EXPECT_TRUE(Frame().empty());  // idle: nothing more
    EXPECT_EQ(endings, 1);
}

// The missing end-of-frame does not hold the clip open: the second call draws 20 and ends it.
TEST_F(DemoRecorderTest, ALastFrameWithoutItsEndStillEndsTheClipInTheSameCall) {
    WriteClip("Open.clip", TwoFrameClip(10, 20, false));
    recorder().PlayFile(&target, "Open.clip", kOpenLiteral);
    EXPECT_EQ(Frame(), std::vector<int>{10});
    EXPECT_EQ(Frame(), std::vector<int>{20});
    EXPECT_FALSE(recorder().IsPlaying());
    EXPECT_EQ(endings, 1);
}

// While a clip plays the application draws every second update, drawDivisor 2, and goes back to 1
// when the clip ends on its own or is stopped.
TEST_F(DemoRecorderTest, TheFrameDriverDrawsEverySecondUpdateWhileAClipPlays) {
    platform::DriveClock(120000, 0);
    SetCommandLine("");
    {
        TestApplication app;
        WriteClip("Empty.clip", {});
        // An empty file still counts as playing until the first frame finds no byte.
        recorder().PlayFile(&target, "Empty.clip", kOpenLiteral);
        EXPECT_TRUE(recorder().IsPlaying());
        EXPECT_EQ(app.drawDivisor, 2);
        EXPECT_TRUE(Frame().empty());  // no byte: the clip ends at once
        EXPECT_FALSE(recorder().IsPlaying());
        EXPECT_EQ(app.drawDivisor, 1);
        EXPECT_EQ(endings, 1);

        WriteClip("One.clip", TwoFrameClip(10, 20));
        recorder().PlayFile(&target, "One.clip", kOpenLiteral);
        EXPECT_EQ(app.drawDivisor, 2);
        recorder().Stop();
        EXPECT_EQ(app.drawDivisor, 1);
    }
    platform::ReleaseClock();
}

// Stopping runs the handler but neither consumes nor discards the unread rest; the next PlayFile
// starts reading at 0 with the new clip.
TEST_F(DemoRecorderTest, StoppingLeavesTheRestUnreadUntilTheNextClip) {
    WriteClip("One.clip", TwoFrameClip(10, 20));
    recorder().PlayFile(&target, "One.clip", kOpenLiteral);
    EXPECT_EQ(Frame(), std::vector<int>{10});
    const uint32_t position = recorder().GetStream().GetReadPosition();
    recorder().Stop();
    EXPECT_FALSE(recorder().IsPlaying());
    EXPECT_EQ(endings, 1);
    EXPECT_TRUE(recorder().GetStream().HasBytes(1));
    EXPECT_EQ(recorder().GetStream().GetReadPosition(), position);
    EXPECT_TRUE(Frame().empty());

    recorder().Stop();  // idle: the handler still runs
    EXPECT_EQ(endings, 2);

    WriteClip("Two.clip", TwoFrameClip(30, 40));
    recorder().PlayFile(&target, "Two.clip", kOpenLiteral);
    EXPECT_EQ(recorder().GetStream().GetReadPosition(), 0u);
    EXPECT_EQ(Frame(), std::vector<int>{30});
    EXPECT_EQ(Frame(), std::vector<int>{40});
    EXPECT_EQ(endings, 3);
}

// The appended clip plays straight after the first, with its own count and name read afresh; the
// missing file is passed over, and the handler runs once, at the very end.
TEST_F(DemoRecorderTest, ChainedClipsSendTheirCountsAndNamesAgain) {
    WriteClip("One.clip", TwoFrameClip(10, 20));
    WriteClip("Two.clip", TwoFrameClip(30, 40));
    recorder().PlayFile(&target, "One.clip", kOpenLiteral);
    recorder().AppendFile("Two.clip", kOpenLiteral);
    recorder().AppendFile("Missing.clip", kOpenLiteral);
    EXPECT_EQ(Frame(), std::vector<int>{10});
    EXPECT_EQ(Frame(), std::vector<int>{20});
    EXPECT_TRUE(recorder().IsPlaying());
    EXPECT_EQ(Frame(), std::vector<int>{30});
    EXPECT_EQ(Frame(), std::vector<int>{40});
    EXPECT_FALSE(recorder().IsPlaying());
    // A clip that ends normally does not mark the stream exhausted.
    EXPECT_FALSE(recorder().GetStream().IsExhausted());
    EXPECT_EQ(endings, 1);
}

// Neither a missing file nor one of kMaxClipBytes + 1 bytes starts playing or sets a target, and
// neither runs the handler.
TEST_F(DemoRecorderTest, AClipThatCannotBeReadWholeChangesNothing) {
    recorder().PlayFile(&target, "Missing.clip", kOpenLiteral);
    EXPECT_FALSE(recorder().IsPlaying());
    EXPECT_EQ(recorder().GetTargetFrame(), nullptr);

    // One byte over the limit: refused like a missing file, also as a chained clip.
    std::vector<uint8_t> huge(CDemoRecorder::kMaxClipBytes + 1, 0);
    WriteClip("Huge.clip", huge);
    recorder().PlayFile(&target, "Huge.clip", kOpenLiteral);
    EXPECT_FALSE(recorder().IsPlaying());
    EXPECT_EQ(recorder().GetTargetFrame(), nullptr);

    WriteClip("One.clip", TwoFrameClip(10, 20));
    recorder().PlayFile(&target, "One.clip", kOpenLiteral);
    const uint32_t length = recorder().GetStream().GetLength();
    // Appending the oversized clip leaves the stream's length as it was.
    recorder().AppendFile("Huge.clip", kOpenLiteral);
    EXPECT_EQ(recorder().GetStream().GetLength(), length);
    std::remove("Huge.clip");
    EXPECT_EQ(endings, 0);
}

// The handler from SetUp is deleted as soon as it is replaced; each Stop then calls only the new
// one.
TEST_F(DemoRecorderTest, ANewHandlerReplacesAndDeletesTheOld) {
    const int before = CCountingCallback::deleted;
    int other = 0;
    recorder().SetCompletionHandler(std::make_unique<CCountingCallback>(&other));
    EXPECT_EQ(CCountingCallback::deleted, before + 1);
    recorder().Stop();
    EXPECT_EQ(other, 1);
    EXPECT_EQ(endings, 0);
    recorder().Stop();  // it stays set after a call
    EXPECT_EQ(other, 2);
}

// A handler that hands the recorder a new handler while it runs is deleted only after it returns.
class CReplacingCallback : public CJCallback {
public:
    explicit CReplacingCallback(int* calls) : calls(calls) {}
    // The increment after SetCompletionHandler reads this object's member, so it depends on the
    // old handler still being alive at that point.
    void Invoke() override {
        GetDemoRecorder().SetCompletionHandler(std::make_unique<CCountingCallback>(calls));
        ++*calls;
    }
    int* calls;
};

// The first Stop runs the replacing handler, which installs a counting one on the same counter;
// the second Stop runs that one.
TEST_F(DemoRecorderTest, AHandlerMayReplaceItselfWhileItRuns) {
    int calls = 0;
    recorder().SetCompletionHandler(std::make_unique<CReplacingCallback>(&calls));
    recorder().Stop();
    EXPECT_EQ(calls, 1);
    recorder().Stop();
    EXPECT_EQ(calls, 2);
}

}  // namespace
