// A driven clock that runs on its own thread, for tests of code that waits on the clock, and that
// posts messages when it reaches their time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Window.h"

namespace testenv {

// Moves the driven clock (1 tick = 1 ms) on another thread, about 20 ms per real millisecond, so
// that the presenter's waits and fades pass quickly. Events set for a driven time are posted by the
// clock's own thread when it gets there, and the clock stands still until the pump has taken each,
// so a loaded machine cannot make the presenter see an event late in driven time. Hold the clock
// while setting events, so it cannot pass their time first. The clock starts at the given tick and
// moves the given ticks a step: one where events are set, so that none is passed; more where only
// speed counts, as a loaded machine stretches each step's sleep to a millisecond and more.
class RunningClock {
public:
    explicit RunningClock(uint32_t startTick = 100000, uint32_t ticksPerStep = 1) : step(ticksPerStep) {
        platform::DriveClock(1000, startTick);
        thread = std::thread([this] { Run(); });
    }
    ~RunningClock() {
        stop.store(true);
        thread.join();
        platform::ReleaseClock();
    }
    RunningClock(const RunningClock&) = delete;
    RunningClock& operator=(const RunningClock&) = delete;

    void Hold() { held.store(true); }
    void Release() { held.store(false); }

    void PostAt(uint32_t tick, const platform::Message& message) {
        std::lock_guard guard(mutex);
        pending.push_back({tick, message});
    }
    // Forgets the events not posted yet.
    void Cancel() {
        std::lock_guard guard(mutex);
        pending.clear();
    }

private:
    struct Pending {
        uint32_t tick;
        platform::Message message;
    };

    // Posts the first event that is due; true when one was posted.
    bool PostDueEvent() {
        std::lock_guard guard(mutex);
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (static_cast<int32_t>(platform::TickCount() - it->tick) >= 0) {
                platform::PostMessage(it->message);
                pending.erase(it);
                return true;
            }
        }
        return false;
    }

    void Run() {
        bool posted = false;
        while (!stop.load()) {
            posted = posted && platform::HasPostedMessages();
            if (!posted && !held.load()) {
                posted = PostDueEvent();
                if (!posted) {
                    platform::AdvanceCounter(step);
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

    const uint32_t step;
    std::atomic<bool> stop{false};
    std::atomic<bool> held{false};
    std::mutex mutex;
    std::vector<Pending> pending;
    std::thread thread;
};

// A press of the space bar, as the window would report it.
inline platform::Message SpaceKeyDown() {
    platform::Message message;
    message.type = platform::MessageType::KeyDown;
    message.keyCode = 57;
    message.virtualKey = 0x20;
    return message;
}

}  // namespace testenv
