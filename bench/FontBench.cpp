// Bitmap font drawing and wrapped measuring: a 40-character line of run-length 16-bit glyphs drawn
// on a 16-bit frame opaque and at alpha 0.4 (glyphs per second), beside a memcpy of the same glyph
// pixels; repeated wrapped heights of one paragraph, which the layout cache answers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/GlyphFont.h"
#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"

namespace {

using bench::kGlyphHeight;
using bench::kGlyphWidth;
using bench::MakeFont;
constexpr char kLine[] = "The quick brown fox jumps over lazy dogs";  // 40 characters

void DrawLine(benchmark::State& state, float alpha) {
    auto font = MakeFont();
    CFrame target;
    target.Create(640, 480, 16);
    CBlitType* glyphs = GetBlitTypes().transparentMask;
    glyphs->SetAlpha(alpha);
    for (auto _ : state) {
        font->DrawText(&target, 20, 100, kLine);
        benchmark::ClobberMemory();
    }
    glyphs->SetAlpha(1.0f);
    state.SetItemsProcessed(state.iterations() * 40);
}

void BM_FontLine16Opaque(benchmark::State& state) { DrawLine(state, 1.0f); }
void BM_FontLine16Alpha04(benchmark::State& state) { DrawLine(state, 0.4f); }

// The reference: copying the line's glyph pixels (40 glyphs of 7 x 12 16-bit pixels) row by row.
void BM_FontLineMemcpyReference(benchmark::State& state) {
    std::vector<uint8_t> glyphs(40 * kGlyphWidth * kGlyphHeight * 2, 0x5A);
    std::vector<uint8_t> target(640 * 480 * 2);
    for (auto _ : state) {
        for (int g = 0; g < 40; ++g) {
            for (int y = 0; y < kGlyphHeight; ++y) {
                std::memcpy(target.data() + ((100 + y) * 640 + 20 + g * kGlyphWidth) * 2,
                            glyphs.data() + (g * kGlyphHeight + y) * kGlyphWidth * 2, kGlyphWidth * 2);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 40);
}

void BM_WrappedHeightCached(benchmark::State& state) {
    auto font = MakeFont();
    const char* paragraph =
        "A paragraph of a dialog, measured every frame: its height and its widest line decide the size of the "
        "box it is shown in, and the same text with the same layout comes back again and again.";
    const CWrapLayout layout{220, 2, Justify::Left, 8, 0, Justify::Left, 0, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(font->GetWrappedTextHeight(paragraph, layout));
    }
    state.counters["recomputed"] = static_cast<double>(font->GetLayoutRecomputeCount());
}

}  // namespace

BENCHMARK(BM_FontLine16Opaque);
BENCHMARK(BM_FontLine16Alpha04);
BENCHMARK(BM_FontLineMemcpyReference);
BENCHMARK(BM_WrappedHeightCached);
