// A fixture for tests that run the game object on a copy of the built sample set: a 16-bit full-screen
// headless display, the game window active, no mouse button held, the pointer in the corner. What a
// game leaves in the process (the menu toy's remembered edge among it) is forgotten when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/app/GameWindow.h"
#include "engine/core/CommandLine.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/input/Mouse.h"
#include "game/GameInterface.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "shell/Game.h"
#include "shell/menus/GameMenuBalls.h"
#include "tests/support/BuiltSet.h"
#include "tests/support/RunningClock.h"
#include "tests/support/TestEnvironment.h"

// The game object the entry made, as the game layer knows it; null when none runs.
inline CGame* RunningGame() { return dynamic_cast<CGame*>(GetGameInterface()); }

// The game as the entry starts it, loaded and in the main menu. The start shows the logo and the
// splash for their minimum times and fades them: that passes on a driven clock running from the real
// tick, a frame's time a step, tens of times as fast as the real one. The real clock then takes over
// again, behind the driven one by what the start gained (a minute or so), so a time the start keeps
// (the next joystick check) lies that much later.
inline std::unique_ptr<CApplication> CreateGameOnRunningClock() {
    const testenv::RunningClock clock(platform::TickCount(), 16);
    return CreateGame();
}

class BuiltSetGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testenv::CopyBuiltSet(setCaches));
        platform::Display::ResetTestHooks();
        SetScreenFullScreenForTesting(true);
        SetCommandLine("/ScreenBitDepth 16");
        SetGameWindowState(true, false);
        CMouse::Get().ForgetButtons();
        // The pointer where a fresh process has it: the ship follows it, so a place an earlier test
        // left it in would move the ship of every game here.
        CMouse::Get().OnMove(0, 0);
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
