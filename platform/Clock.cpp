// Clocks over CLOCK_MONOTONIC, counted in 100 ns units (10 MHz): fine enough for frame timing
// and small enough that counter x 1000 stays inside 64 bits for decades of uptime.
#include "platform/Clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace platform {
namespace {

constexpr uint64_t kRealFrequency = 10'000'000;

// The driven clock may be read from the sound timer thread while the main thread moves it.
std::atomic<bool> g_driven{false};
std::atomic<uint64_t> g_drivenFrequency{1};
std::atomic<uint64_t> g_drivenCounter{0};
std::atomic<void (*)(uint32_t)> g_sleepHook{nullptr};

uint64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

// counter x 1000 / frequency without overflowing the product.
uint64_t CounterToMilliseconds(uint64_t counter, uint64_t frequency) {
    return counter / frequency * 1000 + counter % frequency * 1000 / frequency;
}

}  // namespace

uint64_t ReadCounter() {
    if (g_driven.load(std::memory_order_acquire)) {
        return g_drivenCounter.load(std::memory_order_acquire);
    }
    return MonotonicNanoseconds() / 100;
}

uint64_t CounterFrequency() {
    if (g_driven.load(std::memory_order_acquire)) {
        return g_drivenFrequency.load(std::memory_order_acquire);
    }
    return kRealFrequency;
}

uint32_t TickCount() {
    if (g_driven.load(std::memory_order_acquire)) {
        return static_cast<uint32_t>(CounterToMilliseconds(g_drivenCounter.load(std::memory_order_acquire),
                                                           g_drivenFrequency.load(std::memory_order_acquire)));
    }
    // Wraps after 49.7 days, as the engine expects of a 32-bit tick.
    return static_cast<uint32_t>(MonotonicNanoseconds() / 1'000'000);
}

void SleepMilliseconds(uint32_t ms) {
    if (void (*hook)(uint32_t) = g_sleepHook.load(std::memory_order_acquire)) {
        hook(ms);
        return;
    }
    timespec remaining{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

void WaitPrecisely(double seconds) {
    if (!(seconds > 0.0) || g_driven.load(std::memory_order_acquire)) {
        return;
    }
    const uint64_t deadline = MonotonicNanoseconds() + static_cast<uint64_t>(seconds * 1e9);
    const timespec until{static_cast<time_t>(deadline / 1'000'000'000u), static_cast<long>(deadline % 1'000'000'000u)};
    // An absolute deadline: a signal that interrupts the wait does not stretch it.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

void DriveClock(uint64_t frequency, uint64_t start) {
    g_drivenFrequency.store(frequency == 0 ? 1 : frequency, std::memory_order_release);
    g_drivenCounter.store(start, std::memory_order_release);
    g_driven.store(true, std::memory_order_release);
}

void SetCounter(uint64_t value) { g_drivenCounter.store(value, std::memory_order_release); }

void AdvanceCounter(uint64_t ticks) { g_drivenCounter.fetch_add(ticks, std::memory_order_acq_rel); }

void ReleaseClock() { g_driven.store(false, std::memory_order_release); }

void SetSleepHookForTests(void (*hook)(uint32_t ms)) { g_sleepHook.store(hook, std::memory_order_release); }

bool IsClockDriven() { return g_driven.load(std::memory_order_acquire); }

}  // namespace platform
