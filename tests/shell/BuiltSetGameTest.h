// A fixture for tests that run the game object on a copy of the built sample set: a 16-bit full-screen
// headless display, the game window active, no mouse button held. What a game leaves in the
// process (the menu toy's remembered edge among it) is forgotten when the test ends.
#pragma once

#include <gtest/gtest.h>

#include "engine/app/GameWindow.h"
#include "engine/core/CommandLine.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/input/Mouse.h"
#include "game/GameInterface.h"
#include "platform/Display.h"
#include "shell/Game.h"
#include "shell/menus/GameMenuBalls.h"
#include "tests/support/BuiltSet.h"
#include "tests/support/TestEnvironment.h"

// The game object the entry made, as the game layer knows it; null when none runs.
inline CGame* RunningGame() { return dynamic_cast<CGame*>(GetGameInterface()); }

class BuiltSetGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testenv::CopyBuiltSet(setCaches));
        platform::Display::ResetTestHooks();
        SetScreenFullScreenForTesting(true);
        SetCommandLine("/ScreenBitDepth 16");
        SetGameWindowState(true, false);
        CMouse::Get().ForgetButtons();
    }
    void TearDown() override {
        // The toy's globals outlive the game object: its polygons and ball sequence belong to the
        // game just ended, and the last edge the pointer touched would light up at the next game's
        // first completion.
        GetMenuBallToy() = MenuBallToy{};
        SetGameWindowState(false, false);
        SetCommandLine("");
    }

    // The caches a start writes come with the set; a test of what the first start writes goes without.
    testenv::SetCaches setCaches = testenv::SetCaches::OfAStart;
};
