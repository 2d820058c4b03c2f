// The game on a built set: clearing the last round of a set shows the completed-game picture with
// the player's texts, an injected key cuts its wait short, and the next frame drawn replaces it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/app/GameWindow.h"
#include "engine/core/CommandLine.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/input/TypedCodes.h"
#include "game/BrickAI.h"
#include "game/Playfield.h"
#include "game/RoundSet.h"
#include "game/Sprite.h"
#include "game/Stats.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Window.h"
#include "shell/Game.h"
#include "tests/shell/BuiltSetGameTest.h"
#include "tests/support/RunningClock.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentBuilder.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
// The picture is a 400x240 panel, centred on the 640x480 screen.
constexpr int kLeft = 120;
constexpr int kTop = 120;
// The key comes this many ticks after the frame began, long after the picture's fade-in.
constexpr uint32_t kKeyAfter = 5000;

uint32_t PixelAt(const platform::PresentedPicture& picture, int x, int y) {
    return picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)];
}

uint32_t PresentedAt(int x, int y) { return PixelAt(platform::Display::Current()->ReadPresentedPixels(), x, y); }

bool IsPanelColour(uint32_t argb) {
    const int r = static_cast<int>((argb >> 16) & 0xFF);
    const int g = static_cast<int>((argb >> 8) & 0xFF);
    const int b = static_cast<int>(argb & 0xFF);
    return std::abs(r - 10) <= 8 && std::abs(g - 40) <= 8 && std::abs(b - 110) <= 8;
}

// Destroys every brick that keeps the round from being complete.
void ClearRound(CPlayfield* field) {
    for (CSprite* s = field->bricks.GetHead(); s != nullptr; s = s->GetNext()) {
        CBrickAI* ai = CBrickAI::Of(s);
        if (ai != nullptr && ai->MustBeDestroyed() && (s->flags & CSprite::kDead) == 0) {
            ai->Destroy(s, false, 0.0f);
        }
    }
}

using CompletedGameTest = BuiltSetGameTest;

TEST_F(CompletedGameTest, LastRoundShowsThePictureUntilAKey) {
    auto game = std::make_unique<CGame>(nullptr);
    game->Load(nullptr);
    game->SetWindowActive(true);
    CPlayfield* field = game->GetPlayfield();
    ASSERT_NE(field, nullptr);
    field->StartNewGame(0, 2, false);
    field->StartRound(GetTotalRounds() - 1);
    (void)field->OnKey(TypedKey::Space);
    ClearRound(field);

    // Each frame runs with the clock moving and a key due well after the frame began, so only the
    // frame that shows the picture sees it.
    testenv::RunningClock clock;
    clock.Hold();
    uint32_t waited = 0;
    for (int i = 0; i < 1000 && !field->IsGameOver(); ++i) {
        const uint32_t before = platform::TickCount();
        clock.Cancel();
        clock.PostAt(before + kKeyAfter, testenv::SpaceKeyDown());
        clock.Release();
        field->Update(kStep);
        clock.Hold();
        waited = platform::TickCount() - before;
    }
    clock.Cancel();
    clock.Release();
    ASSERT_TRUE(field->IsGameOver());
    // Far short of the picture's 30 s: the key ended the wait, and the wait took the key.
    EXPECT_GE(waited, kKeyAfter);
    EXPECT_LT(waited, kKeyAfter + 1000);
    EXPECT_EQ(CKeyboardState::Get().TakePressedKey(), 0u);

    // The panel is on the screen, with the texts drawn over its top.
    EXPECT_TRUE(IsPanelColour(PresentedAt(kLeft + 10, kTop + 230)));
    EXPECT_EQ(PresentedAt(kLeft - 1, kTop + 230), 0xFF000000u);
    const platform::PresentedPicture picture = platform::Display::Current()->ReadPresentedPixels();
    int textPixels = 0;
    for (int y = kTop + 20; y < kTop + 70; ++y) {
        for (int x = kLeft + 10; x < kLeft + 390; ++x) {
            textPixels += IsPanelColour(PixelAt(picture, x, y)) ? 0 : 1;
        }
    }
    EXPECT_GT(textPixels, 50);

    // The game is filed in the next frame, and the next frame drawn covers the picture.
    field->Update(kStep);
    EXPECT_FALSE(field->IsGameOver());
    EXPECT_EQ(GetStats()->GetCurrentPlayer()->GetGameCount(), 1u);
    (void)game->Draw();
    EXPECT_FALSE(IsPanelColour(PresentedAt(kLeft + 10, kTop + 230)));
}

}  // namespace
