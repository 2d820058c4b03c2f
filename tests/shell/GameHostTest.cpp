// The screens act on the game only through the host they are handed: each is opened on the loaded
// game's screen with a recording host in the game's place, and what it asks of the host is checked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/PlayerControls.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JDropList.h"
#include "engine/ui/ScreenWindow.h"
#include "shell/Game.h"
#include "shell/GameHost.h"
#include "shell/menus/GameMenuDialog.h"
#include "shell/menus/MainMenuDialog.h"
#include "shell/menus/NewGameDialog.h"
#include "shell/options/ControlsDialog.h"
#include "shell/options/OptionsDialog.h"
#include "shell/options/VideoOptions.h"
#include "shell/players/StatsDialog.h"
#include "tests/shell/BuiltSetGameTest.h"
#include "tests/shell/menus/MenuDriving.h"

namespace {

using menutest::Click;
using menutest::Front;
using menutest::Step;

// Records what a screen asks; answers with the state a test sets.
class RecordingHost : public CGameHost {
public:
    // The test sets these fields to steer the screens: the options dialog offers the demo only
    // while playing is false, and the statistics dialog goes back to the menu on close only while
    // idle is true.
    bool IsPlaying() override { return playing; }
    bool IsIdle() const override { return idle; }
    // Each request appends one string to calls, and the tests compare the whole vector, so both
    // the requests and their order are checked.
    void GoToMainMenu() override { calls.emplace_back("GoToMainMenu"); }
    void StartNewGame(Difficulty difficulty, uint32_t firstRound) override {
        // The difficulty is recorded as its stored number, so Hard on the first round reads
        // "StartNewGame 2 0".
        calls.push_back("StartNewGame " + std::to_string(StoredDifficulty(difficulty)) + " " +
                        std::to_string(firstRound));
    }
    void ResumeSuspendedGame() override { calls.emplace_back("ResumeSuspendedGame"); }
    void EndGame() override { calls.emplace_back("EndGame"); }
    void SuspendGame() override { calls.emplace_back("SuspendGame"); }
    void ShowDemo() override { calls.emplace_back("ShowDemo"); }
    void InvalidateScreen() override { calls.emplace_back("InvalidateScreen"); }
    // Only recorded: the game's own scene is never hidden through this host, which is why the
    // tests see the game's IsSceneHidden stay false.
    void SetSceneHidden(bool hidden) override { calls.emplace_back(hidden ? "SceneHidden" : "SceneShown"); }
    BackgroundDetail GetBackgroundDetailLevel() override { return detailLevel; }
    void SetBackgroundDetailLevel(BackgroundDetail level) override {
        calls.push_back("SetBackgroundDetailLevel " + std::to_string(StoredBackgroundDetail(level)));
    }
    // Only the first player has controls here; any other player gets null.
    CPlayerControls* GetPlayerControls(PlayerIndex player) override {
        return player == PlayerIndex::First ? controls : nullptr;
    }

    bool playing = false;
    bool idle = false;
    BackgroundDetail detailLevel = BackgroundDetail::Animated;
    // Null until SetUp points it at the running game's first-player controls.
    CPlayerControls* controls = nullptr;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

}  // namespace

class GameHostTest : public BuiltSetGameTest {
protected:
    void SetUp() override {
        BuiltSetGameTest::SetUp();
        CScreenWindow::ResetButtonMask();
        CMouse::Get().OnMove(600, 470);
        app = CreateGameOnRunningClock();
        game = RunningGame();
        game->SetWindowActive(true);
        Step(game, 40);
        // The screens under test stand alone on the game's screen.
        CloseMainMenu();
        Step(game);
        // The controls dialog test compares pointers, so the host must hand out the game's own
        // controls object.
        host.controls = game->GetPlayerControls(PlayerIndex::First);
    }
    void TearDown() override {
        // The application and its game are destroyed first, so the base teardown runs with no game
        // left.
        app.reset();
        BuiltSetGameTest::TearDown();
    }
    // Closes every window on the screen, front first.
    void CloseAll() {
        // Ten tries at most: a window that will not close cannot loop forever, and the assertion
        // below then fails.
        for (int i = 0; i < 10 && Front(game) != nullptr; ++i) {
            (void)Front(game)->Close();
            Step(game);
        }
        ASSERT_EQ(Front(game), nullptr);
    }
    template <typename Dialog, typename... Args>
    Dialog* Open(Args... args) {
        // Each dialog is built with no parent and the recording host, then put centred on the
        // game's screen; the pointer returned is owned by the game's window tree.
        auto* dialog = game->OpenPopup(std::make_unique<Dialog>(nullptr, &host, args...), Place::Centered);
        Step(game);
        return dialog;
    }

    std::unique_ptr<CApplication> app;
    CGame* game = nullptr;
    RecordingHost host;
};

TEST_F(GameHostTest, TheStatisticsHideTheSceneAndAfterAFinishedGameCloseToTheMenu) {
    // The same dialog is checked over a busy host and then over an idle one, with the record
    // cleared each pass.
    for (const bool idle : {false, true}) {
        host.calls.clear();
        host.idle = idle;
        auto* dialog = Open<CStatsDialog>(kEveryDifficulty, nullptr, nullptr);
        EXPECT_EQ(host.calls, Calls{"SceneHidden"});
        EXPECT_FALSE(game->IsSceneHidden());
        Click(game, dialog->GetCloseCommandButton());
        // Over an idle host, GoToMainMenu comes before SceneShown; over a busy one, closing only
        // shows the scene again.
        EXPECT_EQ(host.calls,
                  idle ? Calls({"SceneHidden", "GoToMainMenu", "SceneShown"}) : Calls({"SceneHidden", "SceneShown"}))
            << idle;
    }
    // The game object under the screen was left alone.
    EXPECT_FALSE(game->IsSceneHidden());
}

TEST_F(GameHostTest, ANewGameStartsInTheHostAtTheCheckedDifficulty) {
    auto* dialog = Open<CNewGameDialog>();
    EXPECT_EQ(host.calls, Calls{"SceneHidden"});
    Click(game, dialog->GetDifficultyButton(Difficulty::Hard));
    ASSERT_FALSE(dialog->GetStartButtons().empty());
    Click(game, dialog->GetStartButtons()[0]);
    // The scene is shown again before the start is asked, and the game itself does not start,
    // because the request went only to the host.
    EXPECT_EQ(host.calls, Calls({"SceneHidden", "SceneShown", "StartNewGame 2 0"}));
    EXPECT_FALSE(game->IsPlaying());
}

TEST_F(GameHostTest, ThePauseDialogEndsOrSuspendsTheHostsGame) {
    Open<CGameMenuDialog>()->EndGame();
    EXPECT_EQ(host.calls, Calls{"EndGame"});
    EXPECT_EQ(Front(game), nullptr);

    host.calls.clear();
    Open<CGameMenuDialog>()->SuspendGame();
    // Suspending also asks for the main menu, in that order.
    EXPECT_EQ(host.calls, Calls({"SuspendGame", "GoToMainMenu"}));
    // The suspension is told on the screen the dialog was open on.
    ASSERT_NE(Front(game), nullptr);
    EXPECT_STREQ(Front(game)->GetText(), "Game Suspended");
}

TEST_F(GameHostTest, TheOptionsOfferTheDemoOutsidePlayAndEditTheHostsControls) {
    host.playing = true;
    auto* options = Open<COptionsDialog>();
    // Null while the host reports play: no demo is offered.
    EXPECT_EQ(options->GetDemoButton(), nullptr);
    Click(game, options->GetButton("Configure Controls"));
    auto* controls = dynamic_cast<CControlsDialog*>(Front(game));
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->GetControls(), host.controls);
    // Emptied first, so the options dialog opened next is the front window.
    CloseAll();

    host.playing = false;
    options = Open<COptionsDialog>();
    ASSERT_NE(options->GetDemoButton(), nullptr);
    Click(game, options->GetDemoButton());
    EXPECT_EQ(host.calls, Calls{"ShowDemo"});
    EXPECT_FALSE(game->IsPlayingCommercial());
}

TEST_F(GameHostTest, TheVideoOptionsShowAndSetTheHostsBackgroundDetail) {
    // Kept to prove below that the dialog changed only the host's level, never the game's.
    const BackgroundDetail gameLevel = game->GetBackgroundDetailLevel();
    host.detailLevel = BackgroundDetail::None;
    auto* dialog = Open<CGameVideoOptionsDialog>();
    CJDropList* list = dialog->GetBackgroundList();
    // The host's None shows as the list's first item.
    EXPECT_EQ(list->GetSelectedItem(), 0);
    list->SelectByData(1, false);
    Step(game);
    // The selection of data 1 reaches the host after one step, recorded as its stored number.
    EXPECT_EQ(host.calls, Calls{"SetBackgroundDetailLevel 1"});
    EXPECT_EQ(game->GetBackgroundDetailLevel(), gameLevel);
}
