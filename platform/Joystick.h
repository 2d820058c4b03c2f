// Game controllers as the engine reads them: devices numbered from 0 in the order the system lists
// them, each read as four axes over 0..65535, up to 32 buttons and a point-of-view hat.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A point-of-view value when the hat is centred; otherwise hundredths of a degree clockwise from up.
constexpr uint32_t kHatCentred = 65535;

struct JoystickAxisRange {
    int32_t minimum = 0;
    int32_t maximum = 0;  // equal to the minimum for an axis the device lacks
};

struct JoystickReading {
    uint32_t axes[4] = {};  // x, y, z, r
    uint32_t buttons = 0;   // bit n-1 for button n
    uint32_t pov = kHatCentred;
};

// One opened device; closed with the object.
class JoystickDevice {
public:
    virtual ~JoystickDevice() = default;
    // The current state; false when the device no longer answers.
    [[nodiscard]] virtual bool Read(JoystickReading& reading) = 0;
    virtual JoystickAxisRange GetAxisRange(int axis) const = 0;
    // The device's product name as the system gives it; may be empty.
    virtual std::string GetName() const = 0;
};

int GetJoystickCount();
// Null when the id names no device or it does not open.
std::unique_ptr<JoystickDevice> OpenJoystick(uint32_t id);

}  // namespace platform
