// The platform's joysticks and rumble through SDL's virtual joysticks.
#include "platform/Joystick.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/ForceDevice.h"
#include "tests/support/VirtualJoystick.h"

namespace {

TEST(PlatformJoystickTest, ReadsAxesButtonsAndTheHat) {
    VirtualJoystick pad("Platform Pad", 2, 3, 1);
    ASSERT_TRUE(pad.ok());
    EXPECT_GE(platform::GetJoystickCount(), pad.index + 1);
    auto device = platform::OpenJoystick(static_cast<uint32_t>(pad.index));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetName(), "Platform Pad");
    // SDL's axis range of -32768 to 32767 maps onto 0 to 65535, so -32768 reads as 0 and 32767 as
    // 65535.
    EXPECT_EQ(device->GetAxisRange(0).maximum, 65535);
    // Axis 2 gives a range whose minimum equals its maximum.
    EXPECT_EQ(device->GetAxisRange(2).maximum, device->GetAxisRange(2).minimum);
    pad.SetAxis(0, -32768);
    pad.SetAxis(1, 32767);
    pad.SetButton(2, true);
    pad.SetHat(SDL_HAT_LEFT);
    platform::JoystickReading reading;
    ASSERT_TRUE(device->Read(reading));
    EXPECT_EQ(reading.axes[0], 0u);
    EXPECT_EQ(reading.axes[1], 65535u);
    // Button 2 sets bit 2 of the mask, giving 4.
    EXPECT_EQ(reading.buttons, 4u);
    // A hat pressed left reads as 27000, and a centred hat reads as kHatCentred.
    EXPECT_EQ(reading.pov, 27000u);
    pad.SetHat(SDL_HAT_CENTERED);
    ASSERT_TRUE(device->Read(reading));
    EXPECT_EQ(reading.pov, platform::kHatCentred);
    EXPECT_EQ(platform::OpenJoystick(999), nullptr);
}

TEST(PlatformJoystickTest, RumbleOnAJoystickThatCanRumble) {
    // The test drives the clock, so AdvanceCounter decides when effects end; ReleaseClock hands it
    // back at the end.
    platform::DriveClock(1000, 0);
    EXPECT_EQ(platform::OpenForceFeedbackMouse(), nullptr);
    {
        VirtualJoystick still("Still Pad");
        // A joystick that cannot rumble gives no force device. It is destroyed at the end of this
        // block, before the rumble pad is made.
        EXPECT_EQ(platform::OpenForceFeedbackJoysticks(), nullptr);
    }
    VirtualJoystick pad("Rumble Pad", 2, 4, 0, true);
    ASSERT_TRUE(pad.ok());
    auto device = platform::OpenForceFeedbackJoysticks();
    ASSERT_NE(device, nullptr);
    // Strength 1.0 with 100 runs for a limited time; strength 0.5 with 0 keeps playing.
    const int shortEffect = device->CreateEffect(1.0f, 100);
    const int endless = device->CreateEffect(0.5f, 0);
    ASSERT_TRUE(device->StartEffect(shortEffect, pad.index));
    EXPECT_EQ(pad.lastLow, 65535);
    bool playing = false;
    ASSERT_TRUE(device->GetEffectStatus(shortEffect, playing));
    EXPECT_TRUE(playing);
    platform::AdvanceCounter(100);
    ASSERT_TRUE(device->GetEffectStatus(shortEffect, playing));
    EXPECT_FALSE(playing);

    ASSERT_TRUE(device->StartEffect(endless, -1));
    // A strength of 0.5 gives 0.5 × 65535 = 32767.5, which becomes 32767.
    EXPECT_EQ(pad.lastLow, 32767);
    platform::AdvanceCounter(100000);
    ASSERT_TRUE(device->GetEffectStatus(endless, playing));
    EXPECT_TRUE(playing);
    EXPECT_TRUE(device->StopEffect(endless));
    EXPECT_EQ(pad.lastLow, 0);
    ASSERT_TRUE(device->GetEffectStatus(endless, playing));
    EXPECT_FALSE(playing);
    // Stopping an effect that is already stopped returns false.
    EXPECT_FALSE(device->StopEffect(endless));
    device->DestroyEffect(endless);
    // Once destroyed, the effect's id has no status.
    EXPECT_FALSE(device->GetEffectStatus(endless, playing));
    EXPECT_FALSE(device->StartEffect(shortEffect, 999));
    platform::ReleaseClock();
}

}  // namespace
