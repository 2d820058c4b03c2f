// One frame of the play objects: 8 balls updated and swept against 300 bricks (the swept collision
// into the ball's brick hit) and the 300 bricks' own update, 20 of them floating on paths; and one
// seek fan of a ball that has hit nothing for 25 s (13 probes of 640 pixels through 300 bricks).
// Targets: a frame under 400 us, a fan under 500 us, on one core; "budget" is target over time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

#include "bench/GameplaySet.h"
#include "engine/core/FastMath.h"
#include "engine/core/Random.h"
#include "engine/graphics/Sequence.h"
#include "engine/sound/SoundList.h"
#include "game/BallAI.h"
#include "game/BrickAI.h"
#include "game/BrickInfo.h"
#include "game/CompositeSprite.h"
#include "game/FloatingBrick.h"
#include "game/ParticleGeneratorInfo.h"
#include "game/Playfield.h"
#include "game/Stats.h"

namespace {

constexpr int kColumns = 15;
constexpr int kRows = 19;
constexpr int kBalls = 8;
constexpr int kFloating = 20;

// The gameplay content in a folder of its own, its lists filled, once per run.
class PlayWorld {
    // First, so it is built before and removed after everything that reads it.
    CGameplayBenchSet set;

public:
    PlayWorld() : set("caromble-play-bench") {
        ok = set.IsLoaded();
        SetStats(&stats);
        GameplayRandom().Seed(7);
    }
    ~PlayWorld() { SetStats(nullptr); }

    bool ok = false;

private:
    CStats stats;
};

PlayWorld& World() {
    static PlayWorld world;
    return world;
}

CBrickInfo* Type(const char* name) { return GetBrickInfoList().GetItemByName(name); }

// 285 grid bricks (obstacles and steel, so the set stays the same frame after frame), a floor of
// 15 obstacles that keeps the balls in, 20 of the grid bricks floating back and forth.
class Round {
public:
    Round() : floating(kFloating) {
        SetPlayfield(&field);
        int made = 0;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const bool steel = (row + column) % 3 == 0;
                CFloatingBrick* path = nullptr;
                if (made < kFloating && row % 4 == 1 && column % 3 == 1) {
                    path = &floating[static_cast<size_t>(made++)];
                    path->ResetProperties();
                    path->positionX = static_cast<float>(column * 32);
                    path->positionY = static_cast<float>(row * 18);
                    path->range1 = 6.0f;
                    path->range2 = 6.0f;
                }
                Add(steel ? "Bricks/Indestructible" : "Bricks/Obstacle", 30.0f + 32.0f * static_cast<float>(column),
                    20.0f + 18.0f * static_cast<float>(row), path);
            }
        }
        for (int column = 0; column < kColumns; ++column) {
            Add("Bricks/Obstacle", 30.0f + 32.0f * static_cast<float>(column), 470.0f, nullptr);
        }
        for (int i = 0; i < kBalls; ++i) {
            const float angle = 0.4f + 0.7f * static_cast<float>(i);
            (void)field.balls.Append(CBallAI::CreateBall(CVector2D(60.0f + 50.0f * static_cast<float>(i), 420.0f), 0, 0,
                                                         CVector2D(std::cos(angle) * 5.4f, std::sin(angle) * 5.4f),
                                                         false, false, false));
        }
    }
    ~Round() { SetPlayfield(nullptr); }

    void Frame() {
        for (CSprite* ball = field.balls.GetHead(); ball != nullptr; ball = ball->GetNext()) {
            CBallAI::Of(ball)->timeWithoutBrick = 0.0f;
            ball->Update();
        }
        field.bricks.CollideMovingList(&CPlayfield::BallHitsBrick, &field.balls);
        for (CSprite* brick = field.bricks.GetHead(); brick != nullptr; brick = brick->GetNext()) {
            CBrickAI::Of(brick)->harmlessHitCount = 0;
            brick->Update();
        }
    }

    CPlayfield field;

private:
    void Add(const char* type, float x, float y, CFloatingBrick* path) {
        auto* brick = field.bricks.Append(std::make_unique<CCompositeSprite>());
        brick->SetPosition(CVector2D(x, y));
        (void)brick->AddAI(std::make_unique<CBrickAI>(brick, Type(type), path, 0, 0));
    }

    std::vector<CFloatingBrick> floating;
};

void Report(benchmark::State& state, double seconds, double targetMicroseconds) {
    if (state.iterations() > 0 && seconds > 0.0) {
        const double perFrame = seconds * 1e6 / static_cast<double>(state.iterations());
        state.counters["us"] = perFrame;
        state.counters["budget"] = targetMicroseconds / perFrame;
    }
}

void BM_PlayFrame8Balls300Bricks(benchmark::State& state) {
    if (!World().ok) {
        state.SkipWithError("the gameplay content did not build");
        return;
    }
    Round round;
    using Clock = std::chrono::steady_clock;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        round.Frame();
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["balls_left"] = round.field.balls.GetCount();
    Report(state, seconds, 400.0);
}
BENCHMARK(BM_PlayFrame8Balls300Bricks)->Unit(benchmark::kMicrosecond);

void BM_SeekFan300Bricks(benchmark::State& state) {
    if (!World().ok) {
        state.SkipWithError("the gameplay content did not build");
        return;
    }
    Round round;
    // Straight down the open lane beside the floor: no probe finds a brick that must go.
    auto* ball = round.field.balls.Append(
        CBallAI::CreateBall(CVector2D(250, 440), 250, 440, CVector2D(5.4f, 0.0f), false, false, false));
    using Clock = std::chrono::steady_clock;
    double seconds = 0.0;
    for (auto _ : state) {
        CBallAI::Of(ball)->timeWithoutBrick = 25.0f;
        ball->velocity = CVector2D(0.0f, -5.4f);
        const auto start = Clock::now();
        CBallAI::AfterBounce(ball, false);
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    Report(state, seconds, 500.0);
}
BENCHMARK(BM_SeekFan300Bricks)->Unit(benchmark::kMicrosecond);

}  // namespace
