// Every span table drawing a row of runs of 1, 4, 16, 17 and 63 pixels (length routines, and the
// general loop from 17 on), against memcpy of the same bytes per run as the physical reference.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/pixel/SpanTables.h"

namespace {

// Each row is cut into 640 / n whole runs and the remainder is dropped. For n = 17 that is 37 runs
// covering 629 pixels; for n = 63 it is 10 runs covering 630.
constexpr int kRowPixels = 640;
// 16 and 17 sit on either side of the change from length routines to the general loop.
constexpr int kRunLengths[] = {1, 4, 16, 17, 63};

// Seeded mt19937, so every run sees the same bytes.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(rng());
    }
    return bytes;
}

// The process-wide values the kernels read: a mid global alpha and filled blend and palette tables.
void PrepareTables() {
    // These are static, so they are filled once and the pointers stored in the globals stay valid
    // for all later runs.
    static const std::vector<uint8_t> blend20 = RandomBytes(256 * 256, 1);
    static const std::vector<uint8_t> blend40 = RandomBytes(256 * 256, 2);
    BuildAlphaTables();
    CurrentAlphaRow = AlphaScaleTable[160];
    Alpha20_80Table = blend20.data();
    Alpha40_60Table = blend40.data();
    std::mt19937 rng(3);
    // Palette entries are kept to their low 16 bits.
    for (uint32_t& entry : GamePalette565) {
        entry = static_cast<uint32_t>(rng()) & 0xFFFF;
    }
}

// A row of equal runs as the row readers hand them over: one call per run, through the entry of its length.
template <typename Kernel>
void DrawRuns(benchmark::State& state, const SpanTable<Kernel>* table, int destinationSize, int sourceSize) {
    // Runs at the start of every benchmark, so each span sees the same globals whatever ran before
    // it.
    PrepareTables();
    const int n = static_cast<int>(state.range(0));
    const int runs = kRowPixels / n;
    const int pixels = runs * n;
    std::vector<uint8_t> destination = RandomBytes(static_cast<size_t>(pixels * destinationSize), 4);
    const std::vector<uint8_t> source = RandomBytes(static_cast<size_t>(pixels * sourceSize), 5);
    const std::vector<uint8_t> alpha = RandomBytes(static_cast<size_t>(pixels), 6);
    // The entry for length n is fetched once, outside the timed loop.
    const Kernel kernel = (*table)[n];
    for (auto _ : state) {
        for (int r = 0; r < runs; ++r) {
            const int first = r * n;
            uint8_t* at = destination.data() + first * destinationSize;
            const uint8_t* values = source.data() + first * sourceSize;
            // A per-run constant for the fill kernels. For first = 4 it is 0x5A000000 | 0x0004080C
            // = 0x5A04080C.
            const uint32_t value = 0x5A000000u | static_cast<uint32_t>(first * 0x010203);
            // The call shape is chosen at compile time from the kernel's type. The last branch
            // covers every other type, with one value and one alpha byte per run.
            if constexpr (std::is_same_v<Kernel, LiteralSpan>) {
                kernel(at, values, n);
            } else if constexpr (std::is_same_v<Kernel, FillSpan>) {
                kernel(at, value, n);
            } else if constexpr (std::is_same_v<Kernel, AlphaLiteralSpan>) {
                kernel(at, values, alpha.data() + first, n);
            } else {
                kernel(at, value, alpha[static_cast<size_t>(first)], n);
            }
        }
        benchmark::ClobberMemory();
    }
    // Items are counted in pixels, the same unit CopyRuns uses, so rates compare directly across
    // kernels and memcpy.
    state.SetItemsProcessed(state.iterations() * pixels);
}

// Reference: the same run layout as DrawRuns, with one memcpy per run of n × pixelSize bytes.
void CopyRuns(benchmark::State& state, int pixelSize) {
    const int n = static_cast<int>(state.range(0));
    const int runs = kRowPixels / n;
    const int pixels = runs * n;
    std::vector<uint8_t> destination(static_cast<size_t>(pixels * pixelSize));
    const std::vector<uint8_t> source = RandomBytes(destination.size(), 7);
    const size_t runBytes = static_cast<size_t>(n * pixelSize);
    for (auto _ : state) {
        for (int r = 0; r < runs; ++r) {
            const size_t offset = static_cast<size_t>(r) * runBytes;
            // An opaque size keeps the compiler from turning the copy into a fixed move.
            size_t size = runBytes;
            benchmark::DoNotOptimize(size);
            std::memcpy(destination.data() + offset, source.data() + offset, size);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}

template <typename Kernel>
void Register(const char* name, const SpanTable<Kernel>& table, int destinationSize, int sourceSize) {
    // The table is passed by address and the two pixel sizes become DrawRuns's extra arguments.
    // Each run length in kRunLengths adds one instance.
    auto* benchmark = benchmark::RegisterBenchmark((std::string("Span/") + name).c_str(), DrawRuns<Kernel>, &table,
                                                   destinationSize, sourceSize);
    for (int n : kRunLengths) {
        benchmark->Arg(n);
    }
}

// #name turns the table member into the benchmark's name, so "Span/SpanCopy8" reads
// tables.SpanCopy8.
#define REGISTER_SPAN(tables, name, destinationSize, sourceSize) \
    Register(#name, tables.name, destinationSize, sourceSize)

bool RegisterAll() {
    const SpanKernelTables& t = GetSpanKernelTable();
    // Arguments are destination then source bytes per pixel.
    REGISTER_SPAN(t, SpanCopy8, 1, 1);
    REGISTER_SPAN(t, SpanFill8, 1, 1);
    REGISTER_SPAN(t, SpanBlend20_80, 1, 1);
    REGISTER_SPAN(t, SpanBlendFill20_80, 1, 1);
    REGISTER_SPAN(t, SpanBlend40_60, 1, 1);
    REGISTER_SPAN(t, SpanBlendFill40_60, 1, 1);
    REGISTER_SPAN(t, SpanBlend60_40, 1, 1);
    REGISTER_SPAN(t, SpanBlendFill60_40, 1, 1);
    REGISTER_SPAN(t, SpanBlend80_20, 1, 1);
    REGISTER_SPAN(t, SpanBlendFill80_20, 1, 1);
    REGISTER_SPAN(t, SpanCopy16, 2, 2);
    REGISTER_SPAN(t, SpanFill16, 2, 2);
    // Each blend in its plain and its accelerated form, side by side.
    REGISTER_SPAN(t, SpanAlpha16, 2, 2);
    REGISTER_SPAN(t, SpanAlpha16MMX, 2, 2);
    REGISTER_SPAN(t, SpanAlphaFill16, 2, 2);
    REGISTER_SPAN(t, SpanAlphaFill16MMX, 2, 2);
    REGISTER_SPAN(t, SpanGlobal16, 2, 2);
    REGISTER_SPAN(t, SpanGlobal16MMX, 2, 2);
    REGISTER_SPAN(t, SpanGlobalFill16, 2, 2);
    REGISTER_SPAN(t, SpanGlobalFill16MMX, 2, 2);
    REGISTER_SPAN(t, SpanAlphaGlobal16, 2, 2);
    REGISTER_SPAN(t, SpanAlphaGlobal16MMX, 2, 2);
    REGISTER_SPAN(t, SpanAlphaGlobalFill16, 2, 2);
    REGISTER_SPAN(t, SpanAlphaGlobalFill16MMX, 2, 2);
    REGISTER_SPAN(t, SpanCopy24, 3, 3);
    REGISTER_SPAN(t, SpanFill24, 3, 3);
    REGISTER_SPAN(t, SpanAlpha24, 3, 3);
    REGISTER_SPAN(t, SpanAlphaFill24, 3, 3);
    REGISTER_SPAN(t, SpanGlobal24, 3, 3);
    REGISTER_SPAN(t, SpanGlobalFill24, 3, 3);
    REGISTER_SPAN(t, SpanAlphaGlobal24, 3, 3);
    REGISTER_SPAN(t, SpanAlphaGlobalFill24, 3, 3);

    const SpanConvertTables& c = GetSpanConvertTables();
    // The convert tables read a smaller source pixel than they write, so the two sizes differ.
    REGISTER_SPAN(c, SpanConvert8To16, 2, 1);
    REGISTER_SPAN(c, SpanConvertFill8To16, 2, 1);
    REGISTER_SPAN(c, SpanConvert16To24, 3, 2);
    REGISTER_SPAN(c, SpanConvertFill16To24, 3, 2);
    REGISTER_SPAN(c, SpanConvertAlpha16To24, 3, 2);
    REGISTER_SPAN(c, SpanConvertAlphaFill16To24, 3, 2);
    REGISTER_SPAN(c, SpanConvert16To32, 4, 2);
    REGISTER_SPAN(c, SpanConvertFill16To32, 4, 2);
    REGISTER_SPAN(c, SpanConvertAlpha16To32, 4, 2);
    REGISTER_SPAN(c, SpanConvertAlphaFill16To32, 4, 2);

    // One memcpy reference for each pixel size used above.
    for (int pixelSize : {1, 2, 3, 4}) {
        const std::string name = "Span/Memcpy/" + std::to_string(pixelSize) + "BytesPerPixel";
        auto* benchmark = benchmark::RegisterBenchmark(name.c_str(), CopyRuns, pixelSize);
        for (int n : kRunLengths) {
            benchmark->Arg(n);
        }
    }
    return true;
}

// Runs during static initialization, so every case is registered before the benchmark runner lists
// them.
[[maybe_unused]] const bool kRegistered = RegisterAll();

}  // namespace
