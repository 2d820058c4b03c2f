// The screen's per-frame costs: one full present of a 640 x 480 16-bit back buffer through the
// screen frame (lock, unlock, flip and conversion), and each screen brightness blit type over a
// whole 640 x 480 frame against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/ReferenceTiming.h"
#include "engine/blit/BlitType.h"
#include "engine/blit/ScreenBrightnessBlit.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/ScreenFrame.h"
#include "platform/Display.h"
#include "platform/Window.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Bytes in one 16-bit frame, 640 × 480 × 2 = 614400. Both benchmarks credit each iteration with
// this many bytes processed, and the 64-bit type keeps iterations × bytes from overflowing int.
constexpr int64_t kFrameBytes = int64_t{kWidth} * kHeight * 2;

// Gives every pixel a value that varies with both x and y, truncated to its low 16 bits. It writes
// two bytes per pixel, so the frame must be 16-bit. memcpy stores through the byte address without
// needing uint16_t alignment or a pointer cast.
void FillPattern(CFrame& frame) {
    for (int y = 0; y < frame.GetHeight(); ++y) {
        for (int x = 0; x < frame.GetWidth(); ++x) {
            const auto pixel = static_cast<uint16_t>(x * 2654435761u + y * 40503u);
            std::memcpy(frame.PixelAddress(x, y), &pixel, sizeof pixel);
        }
    }
}

// The screen frame needs a window, so without one the case is skipped.
void BM_ScreenPresent16(benchmark::State& state) {
    if (!platform::CreateGameWindow("Screen benchmark")) {
        state.SkipWithError("no window");
        return;
    }
    {
        // The inner scope destroys the screen frame before DestroyGameWindow runs. That call is
        // reached on every path after the window exists, including "no mode" and a failed present.
        CScreenFrame screen;
        uint32_t width = kWidth;
        uint32_t height = kHeight;
        if (!screen.SetVideoMode(width, height, 16, 16)) {
            state.SkipWithError("no mode");
        } else {
            // Every buffer of the chain holds the pattern.
            for (uint32_t i = 0; i < screen.GetBackBufferCount() + 1; ++i) {
                {
                    // The lock is held only while filling and is released before Present.
                    CScreenLock lock(screen);
                    FillPattern(screen);
                }
                (void)screen.Present();
            }
            // The timed loop draws nothing: it locks, unlocks and presents, so the time is the
            // present path alone.
            for (auto _ : state) {
                screen.Lock();
                (void)screen.Unlock();
                // On failure the loop stops, and bytes are still credited for the iterations
                // already counted.
                if (!screen.Present()) {
                    state.SkipWithError("present failed");
                    break;
                }
            }
            state.SetBytesProcessed(state.iterations() * kFrameBytes);
        }
    }
    platform::DestroyGameWindow();
}
BENCHMARK(BM_ScreenPresent16)->Unit(benchmark::kMicrosecond);

// Index: 0 neutral 5-5-5, 1 brighten 5-5-5, 2 darken 5-5-5, 3 brighten 5-6-5, 4 darken 5-6-5.
CBlitType* BrightnessType(int index) {
    // SetLevel changes the shared blit type objects, so level 100 stays set after the call. Type 0
    // gets no level, and any index from 4 up takes the default branch.
    const BlitTypeObjects& types = GetBlitTypes();
    switch (index) {
        case 0: return types.screenBrightness;
        case 1: types.screenBrighten->SetLevel(100); return types.screenBrighten;
        case 2: types.screenDarken->SetLevel(100); return types.screenDarken;
        case 3: types.screenBrightenAlt->SetLevel(100); return types.screenBrightenAlt;
        default: types.screenDarkenAlt->SetLevel(100); return types.screenDarkenAlt;
    }
}

void BM_ScreenBrightnessBlitVsMemcpy(benchmark::State& state) {
    CFrame source;
    source.Create(kWidth, kHeight, 16);
    FillPattern(source);
    CFrame destination;
    destination.Create(kWidth, kHeight, 16);
    std::vector<uint8_t> copy(static_cast<size_t>(kFrameBytes));
    // Index 0 to 4 comes from DenseRange below.
    CBlitType* type = BrightnessType(static_cast<int>(state.range(0)));
    const CRect all(0, 0, kWidth, kHeight);
    // Only the blit is timed as the case; memcpy of the same source bytes into a separate buffer
    // is the reference.
    bench::RunAgainstReference(
        state, [&] { destination.DoBlit(&source, all, all, type); },
        [&] { std::memcpy(copy.data(), source.GetPixels(), copy.size()); });
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_ScreenBrightnessBlitVsMemcpy)->ArgName("type")->DenseRange(0, 4)->Apply(bench::ReferenceCase);

}  // namespace
