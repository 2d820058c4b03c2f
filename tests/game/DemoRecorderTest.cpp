// The clip player as far as the stream commands use it: one recorder, idle, holding every command.
#include "game/DemoRecorder.h"

#include <gtest/gtest.h>

#include "game/StreamBlockReader.h"

TEST(DemoRecorderTest, TheRecorderStartsIdleWithEveryCommand) {
    CDemoRecorder& recorder = GetDemoRecorder();
    EXPECT_EQ(&recorder, &GetDemoRecorder());
    EXPECT_FALSE(recorder.IsPlaying());
    EXPECT_EQ(recorder.GetState(), CDemoRecorder::kIdle);
    EXPECT_EQ(recorder.GetTargetFrame(), nullptr);
    EXPECT_EQ(recorder.GetStream().GetCommandCount(), static_cast<uint32_t>(CStreamBlockReader::Registry().size()));
    EXPECT_EQ(recorder.GetStream().GetIndexWidth(), 4u);
    EXPECT_FALSE(recorder.GetStream().HasBytes(1));
}
