// One game controller reduced to 32 digital inputs (24 buttons, the hat's and the stick's four
// directions) and the stick position, with a dead zone, an idle rule and display names.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/String.h"

namespace platform {
class JoystickDevice;
}

class CJoystick {
public:
    static constexpr uint32_t kButtonMask = 0x00FFFFFF;
    static constexpr uint32_t kHatLeft = 0x01000000;
    static constexpr uint32_t kHatRight = 0x02000000;
    static constexpr uint32_t kHatUp = 0x04000000;
    static constexpr uint32_t kHatDown = 0x08000000;
    static constexpr uint32_t kStickLeft = 0x10000000;
    static constexpr uint32_t kStickRight = 0x20000000;
    static constexpr uint32_t kStickUp = 0x40000000;
    static constexpr uint32_t kStickDown = 0x80000000;
    static constexpr uint32_t kStickMask = 0xF0000000;

    explicit CJoystick(uint32_t id);
    ~CJoystick();
    CJoystick(const CJoystick&) = delete;
    CJoystick& operator=(const CJoystick&) = delete;

    // Opens the device; false leaves the joystick without inputs, named "No Joystick". Inputs held
    // now are reported only once they have been released.
    bool Open(uint32_t newId);
    // The inputs now, also updating the axes.
    uint32_t Poll();
    void SetDeadZones(float xZone, float yZone);

    const CString& GetName() const { return name; }
    uint32_t GetId() const { return id; }
    bool IsValid() const { return valid; }
    uint32_t GetInputs() const { return inputs; }
    float GetX() const { return x; }  // -1..1, negative left
    float GetY() const { return y; }  // -1..1, negative up
    float GetZ() const { return z; }  // 0..1
    float GetR() const { return r; }  // 0..1

    void DescribeControl(int bit, CString* text) const;
    void DescribeControls(uint32_t mask, CString* text) const;

private:
    void ApplyIdleRule();

    uint32_t id = 0;
    float xDeadZone = 0.2f;
    float xScale = 1.25f;
    float yDeadZone = 0.2f;
    float yScale = 1.25f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float r = 0.0f;
    int32_t axisOffsets[4] = {};
    float axisFactors[4] = {};  // 0 for an axis without range, which reads 0
    uint32_t inputs = 0;
    CString name;
    uint32_t releasedMask = 0;
    float lastStickX = 0.0f;
    float lastStickY = 0.0f;
    uint32_t lastMoveTime = 0;
    bool stickSeen = false;  // the idle rule's start is taken once, at the first poll
    bool valid = false;
    std::unique_ptr<platform::JoystickDevice> device;
};

// True when the id names a device that opens and answers.
bool IsJoystickConnected(uint32_t id);
// True when the device gives a product name (blanks trimmed, not empty).
bool ReadJoystickName(uint32_t id, CString* name);
// 0 with the device's product name, else 166 (the name then empty).
int QueryJoystickOemName(uint32_t id, CString* name);
