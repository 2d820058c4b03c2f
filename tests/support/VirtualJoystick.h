// An SDL virtual joystick for the input tests, attached while the object lives.
#pragma once

#include <SDL.h>

#include <cstdint>

// Attaches a virtual joystick of game-controller type with the given axis, button and hat counts
// and opens it; the destructor closes it, detaches it and quits the joystick subsystem, matching
// this object's own init.
class VirtualJoystick {
public:
    explicit VirtualJoystick(const char* name, int axes = 4, int buttons = 24, int hats = 1, bool rumble = false) {
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.nhats = static_cast<Uint16>(hats);
        desc.name = name;
        if (rumble) {
            // The rumble callback gets this object as its user data, which is one reason copying
            // is deleted.
            desc.userdata = this;
            desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
                auto* joystick = static_cast<VirtualJoystick*>(self);
                joystick->lastLow = low;
                joystick->lastHigh = high;
                ++joystick->rumbleCalls;
                return 0;
            };
        }
        // A negative index means attaching failed; the handle then stays null and ok() reports
        // false.
        index = SDL_JoystickAttachVirtualEx(&desc);
        handle = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    }
    ~VirtualJoystick() {
        if (handle != nullptr) {
            SDL_JoystickClose(handle);
        }
        if (index >= 0) {
            SDL_JoystickDetachVirtual(index);
        }
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    VirtualJoystick(const VirtualJoystick&) = delete;
    VirtualJoystick& operator=(const VirtualJoystick&) = delete;

    bool ok() const { return handle != nullptr; }
    // The value is narrowed to Sint16, so it belongs in -32768..32767.
    void SetAxis(int axis, int value) { SDL_JoystickSetVirtualAxis(handle, axis, static_cast<Sint16>(value)); }
    void SetButton(int button, bool down) { SDL_JoystickSetVirtualButton(handle, button, down ? 1 : 0); }
    // Only hat 0 is ever set.
    void SetHat(Uint8 value) { SDL_JoystickSetVirtualHat(handle, 0, value); }

    int index = -1;
    SDL_Joystick* handle = nullptr;
    // These three change only when the joystick was built with rumble.
    int rumbleCalls = 0;
    Uint16 lastLow = 0;
    Uint16 lastHigh = 0;
};
