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

// The running real-time timers and whether an audio device times them.
struct RealTimers {
    std::mutex mutex;
    std::condition_variable fired;  // a callback returned
    int timingDevices = 0;
    std::vector<PeriodicTimer*> timers;
};

RealTimers& Real() {
    static RealTimers timers;
    return timers;
}

}  // namespace

PeriodicTimer::~PeriodicTimer() { Stop(); }

bool PeriodicTimer::Start(uint32_t periodMs, Callback callback, void* context) {
    if (running_ || callback == nullptr || periodMs == 0) {
        return false;
    }
    callback_ = callback;
    context_ = context;
    periodMs_ = periodMs;
    DrivenClock& clock = Driven();
    {
        std::lock_guard lock(clock.mutex);
        if (clock.driven) {
            driven_ = true;
            running_ = true;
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
        due_ = Clock::now() + std::chrono::milliseconds(periodMs_);
        real.timers.push_back(this);
    }
    try {
        thread_ = std::thread(&PeriodicTimer::Run, this);
    } catch (const std::system_error&) {
        std::unique_lock lock(real.mutex);
        std::erase(real.timers, this);
        real.fired.wait(lock, [this] { return !firing_; });
        return false;
    }
    running_ = true;
    return true;
}

void PeriodicTimer::FireIfDue(std::unique_lock<std::mutex>& lock, Clock::time_point now) {
    if (stop_ || firing_ || now < due_) {
        return;
    }
    const auto period = std::chrono::milliseconds(periodMs_);
    due_ += period;
    // A late callback does not make the next ones come in a burst.
    if (due_ < now) {
        due_ = now + period;
    }
    firing_ = true;
    lock.unlock();
    callback_(context_);
    lock.lock();
    firing_ = false;
    Real().fired.notify_all();
}

void PeriodicTimer::Run() {
    RealTimers& real = Real();
    std::unique_lock lock(real.mutex);
    while (!stop_) {
        if (real.timingDevices > 0) {
            wake_.wait(lock);
            continue;
        }
        wake_.wait_until(lock, due_);
        if (real.timingDevices == 0) {
            FireIfDue(lock, Clock::now());
        }
    }
}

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
            std::unique_lock lock(real.mutex);
            stop_ = true;
            std::erase(real.timers, this);
            // The device's thread may be inside the callback.
            real.fired.wait(lock, [this] { return !firing_; });
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    running_ = false;
}

void SetDeviceTimesTimers(bool on) {
    RealTimers& real = Real();
    std::lock_guard lock(real.mutex);
    real.timingDevices += on ? 1 : -1;
    for (PeriodicTimer* timer : real.timers) {
        timer->wake_.notify_all();
    }
}

void FireDueTimers() {
    RealTimers& real = Real();
    std::unique_lock lock(real.mutex);
    if (real.timingDevices == 0) {
        return;
    }
    const auto now = PeriodicTimer::Clock::now();
    // Each callback runs without the lock, so the list is read afresh after it.
    for (size_t i = 0; i < real.timers.size(); ++i) {
        real.timers[i]->FireIfDue(lock, now);
    }
}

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

void AdvanceSoundClock(uint32_t frames) {
    DrivenClock& clock = Driven();
    std::unique_lock lock(clock.mutex);
    uint64_t left = frames;
    while (left > 0) {
        uint64_t step = left;
        for (const PeriodicTimer* timer : clock.timers) {
            const uint64_t due = FramesOfMs(timer->nextDueMs_);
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
                timer->nextDueMs_ += timer->periodMs_;
                due.push_back(timer);
            }
        }
        for (PeriodicTimer* timer : due) {
            // An earlier callback of this round may have stopped it.
            if (std::find(clock.timers.begin(), clock.timers.end(), timer) == clock.timers.end()) {
                continue;
            }
            const PeriodicTimer::Callback callback = timer->callback_;
            void* context = timer->context_;
            lock.unlock();
            callback(context);
            lock.lock();
        }
    }
}

std::vector<int16_t> TakeCapturedSound() {
    DrivenClock& clock = Driven();
    std::lock_guard lock(clock.mutex);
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
