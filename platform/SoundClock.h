// The clock behind sound: periodic timers, and for tests a driven sound clock under which the audio
// device mixes and the timers fire only when the test advances it. A timer's callback always runs on a
// thread of the timer's own. While an audio device plays, a timer that can tell whether it has work is
// woken by the device's thread only when it has, so at rest sound wakes few threads of ours.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class SoundMixer;

// A callback about every period on a thread of the timer's own (under the driven sound clock, from
// AdvanceSoundClock instead). Given an owed test, the callback is skipped when the test says it has
// no work; while an audio device plays, the device's thread runs the test once a period after the
// block it mixed and wakes the timer's thread when it passes, so the callback's own time (a read, a
// decode) never delays the device. The test runs on the device's thread: it must be short and wait on
// nothing another thread may hold for long. Stopping waits for a running callback; a callback must
// not stop its own timer.
class PeriodicTimer {
public:
    using Callback = void (*)(void* context);
    using Owed = bool (*)(void* context);

    PeriodicTimer() = default;
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // False when it cannot start (a thread cannot be made) or already runs.
    [[nodiscard]] bool Start(uint32_t periodMs, Callback callback, void* context, Owed owed = nullptr);
    void Stop();
    [[nodiscard]] bool IsRunning() const { return running_; }

private:
    using Clock = std::chrono::steady_clock;
    friend void AdvanceSoundClock(uint32_t frames);
    friend void WakeOwedTimers();
    friend void SetDeviceTimesTimers(bool on);
    friend void StopTimersForExit();
    void Run();
    // The next due time after `now`; a late one does not make the next ones come in a burst.
    void AdvanceDue(Clock::time_point now);

    Callback callback_ = nullptr;
    void* context_ = nullptr;
    Owed owed_ = nullptr;
    uint32_t periodMs_ = 0;
    uint64_t nextDueMs_ = 0;  // driven clock only
    bool running_ = false;
    bool driven_ = false;
    // Under the timers' lock (real time only):
    bool stop_ = false;
    bool firing_ = false;
    bool woken_ = false;  // the device's thread found work owed
    Clock::time_point due_;
    std::condition_variable wake_;  // stop asked, work owed, or the audio device started or stopped
    std::thread thread_;
};

// The audio device's side of real-time timers: while on (a device plays), WakeOwedTimers, called on
// its thread after each block, runs the owed tests of the timers that fell due and wakes those with
// work; their own threads run the callbacks. Timers without an owed test keep time on their own.
void SetDeviceTimesTimers(bool on);
void WakeOwedTimers();
// At the program's end, before anything a callback uses is destroyed: stops every real-time timer and
// waits for its callback (except a timer whose own thread calls this).
void StopTimersForExit();

// From now on audio devices do not play: they mix only when AdvanceSoundClock is called, into a
// capture that TakeCapturedSound hands out, and periodic timers fire from the same call.
void DriveSoundClock();
void ReleaseSoundClock();
[[nodiscard]] bool IsSoundClockDriven();
// Mixes the open device's next frames (at the output rate) and fires the timers that fall due, in
// time order, on the calling thread.
void AdvanceSoundClock(uint32_t frames);
// The samples mixed since the last call (interleaved by the device's channel count).
std::vector<int16_t> TakeCapturedSound();
// The channel count of the open device, 0 without one.
[[nodiscard]] int CapturedChannels();
// Frames the driven clock has advanced since it was driven.
[[nodiscard]] uint64_t SoundClockFrames();

// The audio device's side of the driven clock: the mixer it would play.
void AttachDrivenDevice(SoundMixer* mixer, int channels);
void DetachDrivenDevice(const SoundMixer* mixer);

}  // namespace platform
