// Joysticks over SDL: SDL's device index is the joystick id, its signed axes are moved to 0..65535
// and its hat directions become point-of-view angles.
#include "platform/Joystick.h"

#include <SDL.h>

#include "platform/SdlHandles.h"

namespace platform {
namespace {

// Only the first four axes and 32 buttons are read, matching the sizes of JoystickReading's axes
// and buttons fields.
constexpr int kAxisCount = 4;
// 1u << 32 would be undefined, so the button loop stops at bit 31.
constexpr int kButtonBits = 32;

class JoystickSubsystem : public SdlSubsystem {
public:
    JoystickSubsystem() : SdlSubsystem(SDL_INIT_JOYSTICK) {}
};

struct SdlJoystickDeleter {
    void operator()(SDL_Joystick* joystick) const { SDL_JoystickClose(joystick); }
};
using SdlJoystickHandle = std::unique_ptr<SDL_Joystick, SdlJoystickDeleter>;

// SDL's hat bits become hundredths of a degree clockwise from up, so SDL_HAT_RIGHTDOWN gives 13500
// (135 degrees). Centred and any other combination give kHatCentred.
uint32_t HatAngle(uint8_t hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return kHatCentred;
    }
}

class SdlJoystickDevice final : public JoystickDevice {
public:
    SdlJoystickDevice(std::unique_ptr<JoystickSubsystem> subsystem, SdlJoystickHandle joystick)
        : subsystem_(std::move(subsystem)), joystick_(std::move(joystick)) {
        axes_ = SDL_JoystickNumAxes(joystick_.get());
        buttons_ = SDL_JoystickNumButtons(joystick_.get());
        hats_ = SDL_JoystickNumHats(joystick_.get());
    }
    bool Read(JoystickReading& reading) override {
        // Refreshes SDL's state of its open joysticks so that the reads below are current.
        SDL_JoystickUpdate();
        if (SDL_JoystickGetAttached(joystick_.get()) != SDL_TRUE) {
            return false;
        }
        // Starts from the defaults, so axes the device lacks read 0 and the hat reads centred.
        reading = JoystickReading{};
        for (int axis = 0; axis < kAxisCount && axis < axes_; ++axis) {
            // SDL's -32768..32767 is shifted to 0..65535 in int arithmetic: -32768 gives 0, the
            // centre 0 gives 32768, and 32767 gives 65535.
            reading.axes[axis] = static_cast<uint32_t>(SDL_JoystickGetAxis(joystick_.get(), axis) + 32768);
        }
        for (int button = 0; button < kButtonBits && button < buttons_; ++button) {
            if (SDL_JoystickGetButton(joystick_.get(), button) != 0) {
                reading.buttons |= 1u << button;
            }
        }
        if (hats_ > 0) {
            // Only the first hat is reported.
            reading.pov = HatAngle(SDL_JoystickGetHat(joystick_.get(), 0));
        }
        return true;
    }

    JoystickAxisRange GetAxisRange(int axis) const override {
        // An axis that is absent or past the fourth gets {0, 0}, whose equal bounds mark it as
        // missing.
        if (axis < 0 || axis >= axes_ || axis >= kAxisCount) {
            return {};
        }
        return {0, 65535};
    }

    std::string GetName() const override {
        const char* name = SDL_JoystickName(joystick_.get());
        return name != nullptr ? name : "";
    }

private:
    // The device closes before the subsystem is released.
    std::unique_ptr<JoystickSubsystem> subsystem_;
    SdlJoystickHandle joystick_;
    int axes_ = 0;
    int buttons_ = 0;
    int hats_ = 0;
};

}  // namespace

int GetJoystickCount() {
    // A subsystem scoped to this call keeps SDL's joystick layer up for the count. A negative
    // count, which SDL returns on error, reads as 0.
    JoystickSubsystem subsystem;
    if (!subsystem.ok()) {
        return 0;
    }
    const int count = SDL_NumJoysticks();
    return count > 0 ? count : 0;
}

std::unique_ptr<JoystickDevice> OpenJoystick(uint32_t id) {
    auto subsystem = std::make_unique<JoystickSubsystem>();
    // The id is checked against the count before the cast to int. The subsystem is moved into the
    // device so that it stays up while the device is open.
    if (!subsystem->ok() || id >= static_cast<uint32_t>(SDL_NumJoysticks())) {
        return nullptr;
    }
    SdlJoystickHandle joystick(SDL_JoystickOpen(static_cast<int>(id)));
    if (joystick == nullptr) {
        return nullptr;
    }
    return std::make_unique<SdlJoystickDevice>(std::move(subsystem), std::move(joystick));
}

}  // namespace platform
