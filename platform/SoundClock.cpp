// Periodic timers and the driven sound clock.
#include "platform/SoundClock.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/SoundOutput.h"

namespace platform {

namespace {

struct DrivenClock {
    std::mutex mutex;
    bool driven = false;
    uint64_t frames = 0;
    SoundMixer* mixer = nullptr;
    int channels = 0;
    std::vector<PeriodicTimer*> timers;
    std::vector<int16_t> captured;
    std::vector<int16_t> block;
};

DrivenClock& Driven() {
    static DrivenClock clock;
    return clock;
}

uint64_t FramesOfMs(uint64_t ms) { return (ms * SoundMixer::kOutputRate + 999) / 1000; }

// The running real-time timers and whether an audio device times them. Never destroyed: an audio
// device may still be playing while the program's exit handlers run.
struct RealTimers {
    std::mutex mutex;
    int timingDevices = 0;
    std::vector<PeriodicTimer*> timers;
};

RealTimers& Real() {
    static auto* timers = new RealTimers;
    return *timers;
}

}  // namespace

PeriodicTimer::~PeriodicTimer() { Stop(); }

// Fails when already running, with no callback or with a zero period. Whether the timer follows
// the driven clock or real time is decided here, once per start, by whether the sound clock is
// driven at this moment.
bool PeriodicTimer::Start(uint32_t periodMs, Callback callback, void* context, Owed owed) {
    if (running_ || callback == nullptr || periodMs == 0) {
        return false;
    }
    callback_ = callback;
    context_ = context;
    owed_ = owed;
    periodMs_ = periodMs;
    DrivenClock& clock = Driven();
    {
        std::lock_guard lock(clock.mutex);
        if (clock.driven) {
            driven_ = true;
            running_ = true;
            // The first due time counts from the driven clock's current position, with frames
            // turned into whole milliseconds rounded down.
            nextDueMs_ = clock.frames * 1000 / SoundMixer::kOutputRate + periodMs;
            clock.timers.push_back(this);
            return true;
        }
    }
    driven_ = false;
    RealTimers& real = Real();
    {
        std::lock_guard lock(real.mutex);
        stop_ = false;
        firing_ = false;
        woken_ = false;
        due_ = Clock::now() + std::chrono::milliseconds(periodMs_);
        real.timers.push_back(this);
    }
    // If the thread cannot be made, the timer leaves the list and `running_` stays false, so a
    // later Start may try again.
    try {
        thread_ = std::thread(&PeriodicTimer::Run, this);
    } catch (const std::system_error&) {
        std::lock_guard lock(real.mutex);
        std::erase(real.timers, this);
        return false;
    }
    running_ = true;
    return true;
}

// Skips missed periods instead of firing them in a burst. With a period of 10 ms, a due time of
// 100 and now at 135, `due_` first becomes 110, which is still behind now, so it becomes 145.
void PeriodicTimer::AdvanceDue(Clock::time_point now) {
    const auto period = std::chrono::milliseconds(periodMs_);
    due_ += period;
    if (due_ < now) {
        due_ = now + period;
    }
}

// Runs the timer's own thread, holding the list's lock except while the callback runs. There are
// three paths: fire at once when WakeOwedTimers marked it `woken_`; sleep without a deadline while
// an owed timer is timed by a device; otherwise wait for `due_` and fire only if `owed_` (when
// set) agrees.
void PeriodicTimer::Run() {
    RealTimers& real = Real();
    std::unique_lock lock(real.mutex);
    while (!stop_) {
        if (woken_) {
            woken_ = false;
        } else if (owed_ != nullptr && real.timingDevices > 0) {
            wake_.wait(lock);
            continue;
        } else {
            const auto now = Clock::now();
            if (now < due_) {
                wake_.wait_until(lock, due_);
                continue;
            }
            AdvanceDue(now);
            if (owed_ != nullptr && !owed_(context_)) {
                continue;
            }
        }
        // `firing_` keeps WakeOwedTimers from marking the timer while its callback runs unlocked.
        firing_ = true;
        lock.unlock();
        callback_(context_);
        lock.lock();
        firing_ = false;
    }
}

// A real timer's thread is joined here, so its own callback must not stop it. StopTimersForExit
// skips that case by thread id.
void PeriodicTimer::Stop() {
    if (!running_) {
        return;
    }
    if (driven_) {
        DrivenClock& clock = Driven();
        std::lock_guard lock(clock.mutex);
        std::erase(clock.timers, this);
    } else {
        RealTimers& real = Real();
        {
            // Once out of the list no owed test of this timer runs on the device's thread.
            std::lock_guard lock(real.mutex);
            stop_ = true;
            std::erase(real.timers, this);
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    running_ = false;
}

// Counts how many devices time owed timers. Waking every thread makes each one re-check which wait
// in Run applies.
void SetDeviceTimesTimers(bool on) {
    RealTimers& real = Real();
    std::lock_guard lock(real.mutex);
    real.timingDevices += on ? 1 : -1;
    for (PeriodicTimer* timer : real.timers) {
        timer->wake_.notify_all();
    }
}

// Does nothing unless a device times timers. An owed timer is marked only when it is due and not
// stopping, firing or already marked. Its due time advances even when `owed_` declines, so that
// period is passed over.
void WakeOwedTimers() {
    RealTimers& real = Real();
    std::lock_guard lock(real.mutex);
    if (real.timingDevices == 0) {
        return;
    }
    const auto now = PeriodicTimer::Clock::now();
    for (PeriodicTimer* timer : real.timers) {
        if (timer->owed_ == nullptr || timer->stop_ || timer->firing_ || timer->woken_ || now < timer->due_) {
            continue;
        }
        timer->AdvanceDue(now);
        if (timer->owed_(timer->context_)) {
            timer->woken_ = true;
            timer->wake_.notify_all();
        }
    }
}

// Stops the timers from a copy of the list, because Stop takes the same lock and joins.
void StopTimersForExit() {
    RealTimers& real = Real();
    std::vector<PeriodicTimer*> running;
    {
        std::lock_guard lock(real.mutex);
        running = real.timers;
    }
    for (PeriodicTimer* timer : running) {
        if (timer->thread_.get_id() != std::this_thread::get_id()) {
            timer->Stop();
        }
    }
}

// Restarts the frame count at zero and drops sound captured earlier. Timers already running on
// real time stay so until restarted.
void DriveSoundClock() {
    DrivenClock& clock = Driven();
    std::lock_guard lock(clock.mutex);
    clock.driven = true;
    clock.frames = 0;
    clock.captured.clear();
}

void ReleaseSoundClock() {
    DrivenClock& clock = Driven();
    std::lock_guard lock(clock.mutex);
    clock.driven = false;
    clock.captured.clear();
}

bool IsSoundClockDriven() {
    DrivenClock& clock = Driven();
    std::lock_guard lock(clock.mutex);
    return clock.driven;
}

void AttachDrivenDevice(SoundMixer* mixer, int channels) {
    DrivenClock& clock = Driven();
    std::lock_guard lock(clock.mutex);
    clock.mixer = mixer;
    clock.channels = channels;
}

void DetachDrivenDevice(const SoundMixer* mixer) {
    DrivenClock& clock = Driven();
    std::lock_guard lock(clock.mutex);
    if (clock.mixer == mixer) {
        clock.mixer = nullptr;
        clock.channels = 0;
    }
}

// Moves the clock forward in steps that end on the nearest timer due time, mixing each step into
// the capture. For example, at frame 100 with 50 frames to go and a timer due at frame 120, the
// first step is 20 frames.
void AdvanceSoundClock(uint32_t frames) {
    DrivenClock& clock = Driven();
    std::unique_lock lock(clock.mutex);
    uint64_t left = frames;
    while (left > 0) {
        uint64_t step = left;
        for (const PeriodicTimer* timer : clock.timers) {
            const uint64_t due = FramesOfMs(timer->nextDueMs_);
            // A due time already passed gives a distance of 0, which is raised to 1 so every step
            // makes progress.
            step = std::min(step, std::max<uint64_t>(due - std::min(due, clock.frames), 1));
        }
        if (clock.mixer != nullptr) {
            const size_t samples = static_cast<size_t>(step) * static_cast<size_t>(clock.channels);
            clock.block.resize(samples);
            clock.mixer->Mix(clock.block.data(), static_cast<size_t>(step), clock.channels);
            clock.captured.insert(clock.captured.end(), clock.block.begin(), clock.block.end());
        }
        clock.frames += step;
        left -= step;
        // Callbacks run without the clock's lock: they may start or stop timers.
        std::vector<PeriodicTimer*> due;
        for (PeriodicTimer* timer : clock.timers) {
            if (FramesOfMs(timer->nextDueMs_) <= clock.frames) {
                // Each step moves a due timer on by one period only, so a timer owed several
                // periods fires once per step.
                timer->nextDueMs_ += timer->periodMs_;
                due.push_back(timer);
            }
        }
        for (PeriodicTimer* timer : due) {
            // An earlier callback of this round may have stopped it.
            if (std::find(clock.timers.begin(), clock.timers.end(), timer) == clock.timers.end()) {
                continue;
            }
            // The callback, `owed_` and context are copied while locked, since the timer may be
            // stopped once the lock is released.
            const PeriodicTimer::Callback callback = timer->callback_;
            const PeriodicTimer::Owed owed = timer->owed_;
            void* context = timer->context_;
            lock.unlock();
            if (owed == nullptr || owed(context)) {
                callback(context);
            }
            lock.lock();
        }
    }
}

std::vector<int16_t> TakeCapturedSound() {
    DrivenClock& clock = Driven();
    std::lock_guard lock(clock.mutex);
    // Hands over the captured samples and leaves the capture empty.
    return std::exchange(clock.captured, {});
}

int CapturedChannels() {
    DrivenClock& clock = Driven();
    std::lock_guard lock(clock.mutex);
    return clock.channels;
}

uint64_t SoundClockFrames() {
    DrivenClock& clock = Driven();
    std::lock_guard lock(clock.mutex);
    return clock.frames;
}

}  // namespace platform
