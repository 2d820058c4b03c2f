// Whole-frame blits through the default blit type's routines, in pixels per second: the 16-bit
// copy of a 640 x 480 frame (against memcpy of its bytes) and its global-alpha blend at 0.4
// (against SDL's blit with a surface alpha modulation), run-length 16-bit frames at blend factor
// 1.0 and 0.4 (plain and accelerated), the per-pixel-alpha 32-bit to 24-bit blend and run-length
// 8-bit frames onto 16 bits.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/ReferenceTiming.h"
#include "bench/RunLengthBlocks.h"
#include "engine/blit/BlitType.h"
#include "engine/blit/DefaultBlit.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/pixel/Rect.h"
#include "engine/blit/pixel/SpanTables.h"
#include "engine/graphics/Frame.h"

namespace {

// The frame every blit here covers: 640 x 480, so one iteration stands for 307200 pixels in the
// items count.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Side of the square tile the sprite pattern repeats on; CoverageAt measures each pixel's distance
// from its tile's centre at 32, 32.
constexpr int kTile = 64;

// A blit type of its own, so RunBlit can set its alpha without changing the shared type that
// GetDefaultBlit returns.
class BenchBlit : public CBlitType {
public:
    BenchBlit() = default;
};

// Keeps the low byte of each generator output; the same seed always gives the same bytes, so
// repeated runs blit the same pixels.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(rng());
    }
    return bytes;
}

// Writes width × height × bits/8 bytes in one copy from the start of the pixels, which fills the
// frame only when its rows lie back to back; 24 bits gives 3 bytes a pixel.
std::unique_ptr<CFrame> RawFrame(int bits, uint32_t seed) {
    auto frame = std::make_unique<CFrame>();
    frame->Create(kWidth, kHeight, bits);
    const std::vector<uint8_t> bytes = RandomBytes(static_cast<size_t>(kWidth) * kHeight * (bits / 8), seed);
    std::memcpy(frame->GetPixels(), bytes.data(), bytes.size());
    return frame;
}

// Sprite tiles: an opaque disc, a translucent ring around it, transparent corners.
enum class Coverage { kNone, kOpaque, kTranslucent };

// Example: x = 40, y = 32 gives dx = 8, dy = 0, d2 = 64 < 576, opaque; x = 58, y = 32 gives d2 =
// 676, between 576 and 900, translucent; x = 0, y = 0 gives d2 = 2048, none. Any row with y % 64 =
// 0 is wholly uncovered, since dy² = 1024 alone passes 900.
Coverage CoverageAt(int x, int y) {
    const int dx = x % kTile - kTile / 2;
    const int dy = y % kTile - kTile / 2;
    const int d2 = dx * dx + dy * dy;
    return d2 < 24 * 24 ? Coverage::kOpaque : d2 < 30 * 30 ? Coverage::kTranslucent : Coverage::kNone;
}

// One plane's rows: pixels of the wanted coverage become literal runs (fills where 8 or more are
// equal), all others skips.
struct PlaneBuilder {
    // Both buffers start with four zero bytes, so every offset pushed into rows or alphaRows is at
    // least 4.
    std::vector<uint8_t> codes{0, 0, 0, 0};
    std::vector<uint8_t> alphas{0, 0, 0, 0};
    // For each row, the offset into codes where that row's codes begin; alphaRows does the same
    // for alphas.
    std::vector<int32_t> rows;
    std::vector<int32_t> alphaRows;

    // Rows must be added top to bottom, once each, because y is taken from how many rows were
    // already added. A skip code is 0x80 | n with n up to 127; a literal code is 0x40 | n with n
    // up to 63, followed by n pixels of pixelSize bytes each, low byte first.
    template <typename ValueAt>
    void AddRow(int pixelSize, Coverage wanted, ValueAt valueAt) {
        rows.push_back(static_cast<int32_t>(codes.size()));
        alphaRows.push_back(static_cast<int32_t>(alphas.size()));
        const int y = static_cast<int>(rows.size()) - 1;
        int x = 0;
        while (x < kWidth) {
            int n = 0;
            // The cap keeps n within the 7 bits under the 0x80 flag; an uncovered 640-pixel row
            // becomes five skips of 127 and one of 5.
            while (x + n < kWidth && n < 127 && CoverageAt(x + n, y) != wanted) {
                ++n;
            }
            if (n > 0) {
                codes.push_back(static_cast<uint8_t>(0x80 | n));
                x += n;
                continue;
            }
            // No skip was taken, so the pixel at x has the wanted coverage and the literal run
            // always has n of at least 1.
            while (x + n < kWidth && n < 63 && CoverageAt(x + n, y) == wanted) {
                ++n;
            }
            codes.push_back(static_cast<uint8_t>(0x40 | n));
            for (int p = 0; p < n; ++p) {
                const uint32_t value = valueAt(x + p, y);
                for (int b = 0; b < pixelSize; ++b) {
                    codes.push_back(static_cast<uint8_t>(value >> (8 * b)));
                }
                // One alpha per literal pixel in either plane, 40 + x % 200, so values run from 40
                // to 239.
                alphas.push_back(static_cast<uint8_t>(40 + (x + p) % 200));
            }
            x += n;
        }
    }
};

// The low bit is always set, so no literal colour is zero; x = 1, y = 1 gives 48 | 1 = 49.
uint32_t Colour16(int x, int y) { return static_cast<uint32_t>((x * 37 + y * 11) & 0xFFFF) | 1; }

// Opaque codes go into block 0, translucent codes into block 4 and the translucent plane's alphas
// into block 3; the opaque plane's alphas are built but not installed.
std::unique_ptr<CFrame> RunLength16Frame() {
    auto frame = std::make_unique<CFrame>();
    frame->Create(kWidth, kHeight, 16);
    PlaneBuilder opaque;
    PlaneBuilder translucent;
    for (int y = 0; y < kHeight; ++y) {
        opaque.AddRow(2, Coverage::kOpaque, Colour16);
        translucent.AddRow(2, Coverage::kTranslucent, Colour16);
    }
    InstallRunLengthBlock(*frame, 0, opaque.codes, opaque.rows);
    InstallRunLengthBlock(*frame, 4, translucent.codes, translucent.rows);
    InstallRunLengthBlock(*frame, 3, translucent.alphas, translucent.alphaRows);
    frame->SetFlags(frame->GetFlags() | kFrameStorageLayered | kFrameRunLength);
    return frame;
}

// Indices run from 1 to 255 and are never 0: x + y = 254 gives 255, x + y = 255 gives 1. Only the
// two code blocks are installed, with no alpha block, and the frame is marked banded rather than
// layered.
std::unique_ptr<CFrame> RunLength8Frame() {
    auto frame = std::make_unique<CFrame>();
    frame->Create(kWidth, kHeight, 8);
    PlaneBuilder opaque;
    PlaneBuilder ring;
    const auto index = [](int x, int y) { return static_cast<uint32_t>(1 + (x + y) % 255); };
    for (int y = 0; y < kHeight; ++y) {
        opaque.AddRow(1, Coverage::kOpaque, index);
        ring.AddRow(1, Coverage::kTranslucent, index);
    }
    InstallRunLengthBlock(*frame, 0, opaque.codes, opaque.rows);
    InstallRunLengthBlock(*frame, 4, ring.codes, ring.rows);
    frame->SetFlags(frame->GetFlags() | kFrameStorageBanded | kFrameRunLength);
    return frame;
}

// Each benchmark rebuilds the tables before making its frames; the palette gets 16-bit values from
// a fixed seed, so its entries are the same on every run.
void Prepare() {
    BuildAlphaTables();
    FillSpanTables();
    std::mt19937 rng(3);
    for (uint32_t& entry : GamePalette565) {
        entry = static_cast<uint32_t>(rng()) & 0xFFFF;
    }
}

// Calls the routine directly, without DoBlit, over the full frame rectangle; items count every
// frame pixel, covered or not, so run-length results are per frame pixel.
void RunBlit(benchmark::State& state, BlitterRoutine routine, CFrame& source, CFrame& destination, float alpha) {
    BenchBlit type;
    type.SetAlpha(alpha);
    const CRect rect(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        routine(source, rect, destination, rect, type);
        // Together these keep the compiler from dropping the writes into destination as unused.
        benchmark::DoNotOptimize(destination.GetPixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// The frames are contiguous, as a back buffer and a full-screen picture are.
void BM_Copy16To16VsMemcpy(benchmark::State& state) {
    Prepare();
    auto source = RawFrame(16, 1);
    auto destination = RawFrame(16, 2);
    CBlitType& type = GetDefaultBlit();
    const CRect rect(0, 0, kWidth, kHeight);
    // 640 × 480 × 2 = 614400 bytes, the size of both the memcpy and the bytes-processed count.
    const size_t bytes = static_cast<size_t>(kWidth) * kHeight * 2;
    std::vector<uint8_t> copy(bytes);
    // The reference copies into its own buffer, so it never writes the destination the blit is
    // measured on.
    bench::RunAgainstReference(
        state, [&] { destination->DoBlit(source.get(), rect, rect, &type); },
        [&] { std::memcpy(copy.data(), source->GetPixels(), bytes); });
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Copy16To16VsMemcpy)->Apply(bench::ReferenceCase);

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Copies row by row because the surface's pitch may be wider than the 1280 bytes a row of pixels
// fills.
Surface SurfaceOf(const CFrame& frame) {
    Surface surface(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 16, SDL_PIXELFORMAT_RGB565));
    for (int y = 0; y < kHeight; ++y) {
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, frame.PixelAddress(0, y), kWidth * 2);
    }
    return surface;
}

// The default type's blend at 0.4 (alpha byte 102) against SDL's 5-6-5 blit at alpha modulation 102.
void BM_Global16To16Alpha04VsSdlAlphaMod(benchmark::State& state) {
    Prepare();
    auto source = RawFrame(16, 1);
    auto destination = RawFrame(16, 2);
    Surface from = SurfaceOf(*source);
    Surface to = SurfaceOf(*destination);
    // SDL applies alpha modulation only in a blending mode, so without this call the reference
    // would be a plain copy.
    SDL_SetSurfaceBlendMode(from.get(), SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(from.get(), 102);
    CBlitType& type = GetDefaultBlit();
    // The default type is shared, so its alpha is put back to 1.0 after the run for benchmarks
    // that use it afterwards.
    type.SetAlpha(0.4f);
    const CRect rect(0, 0, kWidth, kHeight);
    bench::RunAgainstReference(
        state, [&] { destination->DoBlit(source.get(), rect, rect, &type); },
        [&] { SDL_BlitSurface(from.get(), nullptr, to.get(), nullptr); });
    type.SetAlpha(1.0f);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Global16To16Alpha04VsSdlAlphaMod)->Apply(bench::ReferenceCase);

// Each pair of captures runs the plain and the accelerated routine on the same frames at the same
// alpha.
void BM_Rle16To16(benchmark::State& state, BlitterRoutine routine, float alpha) {
    Prepare();
    auto source = RunLength16Frame();
    auto destination = RawFrame(16, 3);
    RunBlit(state, routine, *source, *destination, alpha);
}
BENCHMARK_CAPTURE(BM_Rle16To16, plain_alpha_1, &BlitRle16To16, 1.0f);
BENCHMARK_CAPTURE(BM_Rle16To16, accelerated_alpha_1, &BlitRle16To16MMX, 1.0f);
BENCHMARK_CAPTURE(BM_Rle16To16, plain_alpha_0_4, &BlitRle16To16, 0.4f);
BENCHMARK_CAPTURE(BM_Rle16To16, accelerated_alpha_0_4, &BlitRle16To16MMX, 0.4f);

// All four bytes of each source pixel are random, so the blend meets a spread of values rather
// than a single one.
void BM_Blend32To24(benchmark::State& state) {
    Prepare();
    auto source = RawFrame(32, 4);
    auto destination = RawFrame(24, 5);
    RunBlit(state, &Blit32To24, *source, *destination, 1.0f);
}
BENCHMARK(BM_Blend32To24);

void BM_Rle8To16(benchmark::State& state) {
    Prepare();
    auto source = RunLength8Frame();
    auto destination = RawFrame(16, 6);
    RunBlit(state, &BlitRle8To16, *source, *destination, 1.0f);
}
BENCHMARK(BM_Rle8To16);

}  // namespace
