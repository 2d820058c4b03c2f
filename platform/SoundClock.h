// The clock behind sound: periodic timers on threads of their own, and for tests a driven sound
// clock under which the audio device mixes and the timers fire only when the test advances it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class SoundMixer;

// A callback about every period on a thread of the timer's own; under the driven sound clock it
// fires from AdvanceSoundClock instead. Stopping waits for a running callback.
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
    friend void AdvanceSoundClock(uint32_t frames);
    void Run();

    Callback callback_ = nullptr;
    void* context_ = nullptr;
    uint32_t periodMs_ = 0;
    uint64_t nextDueMs_ = 0;  // driven clock only
    bool running_ = false;
    bool driven_ = false;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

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
