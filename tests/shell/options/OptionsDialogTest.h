// A fixture for the option dialogs: the game on a built set with the settings file the test
// writes, the pointer and keys injected between updates on the driven clocks, and the settings
// file read back as the game wrote it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/CommandLine.h"
#include "engine/core/Settings.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/ui/JWindow.h"
#include "engine/ui/ScreenWindow.h"
#include "platform/Clock.h"
#include "platform/SoundClock.h"
#include "shell/Game.h"
#include "tests/shell/BuiltSetGameTest.h"
#include "tests/support/TestEnvironment.h"

class OptionsDialogTest : public BuiltSetGameTest {
protected:
    static constexpr const char* kSettingsFile = "Caromble.CFG";

    void SetUp() override {
        BuiltSetGameTest::SetUp();
        CScreenWindow::ResetButtonMask();
        CKeyboardState::Get().ClearAll(true);
        platform::DriveClock(1000000, 1000000000);
        platform::DriveSoundClock();
    }
    void TearDown() override {
        game.reset();
        CMouse::Get().ForgetButtons();
        CKeyboardState::Get().ClearAll(true);
        platform::ReleaseSoundClock();
        platform::ReleaseClock();
        BuiltSetGameTest::TearDown();
    }

    // The settings file's whole text, before the game starts.
    static void WriteSettings(const std::string& options) {
        testenv::WriteFile(kSettingsFile, "[Options]\r\n" + options);
    }
    static std::string SettingsText() { return testenv::ReadFile(testenv::TestFolder() / kSettingsFile); }
    static std::string Setting(const char* key) {
        char text[64] = "(missing)";
        ReadIniString(SettingsLocation.fileName, "Options", key, text, sizeof text);
        return text;
    }

    // Steps after the menu opens until its buttons are home and flipped: the last one arrives after
    // 1.6 s and flips its panel in 20 updates. Their arrivals are heard and change the picture.
    static constexpr int kMenuSettleSteps = 130;

    // The game loaded and past its fade-in (which holds keys back), no menu open; the command line
    // as given.
    CGame* StartGame(const char* commandLine = "/ScreenBitDepth 16") {
        SetCommandLine(commandLine);
        game = std::make_unique<CGame>(nullptr);
        game->Load(nullptr);
        game->SetWindowActive(true);
        Steps(40);
        return game.get();
    }
    // The game goes as at the end of a run; the next StartGame starts it again in the same folder.
    void StopGame() { game.reset(); }

    // The dialog opened on the game's root, made with the arguments after its parent.
    template <typename Dialog, typename... Args>
    Dialog* Open(Args... args) {
        Dialog* dialog = game->OpenPopup(std::make_unique<Dialog>(nullptr, args...), Place::Centered);
        Step();
        return dialog;
    }

    // One update as the frame driver runs it, then a draw; the clocks move by one step.
    void Step() {
        platform::AdvanceCounter(1000000 / 60);
        CMouse::Get().BeginUpdate();
        game->Update(1.0f / 60.0f);
        (void)game->Draw();
        platform::AdvanceSoundClock(22050 / 60);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            Step();
        }
    }

    static CWindowPoint Centre(const CJWindow* window) {
        const CRect& r = window->GetAbsoluteRect();
        return CWindowPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void MoveTo(CWindowPoint point) {
        CMouse::Get().OnMove(point.x, point.y);
        Step();
    }
    void Press(CWindowPoint point) {
        MoveTo(point);
        CMouse::Get().OnButtonDown(platform::MouseButton::Left);
        Step();
    }
    void Release() {
        CMouse::Get().OnButtonUp(platform::MouseButton::Left);
        Step();
    }
    void Click(CWindowPoint point) {
        Press(point);
        Release();
    }
    void Click(const CJWindow* window) { Click(Centre(window)); }
    // A typed key (a typed code such as 12 for Right) reaching the window with the focus.
    void Type(uint32_t code) {
        CKeyboardState::Get().PutTypedChar(code);
        Step();
    }

    std::unique_ptr<CGame> game;
};
