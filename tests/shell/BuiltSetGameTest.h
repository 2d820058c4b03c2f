// A fixture for tests that run the game object on a freshly built sample set: a 16-bit full-screen
// headless display, the game window active, no mouse button held.
#pragma once

#include <gtest/gtest.h>

#include "engine/app/GameWindow.h"
#include "engine/core/CommandLine.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/input/Mouse.h"
#include "platform/Display.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentBuilder.h"

class BuiltSetGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(content::BuildContent(testenv::TestFolder()).errors.empty());
        platform::Display::ResetTestHooks();
        SetScreenFullScreenForTesting(true);
        SetCommandLine("/ScreenBitDepth 16");
        SetGameWindowState(true, false);
        CMouse::Get().ForgetButtons();
    }
    void TearDown() override {
        SetGameWindowState(false, false);
        SetCommandLine("");
    }
};
