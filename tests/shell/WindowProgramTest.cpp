// The game on a built set opens a skinned frame window with buttons on its root window, takes
// injected pointer and key input, and shows the window on the screen.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/GameWindow.h"
#include "engine/core/CommandLine.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JFrameWindow.h"
#include "engine/ui/ScreenWindow.h"
#include "engine/ui/SkinTheme.h"
#include "engine/ui/WindowToolkit.h"
#include "platform/Display.h"
#include "shell/Game.h"
#include "tests/shell/BuiltSetGameTest.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentBuilder.h"

namespace {

struct CCounter {
    int runs = 0;
    void Run() { ++runs; }
};

uint32_t PresentedAt(int x, int y) {
    const platform::PresentedPicture picture = platform::Display::Current()->ReadPresentedPixels();
    return picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)];
}

class WindowProgramTest : public BuiltSetGameTest {
protected:
    void SetUp() override {
        BuiltSetGameTest::SetUp();
        CScreenWindow::ResetButtonMask();
    }

    // One update as the frame driver runs it, then a draw.
    void Step(CGame& game) {
        CMouse::Get().BeginUpdate();
        game.Update(1.0f / 60.0f);
        (void)game.Draw();
    }
};

TEST_F(WindowProgramTest, SkinnedFrameWindowTakesInjectedInputAndShows) {
    auto game = std::make_unique<CGame>(nullptr);
    game->Load(nullptr);
    game->SetWindowActive(true);
    CScreenWindow* root = game->GetRootWindow();
    ASSERT_NE(root, nullptr);
    CSkinTheme* skin = GetSkinThemeList().GetItemByName("Caromble");
    EXPECT_EQ(GetDefaultTheme(), skin);
    EXPECT_EQ(root->GetTheme(), skin);

    // The load ends with a half-second fade-in.
    for (int i = 0; i < 40; ++i) {
        Step(*game);
    }

    CCounter play;
    CCounter quit;
    auto frameOwner = std::make_unique<CJFrameWindow>(nullptr, "Options");
    CJFrameWindow* frame = frameOwner.get();
    EXPECT_EQ(frame->GetTheme(), skin);
    frame->SetSize(300, 160);
    auto ownedPlayButton = std::make_unique<CJButton>(frame, "&Play");
    auto* playButton = ownedPlayButton.get();
    playButton->SetCallback(std::make_unique<CJMethodCallback<CCounter>>(&play, &CCounter::Run));
    frame->AddChild(std::move(ownedPlayButton), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    auto ownedQuitButton = std::make_unique<CJButton>(frame, "&Quit");
    auto* quitButton = ownedQuitButton.get();
    quitButton->SetCallback(std::make_unique<CJMethodCallback<CCounter>>(&quit, &CCounter::Run));
    frame->AddChild(std::move(ownedQuitButton), Place::BelowPrevious, nullptr, kDefaultGap, kDefaultGap,
                    PlaceFlags::None);
    EXPECT_EQ(game->OpenPopup(std::move(frameOwner), Place::Centered), frame);
    EXPECT_TRUE(game->RootWindowHasChildren());
    Step(*game);

    // A click on the first button through the injected pointer.
    const CRect target = playButton->GetAbsoluteRect();
    CMouse::Get().OnMove(target.left + 4, target.top + 4);
    Step(*game);
    CMouse::Get().OnButtonDown(platform::MouseButton::Left);
    Step(*game);
    CMouse::Get().OnButtonUp(platform::MouseButton::Left);
    Step(*game);
    EXPECT_EQ(play.runs, 1);
    // A tap pressed and released between two updates clicks it as well.
    CMouse::Get().OnButtonDown(platform::MouseButton::Left);
    CMouse::Get().OnButtonUp(platform::MouseButton::Left);
    Step(*game);
    Step(*game);
    EXPECT_EQ(play.runs, 2);
    // Alt+Q reaches the second button through its accelerator.
    CKeyboardState::Get().OnKeyDown(56);
    CKeyboardState::Get().PutTypedChar('q');
    Step(*game);
    CKeyboardState::Get().OnKeyUp(56);
    EXPECT_EQ(quit.runs, 1);

    // The frame's skin shows where the window lies; outside it the screen stays black.
    const CRect shown = frame->GetAbsoluteRect();
    EXPECT_EQ(shown.Width(), 300);
    const uint32_t inside = PresentedAt(shown.left + 40, shown.bottom - 10);
    EXPECT_NE(inside & 0xFFFFFFu, 0u);
    EXPECT_EQ(PresentedAt(2, 2) & 0xFFFFFFu, 0u);
    // The button's own border differs from the window's background around it.
    EXPECT_NE(PresentedAt(target.left + 1, target.top + 1), PresentedAt(target.left - 3, target.top - 3));

    // Closing the window leaves the screen clear again.
    EXPECT_TRUE(frame->Close());
    EXPECT_FALSE(game->RootWindowHasChildren());
    Step(*game);
    Step(*game);
    Step(*game);
    EXPECT_EQ(PresentedAt(shown.left + 40, shown.bottom - 10) & 0xFFFFFFu, 0u);
    game.reset();
}

}  // namespace
