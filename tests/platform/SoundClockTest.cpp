#include "platform/SoundClock.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// While an audio device plays, a timer's owed test runs on the device's thread (SDL names it
// "SDLAudio..."), after the blocks it mixes, and the callback runs on the timer's own thread, only
// once the test found work owed. Closed, the device tests nothing and the timer keeps time on its
// own; opened again, the device takes the running timer over.
struct TimerCalls {
    std::mutex mutex;
    std::vector<std::string> tests;  // the name of the thread of each owed test
    std::vector<std::string> calls;  // and of each callback
    std::atomic<bool> owed = false;
    std::atomic<bool> slow = false;
    std::atomic<bool> inside = false;

    static std::string ThreadName() {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        return name;
    }
    static bool Owed(void* context) {
        auto* calls = static_cast<TimerCalls*>(context);
        std::lock_guard lock(calls->mutex);
        calls->tests.push_back(ThreadName());
        return calls->owed;
    }
    static void Record(void* context) {
        auto* calls = static_cast<TimerCalls*>(context);
        calls->inside = true;
        if (calls->slow) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        {
            std::lock_guard lock(calls->mutex);
            calls->calls.push_back(ThreadName());
        }
        calls->inside = false;
    }
    // Waits (a hang guard only) until `wanted` entries of the list name the device's thread, or others.
    void WaitFor(std::vector<std::string> TimerCalls::*list, int wanted, bool onDevice) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Count(list, onDevice) < wanted && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    int Count(std::vector<std::string> TimerCalls::*list, bool onDevice) {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const std::string& name : this->*list) {
            n += (name.rfind("SDLAudio", 0) == 0) == onDevice ? 1 : 0;
        }
        return n;
    }
    void Forget() {
        std::lock_guard lock(mutex);
        tests.clear();
        calls.clear();
    }
};

TEST(SoundClockTest, APlayingDeviceWakesATimerWithWorkOwedAndItsOwnThreadRunsTheCallback) {
    platform::SoundMixer mixer;
    platform::SoundDevice device;
    if (!device.Open(&mixer, 2)) {
        GTEST_SKIP() << "no audio device";
    }
    TimerCalls calls;
    platform::PeriodicTimer timer;
    ASSERT_TRUE(timer.Start(5, &TimerCalls::Record, &calls, &TimerCalls::Owed));
    // Nothing owed: the device asks, nobody is called.
    calls.WaitFor(&TimerCalls::tests, 3, true);
    ASSERT_GE(calls.Count(&TimerCalls::tests, true), 3);
    EXPECT_EQ(calls.Count(&TimerCalls::tests, false), 0);
    EXPECT_EQ(calls.Count(&TimerCalls::calls, true) + calls.Count(&TimerCalls::calls, false), 0);

    calls.owed = true;
    calls.WaitFor(&TimerCalls::calls, 3, false);
    EXPECT_GE(calls.Count(&TimerCalls::calls, false), 3);
    EXPECT_EQ(calls.Count(&TimerCalls::calls, true), 0);

    // A running callback is waited for.
    calls.slow = true;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a hang guard only
    while (!calls.inside && std::chrono::steady_clock::now() < limit) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(calls.inside);
    timer.Stop();
    EXPECT_FALSE(calls.inside);
    EXPECT_EQ(calls.Count(&TimerCalls::calls, true), 0);

    // Closed, the device asks nothing (its last block is done): the timer's own thread keeps time,
    // a running timer's too.
    calls.slow = false;
    ASSERT_TRUE(timer.Start(5, &TimerCalls::Record, &calls, &TimerCalls::Owed));
    device.Close();
    calls.Forget();
    calls.WaitFor(&TimerCalls::calls, 3, false);
    EXPECT_GE(calls.Count(&TimerCalls::calls, false), 3);
    EXPECT_EQ(calls.Count(&TimerCalls::tests, true), 0);

    // Opened again, it takes the running timer over; a test of the timer's own thread may be under way.
    ASSERT_TRUE(device.Open(&mixer, 1));
    calls.Forget();
    calls.WaitFor(&TimerCalls::tests, 3, true);
    timer.Stop();
    EXPECT_GE(calls.Count(&TimerCalls::tests, true), 3);
    EXPECT_LE(calls.Count(&TimerCalls::tests, false), 1);
    EXPECT_EQ(calls.Count(&TimerCalls::calls, true), 0);
}

// Under the driven clock too, a due timer is called only when its owed test passes.
TEST(SoundClockTest, DrivenTimerSkipsThePeriodsWithNothingOwed) {
    platform::DriveSoundClock();
    struct Work {
        std::atomic<int> calls = 0;
        bool owed = false;
    } work;
    platform::PeriodicTimer timer;
    ASSERT_TRUE(timer.Start(
        50, [](void* context) { ++static_cast<Work*>(context)->calls; }, &work,
        [](void* context) { return static_cast<Work*>(context)->owed; }));
    platform::AdvanceSoundClock(22050);
    EXPECT_EQ(work.calls, 0);
    work.owed = true;
    platform::AdvanceSoundClock(22050 / 10);  // two periods
    EXPECT_EQ(work.calls, 2);
    timer.Stop();
    platform::ReleaseSoundClock();
}

}  // namespace
