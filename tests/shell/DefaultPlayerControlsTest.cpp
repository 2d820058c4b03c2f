// The game's default player controls on a fresh settings file.
#include <gtest/gtest.h>

#include "engine/input/PlayerControls.h"
#include "shell/DefaultPlayerControls.h"

namespace {

// Each player index gets its own default rows: player 0 has two actions with a key, a joystick
// mask and a mouse mask filled in and a once-only repeat mode, while player 1's second action is
// empty, with key 0 and no joystick mask.
TEST(DefaultPlayerControlsTest, FreshSettingsGiveEachPlayerItsRows) {
    const auto first = CreateDefaultPlayerControls(0);
    ASSERT_EQ(first->GetActionCount(), 2u);
    EXPECT_EQ(first->GetAction(0).key, 57);
    EXPECT_EQ(first->GetAction(0).joystickMask, 1u);
    EXPECT_EQ(first->GetAction(0).mouseMask, 1u);
    EXPECT_EQ(first->GetAction(0).repeatMode, CPlayerControls::kOnce);
    EXPECT_EQ(first->GetAction(1).key, 69);
    EXPECT_EQ(first->GetAction(1).joystickMask, 256u);
    EXPECT_EQ(first->GetAction(1).mouseMask, 2u);
    const auto second = CreateDefaultPlayerControls(1);
    // Player 1's first action takes no mouse button, unlike player 0's, which has mouse mask 1.
    EXPECT_EQ(second->GetAction(0).key, 76);
    EXPECT_EQ(second->GetAction(0).mouseMask, 0u);
    EXPECT_EQ(second->GetAction(1).key, 0);
    EXPECT_EQ(second->GetAction(1).joystickMask, 0u);
    const auto third = CreateDefaultPlayerControls(2);
    EXPECT_EQ(third->GetAction(0).key, 29);
}

}  // namespace
