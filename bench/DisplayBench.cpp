// Presenting a 640 x 480 16-bit frame (conversion and hand-over to the window) against copying its
// bytes, and the conversion on its own.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/Display.h"
#include "platform/PixelConversion.h"
#include "platform/Window.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A back buffer with every pixel different from its neighbours, so no cache favours the table.
void DrawPattern(const platform::LockedPixels& locked) {
    for (int y = 0; y < locked.height; ++y) {
        auto* row = locked.pixels + y * locked.pitch;
        for (int x = 0; x < locked.width; ++x) {
            const auto pixel = static_cast<uint16_t>(x * 2654435761u + y * 40503u);
            std::memcpy(row + 2 * x, &pixel, sizeof pixel);
        }
    }
}

struct BenchDisplay {
    std::unique_ptr<platform::Display> display;
    int pitch = 0;

    bool Open(int backBuffers) {
        if (!platform::CreateGameWindow("Display benchmark")) {
            return false;
        }
        display = platform::Display::Create();
        if (display == nullptr || !display->SetMode({kWidth, kHeight, 16}, true) ||
            !display->CreateSurfaces(backBuffers)) {
            return false;
        }
        for (int i = 0; i <= backBuffers; ++i) {
            {
                platform::ScopedSurfaceLock lock(*display, platform::SurfaceId::Back);
                if (!lock.IsLocked()) {
                    return false;
                }
                DrawPattern(lock.Pixels());
                pitch = lock.Pixels().pitch;
            }
            if (display->Flip() != platform::DisplayResult::Ok) {
                return false;
            }
        }
        return true;
    }

    ~BenchDisplay() {
        display.reset();
        platform::DestroyGameWindow();
    }
};

void BM_PresentFlip16(benchmark::State& state) {
    BenchDisplay bench;
    if (!bench.Open(1)) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        if (bench.display->Flip() != platform::DisplayResult::Ok) {
            state.SkipWithError("flip failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t{bench.pitch} * kHeight);
}
BENCHMARK(BM_PresentFlip16)->Unit(benchmark::kMicrosecond);

void BM_Convert16(benchmark::State& state) {
    const int pitch = kWidth * 2;
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * kHeight);
    DrawPattern({pixels.data(), pitch, kWidth, kHeight, 16});
    std::vector<uint32_t> out(static_cast<size_t>(kWidth) * kHeight);
    platform::PixelSource source;
    source.pixels = pixels.data();
    source.pitch = pitch;
    source.width = kWidth;
    source.height = kHeight;
    source.bitDepth = 16;
    for (auto _ : state) {
        platform::ConvertToArgb8888(source, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{pitch} * kHeight);
}
BENCHMARK(BM_Convert16)->Unit(benchmark::kMicrosecond);

// The floor: copying the back buffer's bytes once.
void BM_MemcpyBackBuffer16(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(kWidth) * 2 * kHeight;
    std::vector<uint8_t> from(bytes, 0x5A);
    std::vector<uint8_t> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpyBackBuffer16)->Unit(benchmark::kMicrosecond);

}  // namespace
