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

class CJoystick;

class CPlayerControls {
public:
    enum RepeatMode : int32_t { kRepeating = 0, kOnce = 1, kHeld = 2 };
    enum MouseInput : uint32_t { kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 4, kWheelDown = 8, kWheelUp = 16 };

    struct Action {
        int32_t key = 0;
        int32_t modifier = 0;
        uint32_t joystickMask = 0;
        uint32_t mouseMask = 0;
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
        uint32_t mouseConflictMask = 0;
        int32_t conflictModifier = 0;
    };

    CPlayerControls(bool configurable, int playerIndex, int defaultJoystickId, uint32_t actionCount);
    ~CPlayerControls();
    CPlayerControls(const CPlayerControls&) = delete;
    CPlayerControls& operator=(const CPlayerControls&) = delete;

    void DefineAction(uint32_t i, const char* group, const char* name, int32_t repeatMode, int32_t repeatInterval,
                      int32_t pressInterval, uint8_t flag);
    void SetBinding(uint32_t i, int32_t key, int32_t modifier, uint32_t joystickMask, uint32_t mouseMask);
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
    bool FiresNow(const Action& action, uint32_t joystickBits, uint32_t mouseBits);
    void ApplyRepeatRules(const CBitArray& previous);
    CString JoystickKey() const;
    void SetDeviceName(const char* name);
    bool IsReserved(uint32_t key) const;
    bool EndCapture();
    uint32_t CaptureMouseInputs(const Action& action);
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
