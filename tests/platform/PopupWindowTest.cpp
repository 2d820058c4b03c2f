// The popup form of the window and the desktop's size.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/Desktop.h"
#include "platform/SdlWindow.h"
#include "platform/Window.h"

namespace {

class PopupWindowTest : public ::testing::Test {
protected:
    // Runs after each test so the next one starts with no window and with the real desktop size,
    // which a 0 by 0 override brings back.
    void TearDown() override {
        platform::DestroyGameWindow();
        platform::SetDesktopSizeForTesting(0, 0);
    }
};

TEST_F(PopupWindowTest, IsUndecoratedOnTopWithoutATaskBarEntryAndHiddenUntilPlaced) {
    ASSERT_TRUE(platform::CreatePopupWindow(""));
    SDL_Window* window = platform::GetSdlWindow();
    ASSERT_NE(window, nullptr);
    const Uint32 flags = SDL_GetWindowFlags(window);
    EXPECT_NE(flags & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_NE(flags & SDL_WINDOW_ALWAYS_ON_TOP, 0u);
    EXPECT_NE(flags & SDL_WINDOW_SKIP_TASKBAR, 0u);
    // The popup is hidden when created; placing it is what shows it.
    EXPECT_EQ(flags & SDL_WINDOW_SHOWN, 0u);

    // The fields are x, y, width and height, as the placement read back below confirms.
    platform::PlaceWindow({297, 194, 406, 311});
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN, 0u);
    platform::WindowPlacement placement;
    ASSERT_TRUE(platform::GetWindowPlacement(&placement));
    EXPECT_EQ(placement.x, 297);
    EXPECT_EQ(placement.y, 194);
    EXPECT_EQ(placement.width, 406);
    EXPECT_EQ(placement.height, 311);
}

TEST_F(PopupWindowTest, ThereIsOnlyOneWindow) {
    ASSERT_TRUE(platform::CreateGameWindow("Game"));
    // While a window is open, asking for a popup fails. Asking for the game window while the popup
    // exists returns true, but the popup stays borderless.
    EXPECT_FALSE(platform::CreatePopupWindow(""));
    platform::DestroyGameWindow();
    platform::WindowPlacement placement;
    // With no window there is no placement to read.
    EXPECT_FALSE(platform::GetWindowPlacement(&placement));
    ASSERT_TRUE(platform::CreatePopupWindow(""));
    EXPECT_TRUE(platform::CreateGameWindow("Game"));  // the existing window keeps its form
    EXPECT_NE(SDL_GetWindowFlags(platform::GetSdlWindow()) & SDL_WINDOW_BORDERLESS, 0u);
}

TEST_F(PopupWindowTest, PlacingKeepsSidesOfAtLeastOne) {
    ASSERT_TRUE(platform::CreatePopupWindow(""));
    // A width of 0 and a height of -5 both become 1, while the negative position is kept as given.
    platform::PlaceWindow({-20, -30, 0, -5});
    platform::WindowPlacement placement;
    ASSERT_TRUE(platform::GetWindowPlacement(&placement));
    EXPECT_EQ(placement.width, 1);
    EXPECT_EQ(placement.height, 1);
    EXPECT_EQ(placement.x, -20);
}

TEST_F(PopupWindowTest, TheDesktopSizeCanBeSetByTests) {
    ASSERT_TRUE(platform::CreatePopupWindow(""));
    const platform::DesktopSize real = platform::GetDesktopSize();
    EXPECT_GT(real.width, 0);
    EXPECT_GT(real.height, 0);
    platform::SetDesktopSizeForTesting(1000, 700);
    EXPECT_EQ(platform::GetDesktopSize().width, 1000);
    EXPECT_EQ(platform::GetDesktopSize().height, 700);
    // 0 by 0 drops the override, so the real size comes back.
    platform::SetDesktopSizeForTesting(0, 0);
    EXPECT_EQ(platform::GetDesktopSize().width, real.width);
}

}  // namespace
