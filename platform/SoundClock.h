// The clock behind sound: periodic timers, and for tests a driven sound clock under which the audio
// device mixes and the timers fire only when the test advances it. While an audio device plays, the
// timers fire from its thread after each block it mixes, so sound wakes one thread of ours, not two;
// without one each timer keeps time on a thread of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class SoundMixer;

// A callback about every period: on a thread of the timer's own, or from the playing audio device's
// thread (due times are then met to within one mixed block), or under the driven sound clock from
// AdvanceSoundClock. Stopping waits for a running callback; a callback must not stop its own timer.
// A callback on the device's thread delays the next block: it must take far less than a block
// (the stream refill decodes about half a second of music every half second in a fraction of a ms).
class PeriodicTimer {
public:
    using Callback = void (*)(void* context);

    PeriodicTimer() = default;
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // False when it cannot start (a thread cannot be made) or already runs.
    [[nodiscard]] bool Start(uint32_t periodMs, Callback callback, void* context);
    void Stop();
    [[nodiscard]] bool IsRunning() const { return running_; }

private:
    using Clock = std::chrono::steady_clock;
    friend void AdvanceSoundClock(uint32_t frames);
    friend void FireDueTimers();
    friend void SetDeviceTimesTimers(bool on);
    void Run();
    // Runs the callback when it is due, without the timers' lock, which `lock` holds on entry.
    void FireIfDue(std::unique_lock<std::mutex>& lock, Clock::time_point now);

    Callback callback_ = nullptr;
    void* context_ = nullptr;
    uint32_t periodMs_ = 0;
    uint64_t nextDueMs_ = 0;  // driven clock only
    bool running_ = false;
    bool driven_ = false;
    // Under the timers' lock (real time only):
    bool stop_ = false;
    bool firing_ = false;
    Clock::time_point due_;
    std::condition_variable wake_;  // stop asked, or the audio device started or stopped timing
    std::thread thread_;
};

// The audio device's side of real-time timers: while on (a device plays), FireDueTimers, called on its
// thread after each block, runs the callbacks that fell due and the timers' own threads wait.
void SetDeviceTimesTimers(bool on);
void FireDueTimers();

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
