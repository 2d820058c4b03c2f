// The controls dialog in the running game on a built set: F1 in play, a key rebound that then plays,
// CANCEL bringing the old key back after the question; and force feedback at start by the player's
// device and its key.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Settings.h"
#include "engine/input/ForceFeedback.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/input/PlayerControls.h"
#include "engine/ui/ScreenWindow.h"
#include "game/PlayerAction.h"
#include "game/Playfield.h"
#include "platform/ForceDevice.h"
#include "shell/Game.h"
#include "shell/menus/MainMenuDialog.h"
#include "shell/options/BindingButton.h"
#include "shell/options/ControlsDialog.h"
#include "shell/options/DiscardChangesDialog.h"
#include "tests/shell/BuiltSetGameTest.h"
#include "tests/support/VirtualJoystick.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
// Key codes as CKeyboardState takes them; the setting saved after rebinding shows kKeyA written as
// 30.
constexpr uint32_t kSpace = 57;
constexpr uint32_t kKeyA = 30;
constexpr uint32_t kKeyX = 45;

class ControlsDialogGameTest : public BuiltSetGameTest {
protected:
    // The game is destroyed while the force feedback registered by the test is still set, and the
    // base class tears down last.
    void TearDown() override {
        app.reset();
        SetForceFeedbackForTests(nullptr);
        BuiltSetGameTest::TearDown();
    }

    // The window must be active and the main menu closed before the first update. The forty frames
    // after the new game are run before the test checks IsPlaying.
    CGame* StartPlaying() {
        app = CreateGameOnRunningClock();
        CGame* game = RunningGame();
        game->SetWindowActive(true);
        CloseMainMenu();
        game->Update(kStep);
        game->StartNewGame(Difficulty::Normal, 0);
        (void)game->GetPlayfield()->OnKey(TypedKey::Space);
        Frames(40);
        return game;
    }
    // Each frame begins a mouse update before updating and drawing, so input given between frames
    // is seen by the next update.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            CMouse::Get().BeginUpdate();
            RunningGame()->Update(kStep);
            (void)RunningGame()->Draw();
        }
    }
    // Hover, press and release each get their own frame. For example, a rect spanning 100 to 200
    // across and 50 to 70 down is clicked at (150, 60).
    void ClickOn(const CJWindow* window) {
        const CRect& place = window->GetAbsoluteRect();
        CMouse::Get().OnMove((place.left + place.right) / 2, (place.top + place.bottom) / 2);
        Frames(1);
        CMouse::Get().OnButtonDown(platform::MouseButton::Left);
        Frames(1);
        CMouse::Get().OnButtonUp(platform::MouseButton::Left);
        Frames(1);
    }
    // Down and up are seen in separate updates, so a capture sees the press before the release.
    void TapKey(uint32_t code) {
        CKeyboardState::Get().OnKeyDown(code);
        Frames(1);
        CKeyboardState::Get().OnKeyUp(code);
        Frames(1);
    }
    // Whether a press of the key fires Shoot in the update that sees it.
    bool KeyShoots(uint32_t code) {
        CKeyboardState::Get().OnKeyDown(code);
        CMouse::Get().BeginUpdate();
        RunningGame()->Update(kStep);
        const bool fired = RunningGame()->GetPlayerControls(PlayerIndex::First)->IsActive(PlayerAction::Shoot);
        CKeyboardState::Get().OnKeyUp(code);
        // Two frames after the release let the game see the key go up, so the next call starts
        // with no key held.
        Frames(2);
        return fired;
    }
    CControlsDialog* OpenByF1() {
        CKeyboardState::Get().PutTypedChar(CodeOf(TypedKey::F1));
        Frames(2);
        // The cast yields null if the front child is not a controls dialog, which the tests assert
        // against.
        return dynamic_cast<CControlsDialog*>(RunningGame()->GetRootWindow()->GetFrontChild());
    }
    void Rebind(CControlsDialog* dialog, uint32_t key) {
        // The click starts a capture on Shoot's button and the tapped key ends it; the asserts
        // prove both steps.
        ClickOn(dialog->GetBindingButton(ActionIndex(PlayerAction::Shoot)));
        ASSERT_TRUE(dialog->GetBindingButton(0)->IsCapturing());
        TapKey(key);
        ASSERT_FALSE(dialog->GetBindingButton(0)->IsCapturing());
    }

    // Owns the running game; tests reset it to end a game.
    std::unique_ptr<CApplication> app;
};

TEST_F(ControlsDialogGameTest, AKeyReboundInPlayPlaysAndCancelBringsTheOldOneBack) {
    CGame* game = StartPlaying();
    ASSERT_TRUE(game->IsPlaying());
    CPlayerControls* controls = game->GetPlayerControls(PlayerIndex::First);
    // Space shoots before any change, so the later checks show the rebinding took effect.
    ASSERT_TRUE(KeyShoots(kSpace));

    CControlsDialog* dialog = OpenByF1();
    ASSERT_NE(dialog, nullptr);
    // The dialog edits the very CPlayerControls the game reads.
    EXPECT_EQ(dialog->GetControls(), controls);
    Rebind(dialog, kKeyA);
    ClickOn(dialog->GetOkButton());
    EXPECT_FALSE(IsControlsDialogOpen());
    EXPECT_EQ(game->GetRootWindow()->CountChildren(), 0);
    EXPECT_TRUE(KeyShoots(kKeyA));
    EXPECT_FALSE(KeyShoots(kSpace));
    char saved[64] = "";
    ReadIniString(SettingsLocation.fileName, "NO JOYSTICK Control Configuration", "General Shoot", saved, sizeof saved);
    // OK saved key 30, modifier 0, then the joystick and mouse masks, under the section used when
    // no joystick is chosen.
    EXPECT_STREQ(saved, "30,0,1,1");

    dialog = OpenByF1();
    ASSERT_NE(dialog, nullptr);
    Rebind(dialog, kKeyX);
    ClickOn(dialog->GetCancelButton());
    // With a binding changed, CANCEL does not close; it opens the discard question.
    auto* question = dynamic_cast<CDiscardChangesDialog*>(dialog->GetDiscardQuestion());
    ASSERT_NE(question, nullptr);
    // F1 while it asks opens nothing more.
    CKeyboardState::Get().PutTypedChar(CodeOf(TypedKey::F1));
    Frames(2);
    // Two children: the dialog and its question.
    EXPECT_EQ(game->GetRootWindow()->CountChildren(), 2);
    ClickOn(question->GetYesButton());
    EXPECT_FALSE(IsControlsDialogOpen());
    EXPECT_EQ(game->GetRootWindow()->CountChildren(), 0);
    // Yes went back to the bindings as they stood when this dialog opened, so A, saved by the
    // first dialog, still shoots.
    EXPECT_TRUE(KeyShoots(kKeyA));
    EXPECT_FALSE(KeyShoots(kKeyX));
}

// A rumble device the test can look at.
class CountingRumble : public platform::ForceDevice {
public:
    // Hands out effect ids 0, 1, 2 in turn; GetEffectStatus always reports not playing.
    int CreateEffect(float, uint32_t) override { return effects++; }
    void DestroyEffect(int) override {}
    bool StartEffect(int, int) override { return true; }
    bool StopEffect(int) override { return true; }
    bool GetEffectStatus(int, bool& playing) override {
        playing = false;
        return true;
    }
    int effects = 0;
};

TEST_F(ControlsDialogGameTest, ForceFeedbackStartsByThePlayersJoystickAndItsKey) {
    testenv::WriteFile(CForceFeedback::kProjectFile, "No Effect\t0\t1\n");
    // Initialize needs the effects file written above for IsAvailable to hold.
    CForceFeedback feedback(nullptr, std::make_unique<CountingRumble>());
    feedback.Initialize();
    ASSERT_TRUE(feedback.IsAvailable());
    SetForceFeedbackForTests(&feedback);
    VirtualJoystick pad("Arcade Stick");
    ASSERT_TRUE(pad.ok());
    struct Case {
        int joystick;  // -1: none
        int key;       // -1: not written
        bool enabled;
    };
    // The mouse has no force feedback here; the pad's key decides, 1 when missing.
    const Case cases[] = {
        {-1, -1, false}, {-1, 1, false}, {pad.index, -1, true}, {pad.index, 0, false}, {pad.index, 1, true}};
    // The cases share one settings file in order: the pad's key is first written in the fourth
    // case, so the third sees it missing and the default 1 turns feedback on. The mouse's key set
    // to 1 in the second case still leaves feedback off.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.joystick << " " << c.key);
        // The stored number is the device plus one: -1 becomes 0, and pad index n becomes n + 1.
        WriteIniInt(SettingsLocation.fileName, "Options", "Controler ID Number", c.joystick + 1);
        const CString key = ForceFeedbackKey(c.joystick);
        if (c.key >= 0) {
            WriteIniInt(SettingsLocation.fileName, "Options", key.GetText(), c.key);
        }
        // Feedback is first set the opposite way, so the expectation proves that starting the game
        // set it.
        feedback.SetEnabled(!c.enabled);
        app = CreateGameOnRunningClock();
        EXPECT_EQ(feedback.IsEnabled(), c.enabled);
        app.reset();
    }
}

}  // namespace
