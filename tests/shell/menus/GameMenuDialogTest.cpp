// The pause dialog and the options menu on a built set, by injected keys and clicks: one pause
// dialog at most and none over another window or a lost game, Escape on "&Continue", the options
// without the demo during play, help through the shell hook, abort with and without points, and
// suspending back to the main menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/KeyboardState.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JMessageWindow.h"
#include "engine/ui/MessageDisplay.h"
#include "game/Playfield.h"
#include "game/Stats.h"
#include "platform/Spawn.h"
#include "shell/Game.h"
#include "shell/menus/CreditsDialog.h"
#include "shell/menus/GameMenuDialog.h"
#include "shell/menus/MainMenuDialog.h"
#include "shell/online/ConnectDialog.h"
#include "shell/online/VersionCheck.h"
#include "shell/options/ControlsDialog.h"
#include "shell/options/OptionsDialog.h"
#include "shell/options/SoundOptions.h"
#include "shell/options/VideoOptions.h"
#include "shell/players/StatsDialog.h"
#include "tests/shell/BuiltSetGameTest.h"
#include "tests/shell/menus/MenuDriving.h"
#include "tests/support/TestEnvironment.h"

namespace {

using menutest::Click;
using menutest::Front;
using menutest::Step;
using menutest::Type;
using menutest::WindowCount;

constexpr uint8_t kEscape = 27;
constexpr uint32_t kPauseKey = 69;

// The button of a message box with the text.
CJWindow* BoxButton(CJWindow* box, const char* text) {
    for (CJWindow* child = box->GetFrontChild(); child != nullptr; child = child->GetNext()) {
        if (std::string(child->GetText()) == text) {
            return child;
        }
    }
    return nullptr;
}

class GameMenuDialogTest : public BuiltSetGameTest {
protected:
    void SetUp() override {
        BuiltSetGameTest::SetUp();
        CScreenWindow::ResetButtonMask();
        CMouse::Get().OnMove(600, 470);
        platform::SetOpenDocumentHook([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
        app = CreateGameOnRunningClock();
        game = RunningGame();
        game->SetWindowActive(true);
        // Past the fade-in, which drops typed keys.
        Step(game, 40);
    }
    void TearDown() override {
        platform::SetOpenDocumentHook(nullptr);
        app.reset();
        BuiltSetGameTest::TearDown();
    }
    // A new game from the main menu, the brick layer skipped.
    void Play() {
        CloseMainMenu();
        Step(game);
        game->StartNewGame(Difficulty::Normal, 0);
        (void)game->GetPlayfield()->OnKey(TypedKey::Space);
        Step(game);
        ASSERT_EQ(WindowCount(game), 0);
    }
    CGameMenuDialog* Pause() {
        Type(game, kEscape);
        return dynamic_cast<CGameMenuDialog*>(Front(game));
    }
    void TapTimeout() {
        CKeyboardState::Get().OnKeyDown(kPauseKey);
        Step(game);
        CKeyboardState::Get().OnKeyUp(kPauseKey);
        Step(game);
    }

    std::unique_ptr<CApplication> app;
    CGame* game = nullptr;
    std::vector<std::string> opened;
};

TEST_F(GameMenuDialogTest, OnePauseDialogAtATimeWithItsSubDialogs) {
    Play();
    CGameMenuDialog* pause = Pause();
    ASSERT_NE(pause, nullptr);
    EXPECT_STREQ(pause->GetText(), "Pause");
    EXPECT_STREQ(pause->GetOptionsButton()->GetText(), "Options");
    EXPECT_STREQ(pause->GetSuspendButton()->GetText(), "  Suspend Game  ");
    EXPECT_EQ(pause->GetCancelButton(), pause->GetContinueButton());
    EXPECT_EQ(pause->GetDefaultButton(), pause->GetContinueButton());
    EXPECT_EQ(pause->GetOptionsButton()->GetWidth(), pause->GetSuspendButton()->GetWidth());
    CMessageDisplay* display = game->GetMessageDisplay();
    // The texts wrap to the box's width.
    std::string shown;
    for (int i = 0; i < display->GetLineCount(); ++i) {
        shown += std::string(i > 0 ? " " : "") + display->GetLine(i).GetText();
    }
    EXPECT_EQ(shown, "Timeout Click to continue");
    EXPECT_STREQ(display->GetLine(0).GetText(), "Timeout");
    EXPECT_TRUE(display->IsBlinking());
    // The playfield stands still while it is open.
    const float time = game->GetPlayfield()->GetRoundTime();
    Step(game, 10);
    EXPECT_EQ(game->GetPlayfield()->GetRoundTime(), time);

    // Escape is "&Continue": the dialog goes, the texts with it, and no second one opens.
    Type(game, kEscape);
    Step(game);
    EXPECT_EQ(WindowCount(game), 0);
    EXPECT_EQ(display->GetLineCount(), 0);
    // Player 1's Timeout opens one; Escape closes it again rather than stacking another.
    TapTimeout();
    ASSERT_NE(dynamic_cast<CGameMenuDialog*>(Front(game)), nullptr);
    TapTimeout();
    EXPECT_EQ(WindowCount(game), 1);
    Type(game, kEscape);
    EXPECT_EQ(WindowCount(game), 0);

    // Neither Escape nor Timeout opens a pause dialog over another window.
    pause = Pause();
    ASSERT_NE(pause, nullptr);
    Click(game, pause->GetStatisticsButton());
    auto* stats = dynamic_cast<CStatsDialog*>(Front(game));
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->GetReplacedWindow(), pause);
    EXPECT_FALSE(game->OnKey(TypedKey::Escape));
    TapTimeout();
    EXPECT_EQ(WindowCount(game), 1);
    EXPECT_EQ(Front(game), stats);
    EXPECT_TRUE(stats->Close());
    Step(game);
    EXPECT_EQ(Front(game), pause);

    // The options during play: no demo; help goes to the shell as one path; "&Done" comes back.
    Click(game, pause->GetOptionsButton());
    auto* options = dynamic_cast<COptionsDialog*>(Front(game));
    ASSERT_NE(options, nullptr);
    EXPECT_STREQ(options->GetText(), "Options");
    EXPECT_EQ(options->GetDemoButton(), nullptr);
    EXPECT_EQ(options->GetButton("Show Demo"), nullptr);
    ASSERT_NE(options->GetButton("Help"), nullptr);
    Click(game, options->GetButton("Help"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (testenv::TestFolder() / "readme.htm").string());
    // Each entry opens its dialog in place of the options, which come back when it closes.
    const struct {
        const char* button;
        bool (*isExpected)(CJWindow*);
    } entries[] = {
        {"Configure Sound", [](CJWindow* w) { return dynamic_cast<CSoundOptionsDialog*>(w) != nullptr; }},
        {"Configure Video", [](CJWindow* w) { return dynamic_cast<CGameVideoOptionsDialog*>(w) != nullptr; }},
        {"Configure Controls",
         [](CJWindow* w) {
             auto* controls = dynamic_cast<CControlsDialog*>(w);
             return controls != nullptr &&
                    controls->GetControls() == RunningGame()->GetPlayerControls(PlayerIndex::First);
         }},
        {"Credits", [](CJWindow* w) { return dynamic_cast<CCreditsDialog*>(w) != nullptr; }},
        {"About Caromble", [](CJWindow* w) { return dynamic_cast<CVersionCheckDialog*>(w) != nullptr; }},
        {"Check Web For Updates",
         [](CJWindow* w) {
             return dynamic_cast<CConnectDialog*>(w) != nullptr &&
                    std::string(w->GetText()) == "Connect to the Internet" &&
                    RunningGame()->GetStats()->programLaunchesSinceVersionCheck == 10;
         }},
    };
    for (const auto& entry : entries) {
        ASSERT_NE(options->GetButton(entry.button), nullptr) << entry.button;
        Click(game, options->GetButton(entry.button));
        CJWindow* opened = Front(game);
        EXPECT_TRUE(entry.isExpected(opened)) << entry.button;
        auto* dialog = dynamic_cast<CJDialog*>(opened);
        ASSERT_NE(dialog, nullptr) << entry.button;
        EXPECT_EQ(dialog->GetReplacedWindow(), options) << entry.button;
        EXPECT_FALSE(options->IsShown());
        EXPECT_TRUE(dialog->Close());
        Step(game);
        ASSERT_EQ(Front(game), options) << entry.button;
    }
    EXPECT_EQ(options->GetCancelButton(), options->GetButton("Done"));
    Type(game, kEscape);
    EXPECT_EQ(Front(game), pause);
    EXPECT_TRUE(pause->IsShown());
    Click(game, pause->GetContinueButton());
    EXPECT_EQ(WindowCount(game), 0);
    EXPECT_TRUE(game->IsPlaying());
}

TEST_F(GameMenuDialogTest, AbortAndSuspendGoThroughTheirConfirmations) {
    // Without points the game ends at once and goes back to the main menu.
    Play();
    CGameMenuDialog* pause = Pause();
    ASSERT_NE(pause, nullptr);
    Click(game, pause->GetAbortButton());
    EXPECT_EQ(WindowCount(game), 0);
    EXPECT_TRUE(game->GetPlayfield()->IsGameOver());
    for (int i = 0; i < 10 && !game->IsInMainMenu(); ++i) {
        Step(game);
    }
    EXPECT_TRUE(game->IsInMainMenu());

    // With points it asks; "&Continue Playing" keeps the pause dialog, "&End Game" ends the game.
    Play();
    game->GetPlayfield()->AddScore(150);
    pause = Pause();
    ASSERT_NE(pause, nullptr);
    Click(game, pause->GetAbortButton());
    CJWindow* box = Front(game);
    ASSERT_NE(dynamic_cast<CJMessageWindow*>(box), nullptr);
    EXPECT_STREQ(box->GetText(), "End Game Confirmation");
    Click(game, BoxButton(box, "Continue Playing"));
    EXPECT_EQ(Front(game), pause);
    EXPECT_FALSE(game->GetPlayfield()->IsGameOver());
    Click(game, pause->GetAbortButton());
    box = Front(game);
    ASSERT_NE(BoxButton(box, "End Game"), nullptr);
    Click(game, BoxButton(box, "End Game"));
    EXPECT_TRUE(game->GetPlayfield()->IsGameOver());
    for (int i = 0; i < 10 && !game->IsIdle(); ++i) {
        Step(game);
    }
    // Filed, with the statistics over the finished game.
    ASSERT_TRUE(game->IsIdle());
    ASSERT_EQ(WindowCount(game), 1);
    CJWindow* stats = Front(game);
    ASSERT_NE(dynamic_cast<CStatsDialog*>(stats), nullptr);
    // Escape there is the statistics' "Close": back to the menu, and no pause dialog opens.
    Type(game, kEscape);
    Step(game);
    EXPECT_EQ(dynamic_cast<CGameMenuDialog*>(Front(game)), nullptr);
    ASSERT_TRUE(game->IsInMainMenu());

    // Suspending stores the game, goes to the main menu and says so over it.
    Play();
    game->GetPlayfield()->AddScore(200);
    pause = Pause();
    ASSERT_NE(pause, nullptr);
    Click(game, pause->GetSuspendButton());
    box = Front(game);
    EXPECT_STREQ(box->GetText(), "Suspend Game Confirmation");
    ASSERT_NE(BoxButton(box, "Suspend Game"), nullptr);
    Click(game, BoxButton(box, "Suspend Game"));
    EXPECT_TRUE(game->IsInMainMenu());
    ASSERT_NE(GetOpenMainMenu(), nullptr);
    EXPECT_STREQ(Front(game)->GetText(), "Game Suspended");
    const CSuspendedGameStats* suspended = game->GetStats()->GetCurrentPlayer()->GetSuspendedGame();
    ASSERT_NE(suspended, nullptr);
    EXPECT_EQ(suspended->pointsScored, 200u);
    EXPECT_EQ(game->GetMessageDisplay()->GetLineCount(), 0);
    EXPECT_TRUE(Front(game)->Close());

    // In the two seconds of "Game Over" neither Escape nor Timeout pauses a lost game.
    Play();
    game->GetPlayfield()->EndGame(1);
    Step(game);
    Type(game, kEscape);
    TapTimeout();
    EXPECT_EQ(dynamic_cast<CGameMenuDialog*>(Front(game)), nullptr);
    EXPECT_FALSE(game->CanPause());
}

}  // namespace
