// Presenting a 640 x 480 16-bit frame on the window, every pixel changed from the picture before (our
// conversion into the streaming texture, then SDL's own copy to the window, reported apart), and the 5-6-5 to ARGB8888
// conversion on its own against SDL_ConvertPixels of the same pixels.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/ReferenceTiming.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/PixelConversion.h"
#include "platform/Window.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A back buffer with every pixel different from its neighbours, so no cache favours the table; each
// seed gives every pixel another value.
void DrawPattern(const platform::LockedPixels& locked, uint32_t seed = 0) {
    for (int y = 0; y < locked.height; ++y) {
        auto* row = locked.pixels + y * locked.pitch;
        for (int x = 0; x < locked.width; ++x) {
            const auto pixel = static_cast<uint16_t>(x * 2654435761u + y * 40503u + seed * 2u + 1u);
            std::memcpy(row + 2 * x, &pixel, sizeof pixel);
        }
    }
}

struct BenchDisplay {
    std::unique_ptr<platform::Display> display;
    int pitch = 0;

    // The chain's buffers hold the pattern; each buffer after the first differs from the one before
    // it in its first `changedRows` rows.
    bool Open(int backBuffers, int changedRows = kHeight) {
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
                DrawPattern(lock.Pixels(), 0);
                platform::LockedPixels changed = lock.Pixels();
                changed.height = changedRows;
                DrawPattern(changed, static_cast<uint32_t>(i));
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
    if (!bench.Open(1, static_cast<int>(state.range(0)))) {
        state.SkipWithError("no display");
        return;
    }
    const platform::PresentCost before = bench.display->GetPresentCost();
    for (auto _ : state) {
        if (bench.display->Flip() != platform::DisplayResult::Ok) {
            state.SkipWithError("flip failed");
            break;
        }
    }
    const platform::PresentCost after = bench.display->GetPresentCost();
    const double presents = static_cast<double>(after.presents - before.presents);
    if (presents > 0) {
        const double scale = 1e6 / static_cast<double>(after.ticksPerSecond) / presents;
        const double sdl = static_cast<double>(after.handOverTicks - before.handOverTicks) * scale;
        state.counters["conversion_us"] = static_cast<double>(after.conversionTicks - before.conversionTicks) * scale;
        state.counters["sdl_copy_us"] = sdl;
        // The display's own part of a present: keeping the picture, finding what changed, the conversion.
        state.counters["display_us"] = static_cast<double>(after.showTicks - before.showTicks) * 1e6 /
                                           static_cast<double>(platform::CounterFrequency()) / presents -
                                       sdl;
    }
    state.SetBytesProcessed(state.iterations() * int64_t{bench.pitch} * kHeight);
}
BENCHMARK(BM_PresentFlip16)->Unit(benchmark::kMicrosecond)->ArgName("changed_rows")->Arg(kHeight)->Arg(48);

// Into rows of a texture's shape.
void BM_Convert16VsSdlConvertPixels(benchmark::State& state) {
    const int pitch = kWidth * 2;
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * kHeight);
    DrawPattern({pixels.data(), pitch, kWidth, kHeight, 16});
    const int outPitch = kWidth * 4;
    std::vector<uint32_t> out(static_cast<size_t>(kWidth) * kHeight);
    std::vector<uint32_t> reference(out.size());
    platform::PixelSource source;
    source.pixels = pixels.data();
    source.pitch = pitch;
    source.width = kWidth;
    source.height = kHeight;
    source.bitDepth = 16;
    bench::RunAgainstReference(
        state, [&] { platform::ConvertToArgb8888(source, out.data(), outPitch); },
        [&] {
            SDL_ConvertPixels(kWidth, kHeight, SDL_PIXELFORMAT_RGB565, pixels.data(), pitch, SDL_PIXELFORMAT_ARGB8888,
                              reference.data(), outPitch);
        });
    state.SetBytesProcessed(state.iterations() * int64_t{pitch} * kHeight);
}
BENCHMARK(BM_Convert16VsSdlConvertPixels)->Apply(bench::ReferenceCase);

}  // namespace
