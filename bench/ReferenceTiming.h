// A case and its outside reference (memcpy, SDL's own blitters) timed in turns inside one
// benchmark, so both meet the same caches and the same machine load. The case's time is the
// benchmark's time; "ratio" is reference time over case time (above 1: the case is faster).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace bench {

// Prepare runs untimed before each turn (for cases that must start from the same state each time).
template <typename Prepare, typename Case, typename Reference>
void RunAgainstReference(benchmark::State& state, Prepare&& prepare, Case&& work, Reference&& reference) {
    using Clock = std::chrono::steady_clock;
    double ours = 0.0;
    double theirs = 0.0;
    for (auto _ : state) {
        prepare();
        const auto start = Clock::now();
        work();
        benchmark::ClobberMemory();
        const auto middle = Clock::now();
        reference();
        benchmark::ClobberMemory();
        const auto end = Clock::now();
        const double caseSeconds = std::chrono::duration<double>(middle - start).count();
        ours += caseSeconds;
        theirs += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(caseSeconds);
    }
    if (ours > 0.0 && state.iterations() > 0) {
        state.counters["ratio"] = theirs / ours;
        state.counters["reference_us"] = theirs * 1e6 / static_cast<double>(state.iterations());
    }
}

template <typename Case, typename Reference>
void RunAgainstReference(benchmark::State& state, Case&& work, Reference&& reference) {
    RunAgainstReference(
        state, [] {}, std::forward<Case>(work), std::forward<Reference>(reference));
}

// Applied to a registered case: manual time (the case alone) and the smallest of the repetitions
// beside Google Benchmark's mean, median and deviation.
// Use as BENCHMARK(Case)->Apply(bench::ReferenceCase).
inline void ReferenceCase(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });
}

}  // namespace bench
