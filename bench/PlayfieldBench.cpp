// One playfield frame of a busy round: 300 bricks, 8 balls and 500 live effect sprites, updated by
// the playfield and drawn into a 640 x 480 16-bit back buffer at detail levels 1 and 2 (shadows);
// beside a full-frame copy of the same buffer. Targets on one core: update < 0.5 ms, draw < 1 ms at
// level 1 and < 1.5 ms at level 2; "ratio" is the frame copy's time over the case's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

#include "bench/GameplaySet.h"
#include "engine/core/FastMath.h"
#include "engine/core/Random.h"
#include "engine/graphics/DirtyRectFrame.h"
#include "engine/graphics/Sequence.h"
#include "engine/sound/SoundList.h"
#include "game/BackgroundDefinition.h"
#include "game/BallAI.h"
#include "game/BrickAI.h"
#include "game/BrickInfo.h"
#include "game/CompositeSprite.h"
#include "game/GameInterface.h"
#include "game/ParticleGeneratorInfo.h"
#include "game/Playfield.h"
#include "game/Stats.h"

namespace {

constexpr int kColumns = 15;
constexpr int kRows = 20;
constexpr int kBalls = 8;
constexpr int kEffects = 500;

class CBenchGame : public CGameInterface {
public:
    bool IsPlaying() override { return true; }
    void SetPlayInputFlags(uint32_t) override {}
    void ClearPlayInputFlags(uint32_t) override {}
    void InvalidateScoreNumbers() override {}
    CPlayerControls* GetPlayerControls(int) override { return nullptr; }
    int GetBackgroundDetailLevel() override { return detail; }
    int detail = 1;
};

// The gameplay content, a busy round and its back buffer, made once per run.
class BusyRound {
    // First, so it is built before and removed after everything that reads it.
    CGameplayBenchSet set;

public:
    BusyRound() : set("caromble-field-bench") {
        ok = set.IsLoaded();
        SetStats(&stats);
        SetGameInterface(&game);
        GameplayRandom().Seed(11);
        if (!ok) {
            return;
        }
        field = std::make_unique<CPlayfield>();
        SetPlayfield(field.get());
        // 285 bricks above, a floor of 15 obstacles that keeps the balls in play.
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const bool floor = row == kRows - 1;
                const char* type = !floor && (row + column) % 3 == 0 ? "Bricks/Indestructible" : "Bricks/Obstacle";
                auto* brick = new CCompositeSprite();
                brick->SetPosition(
                    CVector2D(30.0f + 32.0f * static_cast<float>(column), floor ? 470.0f : 20.0f + 18.0f * row));
                (void)brick->AddAI(
                    std::make_unique<CBrickAI>(brick, GetBrickInfoList().GetItemByName(type), nullptr, column, row));
                field->bricks.Append(brick);
            }
        }
        for (int i = 0; i < kBalls; ++i) {
            const float angle = 0.4f + 0.7f * static_cast<float>(i);
            field->balls.Append(CBallAI::CreateBall(CVector2D(60.0f + 50.0f * static_cast<float>(i), 420.0f), 0, 0,
                                                    CVector2D(std::cos(angle) * 5.4f, std::sin(angle) * 5.4f), false,
                                                    false, false));
        }
        // Effects that stay, so the count is the same frame after frame.
        CSequence* spark = GetSequenceList().GetSequenceByName("Sparks/Spark");
        for (int i = 0; i < kEffects; ++i) {
            (void)SpawnAnimatedEffectSprite(
                spark, CVector2D(20.0f + static_cast<float>(i % 48) * 10.0f, 440.0f + static_cast<float>(i / 48)),
                nullptr, nullptr, 0.0f);
        }
        // The round stays in play: no round end, no lost-ball test.
        field->SetRoundComplete(true);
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

BusyRound& Round() {
    static BusyRound round;
    return round;
}

void Report(benchmark::State& state, double seconds, double targetMicroseconds, double copySeconds) {
    if (state.iterations() > 0 && seconds > 0.0) {
        const double perFrame = seconds / static_cast<double>(state.iterations());
        state.counters["us"] = perFrame * 1e6;
        state.counters["budget"] = targetMicroseconds / (perFrame * 1e6);
        state.counters["ratio"] = copySeconds / perFrame;
    }
}

void BM_PlayfieldUpdateBusyRound(benchmark::State& state) {
    BusyRound& round = Round();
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
    state.counters["effects"] = GetEffectSpriteCount() + round.field->foregroundEffects.GetCount();
}

void DrawAtLevel(benchmark::State& state, int level, double targetMicroseconds) {
    BusyRound& round = Round();
    if (!round.ok) {
        state.SkipWithError("no gameplay content");
        return;
    }
    round.game.detail = level;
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
