#include "platform/SoundClock.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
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

// While an audio device plays, the timers fire from its thread (SDL names it "SDLAudio..."), after
// the blocks it mixes, and their own threads wait; when it closes they keep time on their own again.
// Stopping still waits for a callback running on the device's thread.
struct TimerCalls {
    std::mutex mutex;
    std::vector<std::string> threads;  // the name of the thread of each call
    std::atomic<bool> slow = false;
    std::atomic<bool> inside = false;

    static void Record(void* context) {
        auto* calls = static_cast<TimerCalls*>(context);
        calls->inside = true;
        if (calls->slow) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        {
            std::lock_guard lock(calls->mutex);
            calls->threads.emplace_back(name);
        }
        calls->inside = false;
    }
    // Waits (a hang guard only) until `wanted` calls ran on the device's thread, or elsewhere.
    void WaitFor(int wanted, bool onDevice) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Count(onDevice) < wanted && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    int Count(bool onDevice) {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const std::string& name : threads) {
            n += (name.rfind("SDLAudio", 0) == 0) == onDevice ? 1 : 0;
        }
        return n;
    }
    void Forget() {
        std::lock_guard lock(mutex);
        threads.clear();
    }
};

TEST(SoundClockTest, APlayingDeviceTimesTheTimersFromItsThread) {
    platform::SoundMixer mixer;
    platform::SoundDevice device;
    if (!device.Open(&mixer, 2)) {
        GTEST_SKIP() << "no audio device";
    }
    TimerCalls calls;
    platform::PeriodicTimer timer;
    ASSERT_TRUE(timer.Start(5, &TimerCalls::Record, &calls));
    calls.WaitFor(3, true);
    ASSERT_GE(calls.Count(true), 3);
    EXPECT_EQ(calls.Count(false), 0);

    // A callback running on the device's thread is waited for.
    calls.slow = true;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a hang guard only
    while (!calls.inside && std::chrono::steady_clock::now() < limit) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(calls.inside);
    timer.Stop();
    EXPECT_FALSE(calls.inside);
    EXPECT_EQ(calls.Count(false), 0);

    // Closed, the device times nothing (its last callback has returned): the timer's own thread
    // does, a running timer's too.
    calls.slow = false;
    ASSERT_TRUE(timer.Start(5, &TimerCalls::Record, &calls));
    device.Close();
    calls.Forget();
    calls.WaitFor(3, false);
    EXPECT_GE(calls.Count(false), 3);
    EXPECT_EQ(calls.Count(true), 0);

    // Opened again, it takes the running timer over; a call of its own thread may be under way.
    ASSERT_TRUE(device.Open(&mixer, 1));
    calls.Forget();
    calls.WaitFor(3, true);
    timer.Stop();
    EXPECT_GE(calls.Count(true), 3);
    EXPECT_LE(calls.Count(false), 1);
}

}  // namespace
