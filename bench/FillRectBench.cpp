// Translucent 16-bit FillRect over a 640 x 480 frame, plain and accelerated, beside memcpy of the
// frame's bytes. Each fill reports its pixels per second and its speed as a share of memcpy's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "engine/core/Cpu.h"
#include "engine/graphics/Frame.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Two bytes per 16-bit pixel: 640 * 480 * 2 = 614400 bytes.
constexpr size_t kBytes = static_cast<size_t>(kWidth) * kHeight * 2;

// memcpy of one frame's bytes, pixels per second, measured once.
double MemcpyPixelsPerSecond() {
    // The static lambda runs on the first call only, so both fill cases are divided by the same
    // memcpy rate.
    static const double rate = [] {
        std::vector<uint8_t> source(kBytes, 7);
        std::vector<uint8_t> destination(kBytes);
        constexpr int kRounds = 400;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            std::memcpy(destination.data(), source.data(), kBytes);
            benchmark::DoNotOptimize(destination.data());
            benchmark::ClobberMemory();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // Pixels copied per second: 400 rounds of 307200 pixels is 122880000 pixels, divided by
        // the elapsed seconds.
        return kRounds * static_cast<double>(kWidth) * kHeight / took.count();
    }();
    return rate;
}

void BM_TranslucentFill16(benchmark::State& state, bool accelerated) {
    // The switch is set before the fill and set back to false after timing, so benchmarks that run
    // later get the default routines.
    SetForcePlainRoutines(!accelerated);
    CFrame frame;
    frame.Create(kWidth, kHeight, 16);
    // A fixed seed gives both cases the same non-uniform starting pixels for the translucent blend
    // to read.
    std::mt19937 random(3);
    for (size_t i = 0; i < kBytes; ++i) {
        frame.GetPixels()[i] = static_cast<uint8_t>(random());
    }
    const CColor color(200, 120, 40, 100);
    const CRect all(0, 0, kWidth, kHeight);
    // The whole loop is timed with its own clock, and the two counters come from this time rather
    // than from the framework's.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame.FillRect(all, color);
        benchmark::DoNotOptimize(frame.GetPixels());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    SetForcePlainRoutines(false);
    const double pixels = static_cast<double>(state.iterations()) * kWidth * kHeight;
    state.SetItemsProcessed(static_cast<int64_t>(pixels));
    state.counters["Gpx/s"] = pixels / took.count() / 1e9;
    // 1.0 means the fill covers pixels as fast as memcpy copies them; 0.5 means half that rate.
    state.counters["vs_memcpy"] = pixels / took.count() / MemcpyPixelsPerSecond();
}
BENCHMARK_CAPTURE(BM_TranslucentFill16, plain, false);
BENCHMARK_CAPTURE(BM_TranslucentFill16, accelerated, true);

void BM_MemcpyFrame16(benchmark::State& state) {
    std::vector<uint8_t> source(kBytes, 7);
    std::vector<uint8_t> destination(kBytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), kBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    // Bytes are reported alongside items, so this case shows bandwidth as well as pixels per
    // second.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_MemcpyFrame16);

}  // namespace
