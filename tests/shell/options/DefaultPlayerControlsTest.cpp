// The game's default player controls on a fresh settings file.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Settings.h"
#include "engine/input/PlayerControls.h"
#include "shell/options/DefaultPlayerControls.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Reads each player's defaults field by field on a fresh file; only player one's actions carry
// mouse buttons.
TEST(DefaultPlayerControlsTest, FreshSettingsGiveEachPlayerItsRows) {
    const auto first = CreateDefaultPlayerControls(PlayerIndex::First);
    // Every player has exactly two actions, Shoot at 0 and Timeout at 1.
    ASSERT_EQ(first->GetActionCount(), 2u);
    EXPECT_EQ(first->GetAction(0).key, 57);
    EXPECT_EQ(first->GetAction(0).joystickMask, 1u);
    EXPECT_EQ(first->GetAction(0).mouse, platform::MouseButton::Left);
    EXPECT_EQ(first->GetAction(0).repeatMode, CPlayerControls::kOnce);
    EXPECT_EQ(first->GetAction(1).key, 69);
    EXPECT_EQ(first->GetAction(1).joystickMask, 256u);
    EXPECT_EQ(first->GetAction(1).mouse, platform::MouseButton::Right);
    const auto second = CreateDefaultPlayerControls(PlayerIndex::Second);
    EXPECT_EQ(second->GetAction(0).key, 76);
    // Player two's Shoot has no mouse button, and its Timeout has no key or joystick mask.
    EXPECT_TRUE(second->GetAction(0).mouse.IsEmpty());
    EXPECT_EQ(second->GetAction(1).key, 0);
    EXPECT_EQ(second->GetAction(1).joystickMask, 0u);
    const auto third = CreateDefaultPlayerControls(PlayerIndex::Third);
    EXPECT_EQ(third->GetAction(0).key, 29);
}

// The settings file keeps bindings by key number: the defaults are written as these numbers.
TEST(DefaultPlayerControlsTest, TheDefaultsAreStoredByTheirKeyNumbers) {
    // The current file name is kept so it can be restored at the end and later tests go on using
    // their own settings file.
    const std::string previous = SettingsLocation.fileName;
    SetSettingsFileName(".\\Defaults.CFG");
    for (PlayerIndex player : {PlayerIndex::First, PlayerIndex::Second, PlayerIndex::Third}) {
        // Each save writes the player's controller ID of 0 under [Options] and its bindings under
        // its own no-joystick section, in the loop's player order.
        CreateDefaultPlayerControls(player)->SaveBindings(nullptr);
    }
    // Each value reads key, modifier, joystick mask, mouse, so "57,0,1,1" is Shoot on key 57 with
    // no modifier, joystick mask 1 and mouse 1.
    EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / "Defaults.CFG"),
              "[Options]\r\n"
              "Controler ID Number=0\r\n"
              "Player 2 Controler ID Number=0\r\n"
              "Player 3 Controler ID Number=0\r\n"
              "\r\n"
              "[NO JOYSTICK Control Configuration]\r\n"
              "General Shoot=57,0,1,1\r\n"
              "General Timeout=69,0,256,2\r\n"
              "\r\n"
              "[Player 2 NO JOYSTICK Control Configuration]\r\n"
              "General Shoot=76,0,1,0\r\n"
              "General Timeout=0,0,0,0\r\n"
              "\r\n"
              "[Player 3 NO JOYSTICK Control Configuration]\r\n"
              "General Shoot=29,0,1,0\r\n"
              "General Timeout=0,0,0,0\r\n");
    SetSettingsFileName(previous.c_str());
}

}  // namespace
