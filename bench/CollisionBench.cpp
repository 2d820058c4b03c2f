// Swept collision of a ball outline against brick outlines: calls the box test rejects, full
// sweeps that reach a brick, and one ball swept against a wall of 400 bricks, as a frame does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "game/Poly2D.h"

namespace {

// A ball's outline: a closed regular 12-gon of radius 8, clockwise on the screen.
CPoly2D BallOutline() {
    CPoly2D ball;
    for (int i = 0; i < 12; ++i) {
        const float angle = static_cast<float>(i) * 6.2831855f / 12.0f;
        ball.InsertPoint(8.0f * std::cos(angle), 8.0f * std::sin(angle), -1);
    }
    ball.Close();
    return ball;
}

CPoly2D BrickOutline() {
    CPoly2D brick;
    brick.InsertPoint(-16, -9, -1);
    brick.InsertPoint(16, -9, -1);
    brick.InsertPoint(16, 9, -1);
    brick.InsertPoint(-16, 9, -1);
    brick.Close();
    return brick;
}

// Balls a few pixels from bricks they will not reach this frame: the swept box rejects them.
void BM_CollideMovingRejected(benchmark::State& state) {
    const CPoly2D ball = BallOutline();
    const CPoly2D brick = BrickOutline();
    const CCollisionMove move(CVector2D(0, 0), CVector2D(3.5f, -4.0f), 0, 1);
    std::vector<CVector2D> bricks;
    for (int i = 0; i < 64; ++i) {
        bricks.emplace_back(static_cast<float>(60 + (i % 8) * 33), static_cast<float>(40 + (i / 8) * 19));
    }
    const CVector2D ballAt(30.0f, 300.0f);
    for (auto _ : state) {
        int hits = 0;
        CCollisionHit hit;
        for (const CVector2D& at : bricks) {
            hits += ball.CollideMoving(ballAt, brick, at, move, hit) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bricks.size()));
}
BENCHMARK(BM_CollideMovingRejected);

// A ball moving into a brick from several sides: both passes run in full.
void BM_CollideMovingFull(benchmark::State& state) {
    const CPoly2D ball = BallOutline();
    const CPoly2D brick = BrickOutline();
    struct Case {
        CVector2D at;
        CCollisionMove move;
    };
    const std::vector<Case> cases = {
        {{100, 72}, CCollisionMove(CVector2D(0, 0), CVector2D(1.5f, 6.0f), 0, 1)},
        {{100, 128}, CCollisionMove(CVector2D(0, 0), CVector2D(-2.0f, -6.0f), 0, 1)},
        {{76, 100}, CCollisionMove(CVector2D(0, 0), CVector2D(5.0f, 1.0f), 0, 1)},
        {{124, 96}, CCollisionMove(CVector2D(0, 0), CVector2D(-5.0f, 2.5f), 0, 1)},
        {{80, 80}, CCollisionMove(CVector2D(0, 0), CVector2D(4.0f, 4.0f), 0, 1)},
    };
    const CVector2D brickAt(100, 100);
    for (auto _ : state) {
        int hits = 0;
        for (const Case& c : cases) {
            CCollisionHit hit;
            hits += ball.CollideMoving(c.at, brick, brickAt, c.move, hit) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cases.size()));
}
BENCHMARK(BM_CollideMovingFull);

// One ball swept against a 20 x 20 wall of bricks with one hit record, as the sprite list does.
void BM_BallAgainst400Bricks(benchmark::State& state) {
    const CPoly2D ball = BallOutline();
    const CPoly2D brick = BrickOutline();
    std::vector<CVector2D> bricks;
    for (int row = 0; row < 20; ++row) {
        for (int column = 0; column < 20; ++column) {
            bricks.emplace_back(static_cast<float>(40 + column * 24), static_cast<float>(30 + row * 20));
        }
    }
    // The ball runs diagonally into the middle of the wall.
    const CVector2D ballAt(251.0f, 239.0f);
    const CCollisionMove move(CVector2D(0, 0), CVector2D(4.0f, 5.0f), 0, 1);
    for (auto _ : state) {
        CCollisionHit hit;
        for (const CVector2D& at : bricks) {
            (void)ball.CollideMoving(ballAt, brick, at, move, hit);
        }
        benchmark::DoNotOptimize(hit.time);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BallAgainst400Bricks)->Unit(benchmark::kMicrosecond);

}  // namespace
