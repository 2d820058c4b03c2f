#include "platform/SoundClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/SoundOutput.h"

namespace {

void Count(void* context) { ++*static_cast<std::atomic<int>*>(context); }

TEST(SoundClockTest, TimersFireFromTheDrivenClockEveryPeriod) {
    platform::DriveSoundClock();
    std::atomic<int> ticks = 0;
    platform::PeriodicTimer timer;
    ASSERT_TRUE(timer.Start(50, &Count, &ticks));
    platform::AdvanceSoundClock(22050 / 20 - 10);
    EXPECT_EQ(ticks, 0);
    platform::AdvanceSoundClock(20);
    EXPECT_EQ(ticks, 1);
    platform::AdvanceSoundClock(22050);  // one second: twenty more
    EXPECT_EQ(ticks, 21);
    timer.Stop();
    platform::AdvanceSoundClock(22050);
    EXPECT_EQ(ticks, 21);
    platform::ReleaseSoundClock();
}

TEST(SoundClockTest, DrivenDeviceMixesOnlyWhenTheClockAdvances) {
    platform::DriveSoundClock();
    platform::SoundMixer mixer;
    platform::SoundDevice device;
    ASSERT_TRUE(device.Open(&mixer, 2));
    EXPECT_TRUE(device.IsDriven());
    const auto id = mixer.CreateBuffer({22050, 1, 16}, std::vector<uint8_t>(44100, 0x10));
    mixer.Play(id, true);
    EXPECT_TRUE(platform::TakeCapturedSound().empty());
    platform::AdvanceSoundClock(100);
    const std::vector<int16_t> out = platform::TakeCapturedSound();
    ASSERT_EQ(out.size(), 200u);
    EXPECT_EQ(out[0], 0x1010);
    EXPECT_EQ(mixer.GetPosition(id), 200u);
    device.Close();
    platform::ReleaseSoundClock();
}

TEST(SoundClockTest, RealTimerRunsOnItsThreadAndStopWaitsForARunningCallback) {
    struct Slow {
        std::atomic<int> calls = 0;
        std::atomic<bool> inside = false;
    } slow;
    platform::PeriodicTimer timer;
    ASSERT_TRUE(timer.Start(
        5,
        [](void* context) {
            auto* s = static_cast<Slow*>(context);
            s->inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++s->calls;
            s->inside = false;
        },
        &slow));
    while (slow.calls < 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (!slow.inside) {
        std::this_thread::yield();
    }
    timer.Stop();
    EXPECT_FALSE(slow.inside);
    const int calls = slow.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(slow.calls, calls);
    EXPECT_FALSE(timer.IsRunning());
}

}  // namespace
