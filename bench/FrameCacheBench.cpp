// A frame loaded from its per-depth cache against the same frame built from its ".Frame" source
// (record decoded, dithered, run-length encoded, converted to 16 bits and cached again).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/core/FileUtilities.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameCache.h"
#include "engine/graphics/FrameLoadStep.h"
#include "tools/content/ContentBuilder.h"

namespace {

// A sample set in a temporary folder, made the data folder for the benchmark's life.
class SampleSet {
public:
    SampleSet() {
        folder = std::filesystem::temp_directory_path() / "caromble-frame-cache-bench";
        std::filesystem::remove_all(folder);
        ready = content::BuildContent(folder).errors.empty();
        data = (folder / "Data").string();
        SetDataFolder(data.c_str());
    }
    ~SampleSet() {
        SetDataFolder(".");
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    SampleSet(const SampleSet&) = delete;
    SampleSet& operator=(const SampleSet&) = delete;
    bool ready = false;

private:
    std::filesystem::path folder;
    std::string data;
};

struct SixteenBitChain {
    SixteenBitChain() {
        head.AddStep(kStepConvertDepthDithered);
        static_cast<CFrameConvertDepthStep*>(head.FindStep(kStepConvertDepth))->SetDepth(16);
        head.AddStep(kStepRunLengthEncode);
    }
    CFrameLoadStep head{kStepHead};
};

void LoadFrames(benchmark::State& state, const char* name, bool fromSource) {
    SampleSet set;
    if (!set.ready) {
        state.SkipWithError("no sample set");
        return;
    }
    SixteenBitChain chain;
    CString cache;
    CFrame::GetCachePath(&cache, "Resources", name, &chain.head, true);
    {
        CFrame first;
        if (!first.LoadFrame("Resources", name, &chain.head, true, 0)) {
            state.SkipWithError("frame does not load");
            return;
        }
    }
    for (auto _ : state) {
        if (fromSource) {
            // A cache whose time differs from its source's is stale: the next load rebuilds it.
            state.PauseTiming();
            SetDataFileTime(cache.GetText(), 1, 0, kSetLastWriteTime);
            state.ResumeTiming();
        }
        CFrame frame;
        benchmark::DoNotOptimize(frame.LoadFrame("Resources", name, &chain.head, true, 0));
    }
}

void BM_LogoFromCache(benchmark::State& state) { LoadFrames(state, "CompanyLogo", false); }
void BM_LogoFromSource(benchmark::State& state) { LoadFrames(state, "CompanyLogo", true); }
void BM_SplashFromCache(benchmark::State& state) { LoadFrames(state, "Splash", false); }
void BM_SplashFromSource(benchmark::State& state) { LoadFrames(state, "Splash", true); }

BENCHMARK(BM_LogoFromCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LogoFromSource)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplashFromCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplashFromSource)->Unit(benchmark::kMicrosecond);

}  // namespace
