// Force feedback: effects from the project "ForceFeedback.ifr" started and stopped by name on the
// force-feedback device the player steers with. Without a device or a project nothing plays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/ForceFeedbackProject.h"

class CPlayerControls;

namespace platform {
class ForceDevice;
}

// Bound to one effect slot of its own: deleting it frees the slot and its effects.
class CForceEffectHandle {
public:
    virtual ~CForceEffectHandle() = default;
    virtual bool Start(const CPlayerControls* controls, uint32_t flags) = 0;
    virtual bool Stop(const CPlayerControls* controls, uint32_t flags) = 0;
    virtual bool IsPlaying(const CPlayerControls* controls, uint32_t flags) = 0;
};

class CForceFeedback {
public:
    // Device selection of every effect call.
    static constexpr uint32_t kMouse = 1;
    static constexpr uint32_t kJoystick = 2;
    static constexpr uint32_t kBoth = 3;
    static constexpr uint32_t kPlayerDevice = 4;  // the joystick of the given controls, else the mouse

    static constexpr const char* kProjectFile = "ForceFeedback.ifr";

    // Takes the devices (either may be null); Initialize then loads the project onto them.
    CForceFeedback(std::unique_ptr<platform::ForceDevice> mouse, std::unique_ptr<platform::ForceDevice> joystick);
    virtual ~CForceFeedback();
    CForceFeedback(const CForceFeedback&) = delete;
    CForceFeedback& operator=(const CForceFeedback&) = delete;

    virtual std::unique_ptr<CForceEffectHandle> CreateEffectHandle(const char* name);
    virtual bool StartEffect(const char* name, const CPlayerControls* controls, uint32_t flags);
    virtual bool StopEffect(const char* name, const CPlayerControls* controls, uint32_t flags);
    virtual bool IsEffectPlaying(const char* name, const CPlayerControls* controls, uint32_t flags);
    virtual bool HasDevice(const CPlayerControls* controls, uint32_t flags) const;
    virtual bool IsEnabled() const { return enabled; }
    virtual void SetEnabled(bool on);
    virtual void Update() {}

    // Reads the project and loads it for each device; then starts "No Effect" on each.
    void Initialize();
    bool IsAvailable() const { return available; }

private:
    class Handle;
    struct Slot {
        std::string name;
        Handle* handle = nullptr;
        int mouseEffect = -1;
        int joystickEffect = -1;
        bool joystickPlaying = false;
        bool mousePlaying = false;
    };
    struct Selection {
        bool mouse = false;
        bool joystick = false;
        int joystickId = -1;
    };

    Selection Resolve(const CPlayerControls* controls, uint32_t flags) const;
    int CreateSlot(const char* name);
    int FindSlot(const char* name) const;
    Slot* GetSlot(int i) const;
    bool StartSlot(int i, const CPlayerControls* controls, uint32_t flags);
    bool StopSlot(int i, const CPlayerControls* controls, uint32_t flags);
    bool IsSlotPlaying(int i, const CPlayerControls* controls, uint32_t flags);
    void FreeSlot(int i);

    bool enabled = true;
    bool available = false;
    std::unique_ptr<platform::ForceDevice> mouse;
    std::unique_ptr<platform::ForceDevice> joystick;
    std::unique_ptr<CForceFeedbackProject> mouseProject;
    std::unique_ptr<CForceFeedbackProject> joystickProject;
    std::vector<std::unique_ptr<Slot>> slots;
};

// The force-feedback object over this system's devices, initialised on its first call.
CForceFeedback& GetForceFeedback();
// Tests put an object of their own in its place; null gives the system's back.
void SetForceFeedbackForTests(CForceFeedback* feedback);
