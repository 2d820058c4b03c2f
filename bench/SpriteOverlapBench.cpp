// The pixel-exact overlap of two 64 x 64 run-length sprites over their whole boxes: shapes that
// miss each other (every pixel compared) and shapes that meet half-way down. The scratch frames
// are made on the first call and reused.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/graphics/Frame.h"
#include "engine/graphics/RunLengthEncoder.h"
#include "game/Sprite.h"

namespace {

constexpr int kSize = 64;

// A run-length 8-bit sprite whose pixels are set where the predicate holds.
template <typename Inside>
std::unique_ptr<CFrame> Sprite(Inside inside) {
    auto frame = std::make_unique<CFrame>();
    frame->Create(kSize, kSize, 8);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            *frame->PixelAddress(x, y) = inside(x, y) ? static_cast<uint8_t>(1 + (x + y) % 200) : 0;
        }
    }
    if (!RunLengthEncodeFrame(*frame, 0, 8, false)) {
        return nullptr;
    }
    return frame;
}

void BM_FramesOverlap(benchmark::State& state, bool meet) {
    auto left = Sprite([](int x, int y) { return x < 30 + (y & 3); });
    auto right = Sprite([meet](int x, int y) { return meet && y >= kSize / 2 ? x >= 20 : x >= 36; });
    const CRect all(0, 0, kSize, kSize);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CSprite::FramesOverlap(left.get(), all, right.get(), all));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_FramesOverlap, apart, false);
BENCHMARK_CAPTURE(BM_FramesOverlap, meeting, true);

}  // namespace
