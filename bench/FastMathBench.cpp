// Table-driven sine and square root against the library functions they stand in for.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/FastMath.h"

namespace {

// The 4096 angles run from -20 up to -20 + 4095 * 0.0097 = 19.7215 radians, several periods on
// each side of zero, so inputs far outside one turn are timed as well as the small ones.
std::vector<float> Angles() {
    std::vector<float> angles;
    for (int i = 0; i < 4096; ++i) {
        angles.push_back(-20.0f + i * 0.0097f);
    }
    return angles;
}

// Each value is 1.005 times the one before, so the 4096 inputs grow geometrically from 0.001 to
// roughly 7e5 and cover many orders of magnitude evenly.
std::vector<float> Magnitudes() {
    std::vector<float> values;
    float value = 0.001f;
    for (int i = 0; i < 4096; ++i) {
        values.push_back(value);
        value *= 1.005f;
    }
    return values;
}

template <typename Function>
void RunOver(benchmark::State& state, const std::vector<float>& inputs, Function function) {
    // Every result is added into sum and sum is passed to DoNotOptimize, so the calls cannot be
    // dropped as unused; items processed is iterations times the input count.
    for (auto _ : state) {
        float sum = 0.0f;
        for (float input : inputs) {
            sum += function(input);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}

void BM_FastSin(benchmark::State& state) {
    // The tables are built before RunOver starts the timed loop, so their cost stays out of the
    // measurement.
    BuildFastMathTables();
    RunOver(state, Angles(), [](float a) { return FastSin(a); });
}
BENCHMARK(BM_FastSin);

void BM_StdSin(benchmark::State& state) {
    RunOver(state, Angles(), [](float a) { return std::sin(a); });
}
BENCHMARK(BM_StdSin);

void BM_FastAtan2(benchmark::State& state) {
    BuildFastMathTables();
    // With x = 3 - a, the pairs fall in the first quadrant for 0 < a < 3, the second for a > 3 and
    // the fourth for a < 0; both negative never occurs.
    RunOver(state, Angles(), [](float a) { return FastAtan2(a, 3.0f - a); });
}
BENCHMARK(BM_FastAtan2);

void BM_StdAtan2(benchmark::State& state) {
    RunOver(state, Angles(), [](float a) { return std::atan2(a, 3.0f - a); });
}
BENCHMARK(BM_StdAtan2);

void BM_FastSqrt(benchmark::State& state) {
    BuildFastMathTables();
    RunOver(state, Magnitudes(), [](float v) { return FastSqrt(v); });
}
BENCHMARK(BM_FastSqrt);

void BM_StdSqrt(benchmark::State& state) {
    RunOver(state, Magnitudes(), [](float v) { return std::sqrt(v); });
}
BENCHMARK(BM_StdSqrt);

void BM_FloorToInt(benchmark::State& state) {
    // The int result goes back to float only so RunOver can sum it; the std::floor case makes the
    // same round trip, and the negative angles are where flooring differs from truncation.
    RunOver(state, Angles(), [](float a) { return static_cast<float>(FloorToInt(a)); });
}
BENCHMARK(BM_FloorToInt);

void BM_StdFloor(benchmark::State& state) {
    RunOver(state, Angles(), [](float a) { return static_cast<float>(static_cast<int>(std::floor(a))); });
}
BENCHMARK(BM_StdFloor);

}  // namespace
