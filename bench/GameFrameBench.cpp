// One game frame of a busy round on the whole sample set: CGame::Update for 1/60 s and CGame::Draw
// (playfield, score board, window tree, pointer, the dirty tiles copied to the 16-bit 640 x 480
// headless screen and its present). In turns with it: the playfield's own update and draw on the
// same round into a back buffer of its own, and a memcpy of the whole frame. Target on one core:
// under 2.5 ms a frame ("budget" >= 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BuiltSet.h"
#include "bench/BusyRound.h"
#include "bench/ReferenceTiming.h"
#include "engine/app/GameWindow.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Random.h"
#include "engine/graphics/DirtyRectFrame.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/input/Mouse.h"
#include "engine/input/TypedCodes.h"
#include "game/Playfield.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "shell/Game.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentLists.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kTargetMicroseconds = 2500.0;
// "Hard Knocks": a theme with shadows, a midground and creatures.
constexpr uint32_t kRound = 1;
constexpr Difficulty kDifficulty = Difficulty::Normal;
// Frames run before timing, so the round title and the banner have settled into play.
constexpr int kWarmUpFrames = 30;

// The game started on the busy round at a background detail level, on a 16-bit full-screen
// headless display with the game window active; made for each run, so the game never outlives its
// benchmark while another one refills the shared lists.
class RunningGame {
    content::CDataFolderScope data;

public:
    explicit RunningGame(int detailLevel) : data(testenv::TestFolder() / "Data") {
        platform::Display::ResetTestHooks();
        SetScreenFullScreenForTesting(true);
        SetCommandLine("/ScreenBitDepth 16");
        SetGameWindowState(true, false);
        CMouse::Get().ForgetButtons();
        game = std::make_unique<CGame>(nullptr);
        game->Load(nullptr);
        game->SetWindowActive(true);
        game->SetBackgroundDetailLevel(BackgroundDetailFromStored(detailLevel, BackgroundDetail::Animated));
        GameplayRandom().Seed(11);
        game->StartNewGame(kDifficulty, kRound);
        CPlayfield* field = game->GetPlayfield();
        // All bricks at once; the ship holds the first ball.
        (void)field->OnKey(TypedKey::Space);
        field->bricks.DeleteAll();
        bench::FillBusyRound(field);
        for (int i = 0; i < kWarmUpFrames; ++i) {
            Frame();
        }
        own.Create(kWidth, kHeight, 16);
        own.SetBackground(game->GetBackgroundFrame());
        copy.resize(static_cast<size_t>(kWidth) * kHeight * 2);
    }
    ~RunningGame() {
        game.reset();
        SetGameWindowState(false, false);
        SetCommandLine("");
    }
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    void Frame() {
        game->Update(kStep);
        (void)game->Draw();
    }
    // The playfield's part alone, restored and drawn as the game does it.
    void PlayfieldFrame() {
        CPlayfield* field = game->GetPlayfield();
        field->Update(kStep);
        own.Clear();
        field->Draw(&own);
    }
    void CopyFrame() {
        std::memcpy(copy.data(), game->GetBackBuffer()->GetPixels(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    CPlayfield* Field() const { return game->GetPlayfield(); }

private:
    std::unique_ptr<CGame> game;
    CDirtyRectFrame own;
    std::vector<uint8_t> copy;
};

platform::PresentCost PresentCost() {
    const platform::Display* display = platform::Display::Current();
    return display != nullptr ? display->GetPresentCost() : platform::PresentCost{};
}

void BM_GameFrameBusyRoundVsMemcpy(benchmark::State& state) {
    if (!bench::Set().IsBuilt()) {
        state.SkipWithError("no sample set");
        return;
    }
    RunningGame running(static_cast<int>(state.range(0)));
    using Clock = std::chrono::steady_clock;
    double frame = 0.0;
    double playfield = 0.0;
    double copy = 0.0;
    const platform::PresentCost before = PresentCost();
    for (auto _ : state) {
        const auto start = Clock::now();
        running.Frame();
        benchmark::ClobberMemory();
        const auto afterFrame = Clock::now();
        running.PlayfieldFrame();
        benchmark::ClobberMemory();
        const auto afterPlayfield = Clock::now();
        running.CopyFrame();
        benchmark::ClobberMemory();
        const auto end = Clock::now();
        const double frameSeconds = std::chrono::duration<double>(afterFrame - start).count();
        frame += frameSeconds;
        playfield += std::chrono::duration<double>(afterPlayfield - afterFrame).count();
        copy += std::chrono::duration<double>(end - afterPlayfield).count();
        state.SetIterationTime(frameSeconds);
    }
    const platform::PresentCost after = PresentCost();
    if (frame <= 0.0 || state.iterations() == 0) {
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    // The display's whole present: what it keeps for a read-back and finding what changed; without a
    // window (headless) nothing is converted or handed to SDL, and those two counters stay 0.
    const double present =
        static_cast<double>(after.showTicks - before.showTicks) / static_cast<double>(platform::CounterFrequency());
    const double counterSeconds = static_cast<double>(after.ticksPerSecond);
    state.counters["present_us"] = present * 1e6 / iterations;
    state.counters["present_share"] = present / frame;
    state.counters["conversion_us"] =
        static_cast<double>(after.conversionTicks - before.conversionTicks) / counterSeconds * 1e6 / iterations;
    state.counters["sdl_us"] =
        static_cast<double>(after.handOverTicks - before.handOverTicks) / counterSeconds * 1e6 / iterations;
    state.counters["us"] = frame * 1e6 / iterations;
    state.counters["budget"] = kTargetMicroseconds / (frame * 1e6 / iterations);
    state.counters["ratio"] = copy / frame;
    state.counters["reference_us"] = copy * 1e6 / iterations;
    state.counters["playfield_us"] = playfield * 1e6 / iterations;
    state.counters["playfield_share"] = playfield / frame;
    state.counters["balls"] = running.Field()->balls.GetCount();
    state.counters["ball_speed"] = bench::MeanBallSpeed(running.Field());
    state.counters["bricks"] = running.Field()->bricks.GetCount();
    state.counters["effects"] = GetEffectSpriteCount() + running.Field()->foregroundEffects.GetCount();
}

}  // namespace

BENCHMARK(BM_GameFrameBusyRoundVsMemcpy)->Apply(bench::ReferenceCase)->ArgName("level")->Arg(1)->Arg(2);
