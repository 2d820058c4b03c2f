// One player's game actions: each action is bound to a key with an optional modifier, joystick
// inputs and mouse inputs, fires by its repeat rule once per update, and is kept in the settings
// file in a section named after the player and the joystick.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/String.h"
#include "engine/input/BitArray.h"
#include "platform/MouseButton.h"

class CJoystick;

// The game's three control sets, by the player they belong to.
enum class PlayerIndex : int32_t { First = 0, Second = 1, Third = 2 };
inline constexpr int32_t kPlayerCount = 3;

class CPlayerControls {
public:
    enum RepeatMode : int32_t { kRepeating = 0, kOnce = 1, kHeld = 2 };

    // The mouse inputs one action is bound to, all held together: buttons, and a turn of the wheel.
    // The settings keep them as bits: 1, 2 and 4 the left, right and middle buttons, 8 the wheel
    // turned down, 16 up.
    struct MouseInputs {
        platform::MouseButtons buttons;
        bool wheelDown = false;
        bool wheelUp = false;

        constexpr MouseInputs() = default;
        // Buttons alone are inputs, so a call can pass them where inputs are asked for.
        constexpr MouseInputs(platform::MouseButtons held) : buttons(held) {}
        constexpr MouseInputs(platform::MouseButton button) : buttons(button) {}
        static constexpr MouseInputs WheelDown() { return FromStored(kWheelDownBit); }
        static constexpr MouseInputs WheelUp() { return FromStored(kWheelUpBit); }

        // Bits other than those five are dropped.
        static constexpr MouseInputs FromStored(uint32_t stored) {
            MouseInputs inputs(platform::MouseButtons::FromBits(stored));
            inputs.wheelDown = (stored & kWheelDownBit) != 0;
            inputs.wheelUp = (stored & kWheelUpBit) != 0;
            return inputs;
        }
        constexpr uint32_t ToStored() const {
            return buttons.ToBits() | (wheelDown ? kWheelDownBit : 0u) | (wheelUp ? kWheelUpBit : 0u);
        }

        constexpr bool IsEmpty() const { return ToStored() == 0; }
        constexpr bool HasAll(const MouseInputs& other) const {
            return (ToStored() & other.ToStored()) == other.ToStored();
        }
        constexpr bool HasAny(const MouseInputs& other) const { return (ToStored() & other.ToStored()) != 0; }
        constexpr MouseInputs Without(const MouseInputs& other) const {
            return FromStored(ToStored() & ~other.ToStored());
        }
        constexpr MouseInputs operator|(const MouseInputs& other) const {
            return FromStored(ToStored() | other.ToStored());
        }
        friend constexpr bool operator==(const MouseInputs&, const MouseInputs&) = default;

    private:
        static constexpr uint32_t kWheelDownBit = 8;
        static constexpr uint32_t kWheelUpBit = 16;
    };

    struct Action {
        int32_t key = 0;
        int32_t modifier = 0;
        uint32_t joystickMask = 0;
        MouseInputs mouse;
        int32_t repeatMode = kOnce;
        int32_t repeatInterval = 0;
        int32_t pressInterval = 0;
        // Tick times; each is meaningful only while its flag is set, so every tick value is a time.
        uint32_t nextPressTime = 0;
        bool hasNextPress = false;
        uint8_t flag = 0;
        const char* name = "";
        const char* group = "";
        uint32_t nextRepeatTime = 0;
        bool hasNextRepeat = false;
        uint32_t joystickConflictMask = 0;
        MouseInputs mouseConflicts;
        int32_t conflictModifier = 0;
    };

    CPlayerControls(bool configurable, int playerIndex, int defaultJoystickId, uint32_t actionCount);
    ~CPlayerControls();
    CPlayerControls(const CPlayerControls&) = delete;
    CPlayerControls& operator=(const CPlayerControls&) = delete;

    void DefineAction(uint32_t i, const char* group, const char* name, int32_t repeatMode, int32_t repeatInterval,
                      int32_t pressInterval, uint8_t flag);
    void SetBinding(uint32_t i, int32_t key, int32_t modifier, uint32_t joystickMask, MouseInputs mouse);
    void SetJoystickBinding(uint32_t i, uint32_t joystickMask);
    void ComputeConflicts();

    // Once per game update; ignoreMouse while windows take the mouse.
    void Update(bool ignoreMouse);
    // Called every update while the controls dialog captures action i; true once the capture ended.
    bool CaptureBinding(uint32_t i, bool* cancelled);
    // Ends a capture under way as Escape does: action i keeps the binding it had at the start.
    void CancelCapture(uint32_t i);

    void StoreAsDefaults();
    void RestoreDefaults();
    void SnapshotBindings();
    void RevertToSnapshot();
    bool DiffersFromSnapshot() const;

    // Null means the section of the current device.
    void SaveBindings(const char* section);
    void LoadBindings(const char* section);

    void SelectJoystick(int id);
    int GetJoystickId() const;
    bool RefreshJoystick();
    bool PollJoystickChange();

    void DescribeBinding(uint32_t i, CString* text) const;
    const char* GetActionName(uint32_t i) const;
    const char* GetActionGroup(uint32_t i) const;

    const CBitArray& GetCurrentActions() const { return currentActions; }
    // Whether an action fired this update; the game names its actions by an enumeration of its own.
    template <typename ActionName>
    requires std::is_enum_v<ActionName>
    bool IsActive(ActionName action) const { return currentActions.IsSet(static_cast<uint32_t>(action)); }
    // Where the player steers across the screen, 0 left to 1 right: the joystick's axis, or the mouse
    // over a screen of the given width (either may pass the ends).
    float GetSteering(int32_t screenWidth) const;
    uint32_t GetActionCount() const { return actionCount; }
    const Action& GetAction(uint32_t i) const { return actions[i]; }
    CJoystick* GetJoystick() const { return joystick.get(); }
    const CString& GetDeviceName() const { return deviceName; }
    bool IsCapturing() const { return capturing; }
    bool IsMouseAllowed() const { return mouseAllowed; }
    // The settings section of the current device (characters a section cannot hold replaced).
    CString GetStandardSection() const;

private:
    bool FiresNow(const Action& action, uint32_t joystickBits, MouseInputs mouseNow);
    void ApplyRepeatRules(const CBitArray& previous);
    CString JoystickKey() const;
    void SetDeviceName(const char* name);
    bool IsReserved(uint32_t key) const;
    bool EndCapture();
    MouseInputs CaptureMouseInputs(const Action& action);
    void CaptureKey(Action& action, int32_t k) const;

    CBitArray currentActions;  // first: the bits the game tests
    CBitArray frameActions;
    std::vector<uint32_t> reservedKeys;
    uint32_t actionCount;
    std::vector<Action> actions;
    std::unique_ptr<std::vector<Action>> defaults;
    std::unique_ptr<std::vector<Action>> snapshot;
    bool mouseAllowed = false;
    CBitArray previousRawActions;
    std::unique_ptr<CJoystick> joystick;
    bool capturing = false;
    Action savedAction;
    CString deviceName;
    uint32_t nextJoystickCheck = 0;
    bool configurable;
    int playerIndex;
    bool firstUpdatePending = true;
    uint32_t updateTime = 0;
};
