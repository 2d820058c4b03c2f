// Frame-rate meters over the high-resolution counter: a ring of the last 30 intervals.
#pragma once

#include <cstdint>

uint64_t ReadHighResolutionClock();
uint64_t ReadHighResolutionFrequency();

class CFrameRateMeter {
public:
    static constexpr uint32_t kSamples = 30;

    CFrameRateMeter();
    void Reset();
    void MarkStart();
    // Events per second over the last 30 intervals; 0 until 30 have been measured.
    float Tick();

private:
    uint64_t samples[kSamples] = {};
    uint64_t sum = 0;
    uint64_t mark = 0;
    uint32_t index = 0;
    uint32_t taken = 0;
    uint64_t frequency = 0;
};
