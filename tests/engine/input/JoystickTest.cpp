// Joysticks through SDL's virtual joysticks.
#include "engine/input/Joystick.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "tests/support/VirtualJoystick.h"

namespace {

class JoystickTest : public ::testing::Test {
protected:
    // The clock is driven from counter 100000, so the tests set time through AdvanceCounter and
    // can reach the idle limit to the tick; TearDown hands the clock back.
    void SetUp() override { platform::DriveClock(1000, 100000); }
    void TearDown() override { platform::ReleaseClock(); }
};

TEST_F(JoystickTest, NamesAndMissingDevices) {
    VirtualJoystick pad("  Test Pad\t");
    ASSERT_TRUE(pad.ok());
    CJoystick joystick(static_cast<uint32_t>(pad.index));
    EXPECT_TRUE(joystick.IsValid());
    // Blanks and tabs around the device name are trimmed.
    EXPECT_STREQ(joystick.GetName().GetText(), "Test Pad");
    EXPECT_TRUE(IsJoystickConnected(static_cast<uint32_t>(pad.index)));
    CString name;
    EXPECT_TRUE(ReadJoystickName(static_cast<uint32_t>(pad.index), &name));
    EXPECT_STREQ(name.GetText(), "Test Pad");

    CJoystick missing(57);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.GetId(), 57u);
    // An id with no device keeps its id, reads as "No Joystick" and polls to no bits.
    EXPECT_STREQ(missing.GetName().GetText(), "No Joystick");
    EXPECT_EQ(missing.Poll(), 0u);
    EXPECT_FALSE(IsJoystickConnected(57));
    EXPECT_EQ(QueryJoystickOemName(57, &name), 166);
}

TEST_F(JoystickTest, BlankNameIsUnknown) {
    VirtualJoystick pad(" \r\n ");
    ASSERT_TRUE(pad.ok());
    CJoystick joystick(static_cast<uint32_t>(pad.index));
    // A name that is blank once trimmed reads as "Unknown Joystick", and ReadJoystickName reports
    // failure for it.
    EXPECT_STREQ(joystick.GetName().GetText(), "Unknown Joystick");
    EXPECT_FALSE(ReadJoystickName(static_cast<uint32_t>(pad.index), nullptr));
}

TEST_F(JoystickTest, DeadZoneAndStickBits) {
    VirtualJoystick pad("Pad");
    ASSERT_TRUE(pad.ok());
    CJoystick joystick(static_cast<uint32_t>(pad.index));
    struct Case {
        int x, y;
        float expectX, expectY;
        uint32_t bits;
    };
    // 3277 is 10% of 32767 and falls inside the dead zone; full deflection maps to plus or minus
    // 1, with -32768 giving exactly -1, and a positive y means down.
    const Case cases[] = {
        {3277, 0, 0.0f, 0.0f, 0},  // 10%: inside the zone
        {32767, 0, 1.0f, 0.0f, CJoystick::kStickRight},
        {-32768, 32767, -1.0f, 1.0f, CJoystick::kStickLeft | CJoystick::kStickDown},
        {0, -32768, 0.0f, -1.0f, CJoystick::kStickUp},
    };
    for (const Case& c : cases) {
        pad.SetAxis(0, c.x);
        pad.SetAxis(1, c.y);
        platform::AdvanceCounter(10);
        EXPECT_EQ(joystick.Poll(), c.bits) << c.x << "," << c.y;
        EXPECT_NEAR(joystick.GetX(), c.expectX, 1e-4f);
        EXPECT_NEAR(joystick.GetY(), c.expectY, 1e-4f);
    }
}

TEST_F(JoystickTest, IdleStickCountsAsCentred) {
    VirtualJoystick pad("Pad");
    ASSERT_TRUE(pad.ok());
    CJoystick joystick(static_cast<uint32_t>(pad.index));
    EXPECT_EQ(joystick.Poll(), 0u);  // everything seen released
    pad.SetAxis(0, -32768);
    EXPECT_EQ(joystick.Poll(), CJoystick::kStickLeft);
    // 30000 ticks held still count as active; one tick more and the stick is taken as centred,
    // with X reading 0.
    platform::AdvanceCounter(30000);
    EXPECT_EQ(joystick.Poll(), CJoystick::kStickLeft);
    platform::AdvanceCounter(1);
    EXPECT_EQ(joystick.Poll(), 0u);
    EXPECT_EQ(joystick.GetX(), 0.0f);
    // A small move does not wake it; a clear one does.
    pad.SetAxis(0, -29000);
    EXPECT_EQ(joystick.Poll(), 0u);
    pad.SetAxis(0, 0);
    EXPECT_EQ(joystick.Poll(), 0u);  // centred after the wake-up move: nothing to report
    pad.SetAxis(0, 32767);
    EXPECT_EQ(joystick.Poll(), CJoystick::kStickRight);
}

TEST_F(JoystickTest, IdleRuleHoldsAtTickZeroAndAcrossTheWrap) {
    // The second start is 5000 ticks below the 32-bit wrap, so the checks at +20000 and +30001 run
    // after the counter wrapped, and they must give the same answers as from 0.
    for (uint64_t start : {uint64_t{0}, uint64_t{0xFFFFFFFFu} - 5000}) {
        platform::DriveClock(1000, start);
        VirtualJoystick pad("Pad");
        ASSERT_TRUE(pad.ok());
        CJoystick joystick(static_cast<uint32_t>(pad.index));
        EXPECT_EQ(joystick.Poll(), 0u);
        pad.SetAxis(0, 32767);
        EXPECT_EQ(joystick.Poll(), CJoystick::kStickRight) << start;
        platform::AdvanceCounter(20000);
        EXPECT_EQ(joystick.Poll(), CJoystick::kStickRight) << start;
        platform::AdvanceCounter(10001);
        EXPECT_EQ(joystick.Poll(), 0u) << start;
    }
}

TEST_F(JoystickTest, HatDirections) {
    VirtualJoystick pad("Pad");
    ASSERT_TRUE(pad.ok());
    CJoystick joystick(static_cast<uint32_t>(pad.index));
    struct Case {
        Uint8 hat;
        uint32_t bits;
    };
    const Case cases[] = {
        {SDL_HAT_RIGHTUP, CJoystick::kHatUp | CJoystick::kHatRight},   {SDL_HAT_DOWN, CJoystick::kHatDown},
        {SDL_HAT_LEFTDOWN, CJoystick::kHatLeft | CJoystick::kHatDown}, {SDL_HAT_CENTERED, 0},
        {SDL_HAT_LEFTUP, CJoystick::kHatLeft | CJoystick::kHatUp},
    };
    EXPECT_EQ(joystick.Poll(), 0u);
    for (const Case& c : cases) {
        pad.SetHat(c.hat);
        EXPECT_EQ(joystick.Poll(), c.bits) << int(c.hat);
    }
}

TEST_F(JoystickTest, ButtonsHeldAtOpenWaitForARelease) {
    VirtualJoystick pad("Pad");
    ASSERT_TRUE(pad.ok());
    // Button 2, bit 4, is already held when the joystick is opened.
    pad.SetButton(2, true);
    CJoystick joystick(static_cast<uint32_t>(pad.index));
    EXPECT_EQ(joystick.Poll(), 0u);
    pad.SetButton(0, true);
    EXPECT_EQ(joystick.Poll(), 1u);
    pad.SetButton(2, false);
    EXPECT_EQ(joystick.Poll(), 1u);
    pad.SetButton(2, true);
    // Once released and pressed again, button 2 counts, so bits 1 and 4 give 5.
    EXPECT_EQ(joystick.Poll(), 5u);
}

TEST_F(JoystickTest, AxesWithoutRangeReadZero) {
    VirtualJoystick pad("Buttons Only", 0, 4, 0);
    ASSERT_TRUE(pad.ok());
    CJoystick joystick(static_cast<uint32_t>(pad.index));
    ASSERT_TRUE(joystick.IsValid());
    EXPECT_EQ(joystick.Poll(), 0u);
    pad.SetButton(1, true);
    // Button 1 gives bit 2, while every axis reads 0.
    EXPECT_EQ(joystick.Poll(), 2u);
    EXPECT_EQ(joystick.GetX(), 0.0f);
    EXPECT_EQ(joystick.GetY(), 0.0f);
    EXPECT_EQ(joystick.GetZ(), 0.0f);
}

TEST_F(JoystickTest, ControlNames) {
    // An id with no device still describes controls.
    CJoystick joystick(99);
    CString text;
    // 0b101 means the first and third buttons, named from 1; "Joy" is written once and the parts
    // are joined by '+'.
    joystick.DescribeControls(0b101, &text);
    EXPECT_STREQ(text.GetText(), "Joy Button 1+Button 3");
    joystick.DescribeControls(CJoystick::kHatUp | CJoystick::kStickDown, &text);
    // Stick bits are named by direction alone, after the hat's.
    EXPECT_STREQ(text.GetText(), "Joy Hat Up+Down");
    joystick.DescribeControls(0, &text);
    EXPECT_STREQ(text.GetText(), "");
}

}  // namespace
