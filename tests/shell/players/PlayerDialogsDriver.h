// A fixture for the player and new-game dialogs on a built set: the game as the entry starts it,
// driven frame by frame on the driven clock with the mouse and keys injected as the window reports
// them, the presented picture read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/Application.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/input/TypedCodes.h"
#include "engine/ui/JWindow.h"
#include "engine/ui/ScreenWindow.h"
#include "game/Stats.h"
#include "platform/Display.h"
#include "shell/Game.h"
#include "shell/menus/MainMenuDialog.h"
#include "shell/players/PlayerDialogs.h"
#include "tests/shell/BuiltSetGameTest.h"

class PlayerDialogsDriver : public BuiltSetGameTest {
protected:
    static constexpr float kStep = 1.0f / 60.0f;

    void TearDown() override {
        app.reset();
        BuiltSetGameTest::TearDown();
    }

    // The game loaded, faded in, and the main menu open.
    CGame* Start() {
        app = CreateGameOnRunningClock();
        game = RunningGame();
        game->SetWindowActive(true);
        for (int i = 0; i < 600 && game->GetScreen()->GetFadeState() == CScreenFrame::kFadingIn; ++i) {
            Frames(1);
        }
        Frames(2);
        return game;
    }

    // The player selection as the main menu's play command opens it, in the menu's place.
    CSelectPlayerDialog* OpenSelectPlayer() {
        CMainMenuDialog* menu = GetOpenMainMenu();
        if (menu == nullptr) {
            ADD_FAILURE() << "no main menu";
            return nullptr;
        }
        menu->OpenSubDialog(std::make_unique<CSelectPlayerDialog>(nullptr, game), Place::Centered);
        Frames(2);
        return Front<CSelectPlayerDialog>();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            game->Update(kStep);
            (void)game->Draw();
        }
    }

    // The root's front window as the type, or null.
    template <typename T>
    T* Front() const {
        CJWindow* front = game->GetRootWindow()->GetFrontChild();
        return front != nullptr ? dynamic_cast<T*>(front) : nullptr;
    }

    // A left click in the middle of the window, pressed in one frame and released in the next.
    void Click(const CJWindow* window) {
        ASSERT_NE(window, nullptr);
        const CRect& place = window->GetAbsoluteRect();
        ClickAt((place.left + place.right) / 2, (place.top + place.bottom) / 2);
    }
    void ClickAt(int x, int y) {
        CMouse::Get().OnMove(x, y);
        CMouse::Get().OnButtonDown(platform::MouseButton::Left);
        Frames(1);
        CMouse::Get().OnButtonUp(platform::MouseButton::Left);
        Frames(1);
    }

    void Key(TypedKey key) {
        CKeyboardState::Get().PutTypedChar(static_cast<uint8_t>(CodeOf(key)));
        Frames(1);
    }
    void Type(const std::string& text) {
        for (char c : text) {
            CKeyboardState::Get().PutTypedChar(static_cast<uint8_t>(c));
        }
        Frames(1);
    }

    // The presented colour at a screen point (0xAARRGGBB).
    static uint32_t PresentedAt(int x, int y) {
        const platform::PresentedPicture picture = platform::Display::Current()->ReadPresentedPixels();
        return picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)];
    }
    // The sum of red, green and blue over the rectangle of the presented picture.
    static uint64_t Brightness(const CRect& area) {
        const platform::PresentedPicture picture = platform::Display::Current()->ReadPresentedPixels();
        uint64_t sum = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                const uint32_t argb =
                    picture
                        .pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)];
                sum += ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF);
            }
        }
        return sum;
    }

    // "Stats.dat" as a fresh start of the game reads it.
    static std::unique_ptr<CStats> StoredStats() {
        auto stored = std::make_unique<CStats>();
        stored->ResetProperties();
        stored->LoadStats();
        return stored;
    }

    std::unique_ptr<CApplication> app;
    CGame* game = nullptr;
};
