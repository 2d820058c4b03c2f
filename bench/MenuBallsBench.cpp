// The main menu's toy with its most balls: the toy's Update for 1/60 s and its Draw into
// a 16-bit 640 x 480 frame, 202 balls, the pointer resting on the floor of the left part (every
// ball pushed, bounces damped). In turns with it, the same work done bare: the same 404 sweeps of
// the ball shape from each ball's place against the two walls, as many bounce sounds as the case
// played, and 202 blits of the "Menu Ball" frames through the same blit type. Targets on one core:
// within 1.5 times the reference ("ratio" >= 0.67) and under 2 ms ("budget" >= 1).
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "bench/BuiltSet.h"
#include "bench/ReferenceTiming.h"
#include "engine/app/GameWindow.h"
#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Random.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/graphics/Sequence.h"
#include "engine/input/Mouse.h"
#include "engine/sound/SoundList.h"
#include "game/CollisionMove.h"
#include "platform/Display.h"
#include "shell/Game.h"
#include "shell/menus/GameMenuBalls.h"
#include "tools/content/ContentLists.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr uint32_t kBalls = 202;
constexpr double kTargetMicroseconds = 2000.0;

// The game loaded on a 16-bit full-screen headless display, its toy full of balls.
class LoadedToy {
    content::CDataFolderScope data;

public:
    LoadedToy() : data(testenv::TestFolder() / "Data") {
        platform::Display::ResetTestHooks();
        SetScreenFullScreenForTesting(true);
        SetCommandLine("/ScreenBitDepth 16");
        SetGameWindowState(true, false);
        game = std::make_unique<CGame>(nullptr);
        game->Load(nullptr);
        ShellRandom().Seed(17);
        GetMenuBallToy().Reset();
        GetMenuBallToy().count = kBalls;
        CMouse::Get().OnMove(90, 416);
        picture.Create(640, 480, 16);
        picture.Fill(CColor(0, 0, 0, 255));
        // Settle the balls against the wall the pointer rests on.
        for (int i = 0; i < 120; ++i) {
            Case();
        }
    }
    ~LoadedToy() {
        game.reset();
        SetGameWindowState(false, false);
        SetCommandLine("");
    }
    LoadedToy(const LoadedToy&) = delete;
    LoadedToy& operator=(const LoadedToy&) = delete;

    void Case() {
        GetMenuBallToy().Update(kStep);
        GetMenuBallToy().Draw(&picture);
    }
    // Where the next case starts from, for the reference to do the same moves.
    void Snapshot() { before = GetMenuBallToy().balls; }
    void Reference() {
        const MenuBallToy& toy = GetMenuBallToy();
        for (uint32_t i = 0; i < kBalls; ++i) {
            const MenuBall& ball = before[i];
            const CVector2D velocity = ball.velocity + toy.push;
            const CCollisionMove move(ball.position, ball.position + velocity * kStep, 0, 0);
            CCollisionHit hit;
            for (const CPoly2D* wall : {&toy.outline, &toy.innerBlock}) {
                benchmark::DoNotOptimize(
                    toy.ballShape.CollideMoving(ball.position, *wall, toy.outlinePosition, move, hit));
            }
        }
        for (uint32_t i = 0; i < toy.bounces; ++i) {
            (void)CSoundList::PlaySound("UI/Menu Ball Bounce.wav");
        }
        CSequence* sequence = toy.sequence;
        CBlitType* type = sequence->GetBlitType() != nullptr ? sequence->GetBlitType() : GetBlitTypes().transparentMask;
        const int frames = sequence->GetFrameCount();
        for (uint32_t i = 0; i < kBalls; ++i) {
            (void)picture.BlitAt(sequence->GetFrame(static_cast<int>(i) % frames),
                                 static_cast<int>(before[i].position.x), static_cast<int>(before[i].position.y), type);
        }
    }

private:
    std::unique_ptr<CGame> game;
    CFrame picture;
    std::array<MenuBall, MenuBallToy::kMaxBalls> before{};
};

void BM_MenuBalls202PointerOnAWallVsBareSweepsAndBlits(benchmark::State& state) {
    if (!bench::Set().IsBuilt()) {
        state.SkipWithError("no sample set");
        return;
    }
    LoadedToy toy;
    // The snapshot the reference works from is taken inside the case, which it slows a little.
    bench::RunAgainstReference(
        state,
        [&toy] {
            toy.Snapshot();
            toy.Case();
        },
        [&toy] { toy.Reference(); });
    if (state.counters.count("ratio") == 0) {
        return;
    }
    const double caseMicroseconds = state.counters["reference_us"] / state.counters["ratio"];
    state.counters["us"] = caseMicroseconds;
    state.counters["budget"] = kTargetMicroseconds / caseMicroseconds;
    state.counters["balls"] = GetMenuBallToy().count;
    state.counters["bounces"] = GetMenuBallToy().bounces;
}

}  // namespace

BENCHMARK(BM_MenuBalls202PointerOnAWallVsBareSweepsAndBlits)->Apply(bench::ReferenceCase);
