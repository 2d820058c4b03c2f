// The game's default player controls on a fresh settings file, on the joystick models the game
// knows (SDL virtual joysticks) and under bindings saved in the settings file.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Settings.h"
#include "engine/input/Joystick.h"
#include "engine/input/PlayerControls.h"
#include "platform/Clock.h"
#include "shell/options/DefaultPlayerControls.h"
#include "tests/support/VirtualJoystick.h"

namespace {

struct Binding {
    int32_t key;
    uint32_t joystickMask;
    uint32_t mouseMask;
    bool operator==(const Binding&) const = default;
};

// Reads one action's binding as the triple that Binding compares, and adds a test failure if the
// action has a modifier, so every comparison through it also checks the modifier is 0. For
// example, player one's Shoot on a fresh file gives {57, 1, 1}.
Binding BindingOf(const CPlayerControls& controls, uint32_t action) {
    const CPlayerControls::Action& a = controls.GetAction(action);
    EXPECT_EQ(a.modifier, 0);
    return {a.key, a.joystickMask, a.mouse.ToStored()};
}

// Player 0 uses the key "Controler ID Number" and the others use "Player N Controler ID Number"
// with N = playerIndex + 1. The value stored is id + 1, so playerIndex 1 with id 2 writes "Player
// 2 Controler ID Number=3", and id -1 writes 0, the value a fresh file holds for no joystick.
void SelectJoystick(int playerIndex, int id) {
    const std::string key =
        playerIndex == 0 ? "Controler ID Number" : "Player " + std::to_string(playerIndex + 1) + " Controler ID Number";
    WriteIniInt(SettingsLocation.fileName, "Options", key.c_str(), id + 1);
}

class DefaultControlsJoystickTest : public ::testing::Test {
protected:
    // Each test runs on the driven clock, which TearDown releases again so no test leaves it held
    // for the next.
    void SetUp() override { platform::DriveClock(1000, 1000); }
    void TearDown() override { platform::ReleaseClock(); }
};

TEST_F(DefaultControlsJoystickTest, TheActionsAndEachPlayersDefaults) {
    const auto first = CreateDefaultPlayerControls(PlayerIndex::First);
    // A fresh settings file selects no joystick, so the controls have none.
    EXPECT_EQ(first->GetJoystick(), nullptr);
    EXPECT_STREQ(first->GetActionGroup(0), "General");
    EXPECT_STREQ(first->GetActionName(0), "Shoot");
    EXPECT_STREQ(first->GetActionName(1), "Timeout");
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(first->GetAction(i).repeatMode, CPlayerControls::kOnce);
        EXPECT_EQ(first->GetAction(i).repeatInterval, 250);
        EXPECT_EQ(first->GetAction(i).pressInterval, 0);
    }
    // Only player one has mouse buttons and a Timeout binding; players two and three differ only
    // in their Shoot key and leave Timeout unbound.
    EXPECT_EQ(BindingOf(*first, 0), (Binding{57, 1, 1}));
    EXPECT_EQ(BindingOf(*first, 1), (Binding{69, 256, 2}));
    EXPECT_EQ(BindingOf(*CreateDefaultPlayerControls(PlayerIndex::Second), 0), (Binding{76, 1, 0}));
    EXPECT_EQ(BindingOf(*CreateDefaultPlayerControls(PlayerIndex::Second), 1), (Binding{0, 0, 0}));
    EXPECT_EQ(BindingOf(*CreateDefaultPlayerControls(PlayerIndex::Third), 0), (Binding{29, 1, 0}));
    EXPECT_EQ(BindingOf(*CreateDefaultPlayerControls(PlayerIndex::Third), 1), (Binding{0, 0, 0}));
}

TEST_F(DefaultControlsJoystickTest, KnownModelsGetTheirButtonMasks) {
    struct Case {
        const char* name;
        int player;
        uint32_t shoot, timeout;
    };
    const Case cases[] = {
        {"Microsoft Sidewinder 3D Pro", 0, 1, 64},
        {"Microsoft Sidewinder Game Pad", 0, 128, 256},
        {"microsoft sidewinder game pad", 0, 128, 256},
        {"INTERACT PC ProgramPad", 1, 16, 0},
        {"Logitech WingMan Warrior", 2, 1, 4},
        {"Spacetec SpaceOrb 360", 0, 1, 0},
        {"Arcade Stick", 0, 1, 256},  // unknown: the default masks
        {"Arcade Stick", 1, 1, 0},
    };
    // Each case makes its own virtual joystick, selects it for the case's player and builds that
    // player's controls. The lowercase row shows the model's name is matched regardless of case.
    // The unknown "Arcade Stick" gets the same masks as no joystick: 1 and 256 for player one, 1
    // and 0 for player two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualJoystick pad(c.name);
        ASSERT_TRUE(pad.ok());
        SelectJoystick(c.player, pad.index);
        const auto controls = CreateDefaultPlayerControls(static_cast<PlayerIndex>(c.player));
        ASSERT_NE(controls->GetJoystick(), nullptr);
        EXPECT_STREQ(controls->GetJoystick()->GetName().GetText(), c.name);
        EXPECT_EQ(controls->GetAction(0).joystickMask, c.shoot);
        EXPECT_EQ(controls->GetAction(1).joystickMask, c.timeout);
        // The model's masks are the defaults the controls dialog restores.
        controls->SetJoystickBinding(0, 2);
        controls->RestoreDefaults();
        EXPECT_EQ(controls->GetAction(0).joystickMask, c.shoot);
        // Writing -1 stores 0 and deselects the joystick, so the next case starts from no
        // selection.
        SelectJoystick(c.player, -1);
    }
}

TEST_F(DefaultControlsJoystickTest, SavedBindingsWinOverEveryDefault) {
    VirtualJoystick pad("Microsoft Sidewinder Game Pad");
    ASSERT_TRUE(pad.ok());
    SelectJoystick(0, pad.index);
    // The section name is the joystick's name followed by " Control Configuration". The value's
    // fields are key, modifier, joystick mask and mouse, so 4 reads back as the middle button.
    WriteIniString(SettingsLocation.fileName, "Microsoft Sidewinder Game Pad Control Configuration", "General Shoot",
                   "44,42,2,4");
    const auto controls = CreateDefaultPlayerControls(PlayerIndex::First);
    const CPlayerControls::Action& shoot = controls->GetAction(0);
    EXPECT_EQ(shoot.key, 44);
    EXPECT_EQ(shoot.modifier, 42);
    EXPECT_EQ(shoot.joystickMask, 2u);
    EXPECT_EQ(shoot.mouse, platform::MouseButton::Middle);
    // Timeout has no saved entry, so it keeps this model's mask 256 and mouse 2.
    EXPECT_EQ(BindingOf(*controls, 1), (Binding{69, 256, 2}));  // a missing key keeps its binding
    controls->RestoreDefaults();
    // Restoring ignores the saved entry and gives key 57 and mouse 1 with this model's Shoot mask
    // 128.
    EXPECT_EQ(BindingOf(*controls, 0), (Binding{57, 128, 1}));

    // Player 2's saved Timeout under its own section.
    WriteIniString(SettingsLocation.fileName, "Player 2 NO JOYSTICK Control Configuration", "General Timeout",
                   "25,0,0,0");
    // Player 2 has no joystick selected, so its saved Timeout is read from the "Player 2 NO
    // JOYSTICK" section.
    EXPECT_EQ(BindingOf(*CreateDefaultPlayerControls(PlayerIndex::Second), 1), (Binding{25, 0, 0}));
}

}  // namespace
