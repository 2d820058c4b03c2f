// Player controls: bindings in the settings file, the firing and repeat rules on the driven clock,
// conflicts, capture and the binding texts.
#include "engine/input/PlayerControls.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Settings.h"
#include "engine/input/Joystick.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "platform/Clock.h"
#include "tests/support/VirtualJoystick.h"

namespace {

constexpr int32_t kSpace = 57;
constexpr int32_t kKeyA = 30;
constexpr int32_t kKeyX = 45;
constexpr int32_t kLeftShift = 42;
constexpr int32_t kLeftControl = 29;

// The buffer starts empty; the tests compare against "" to show that a key was never written.
std::string ReadSetting(const char* section, const char* key) {
    char buffer[512] = "";
    ReadIniString(SettingsLocation.fileName, section, key, buffer, sizeof buffer);
    return buffer;
}

class PlayerControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Driven from 1000, so At can set exact times; the keyboard and mouse are shared by every
        // set and test, hence Reset at both ends.
        platform::DriveClock(1000, 1000);
        Reset();
    }
    void TearDown() override {
        Reset();
        platform::ReleaseClock();
    }
    static void Reset() {
        CKeyboardState::Get().ClearAll(true);
        CMouse& mouse = CMouse::Get();
        mouse.ForgetButtons();
        mouse.ForgetWheel();
    }
    // Sets the absolute counter, not a step from the last value.
    static void At(uint32_t ms) { platform::SetCounter(ms); }
    static void Press(int32_t key) { CKeyboardState::Get().OnKeyDown(static_cast<uint32_t>(key)); }
    static void Release(int32_t key) { CKeyboardState::Get().OnKeyUp(static_cast<uint32_t>(key)); }
    // The game's two actions with Shoot on Space, joystick button 1 and the left mouse button.
    static void DefineGameActions(CPlayerControls& controls) {
        // The two numbers after the kind are the repeat and press intervals in milliseconds, as
        // the timing tests use them.
        controls.DefineAction(0, "General", "Shoot", CPlayerControls::kOnce, 0, 0, 0);
        controls.DefineAction(1, "General", "Timeout", CPlayerControls::kOnce, 0, 0, 0);
        // Arguments are key, modifier, joystick button mask and mouse inputs.
        controls.SetBinding(0, kSpace, 0, 1, platform::MouseButton::Left);
        controls.SetBinding(1, 25, 0, 0, {});
    }
    static bool Fires(CPlayerControls& controls, uint32_t ms, uint32_t action = 0) {
        At(ms);
        // Update(false) is an update with no window open; the result is whether the action fired
        // in it.
        controls.Update(false);
        return controls.GetCurrentActions().IsSet(action);
    }
};

TEST_F(PlayerControlsTest, FreshSettingsAndTheFirstSave) {
    CPlayerControls controls(true, 0, -1, 2);
    // A fresh set writes its joystick id plus one, so -1, no joystick, is stored as "0".
    EXPECT_EQ(ReadSetting("Options", "Controler ID Number"), "0");
    EXPECT_EQ(controls.GetJoystick(), nullptr);
    EXPECT_EQ(controls.GetJoystickId(), -1);
    EXPECT_STREQ(controls.GetDeviceName().GetText(), "NO JOYSTICK");
    DefineGameActions(controls);
    controls.SaveBindings(nullptr);
    // Saved as key, modifier, joystick mask and mouse under the device's section; the left button
    // is stored as 1.
    EXPECT_EQ(ReadSetting("NO JOYSTICK Control Configuration", "General Shoot"), "57,0,1,1");
    EXPECT_EQ(ReadSetting("NO JOYSTICK Control Configuration", "General Timeout"), "25,0,0,0");
}

// Stored ids are the id plus one; a hostile number at either end of the int range means no joystick
// or the highest id, never an overflow.
TEST_F(PlayerControlsTest, StoredJoystickIdsAreHeldToTheirRange) {
    const struct {
        const char* stored;
        int id;
        const char* writtenBack;
    } cases[] = {
        {"-2147483648", -1, "0"},
        {"-3", -1, "0"},
        {"2147483647", 2147483646, "2147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteIniString(SettingsLocation.fileName, "Options", "Controler ID Number", c.stored);
        CPlayerControls controls(true, 0, -1, 2);
        EXPECT_EQ(controls.GetJoystickId(), c.id);
        EXPECT_EQ(ReadSetting("Options", "Controler ID Number"), c.writtenBack);
    }
    CPlayerControls controls(true, 0, -1, 2);
    // Selecting the largest id stores 2147483647 rather than an overflowed id plus one.
    controls.SelectJoystick(2147483647);
    EXPECT_EQ(ReadSetting("Options", "Controler ID Number"), "2147483647");
}

TEST_F(PlayerControlsTest, OtherPlayersAndJoysticksHaveTheirOwnKeys) {
    VirtualJoystick pad("Arcade Stick");
    ASSERT_TRUE(pad.ok());
    CPlayerControls controls(true, 1, pad.index, 2);
    // The second player, index 1, uses "Player 2 " keys and sections.
    EXPECT_EQ(ReadSetting("Options", "Player 2 Controler ID Number"), std::to_string(pad.index + 1));
    EXPECT_EQ(controls.GetJoystickId(), pad.index);
    DefineGameActions(controls);
    controls.SaveBindings(nullptr);
    EXPECT_EQ(ReadSetting("Player 2 Arcade Stick Control Configuration", "General Shoot"), "57,0,1,1");
    EXPECT_FALSE(controls.IsMouseAllowed());
    // A negative id selects no joystick and stores "0".
    controls.SelectJoystick(-7);
    EXPECT_EQ(controls.GetJoystickId(), -1);
    EXPECT_EQ(ReadSetting("Options", "Player 2 Controler ID Number"), "0");
}

TEST_F(PlayerControlsTest, LoadsWellFormedValuesAndBoundsTheRest) {
    struct Case {
        const char* value;
        int32_t key, modifier;
        uint32_t joystick, mouse;
    };
    // A value is read as four comma-separated integers. For 35, bit 32 is dropped and 1 + 2 are
    // kept, giving 3, while 16 and 4 survive in other rows; -2147483648 in the joystick field is
    // kept as the bit 0x80000000.
    const Case cases[] = {
        {"30,42,6,2", 30, 42, 6, 2},
        {" 44, 29,0, 16 ", 44, 29, 0, 16},
        {"44 ,29,0,16", 57, 0, 1, 1},  // a blank before a comma breaks the form
        {"9999,-5,0,0", 0, 0, 0, 0},   // codes outside 1..511 mean no key
        {"511,512,-2147483648,4", 511, 0, 0x80000000u, 4},
        {"30,0,0,35", 30, 0, 0, 3},  // mouse bits beyond the buttons and the wheel are dropped
        {"12,0,0", 57, 0, 1, 1},     // not four integers: unchanged
        {"abc", 57, 0, 1, 1},
        {"1,2,3,4,5", 57, 0, 1, 1},
        {"1,2,3,99999999999", 57, 0, 1, 1},
        {"1,,3,4", 57, 0, 1, 1},
        {"", 57, 0, 1, 1},
    };
    for (const Case& c : cases) {
        CPlayerControls controls(true, 0, -1, 2);
        DefineGameActions(controls);
        WriteIniString(SettingsLocation.fileName, "Custom", "General Shoot", c.value);
        controls.LoadBindings("Custom");
        const CPlayerControls::Action& shoot = controls.GetAction(0);
        EXPECT_EQ(shoot.key, c.key) << c.value;
        EXPECT_EQ(shoot.modifier, c.modifier) << c.value;
        EXPECT_EQ(shoot.joystickMask, c.joystick) << c.value;
        EXPECT_EQ(shoot.mouse.ToStored(), c.mouse) << c.value;
        // Loading takes a new snapshot, so freshly loaded bindings never differ from it.
        EXPECT_FALSE(controls.DiffersFromSnapshot());
    }
}

TEST_F(PlayerControlsTest, SavedBindingsLoadBack) {
    {
        CPlayerControls controls(true, 0, -1, 2);
        DefineGameActions(controls);
        controls.SetBinding(0, kKeyA, kLeftShift, 0x10000003u, {});
        controls.SaveBindings(nullptr);
    }
    CPlayerControls controls(true, 0, -1, 2);
    DefineGameActions(controls);
    // The Space binding from DefineGameActions becomes the defaults before the saved binding is
    // loaded over it.
    controls.StoreAsDefaults();
    controls.LoadBindings(nullptr);
    EXPECT_EQ(controls.GetAction(0).key, kKeyA);
    EXPECT_EQ(controls.GetAction(0).modifier, kLeftShift);
    EXPECT_EQ(controls.GetAction(0).joystickMask, 0x10000003u);
    controls.RestoreDefaults();
    EXPECT_EQ(controls.GetAction(0).key, kSpace);
    // The snapshot dates from the load, so the restored defaults differ from it until
    // RevertToSnapshot.
    EXPECT_TRUE(controls.DiffersFromSnapshot());
    controls.RevertToSnapshot();
    EXPECT_FALSE(controls.DiffersFromSnapshot());
}

TEST_F(PlayerControlsTest, UnconfigurableSetsTouchNoBindings) {
    CPlayerControls controls(false, 0, -1, 2);
    DefineGameActions(controls);
    controls.SaveBindings(nullptr);
    // A set made with false first writes nothing, so the read comes back empty.
    EXPECT_EQ(ReadSetting("NO JOYSTICK Control Configuration", "General Shoot"), "");
    EXPECT_FALSE(controls.IsMouseAllowed());
}

TEST_F(PlayerControlsTest, DeviceNamesASectionCannotHoldAreReplaced) {
    VirtualJoystick pad("Pad [v2]\nPro");
    ASSERT_TRUE(pad.ok());
    {
        CPlayerControls controls(true, 0, pad.index, 2);
        DefineGameActions(controls);
        // ']' becomes ')' and the line break a space, so the name can stand as a settings section.
        EXPECT_STREQ(controls.GetStandardSection().GetText(), "Pad [v2) Pro Control Configuration");
        controls.SetBinding(0, kKeyX, 0, 2, {});
        controls.SaveBindings(nullptr);
    }
    EXPECT_EQ(ReadSetting("Pad [v2) Pro Control Configuration", "General Shoot"), "45,0,2,0");
    CPlayerControls controls(true, 0, pad.index, 2);
    DefineGameActions(controls);
    controls.LoadBindings(nullptr);
    EXPECT_EQ(controls.GetAction(0).key, kKeyX);
}

TEST_F(PlayerControlsTest, OnceFiresOnThePressOnly) {
    CPlayerControls controls(true, 0, -1, 2);
    DefineGameActions(controls);
    Press(kSpace);
    EXPECT_TRUE(Fires(controls, 1000));
    // Holding the key fires nothing more, however long.
    EXPECT_FALSE(Fires(controls, 1016));
    EXPECT_FALSE(Fires(controls, 5000));
    Release(kSpace);
    EXPECT_FALSE(Fires(controls, 5016));
    Press(kSpace);
    EXPECT_TRUE(Fires(controls, 5032));
    // Released and pressed again between two updates: still held.
    Release(kSpace);
    Press(kSpace);
    EXPECT_FALSE(Fires(controls, 5048));
}

TEST_F(PlayerControlsTest, RepeatingFiresEveryIntervalWhileHeld) {
    CPlayerControls controls(true, 0, -1, 1);
    controls.DefineAction(0, "General", "Shoot", CPlayerControls::kRepeating, 250, 0, 0);
    controls.SetBinding(0, kSpace, 0, 0, {});
    Press(kSpace);
    EXPECT_TRUE(Fires(controls, 1000));
    // With a 250 ms repeat, 1250 is exactly 250 after the first fire and does not count, but 1260
    // does; the next fire then needs more than 250 after 1260, so 1510 fails and 1511 fires.
    EXPECT_FALSE(Fires(controls, 1200));
    EXPECT_FALSE(Fires(controls, 1250));
    EXPECT_TRUE(Fires(controls, 1260));
    EXPECT_FALSE(Fires(controls, 1510));
    EXPECT_TRUE(Fires(controls, 1511));
}

TEST_F(PlayerControlsTest, PressIntervalRefusesEarlyPresses) {
    CPlayerControls controls(true, 0, -1, 1);
    controls.DefineAction(0, "General", "Shoot", CPlayerControls::kOnce, 0, 500, 0);
    controls.SetBinding(0, kSpace, 0, 0, {});
    Press(kSpace);
    EXPECT_TRUE(Fires(controls, 1000));
    Release(kSpace);
    EXPECT_FALSE(Fires(controls, 1100));
    Press(kSpace);
    // The press at 1300 is 300 after the fire at 1000, inside the 500 ms press interval, so it is
    // refused; holding it past the interval does not fire it late, while a new press at 1800
    // fires.
    EXPECT_FALSE(Fires(controls, 1300));
    EXPECT_FALSE(Fires(controls, 1600));  // held past the interval
    Release(kSpace);
    EXPECT_FALSE(Fires(controls, 1700));
    Press(kSpace);
    EXPECT_TRUE(Fires(controls, 1800));
}

TEST_F(PlayerControlsTest, HeldFiresEveryUpdate) {
    CPlayerControls controls(true, 0, -1, 1);
    controls.DefineAction(0, "General", "Shoot", CPlayerControls::kHeld, 0, 10000, 0);
    controls.SetBinding(0, kSpace, 0, 0, {});
    Press(kSpace);
    for (uint32_t t = 1000; t < 1100; t += 16) {
        EXPECT_TRUE(Fires(controls, t)) << t;
    }
    Release(kSpace);
    EXPECT_FALSE(Fires(controls, 1200));
    Press(kSpace);
    // The 10000 ms press interval does not hold back a held action: the new press at 1216 fires.
    EXPECT_TRUE(Fires(controls, 1216));
}

TEST_F(PlayerControlsTest, TimingHoldsFromTickZeroAndAcrossTheWrap) {
    // 0xFFFFFF00 is 256 below the 32-bit wrap, so the later steps run on a wrapped counter and
    // must still be measured as elapsed time; start 0 shows that a press at tick zero fires.
    for (uint32_t start : {0u, 0xFFFFFF00u}) {
        CPlayerControls controls(true, 0, -1, 1);
        controls.DefineAction(0, "General", "Shoot", CPlayerControls::kRepeating, 250, 100, 0);
        controls.SetBinding(0, kSpace, 0, 0, {});
        Press(kSpace);
        EXPECT_TRUE(Fires(controls, start)) << start;
        EXPECT_FALSE(Fires(controls, start + 200)) << start;
        EXPECT_TRUE(Fires(controls, start + 251)) << start;  // past the wrap for the second start
        Release(kSpace);
        EXPECT_FALSE(Fires(controls, start + 260)) << start;
        Press(kSpace);
        // start + 360 is 109 after the repeat fire at start + 251, past the 100 ms press interval.
        EXPECT_TRUE(Fires(controls, start + 360)) << start;
        Release(kSpace);
        EXPECT_FALSE(Fires(controls, start + 400)) << start;
    }
}

TEST_F(PlayerControlsTest, KeyAndModifierConflicts) {
    CPlayerControls controls(true, 0, -1, 2);
    DefineGameActions(controls);
    controls.SetBinding(0, kKeyX, 0, 0, {});
    controls.SetBinding(1, kKeyX, kLeftControl, 0, {});
    Press(kKeyX);
    EXPECT_TRUE(Fires(controls, 1000, 0));
    // X alone fires Shoot only.
    EXPECT_FALSE(controls.GetCurrentActions().IsSet(1));
    Release(kKeyX);
    EXPECT_FALSE(Fires(controls, 1016, 0));
    Press(kLeftControl);
    Press(kKeyX);
    EXPECT_TRUE(Fires(controls, 1032, 1));
    // With Left Control held, the pair bound to Timeout fires instead of X alone.
    EXPECT_FALSE(controls.GetCurrentActions().IsSet(0));
    // Binding the same pair elsewhere takes it away from the first action.
    controls.SetBinding(0, kKeyX, kLeftControl, 0, {});
    EXPECT_EQ(controls.GetAction(1).key, 0);
    EXPECT_EQ(controls.GetAction(1).modifier, 0);
}

TEST_F(PlayerControlsTest, JoystickChordsWinOverTheirParts) {
    VirtualJoystick pad("Pad");
    ASSERT_TRUE(pad.ok());
    CPlayerControls controls(true, 0, pad.index, 2);
    DefineGameActions(controls);
    controls.SetBinding(0, 0, 0, 1, {});
    controls.SetBinding(1, 0, 0, 3, {});
    EXPECT_EQ(controls.GetAction(0).joystickMask, 1u);  // only an equal mask is taken away
    EXPECT_FALSE(Fires(controls, 1000));                // the first update opens the device anew
    pad.SetButton(0, true);
    EXPECT_TRUE(Fires(controls, 1016, 0));
    pad.SetButton(0, false);
    EXPECT_FALSE(Fires(controls, 1032, 0));
    pad.SetButton(0, true);
    pad.SetButton(1, true);
    // Buttons 0 and 1 make mask 3, so Timeout fires, and Shoot, bound to button 0 alone, does not.
    EXPECT_TRUE(Fires(controls, 1048, 1));
    EXPECT_FALSE(controls.GetCurrentActions().IsSet(0));
}

TEST_F(PlayerControlsTest, MouseButtonsAndWheel) {
    CPlayerControls controls(true, 0, -1, 2);
    DefineGameActions(controls);
    // Timeout now fires on the wheel up step alone.
    controls.SetBinding(1, 0, 0, 0, CPlayerControls::MouseInputs::WheelUp());
    CMouse& mouse = CMouse::Get();
    mouse.OnButtonDown(platform::MouseButton::Left);
    EXPECT_TRUE(Fires(controls, 1000, 0));
    mouse.OnButtonUp(platform::MouseButton::Left);
    // A little over a notch, as a fraction left by an earlier test does not matter then.
    mouse.OnWheel(130);
    // While a window is open the wheel stays for the windows and buttons fire nothing.
    At(1016);
    controls.Update(true);
    EXPECT_FALSE(controls.GetCurrentActions().IsSet(1));
    EXPECT_GT(mouse.GetWheel(), 1.0f);
    EXPECT_TRUE(Fires(controls, 1032, 1));
    // The update took one step of 120 and left about 10, under 0.2 of a step.
    EXPECT_LT(mouse.GetWheel(), 0.2f);
    // What remains of the wheel is too little for another step.
    EXPECT_FALSE(Fires(controls, 1048, 1));
    // -240 is two steps down; rebound to WheelDown, Timeout fires.
    mouse.OnWheel(-240);
    controls.SetBinding(1, 0, 0, 0, CPlayerControls::MouseInputs::WheelDown());
    EXPECT_TRUE(Fires(controls, 1064, 1));
}

// A tap pressed and released between two updates (a touchpad tap, a quick click) shoots once: the
// press counts in the next update, and only in that one.
TEST_F(PlayerControlsTest, ATapBetweenUpdatesShootsOnce) {
    CPlayerControls controls(true, 0, -1, 2);
    DefineGameActions(controls);
    CMouse& mouse = CMouse::Get();
    mouse.BeginUpdate();
    EXPECT_FALSE(Fires(controls, 1000));
    mouse.OnButtonDown(platform::MouseButton::Left);
    mouse.OnButtonUp(platform::MouseButton::Left);
    mouse.BeginUpdate();
    EXPECT_TRUE(Fires(controls, 1016));
    mouse.BeginUpdate();
    // The third update sees no press, since nothing happened since the second.
    EXPECT_FALSE(Fires(controls, 1032));
    // Two taps apart in time shoot twice.
    mouse.OnButtonDown(platform::MouseButton::Left);
    mouse.OnButtonUp(platform::MouseButton::Left);
    mouse.BeginUpdate();
    EXPECT_TRUE(Fires(controls, 1048));
}

TEST_F(PlayerControlsTest, LaterPlayersSeeOnlyKeysStillDown) {
    CPlayerControls first(true, 0, -1, 2);
    CPlayerControls second(true, 1, -1, 2);
    DefineGameActions(first);
    DefineGameActions(second);
    CMouse::Get().OnButtonDown(platform::MouseButton::Left);
    Press(kSpace);
    Release(kSpace);
    // Space was pressed and released before the update; the first set takes the press, but player
    // 2 sees only keys still down.
    EXPECT_TRUE(Fires(first, 1000));
    EXPECT_FALSE(Fires(second, 1000));  // no mouse for player 2 either
    CString text;
    second.DescribeBinding(0, &text);
    // Player 2 has no joystick and no mouse, so only the key is named.
    EXPECT_STREQ(text.GetText(), "Space");
}

TEST_F(PlayerControlsTest, CaptureOfAKeyChord) {
    CPlayerControls controls(true, 0, -1, 2);
    DefineGameActions(controls);
    bool cancelled = true;
    // The first call starts the capture, returns false and sets cancelled to false.
    EXPECT_FALSE(controls.CaptureBinding(0, &cancelled));
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(controls.IsCapturing());
    Press(kLeftShift);
    EXPECT_FALSE(controls.CaptureBinding(0, &cancelled));
    Press(kKeyA);
    EXPECT_FALSE(controls.CaptureBinding(0, &cancelled));
    Press(kKeyX);  // a third key is ignored
    EXPECT_FALSE(controls.CaptureBinding(0, &cancelled));
    Release(kLeftShift);
    Release(kKeyA);
    Release(kKeyX);
    // The capture ends once every key is released, keeping the first key as modifier and the
    // second as key.
    EXPECT_TRUE(controls.CaptureBinding(0, &cancelled));
    EXPECT_FALSE(controls.IsCapturing());
    const CPlayerControls::Action& shoot = controls.GetAction(0);
    EXPECT_EQ(shoot.modifier, kLeftShift);
    EXPECT_EQ(shoot.key, kKeyA);
    EXPECT_EQ(shoot.joystickMask, 1u);  // the other kinds stay
    EXPECT_EQ(shoot.mouse, platform::MouseButton::Left);
}

// The game updates every set before the dialog polls the capture: the other sets hold their update
// meanwhile, so the key pressed reaches the capture, and none of them fires on it.
TEST_F(PlayerControlsTest, OtherSetsHoldTheirUpdateWhileACaptureRuns) {
    CPlayerControls first(true, 0, -1, 2);
    DefineGameActions(first);
    CPlayerControls second(true, 1, -1, 2);
    DefineGameActions(second);
    second.SetBinding(0, kKeyA, 0, 0, {});
    bool cancelled = false;
    EXPECT_FALSE(first.CaptureBinding(1, &cancelled));
    Press(kKeyA);
    EXPECT_FALSE(Fires(first, 1000));
    EXPECT_FALSE(Fires(second, 1000));
    EXPECT_FALSE(first.CaptureBinding(1, &cancelled));
    Release(kKeyA);
    EXPECT_TRUE(first.CaptureBinding(1, &cancelled));
    EXPECT_EQ(first.GetAction(1).key, kKeyA);
    // Over: the sets play again. A capture cancelled from outside ends the hold too.
    Press(kKeyA);
    EXPECT_TRUE(Fires(second, 1100));
    Release(kKeyA);
    EXPECT_FALSE(Fires(second, 1150));
    // A new capture on Shoot, cancelled from outside, leaves its Space binding.
    EXPECT_FALSE(first.CaptureBinding(0, &cancelled));
    first.CancelCapture(0);
    EXPECT_FALSE(first.IsCapturing());
    EXPECT_EQ(first.GetAction(0).key, kSpace);
    Press(kKeyA);
    EXPECT_TRUE(Fires(second, 1200));
    Release(kKeyA);
    EXPECT_FALSE(Fires(second, 1250));
    {
        // A set destroyed in the middle of its capture ends the hold as well, as the next fire
        // shows.
        CPlayerControls gone(true, 2, -1, 2);
        DefineGameActions(gone);
        EXPECT_FALSE(gone.CaptureBinding(0, &cancelled));
    }
    Press(kKeyA);
    EXPECT_TRUE(Fires(second, 1300));
}

TEST_F(PlayerControlsTest, CaptureDeleteEscapeAndReservedKeys) {
    CPlayerControls controls(true, 0, -1, 2);
    DefineGameActions(controls);
    bool cancelled = false;
    EXPECT_FALSE(controls.CaptureBinding(0, &cancelled));
    Press(59);  // F1 is reserved
    EXPECT_FALSE(controls.CaptureBinding(0, &cancelled));
    Release(59);
    Press(1);
    // Escape, code 1, ends the capture as cancelled and keeps the binding.
    EXPECT_TRUE(controls.CaptureBinding(0, &cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(controls.GetAction(0).key, kSpace);
    Release(1);

    EXPECT_FALSE(controls.CaptureBinding(0, &cancelled));
    Press(339);
    // Delete ends the capture and clears the key, the joystick mask and the mouse inputs, without
    // counting as cancelled.
    EXPECT_TRUE(controls.CaptureBinding(0, &cancelled));
    EXPECT_FALSE(cancelled);
    const CPlayerControls::Action& shoot = controls.GetAction(0);
    EXPECT_EQ(shoot.key, 0);
    EXPECT_EQ(shoot.joystickMask, 0u);
    EXPECT_TRUE(shoot.mouse.IsEmpty());
}

TEST_F(PlayerControlsTest, CaptureOfMouseInputs) {
    CPlayerControls controls(true, 0, -1, 2);
    DefineGameActions(controls);
    CMouse& mouse = CMouse::Get();
    bool cancelled = false;
    EXPECT_FALSE(controls.CaptureBinding(0, &cancelled));
    mouse.OnButtonDown(platform::MouseButton::Right);
    EXPECT_FALSE(controls.CaptureBinding(0, &cancelled));
    mouse.OnButtonDown(platform::MouseButton::Middle);
    EXPECT_FALSE(controls.CaptureBinding(0, &cancelled));
    mouse.OnButtonUp(platform::MouseButton::Right);
    mouse.OnButtonUp(platform::MouseButton::Middle);
    // Both buttons held together are recorded as one chord once released; the key binding stays.
    EXPECT_TRUE(controls.CaptureBinding(0, &cancelled));
    EXPECT_EQ(controls.GetAction(0).mouse, platform::MouseButton::Right | platform::MouseButton::Middle);
    EXPECT_EQ(controls.GetAction(0).key, kSpace);
    CString text;
    controls.DescribeBinding(0, &text);
    // Right is Mouse Button 2 and middle is 3; the key part and the mouse part are joined by ", ".
    EXPECT_STREQ(text.GetText(), "Space, Mouse Button 2+Mouse Button 3");

    // A wheel step binds to an action that fires once.
    EXPECT_FALSE(controls.CaptureBinding(1, &cancelled));
    mouse.OnWheel(-120);
    EXPECT_FALSE(controls.CaptureBinding(1, &cancelled));
    // After the wheel step, the capture completes on the next call.
    EXPECT_TRUE(controls.CaptureBinding(1, &cancelled));
    EXPECT_EQ(controls.GetAction(1).mouse, CPlayerControls::MouseInputs::WheelDown());
}

TEST_F(PlayerControlsTest, CaptureOfJoystickButtonsLeavesTheStickOut) {
    VirtualJoystick pad("Pad");
    ASSERT_TRUE(pad.ok());
    CPlayerControls controls(true, 0, pad.index, 2);
    DefineGameActions(controls);
    // This update opens the device, so the capture sees the pad from its start.
    controls.Update(false);
    bool cancelled = false;
    EXPECT_FALSE(controls.CaptureBinding(0, &cancelled));
    pad.SetAxis(0, 32767);
    pad.SetButton(3, true);
    EXPECT_FALSE(controls.CaptureBinding(0, &cancelled));
    pad.SetButton(3, false);
    pad.SetAxis(0, 0);
    EXPECT_TRUE(controls.CaptureBinding(0, &cancelled));
    // Only button 3, bit 8, is stored; the stick's move to the right is left out.
    EXPECT_EQ(controls.GetAction(0).joystickMask, 8u);
    CString text;
    controls.DescribeBinding(0, &text);
    EXPECT_STREQ(text.GetText(), "Space, Joy Button 4, Mouse Button 1");
}

TEST_F(PlayerControlsTest, DescribesKeysWithModifiers) {
    CPlayerControls controls(true, 0, -1, 2);
    DefineGameActions(controls);
    controls.SetBinding(0, kKeyA, 285, 0, CPlayerControls::MouseInputs::WheelUp() | platform::MouseButton::Left);
    CString text;
    controls.DescribeBinding(0, &text);
    // The modifier comes before the key, and the wheel after the button.
    EXPECT_STREQ(text.GetText(), "Right Ctrl+A, Mouse Button 1+Wheel Up");
    controls.SetBinding(0, 0, 0, 0, {});
    controls.DescribeBinding(0, &text);
    // A binding with nothing set is described as empty.
    EXPECT_STREQ(text.GetText(), "");
    EXPECT_STREQ(controls.GetActionName(1), "Timeout");
    EXPECT_STREQ(controls.GetActionGroup(1), "General");
}

TEST_F(PlayerControlsTest, ANewDeviceUnderTheSameIdSwapsTheBindings) {
    auto first = std::make_unique<VirtualJoystick>("First Pad");
    ASSERT_TRUE(first->ok());
    const int id = first->index;
    CPlayerControls controls(true, 0, id, 2);
    DefineGameActions(controls);
    controls.SetBinding(0, kKeyX, 0, 4, {});
    // The same device is still under the id, so nothing changes.
    EXPECT_FALSE(controls.RefreshJoystick());
    // Stored for the second pad's section, to be loaded when that pad takes over the id.
    WriteIniString(SettingsLocation.fileName, "Second Pad Control Configuration", "General Shoot", "30,0,8,0");
    first.reset();
    VirtualJoystick second("Second Pad");
    ASSERT_EQ(second.index, id);
    // The clock is still at SetUp's 1000, inside the two seconds.
    EXPECT_FALSE(controls.PollJoystickChange());  // not before two seconds
    At(3001);
    // 3001 is 2001 ms after SetUp's 1000, past the two seconds.
    EXPECT_TRUE(controls.PollJoystickChange());
    EXPECT_STREQ(controls.GetDeviceName().GetText(), "Second Pad");
    // Before the swap, the first pad's bindings were saved under its own section.
    EXPECT_EQ(ReadSetting("First Pad Control Configuration", "General Shoot"), "45,0,4,0");
    EXPECT_EQ(controls.GetAction(0).key, kKeyA);
    EXPECT_EQ(controls.GetAction(0).joystickMask, 8u);
}

}  // namespace
