// The named blit types beside memcpy of the same bytes: colour-keyed and texture-wrapped 640 x 480
// frames, shadow and amplify run-length 64 x 64 sprites (plain and accelerated), whole sprite draws
// through BlitAt with "Transparent Mask" (lookup and clipping included), nearest-pixel scaling to
// 640 x 480, and 100-pixel anti-aliased lines on a 16-bit frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/RunLengthBlocks.h"
#include "engine/blit/BlendAmplifyLightBlit.h"
#include "engine/blit/BlitAsShadowBlit.h"
#include "engine/blit/BlitType.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/ScaleBlit.h"
#include "engine/blit/TileBlit.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/blit/pixel/Rect.h"
#include "engine/blit/pixel/SpanTables.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Frame.h"

namespace {

// Frames are 640 x 480 and sprites 64 x 64, leaving 576 and 416 pixels of room for sprite
// positions across and down.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSprite = 64;

// A local type per benchmark, so alpha set on it leaves the types from GetBlitTypes untouched.
class BenchType : public CBlitType {
public:
    BenchType() = default;
};

// Fills width × height × bits/8 bytes from a seeded generator; with zeroEvery above 0 the buffer
// is treated as 16-bit pixels and the first zeroEvery / 3 of every zeroEvery pixels become 0.
// Example zeroEvery = 97: pixels 0 to 31 zeroed, 32 to 96 kept, 97 to 128 zeroed, and so on.
std::unique_ptr<CFrame> RawFrame(int w, int h, int bits, uint32_t seed, int zeroEvery = 0) {
    auto frame = std::make_unique<CFrame>();
    frame->Create(w, h, bits);
    std::mt19937 rng(seed);
    const size_t size = static_cast<size_t>(w) * h * (bits / 8);
    for (size_t i = 0; i < size; ++i) {
        frame->GetPixels()[i] = static_cast<uint8_t>(rng());
    }
    if (zeroEvery > 0) {
        // Transparent stretches of zero pixels, as a sprite sheet has.
        for (size_t p = 0; p < size / 2; p += static_cast<size_t>(zeroEvery)) {
            // The min keeps the last stretch within the buffer's size / 2 pixels.
            for (size_t q = p; q < std::min(size / 2, p + static_cast<size_t>(zeroEvery) / 3); ++q) {
                frame->GetPixels()[2 * q] = frame->GetPixels()[2 * q + 1] = 0;
            }
        }
    }
    return frame;
}

// A 64 x 64 16-bit layered sprite: an opaque disc of radius 24 and a translucent ring to 30.
std::unique_ptr<CFrame> Sprite16() {
    // Each buffer starts with four zero bytes, so no row offset is below 4; both planes' codes and
    // the alphas grow together, one row at a time.
    std::vector<uint8_t> opaque(4), translucent(4), alphas(4);
    std::vector<int32_t> opaqueRows, translucentRows, alphaRows;
    // 1 inside the disc, 2 in the ring, 0 elsewhere, measured from the sprite's centre at 32, 32.
    const auto kind = [](int x, int y) {
        const int d2 = (x - 32) * (x - 32) + (y - 32) * (y - 32);
        return d2 < 24 * 24 ? 1 : d2 < 30 * 30 ? 2 : 0;
    };
    for (int y = 0; y < kSprite; ++y) {
        opaqueRows.push_back(static_cast<int32_t>(opaque.size()));
        translucentRows.push_back(static_cast<int32_t>(translucent.size()));
        alphaRows.push_back(static_cast<int32_t>(alphas.size()));
        for (int wanted : {1, 2}) {
            std::vector<uint8_t>& codes = wanted == 1 ? opaque : translucent;
            for (int x = 0; x < kSprite;) {
                int n = 0;
                // Skips need no cap here: a row has 64 pixels, so n stays at most 64 and fits
                // under the 0x80 flag.
                while (x + n < kSprite && kind(x + n, y) != wanted) {
                    ++n;
                }
                if (n > 0) {
                    codes.push_back(static_cast<uint8_t>(0x80 | n));
                    x += n;
                    continue;
                }
                // Literal runs stop at 63, the largest count 0x40 | n holds.
                while (x + n < kSprite && n < 63 && kind(x + n, y) == wanted) {
                    ++n;
                }
                codes.push_back(static_cast<uint8_t>(0x40 | n));
                for (int p = 0; p < n; ++p) {
                    // Truncated to 16 bits with the low bit set, so no sprite pixel is 0; x = 0, y
                    // = 0 gives 1, x = 1, y = 0 gives 977.
                    const auto value = static_cast<uint16_t>(((x + p) * 977 + y * 31) | 1);
                    codes.push_back(static_cast<uint8_t>(value));
                    codes.push_back(static_cast<uint8_t>(value >> 8));
                    // Alphas are kept only for ring pixels, one byte each, 60 + 2x, so never above
                    // 186 across the 64 columns.
                    if (wanted == 2) {
                        alphas.push_back(static_cast<uint8_t>(60 + (x + p) * 2));
                    }
                }
                x += n;
            }
        }
    }
    auto frame = std::make_unique<CFrame>();
    frame->Create(kSprite, kSprite, 16);
    InstallRunLengthBlock(*frame, 0, opaque, opaqueRows);
    InstallRunLengthBlock(*frame, 4, translucent, translucentRows);
    InstallRunLengthBlock(*frame, 3, alphas, alphaRows);
    frame->SetFlags(frame->GetFlags() | kFrameStorageLayered | kFrameRunLength);
    return frame;
}

// Also builds the amplify tables, so every benchmark here starts with all three sets of tables in
// place.
void Prepare() {
    BuildAlphaTables();
    FillSpanTables();
    BuildAmplifyTables();
}

// ClobberMemory after each call keeps its writes from being dropped; items are the pixels each
// call stands for, counted once after the loop.
template <typename Body>
void Measure(benchmark::State& state, int64_t pixels, Body body) {
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}

void BM_Keyed16To16(benchmark::State& state) {
    Prepare();
    // Zero stretches of 32 pixels in every 97 mix runs of transparent pixels with random ones
    // across the whole source.
    auto source = RawFrame(kWidth, kHeight, 16, 1, 97);
    auto destination = RawFrame(kWidth, kHeight, 16, 2);
    BenchType type;
    const CRect r(0, 0, kWidth, kHeight);
    Measure(state, kWidth * kHeight, [&] { BlitKeyed16To16(*source, r, *destination, r, type); });
}
BENCHMARK(BM_Keyed16To16);

void BM_TextureWrap16(benchmark::State& state) {
    Prepare();
    auto texture = RawFrame(64, 64, 16, 3);
    auto destination = RawFrame(kWidth, kHeight, 16, 4);
    BenchType type;
    Measure(state, kWidth * kHeight, [&] {
        // The source rectangle starts at 37, 11 and spans 640 x 480, ten by seven and a half times
        // the 64 x 64 texture, so it must wrap, starting inside a tile rather than on its edge.
        TextureWrap16(*texture, CRect(37, 11, 37 + kWidth, 11 + kHeight), *destination, CRect(0, 0, kWidth, kHeight),
                      type);
    });
}
BENCHMARK(BM_TextureWrap16);

// Each call draws the sprite at a new place, x = 67·at mod 576 and y = 29·at mod 416, so it always
// lies wholly inside the frame, its right edge at most 575 + 64 = 639; at = 10 gives 94, 290.
void BM_SpriteRoutine(benchmark::State& state, BlitterRoutine routine, float alpha) {
    Prepare();
    auto sprite = Sprite16();
    auto destination = RawFrame(kWidth, kHeight, 16, 5);
    BenchType type;
    type.SetAlpha(alpha);
    const CRect from(0, 0, kSprite, kSprite);
    int at = 0;
    Measure(state, kSprite * kSprite, [&] {
        const int x = (at * 67) % (kWidth - kSprite);
        const int y = (at * 29) % (kHeight - kSprite);
        ++at;
        routine(*sprite, from, *destination, CRect(x, y, x + kSprite, y + kSprite), type);
    });
}
// The shadow captures run at alpha 1.0 only; the amplify ones also at 0.4, plain and accelerated
// each.
BENCHMARK_CAPTURE(BM_SpriteRoutine, shadow_plain, &BlitShadowRle16To16, 1.0f);
BENCHMARK_CAPTURE(BM_SpriteRoutine, shadow_accelerated, &BlitShadowRle16To16MMX, 1.0f);
BENCHMARK_CAPTURE(BM_SpriteRoutine, amplify_plain, &BlitRleAmplify16To16, 1.0f);
BENCHMARK_CAPTURE(BM_SpriteRoutine, amplify_accelerated, &BlitRleAmplify16To16MMX, 1.0f);
BENCHMARK_CAPTURE(BM_SpriteRoutine, amplify_plain_alpha_0_4, &BlitRleAmplify16To16, 0.4f);
BENCHMARK_CAPTURE(BM_SpriteRoutine, amplify_accelerated_alpha_0_4, &BlitRleAmplify16To16MMX, 0.4f);

// Whole draws as the game makes them: lookup, clipping (a quarter of them cut at an edge) and the
// routine; the time per iteration is the time per sprite.
void BM_TransparentMaskSpriteAt(benchmark::State& state) {
    Prepare();
    auto sprite = Sprite16();
    auto destination = RawFrame(kWidth, kHeight, 16, 6);
    CBlitType* type = GetBlitTypes().transparentMask;
    int at = 0;
    Measure(state, kSprite * kSprite, [&] {
        // x = 67·at mod 672 − 16 runs from −16 to 655 and y from −16 to 495, so sprites can hang
        // past any edge; at = 0 draws at −16, −16 with 16 pixels cut at top and left. Items still
        // count all 4096 sprite pixels.
        const int x = (at * 67) % (kWidth + kSprite / 2) - kSprite / 4;
        const int y = (at * 29) % (kHeight + kSprite / 2) - kSprite / 4;
        ++at;
        destination->BlitAt(sprite.get(), x, y, type);
    });
}
BENCHMARK(BM_TransparentMaskSpriteAt);

void BM_NormalScale16To16(benchmark::State& state) {
    Prepare();
    // A half-size source into the full frame, doubling each axis.
    auto source = RawFrame(kWidth / 2, kHeight / 2, 16, 7);
    auto destination = RawFrame(kWidth, kHeight, 16, 8);
    BenchType type;
    Measure(state, kWidth * kHeight, [&] {
        NormalScale16To16(*source, CRect(0, 0, kWidth / 2, kHeight / 2), *destination, CRect(0, 0, kWidth, kHeight),
                          type);
    });
}
BENCHMARK(BM_NormalScale16To16);

// 100-pixel lines at angles round the circle; items are lines.
void BM_AntiAliasedLine16(benchmark::State& state) {
    Prepare();
    auto destination = RawFrame(kWidth, kHeight, 16, 9);
    const CColor colour(250, 200, 40, 255);
    int at = 0;
    for (auto _ : state) {
        // 0.0174533 is π/180, turning whole degrees into radians.
        const float angle = static_cast<float>(at % 360) * 0.0174533f;
        // Starts lie in 100 to 499 across and 100 to 359 down, so with length 100 every end stays
        // within 0 to 599 and 0 to 459, inside the frame.
        const float x = 100.0f + static_cast<float>((at * 37) % 400);
        const float y = 100.0f + static_cast<float>((at * 53) % 260);
        ++at;
        destination->DrawAntiAliasedLine(x, y, x + 100.0f * std::cos(angle), y + 100.0f * std::sin(angle), colour);
        benchmark::ClobberMemory();
    }
    // One item per line drawn, not per pixel.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AntiAliasedLine16);

// memcpy of the bytes each measurement writes: a 16-bit 640 x 480 frame and a 16-bit 64 x 64 sprite.
void BM_Memcpy16(benchmark::State& state, int w, int h) {
    // 614400 bytes for the frame capture, 8192 for the sprite capture.
    const size_t bytes = static_cast<size_t>(w) * h * 2;
    std::vector<uint8_t> source(bytes, 0x5A);
    std::vector<uint8_t> destination(bytes);
    Measure(state, static_cast<int64_t>(w) * h, [&] {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
    });
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK_CAPTURE(BM_Memcpy16, frame_640x480, kWidth, kHeight);
BENCHMARK_CAPTURE(BM_Memcpy16, sprite_64x64, kSprite, kSprite);

}  // namespace
