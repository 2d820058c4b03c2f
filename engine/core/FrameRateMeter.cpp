// Frame-rate meters.
#include "engine/core/FrameRateMeter.h"

#include <algorithm>
#include <iterator>

#include "platform/Clock.h"

uint64_t ReadHighResolutionClock() { return platform::ReadCounter(); }

uint64_t ReadHighResolutionFrequency() { return platform::CounterFrequency(); }

CFrameRateMeter::CFrameRateMeter() { Reset(); }

void CFrameRateMeter::Reset() {
    std::fill(std::begin(samples), std::end(samples), 0);
    sum = 0;
    mark = 0;
    index = 0;
    taken = 0;
    frequency = ReadHighResolutionFrequency();
}

void CFrameRateMeter::MarkStart() { mark = ReadHighResolutionClock(); }

float CFrameRateMeter::Tick() {
    uint64_t now = ReadHighResolutionClock();
    float result = 0.0f;
    // A mark of 0 means no interval has started since Reset. That first call only records the time
    // and returns 0.
    if (mark != 0) {
        taken = std::min(taken + 1, kSamples);
        // Only the low 32 bits of the counter and of the frequency take part.
        uint32_t frequency32 = static_cast<uint32_t>(frequency);
        uint32_t interval = static_cast<uint32_t>(now) - static_cast<uint32_t>(mark);
        // An interval is capped at one second of counter ticks, so a long stall adds at most one
        // second to the window.
        interval = std::min(interval, frequency32);
        // The running sum adds the new interval and subtracts the one whose slot it overwrites, so
        // sum always covers the ring.
        sum += interval;
        sum -= samples[index];
        samples[index] = interval;
        index = (index + 1) % kSamples;
        if (sum != 0 && taken == kSamples) {
            // The result is ticks per second times intervals, divided by the ticks they took. With
            // a frequency of 1,000,000 and 30 intervals of 16,667 ticks, the sum is 500,010 and
            // the result is about 60.0.
            result = static_cast<float>(static_cast<double>(frequency32) * taken / static_cast<double>(sum));
        }
    }
    mark = now;
    return result;
}
