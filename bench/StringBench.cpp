// CString costs: appends with and without reserved room, printf-style formatting, and copies.
#include <benchmark/benchmark.h>

#include "engine/core/String.h"

// Each iteration appends range(0) three-character pieces to a fresh string with no room reserved,
// so the time includes any growth the string does on its own; items count appends, e.g. 16 per
// iteration for Arg(16).
static void BM_StringAppendExactGrowth(benchmark::State& state) {
    for (auto _ : state) {
        CString s;
        for (int64_t i = 0; i < state.range(0); ++i) {
            s.Append("abc");
        }
        benchmark::DoNotOptimize(s.GetText());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StringAppendExactGrowth)->Arg(16)->Arg(128);

static void BM_StringAppendReserved(benchmark::State& state) {
    for (auto _ : state) {
        CString s;
        // Room for every append is reserved up front (range(0) times three characters, e.g. 128 *
        // 3 = 384), so, beside the case above, the loop times appends without growth.
        s.Reserve(static_cast<uint32_t>(state.range(0) * 3));
        for (int64_t i = 0; i < state.range(0); ++i) {
            s.Append("abc");
        }
        benchmark::DoNotOptimize(s.GetText());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StringAppendReserved)->Arg(16)->Arg(128);

static void BM_StringFormatShort(benchmark::State& state) {
    // The string is kept outside the loop, so each Format writes into the same object, and the
    // incremented value changes the text on every pass.
    CString s;
    int value = 0;
    for (auto _ : state) {
        s.Format("Score %d of %s: %.2f", ++value, "Round", 0.5);
        benchmark::DoNotOptimize(s.GetText());
    }
}
BENCHMARK(BM_StringFormatShort);

static void BM_StringFormatLongFloat(benchmark::State& state) {
    CString s;
    for (auto _ : state) {
        // With %f, 1e300 prints all 301 integer digits plus six decimals, a long result beside the
        // short format above.
        s.Format("%f", 1e300);
        benchmark::DoNotOptimize(s.GetText());
    }
}
BENCHMARK(BM_StringFormatLongFloat);

static void BM_StringCopy(benchmark::State& state) {
    const CString source("Data/Music/Theme.ogg");
    for (auto _ : state) {
        CString copy(source);
        benchmark::DoNotOptimize(copy.GetText());
    }
}
BENCHMARK(BM_StringCopy);

static void BM_StringCopyThenWrite(benchmark::State& state) {
    const CString source("Data/Music/Theme.ogg");
    for (auto _ : state) {
        // Unlike BM_StringCopy, the copy is changed right away, so the timing includes a write to
        // a freshly copied string.
        CString copy(source);
        copy.MakeUpper();
        benchmark::DoNotOptimize(copy.GetText());
    }
}
BENCHMARK(BM_StringCopyThenWrite);
