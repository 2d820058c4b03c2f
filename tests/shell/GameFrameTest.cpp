// The game's frame at rest and in motion: while nothing is invalidated and nothing moves, no frame
// is drawn, cleared, copied to the screen or presented; a change draws one frame; whatever moves
// draws every frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/graphics/DirtyRectFrame.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/ui/MessageDisplay.h"
#include "engine/ui/ScreenWindow.h"
#include "platform/Display.h"
#include "shell/Game.h"
#include "shell/menus/GameMenuBalls.h"
#include "shell/menus/MainMenuDialog.h"
#include "shell/menus/MenuButtons.h"
#include "shell/players/StatsDialog.h"
#include "tests/shell/BuiltSetGameTest.h"
#include "tests/shell/menus/MenuDriving.h"

namespace {

using menutest::Click;
using menutest::Front;
using menutest::Step;

constexpr uint32_t kPauseKey = 69;

// Counts its draws: a one-pixel window put into the window tree.
class CDrawCounter : public CJWindow {
public:
    explicit CDrawCounter(int* count) : CJWindow(nullptr, "counter"), draws(count) { SetRect(CRect(0, 0, 1, 1)); }
    void Draw(CFrameInterface* surface) override {
        ++*draws;
        CJWindow::Draw(surface);
    }

private:
    int* draws;
};

// The frame's work done so far.
struct FrameWork {
    int windowDraws = 0;
    uint32_t clears = 0;
    uint32_t copies = 0;
    uint32_t presents = 0;
    uint64_t shownOrCompared = 0;
};

class GameFrameTest : public BuiltSetGameTest {
protected:
    void SetUp() override {
        BuiltSetGameTest::SetUp();
        CScreenWindow::ResetButtonMask();
        // The pointer rests away from the menu's buttons and the toy's walls.
        CMouse::Get().OnMove(320, 470);
    }
    CGame* Start() {
        app = CreateGameOnRunningClock();
        CGame* game = RunningGame();
        game->SetWindowActive(true);
        return game;
    }
    FrameWork Work(const CGame* game) const {
        const platform::PresentCost cost = platform::Display::Current()->GetPresentCost();
        return FrameWork{windowDraws, game->GetBackBuffer()->GetClearCount(),
                         game->GetBackBuffer()->GetScreenCopyCount(), game->drawCount, cost.presents + cost.unchanged};
    }
    // Each of the frame's steps ran the given number of times since the work before.
    void ExpectFrames(const FrameWork& before, const FrameWork& after, int frames) const {
        EXPECT_EQ(after.windowDraws - before.windowDraws, frames) << "window tree drawn";
        EXPECT_EQ(after.clears - before.clears, static_cast<uint32_t>(frames)) << "back buffer restored";
        EXPECT_EQ(after.copies - before.copies, static_cast<uint32_t>(frames)) << "tiles copied to the screen";
        EXPECT_EQ(after.presents - before.presents, static_cast<uint32_t>(frames)) << "screen presented";
        if (frames == 0) {
            EXPECT_EQ(after.shownOrCompared, before.shownOrCompared) << "picture shown or compared";
        }
    }
    // Counts the draws of the tree the window is in from now on.
    void CountDraws(CJWindow* window) {
        (void)window->AddChild(std::make_unique<CDrawCounter>(&windowDraws), Place::Keep, nullptr, 0, 0,
                               PlaceFlags::KeepParentSize);
    }

    std::unique_ptr<CApplication> app;
    int windowDraws = 0;
};

TEST_F(GameFrameTest, TheStillStatisticsDialogDrawsNothingAndEachChangeDrawsOneFrame) {
    CGame* game = Start();
    CMainMenuDialog* menu = GetOpenMainMenu();
    ASSERT_NE(menu, nullptr);
    Step(game, 200);
    Click(game, menu->GetStatisticsButton());
    auto* stats = dynamic_cast<CStatsDialog*>(Front(game));
    ASSERT_NE(stats, nullptr);
    ASSERT_TRUE(game->IsSceneHidden());
    CountDraws(stats);
    Step(game, 120);
    ASSERT_GT(windowDraws, 0);

    FrameWork rest = Work(game);
    Step(game, 180);
    ExpectFrames(rest, Work(game), 0);

    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"the pointer moved", [] { CMouse::Get().OnMove(100, 100); }},
        {"a key typed", [] { CKeyboardState::Get().PutTypedChar('x'); }},
        {"a window's text changed", [&] { stats->SetText("Another Title"); }},
        {"the window exposed", [&] { game->RequestFrame(); }},
        {"the background invalidated", [&] { game->InvalidateRect(CRect(0, 0, 64, 64)); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        rest = Work(game);
        c.change();
        Step(game, 60);
        ExpectFrames(rest, Work(game), 1);
    }
}

// Hidden under the statistics dialog the menu balls stand still; closed, they move on from where
// they stood.
TEST_F(GameFrameTest, TheMenuBallsWaitUnderTheStatisticsDialog) {
    CGame* game = Start();
    CMainMenuDialog* menu = GetOpenMainMenu();
    ASSERT_NE(menu, nullptr);
    Step(game, 200);
    const MenuBallToy& toy = GetMenuBallToy();
    ASSERT_GT(toy.count, 0u);
    Click(game, menu->GetStatisticsButton());
    auto* stats = dynamic_cast<CStatsDialog*>(Front(game));
    ASSERT_NE(stats, nullptr);
    ASSERT_TRUE(game->IsSceneHidden());
    const MenuBall covered = toy.balls[0];
    Step(game, 120);
    EXPECT_EQ(toy.balls[0].position, covered.position);
    EXPECT_EQ(toy.balls[0].velocity, covered.velocity);
    EXPECT_EQ(toy.balls[0].phase, covered.phase);

    // The click's updates move no ball: the dialog closes after the balls' turn in its last one.
    Click(game, stats->GetCloseCommandButton());
    constexpr int kFirstSteps = 2;
    constexpr int kLaterSteps = 60;
    Step(game, kFirstSteps);
    ASSERT_FALSE(game->IsSceneHidden());
    Step(game, kLaterSteps);
    EXPECT_NE(toy.balls[0].position, covered.position);
    // A ball starts at up to 190 points a second and a plain bounce keeps its speed: in the steps
    // since the scene showed it has gone at most that far along its path, bounces and all (a
    // thousandth more for the rounding of the sums).
    constexpr float kTopSpeed = 190.0f;
    const float farthest = static_cast<float>(kFirstSteps + kLaterSteps) * menutest::kStep * kTopSpeed;
    EXPECT_LE((toy.balls[0].position - covered.position).Length(), farthest * 1.001f);
}

// The fade in at the start and the menu balls after it: every frame is drawn.
TEST_F(GameFrameTest, TheFadeAndTheMenuBallsDrawEveryFrame) {
    CGame* game = Start();
    CountDraws(game->GetRootWindow());
    ASSERT_EQ(game->GetScreen()->GetFadeState(), CScreenFrame::kFadingIn);
    FrameWork before = Work(game);
    int frames = 0;
    while (game->GetScreen()->GetFadeState() == CScreenFrame::kFadingIn) {
        Step(game);
        ++frames;
        ASSERT_LT(frames, 600);
    }
    ExpectFrames(before, Work(game), frames);

    ASSERT_TRUE(game->IsInMainMenu());
    ASSERT_FALSE(game->IsSceneHidden());
    before = Work(game);
    Step(game, 120);
    ExpectFrames(before, Work(game), 120);
}

// Paused: the "Timeout" message blinks over the score board, and every frame is drawn.
TEST_F(GameFrameTest, TheTimeoutBlinkDrawsEveryFrame) {
    CGame* game = Start();
    CloseMainMenu();
    game->Update(menutest::kStep);
    game->StartNewGame(Difficulty::Normal, 0);
    CKeyboardState::Get().OnKeyDown(kPauseKey);
    Step(game);
    CKeyboardState::Get().OnKeyUp(kPauseKey);
    Step(game, 60);
    ASSERT_EQ(game->GetRootWindow()->CountChildren(), 1);
    ASSERT_TRUE(game->GetMessageDisplay()->IsBlinking());
    CountDraws(game->GetRootWindow());
    Step(game);
    const FrameWork before = Work(game);
    const float phase = game->GetMessageDisplay()->GetBlinkPhase();
    Step(game, 60);
    ExpectFrames(before, Work(game), 60);
    EXPECT_NE(game->GetMessageDisplay()->GetBlinkPhase(), phase);
}

}  // namespace
