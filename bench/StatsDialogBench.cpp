// The statistics dialog over 13 players with 500 games each: opening it (six pages built, filled
// and sorted; target under 100 ms), and re-sorting the "High Scores" page by "Difficulty" through
// the pages' compare rule beside the list box's own numeric sort of the same rows, both starting
// from the score order, in turns in one run (target: within 2 times, "ratio" >= 0.5). And the save of
// "Stats.dat" made during play: what the frame pays (the text and its compression, handed to the
// background writer) beside what the writer then takes off the frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "bench/BoxFont.h"
#include "bench/ReferenceTiming.h"
#include "engine/core/Random.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/ui/JHeader.h"
#include "engine/ui/JListBox.h"
#include "engine/ui/WindowToolkit.h"
#include "game/Stats.h"
#include "platform/BackgroundWriter.h"
#include "shell/players/StatsDialog.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kPlayers = 13;
constexpr uint32_t kGamesEach = 500;
constexpr double kOpeningTargetMs = 100.0;
constexpr int kScoreColumn = 1;
constexpr int kDifficultyColumn = 2;
constexpr int kTimeColumn = 3;

// The statistics of 13 players (the last the guest) with 500 stored games each, seeded.
struct StatsFixture {
    explicit StatsFixture(uint32_t gamesEach = kGamesEach) {
        ResetWindowToolkit();
        font = bench::MakeBoxFont();
        SetDefaultWindowFont(font.get());
        CRandom random(31);
        for (uint32_t p = 0; p < kPlayers; ++p) {
            auto player = std::make_unique<CPlayerStats>();
            player->ResetProperties();
            player->name.Format("Player %02u", p);
            for (uint32_t g = 0; g < gamesEach; ++g) {
                auto* game = new CGameStats();
                game->ResetProperties();
                game->levelOfDifficulty = random.Next() % 4;
                game->pointsScored = random.Next() % 5000000;
                game->secondsPlayed = static_cast<float>(random.Next() % 20000);
                game->startingRoundNumber = random.Next() % 10;
                game->endingRoundNumber = game->startingRoundNumber + random.Next() % 40;
                game->gamesFinished = 1;
                player->AppendGame(game);
                player->careerTotals.AddToTotals(*game);
                player->careerBest.KeepBest(*game);
            }
            stats.AddPlayer(std::move(player));
        }
        SetStats(&stats);
    }
    ~StatsFixture() {
        SetStats(nullptr);
        ResetWindowToolkit();
    }

    std::unique_ptr<CFont> font;
    CStats stats;
};

void BM_StatsDialogOpen13Players500Games(benchmark::State& state) {
    StatsFixture f;
    int rows = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto dialog = std::make_unique<CStatsDialog>(nullptr, nullptr, kEveryDifficulty, nullptr, nullptr);
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        rows = dialog->GetHighScoresPage(kEveryDifficulty)->GetListBox()->GetRowCount();
    }
    state.counters["high_score_rows"] = rows;
    state.counters["target_ms"] = kOpeningTargetMs;
}
BENCHMARK(BM_StatsDialogOpen13Players500Games)->UseManualTime()->Unit(benchmark::kMillisecond);

void SortBy(CJHeader* header, CJListBox* list, int column) {
    header->SetSortColumn(column);
    list->SortAll();
}

void BM_StatsHighScoresByDifficultyVsNumericSort(benchmark::State& state) {
    StatsFixture f;
    CStatsDialog dialog(nullptr, nullptr, kEveryDifficulty, nullptr, nullptr);
    CHighScoresPage* page = dialog.GetHighScoresPage(kEveryDifficulty);
    CJListBox* ruled = page->GetListBox();
    // The same rows in a list box of the same columns without the pages' rule.
    CJHeader plainHeader(nullptr);
    for (int c = 0; c < page->GetHeader()->GetColumnCount(); ++c) {
        const CJHeaderColumn* column = page->GetHeader()->GetColumn(c);
        plainHeader.AddColumn(column->title.GetText(), column->width, nullptr, column->alignment, column->textSort,
                              column->sortState);
    }
    CNamedValueList rows(page->GetRows());
    CJListBox plain(nullptr, static_cast<CNamedList*>(nullptr), 999999, 1);
    plain.AttachHeader(&plainHeader);
    plain.SetNamedList(&rows);
    bench::RunAgainstReference(
        state,
        [&] {
            // Both start from the order the page opens in.
            SortBy(page->GetHeader(), ruled, kScoreColumn);
            SortBy(&plainHeader, &plain, kScoreColumn);
        },
        [&] { SortBy(page->GetHeader(), ruled, kDifficultyColumn); },
        [&] { SortBy(&plainHeader, &plain, kTimeColumn); });
    state.counters["rows"] = ruled->GetRowCount();
}
BENCHMARK(BM_StatsHighScoresByDifficultyVsNumericSort)->Apply(bench::ReferenceCase);

// The time is the frame's part; "writer_ms" the mean time until the writer had stored the file.
void BM_StatsSaveInPlay13Players(benchmark::State& state) {
    testenv::EnterFreshFolder();
    {
        StatsFixture f(static_cast<uint32_t>(state.range(0)));
        double writerSeconds = 0.0;
        bool stored = true;
        for (auto _ : state) {
            f.stats.allPlayersTotals.pointsScored += 1;  // a change, so that every save writes
            const auto start = Clock::now();
            stored = f.stats.SaveStatsInBackground() && stored;
            const auto handedOver = Clock::now();
            stored = platform::WaitForBackgroundSaves("Stats.dat") && stored;
            state.SetIterationTime(std::chrono::duration<double>(handedOver - start).count());
            writerSeconds += std::chrono::duration<double>(Clock::now() - handedOver).count();
        }
        state.counters["writer_ms"] = writerSeconds * 1000.0 / static_cast<double>(state.iterations());
        state.counters["stored"] = stored ? 1 : 0;
    }
    testenv::LeaveFolder();
}
BENCHMARK(BM_StatsSaveInPlay13Players)
    ->ArgName("games_each")
    ->Arg(1)
    ->Arg(kGamesEach)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
