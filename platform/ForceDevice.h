// Force-feedback devices: effects of a strength and a duration played on a device, with their
// playing state. Joysticks that can rumble are one such device; there is no force-feedback mouse.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

class ForceDevice {
public:
    virtual ~ForceDevice() = default;
    // An effect of strength 0..1 lasting durationMs milliseconds (0: until stopped); its id, or -1.
    virtual int CreateEffect(float strength, uint32_t durationMs) = 0;
    virtual void DestroyEffect(int effect) = 0;
    // joystickId names the joystick to play on (-1: the first that can); a mouse ignores it.
    [[nodiscard]] virtual bool StartEffect(int effect, int joystickId) = 0;
    [[nodiscard]] virtual bool StopEffect(int effect) = 0;
    // false when the device cannot tell; playing is then left as it was.
    [[nodiscard]] virtual bool GetEffectStatus(int effect, bool& playing) = 0;
};

// The force-feedback mouse: none on this system, so always null.
std::unique_ptr<ForceDevice> OpenForceFeedbackMouse();
// The joysticks' rumble; null when no attached joystick can rumble.
std::unique_ptr<ForceDevice> OpenForceFeedbackJoysticks();

}  // namespace platform
