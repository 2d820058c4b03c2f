// One playfield frame of a busy round: 300 bricks, 8 balls and 500 live effect sprites, updated by
// the playfield and drawn into a 640 x 480 16-bit back buffer at detail levels 1 and 2 (shadows);
// beside a full-frame copy of the same buffer. Targets on one core: update < 0.5 ms, draw < 1 ms at
// level 1 and < 1.5 ms at level 2; "ratio" is the frame copy's time over the case's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

#include "bench/BusyRound.h"
#include "bench/GameplaySet.h"
#include "engine/core/FastMath.h"
#include "engine/core/Random.h"
#include "engine/graphics/DirtyRectFrame.h"
#include "engine/sound/SoundList.h"
#include "game/BackgroundDefinition.h"
#include "game/GameInterface.h"
#include "game/ParticleGeneratorInfo.h"
#include "game/Playfield.h"
#include "game/Stats.h"

namespace {

class CBenchGame : public CGameInterface {
public:
    bool IsPlaying() override { return true; }
    void SetPlayInputFlags(uint32_t) override {}
    void ClearPlayInputFlags(uint32_t) override {}
    void InvalidateScoreNumbers() override {}
    CPlayerControls* GetPlayerControls(PlayerIndex) override { return nullptr; }
    BackgroundDetail GetBackgroundDetailLevel() override { return detail; }
    BackgroundDetail detail = BackgroundDetail::Still;
};

// The gameplay content, built once for the process; its lists stay filled.
CGameplayBenchSet& Content() {
    static CGameplayBenchSet set("caromble-field-bench");
    return set;
}

// A busy round and its back buffer, made for each run, so that every benchmark starts from the
// same round and leaves nothing behind.
class BusyRound {
public:
    BusyRound() {
        ok = Content().IsLoaded();
        SetStats(&stats);
        SetGameInterface(&game);
        GameplayRandom().Seed(11);
        if (!ok) {
            return;
        }
        field = std::make_unique<CPlayfield>();
        SetPlayfield(field.get());
        bench::FillBusyRound(field.get());
        theme.ResetProperties();
        theme.drawShadows = 1;
        field->SetBackground(&theme);
        backBuffer.Create(640, 480, 16);
        copy.resize(static_cast<size_t>(640) * 480 * 2);
    }
    ~BusyRound() {
        if (field != nullptr) {
            field->SetBackground(nullptr);
        }
        field.reset();
        SetPlayfield(nullptr);
        SetGameInterface(nullptr);
        SetStats(nullptr);
    }

    double CopySeconds() {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 50; ++i) {
            std::memcpy(copy.data(), backBuffer.GetPixels(), copy.size());
            benchmark::DoNotOptimize(copy.data());
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 50.0;
    }

    bool ok = false;
    CBenchGame game;
    std::unique_ptr<CPlayfield> field;
    CBackgroundDefinition theme;
    CDirtyRectFrame backBuffer;
    std::vector<uint8_t> copy;

private:
    CStats stats;
};

void Report(benchmark::State& state, double seconds, double targetMicroseconds, double copySeconds) {
    if (state.iterations() > 0 && seconds > 0.0) {
        const double perFrame = seconds / static_cast<double>(state.iterations());
        state.counters["us"] = perFrame * 1e6;
        state.counters["budget"] = targetMicroseconds / (perFrame * 1e6);
        state.counters["ratio"] = copySeconds / perFrame;
    }
}

void BM_PlayfieldUpdateBusyRound(benchmark::State& state) {
    BusyRound round;
    if (!round.ok) {
        state.SkipWithError("no gameplay content");
        return;
    }
    const double copy = round.CopySeconds();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        round.field->Update(1.0f / 60.0f);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Report(state, seconds, 500.0, copy);
    state.counters["balls_left"] = round.field->balls.GetCount();
    state.counters["ball_speed"] = bench::MeanBallSpeed(round.field.get());
    state.counters["effects"] = GetEffectSpriteCount() + round.field->foregroundEffects.GetCount();
}

void DrawAtLevel(benchmark::State& state, int level, double targetMicroseconds) {
    BusyRound round;
    if (!round.ok) {
        state.SkipWithError("no gameplay content");
        return;
    }
    round.game.detail = BackgroundDetailFromStored(level, BackgroundDetail::Still);
    const double copy = round.CopySeconds();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        round.field->Draw(&round.backBuffer);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Report(state, seconds, targetMicroseconds, copy);
}

void BM_PlayfieldDrawBusyRoundLevel1(benchmark::State& state) { DrawAtLevel(state, 1, 1000.0); }
void BM_PlayfieldDrawBusyRoundLevel2(benchmark::State& state) { DrawAtLevel(state, 2, 1500.0); }

}  // namespace

BENCHMARK(BM_PlayfieldUpdateBusyRound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayfieldDrawBusyRoundLevel1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayfieldDrawBusyRoundLevel2)->Unit(benchmark::kMicrosecond);
