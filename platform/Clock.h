// Clocks: the high-resolution counter, the millisecond tick and sleeping. Tests can drive the
// counter by hand; the tick then follows the driven counter.
#pragma once

#include <cstdint>

namespace platform {

uint64_t ReadCounter();
uint64_t CounterFrequency();
uint32_t TickCount();  // milliseconds since an arbitrary start
void SleepMilliseconds(uint32_t ms);
// Waits until the given number of seconds has passed on the monotonic clock, to well under a
// millisecond, without spinning. Returns at once for no time, or while the clock is driven.
void WaitPrecisely(double seconds);

// Driven clock for tests: from now on the counter only moves through SetCounter/AdvanceCounter.
void DriveClock(uint64_t frequency, uint64_t start = 0);
void SetCounter(uint64_t value);
void AdvanceCounter(uint64_t ticks);
void ReleaseClock();  // back to the real counter
bool IsClockDriven();
// Tests: while a hook is set, SleepMilliseconds hands it the milliseconds and returns without
// sleeping; null makes sleeps real again.
void SetSleepHookForTests(void (*hook)(uint32_t ms));

}  // namespace platform
