// Player controls: bindings, the per-update firing and repeat rules, capture and the settings.
#include "engine/input/PlayerControls.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/core/LocalizedString.h"
#include "engine/core/Settings.h"
#include "engine/input/Joystick.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/sound/SoundList.h"
#include "platform/Clock.h"

namespace {

const CLocalizedString kWheelUpText("Wheel Up", "");
const CLocalizedString kWheelDownText("Wheel Down", "");
const CLocalizedString kMouseButton("Mouse Button", "");
const CLocalizedString kNoJoystick("NO JOYSTICK", "");

// This is the minimum time between joystick checks in PollJoystickChange.
constexpr uint32_t kJoystickCheckMs = 2000;
constexpr uint32_t kDeviceNameMax = 255;
constexpr int32_t kDeleteKey = 339;
constexpr int32_t kEscapeKey = 1;
constexpr const char* kErrorSound = "Player Error.wav";

// The set whose capture is under way. Every set holds its update meanwhile: an update ends by
// dropping the key presses nobody took, which would take the capture's key before it is polled.
const CPlayerControls* g_capturingSet = nullptr;

// Tick times compare by their signed difference, so the comparisons hold across the wrap.
bool After(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

// Key codes run from 1 to 511; 0 means no key.
bool ValidKeyCode(int64_t code) { return code >= 1 && code < static_cast<int64_t>(CKeyboardState::kKeyCount); }

// "%d,%d,%d,%d" taken strictly: four decimal 32-bit integers and nothing else but blanks.
bool ParseBinding(const char* text, int32_t (&values)[4]) {
    const char* p = text;
    const char* end = text + std::strlen(text);
    for (int i = 0; i < 4; ++i) {
        // Blanks are skipped only before each number, so a blank before a comma fails: "30,
        // 42,0,1" parses and "30 ,42,0,1" does not.
        while (p < end && (*p == ' ' || *p == '\t')) {
            ++p;
        }
        // from_chars takes no plus sign, so one is skipped here.
        if (p < end && *p == '+') {
            ++p;
        }
        int32_t value = 0;
        const auto [next, error] = std::from_chars(p, end, value);
        // This also fails on a value outside int32, so an overlong number rejects the whole line.
        if (error != std::errc()) {
            return false;
        }
        values[i] = value;
        p = next;
        if (i < 3) {
            if (p >= end || *p != ',') {
                return false;
            }
            ++p;
        }
    }
    while (p < end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    // Trailing blanks are allowed, but anything else after the fourth number fails.
    return p == end;
}

// Only the sign counts: three steps up give a single WheelUp input.
CPlayerControls::MouseInputs WheelTurn(int steps) {
    if (steps < 0) {
        return CPlayerControls::MouseInputs::WheelDown();
    }
    return steps > 0 ? CPlayerControls::MouseInputs::WheelUp() : CPlayerControls::MouseInputs();
}

CString ActionKey(const CPlayerControls::Action& action) {
    CString key;
    key.Format("%s %s", action.group, action.name);
    return key;
}

// Indices 1 and 2 give "Player 2 " and "Player 3 "; index 0 and any other index get no prefix.
CString PlayerPrefix(int playerIndex) {
    CString prefix;
    if (playerIndex == 1 || playerIndex == 2) {
        prefix.Format("Player %d ", playerIndex + 1);
    }
    return prefix;
}

}  // namespace

CPlayerControls::CPlayerControls(bool isConfigurable, int index, int defaultJoystickId, uint32_t count)
    : currentActions(count),
      frameActions(count),
      actionCount(count),
      actions(count),
      previousRawActions(count),
      configurable(isConfigurable),
      playerIndex(index) {
    const CString key = JoystickKey();
    // The file stores the id plus one, 0 for none; any number at or below 0 is none, so that the
    // lowest int read from a hostile file cannot overflow on the way.
    const int stored = ReadIniInt(SettingsLocation.fileName, "Options", key, defaultJoystickId + 1);
    SelectJoystick(stored > 0 ? stored - 1 : -1);
    // The first periodic check waits two seconds; the first Update refreshes the joystick at once
    // anyway.
    nextJoystickCheck = platform::TickCount() + kJoystickCheckMs;
    // Only a configurable set with index 0 reads the mouse.
    mouseAllowed = configurable && playerIndex == 0;
    reservedKeys = {1, 59, 68};
}

CPlayerControls::~CPlayerControls() {
    // The global is cleared so that no set stays frozen by a capture whose owner is gone.
    if (g_capturingSet == this) {
        g_capturingSet = nullptr;
    }
}

CString CPlayerControls::JoystickKey() const {
    CString key = PlayerPrefix(playerIndex);
    key.Append("Controler ID Number");
    return key;
}

void CPlayerControls::SetDeviceName(const char* name) {
    // Longer names are cut to 255 characters.
    deviceName.SetText(name, static_cast<uint32_t>(std::min<size_t>(std::strlen(name), kDeviceNameMax)));
}

CString CPlayerControls::GetStandardSection() const {
    CString section = PlayerPrefix(playerIndex);
    // Example: index 1 with device "Pad [A]" gives the section "Player 2 Pad [A) Control
    // Configuration".
    section.AppendFormat("%s Control Configuration", deviceName.GetText());
    // The settings file cannot hold these in a section name; a device named with them keeps its
    // bindings under the name with them replaced.
    for (uint32_t i = 0; i < section.GetLength(); ++i) {
        const uint32_t c = section.GetChar(static_cast<int>(i));
        if (c == ']') {
            section.SetAt(static_cast<int>(i), ')');
        } else if (c == '\r' || c == '\n') {
            section.SetAt(static_cast<int>(i), ' ');
        }
    }
    return section;
}

void CPlayerControls::DefineAction(uint32_t i, const char* group, const char* name, int32_t repeatMode,
                                   int32_t repeatInterval, int32_t pressInterval, uint8_t flag) {
    if (i >= actionCount) {
        return;
    }
    Action& action = actions[i];
    // A null text becomes an empty string, so ActionKey and the getters receive text.
    action.group = group != nullptr ? group : "";
    action.name = name != nullptr ? name : "";
    action.repeatMode = repeatMode;
    action.repeatInterval = repeatInterval;
    action.pressInterval = pressInterval;
    action.flag = flag;
}

void CPlayerControls::SetBinding(uint32_t i, int32_t key, int32_t modifier, uint32_t joystickMask, MouseInputs mouse) {
    if (i >= actionCount) {
        return;
    }
    // Each other action that shares the same key and modifier, the same joystick mask or the same
    // mouse inputs loses that part: binding key 30 to action 2 takes key 30 from action 5 when
    // their modifiers match.
    for (uint32_t j = 0; j < actionCount; ++j) {
        if (j == i) {
            continue;
        }
        Action& other = actions[j];
        if (other.key == key && other.modifier == modifier) {
            other.key = other.modifier = 0;
        }
        if (other.joystickMask == joystickMask) {
            other.joystickMask = 0;
        }
        if (other.mouse == mouse) {
            other.mouse = {};
        }
    }
    Action& action = actions[i];
    action.key = key;
    action.modifier = modifier;
    action.joystickMask = joystickMask;
    action.mouse = mouse;
    // The conflict data depends on all bindings, so it is rebuilt after each change.
    ComputeConflicts();
}

void CPlayerControls::SetJoystickBinding(uint32_t i, uint32_t joystickMask) {
    if (i < actionCount) {
        const Action& action = actions[i];
        SetBinding(i, action.key, action.modifier, joystickMask, action.mouse);
    }
}

void CPlayerControls::ComputeConflicts() {
    for (Action& action : actions) {
        action.joystickConflictMask = 0;
        action.mouseConflicts = {};
        action.conflictModifier = 0;
        // Held actions get no conflicts, so they fire alongside overlapping bindings.
        if (action.repeatMode == kHeld) {
            continue;
        }
        for (const Action& other : actions) {
            if (&other == &action) {
                continue;
            }
            if ((action.joystickMask & other.joystickMask) != 0) {
                // This collects the extra bits of each overlapping combination: with A on mask 0x1
                // and B on 0x3, A gets conflict mask 0x2 and B gets none, so pressing both buttons
                // fires only B.
                action.joystickConflictMask |= other.joystickMask & ~action.joystickMask;
            }
            if (action.mouse.HasAny(other.mouse)) {
                action.mouseConflicts = action.mouseConflicts | other.mouse.Without(action.mouse);
            }
            // The modifier of another action on the same key is recorded (the last one found), so
            // that while it is held this action leaves the press to the modified binding.
            if (other.key == action.key) {
                action.conflictModifier = other.modifier;
            }
        }
    }
}

bool CPlayerControls::FiresNow(const Action& action, uint32_t joystickBits, MouseInputs mouseNow) {
    CKeyboardState& keyboard = CKeyboardState::Get();
    // In this order: the press is taken even when the modifier is missing.
    if (action.key != 0 &&
        (action.conflictModifier == 0 || !keyboard.IsKeyDown(static_cast<uint32_t>(action.conflictModifier))) &&
        keyboard.TakeKeyPress(static_cast<uint32_t>(action.key)) &&
        keyboard.IsKeyDownOrNone(static_cast<uint32_t>(action.modifier))) {
        return true;
    }
    // Every bit of the mask must be set, and no bit of the conflict mask.
    if (action.joystickMask != 0 && (joystickBits & action.joystickMask) == action.joystickMask &&
        (joystickBits & action.joystickConflictMask) == 0) {
        return true;
    }
    // The mouse follows the same rule as the joystick.
    return !action.mouse.IsEmpty() && mouseNow.HasAll(action.mouse) && !mouseNow.HasAny(action.mouseConflicts);
}

void CPlayerControls::Update(bool ignoreMouse) {
    updateTime = platform::TickCount();
    // While any set is capturing, the update is skipped, including the dropping of untaken
    // presses, although updateTime still advances.
    if (capturing || g_capturingSet != nullptr) {
        return;
    }
    if (firstUpdatePending) {
        // The joystick is refreshed once before the first poll, so a device whose name differs
        // from the loaded one reloads its bindings.
        firstUpdatePending = false;
        (void)RefreshJoystick();
    }
    const uint32_t joystickBits = joystick != nullptr ? joystick->Poll() : 0;
    MouseInputs mouseNow;
    if (mouseAllowed && !ignoreMouse) {
        CMouse& mouse = CMouse::Get();
        // The steps are taken once; their sign gives the input.
        mouseNow = MouseInputs(mouse.GetButtons()) | WheelTurn(mouse.TakeWheelSteps());
    }
    for (uint32_t i = 0; i < actionCount; ++i) {
        // Actions are tried in index order, so with a shared key the lower index takes the press
        // first.
        frameActions.Set(i, FiresNow(actions[i], joystickBits, mouseNow));
    }
    // Presses no action took are dropped; there is no pump, so presses that arrive later wait for
    // the next update.
    CKeyboardState::Get().ClearPressed(true);
    currentActions.Assign(frameActions);
    CBitArray previous(actionCount);
    // previousRawActions holds the firing from before the repeat rules, so an input held through
    // updates the rules suppressed still counts as continuing.
    previous.Assign(previousRawActions);
    previousRawActions.Assign(frameActions);
    ApplyRepeatRules(previous);
}

void CPlayerControls::ApplyRepeatRules(const CBitArray& previous) {
    const uint32_t t = updateTime;
    for (uint32_t i = 0; i < actionCount; ++i) {
        Action& action = actions[i];
        // An action that is not firing loses its repeat schedule, but its press interval stays.
        if (!currentActions.IsSet(i)) {
            action.hasNextRepeat = false;
            continue;
        }
        bool keep = false;
        if (previous.IsSet(i)) {
            if (action.repeatMode == kRepeating) {
                // Repeats come only once the interval has strictly passed: with interval 100 and a
                // press at 1000, an update at 1100 stays quiet, while one at 1101 fires and
                // reschedules to 1201.
                keep = action.hasNextRepeat && After(t, action.nextRepeatTime);
                if (keep) {
                    action.nextRepeatTime = t + static_cast<uint32_t>(action.repeatInterval);
                }
            } else {
                // kHeld fires on every update while the input is held; other modes fire only on
                // the press itself.
                keep = action.repeatMode == kHeld;
            }
        } else if (!action.hasNextPress || After(t, action.nextPressTime) || action.repeatMode == kHeld) {
            keep = true;
            action.nextRepeatTime = t + static_cast<uint32_t>(action.repeatInterval);
            action.hasNextRepeat = true;
            action.nextPressTime = t + static_cast<uint32_t>(action.pressInterval);
            action.hasNextPress = true;
        }
        currentActions.Set(i, keep);
    }
}

bool CPlayerControls::IsReserved(uint32_t key) const {
    // Reserved codes are set in the constructor and are refused as captured keys.
    return std::find(reservedKeys.begin(), reservedKeys.end(), key) != reservedKeys.end();
}

bool CPlayerControls::EndCapture() {
    capturing = false;
    g_capturingSet = nullptr;
    // Always returns true, so CaptureBinding can return it to report that capture has finished.
    return true;
}

CPlayerControls::MouseInputs CPlayerControls::CaptureMouseInputs(const Action& action) {
    if (!mouseAllowed) {
        return {};
    }
    CMouse& mouse = CMouse::Get();
    MouseInputs m(mouse.GetButtons());
    // The steps are taken even when they are refused, so the same turn is not seen again on the
    // next call.
    const int w = mouse.TakeWheelSteps();
    if (action.repeatMode == kOnce) {
        m = m | WheelTurn(w);
    } else if (w != 0) {
        // The wheel binds only to actions that fire once.
        (void)CSoundList::PlaySound(kErrorSound);
    }
    return m;
}

// The first key becomes the key; a second one makes the first its modifier; a third is ignored.
void CPlayerControls::CaptureKey(Action& action, int32_t k) const {
    if (k == 0) {
        return;
    }
    if (IsReserved(static_cast<uint32_t>(k))) {
        (void)CSoundList::PlaySound(kErrorSound);
    } else if (action.key == 0) {
        action.key = k;
    } else if (action.modifier == 0) {
        action.modifier = action.key;
        action.key = k;
    }
}

// CaptureBinding is called once per update until it returns true; false means it is still waiting
// for input.
bool CPlayerControls::CaptureBinding(uint32_t i, bool* cancelled) {
    if (cancelled != nullptr) {
        *cancelled = false;
    }
    if (i >= actionCount) {
        return true;
    }
    CKeyboardState& keyboard = CKeyboardState::Get();
    Action& action = actions[i];
    // The first call saves the binding for cancelling, pumps and drops old presses, and empties
    // the binding so that inputs accumulate from nothing.
    if (!capturing) {
        capturing = true;
        g_capturingSet = this;
        savedAction = action;
        keyboard.ClearPressed(false);
        action.key = action.modifier = 0;
        action.joystickMask = 0;
        action.mouse = {};
    }
    // The key already captured is skipped: holding 29 and then pressing 30 gives key 30 with
    // modifier 29.
    const auto k = static_cast<int32_t>(keyboard.TakePressedKeyExcept(static_cast<uint32_t>(action.key)));
    // Stick directions are masked out, so only buttons and the hat can be captured.
    const uint32_t j = joystick != nullptr ? joystick->Poll() & ~CJoystick::kStickMask : 0;
    const MouseInputs m = CaptureMouseInputs(action);
    // Code 339 clears every input of the binding.
    if (k == kDeleteKey) {
        SetBinding(i, 0, 0, 0, {});
        return EndCapture();
    }
    // Code 1 cancels the capture and restores the saved binding.
    if (k == kEscapeKey) {
        action = savedAction;
        if (cancelled != nullptr) {
            *cancelled = true;
        }
        return EndCapture();
    }
    CaptureKey(action, k);
    // Capture finishes once no key is down or pending, and the saved joystick and mouse inputs are
    // kept.
    if (keyboard.TakeAnyKey() == 0 && action.key != 0) {
        SetBinding(i, action.key, action.modifier, savedAction.joystickMask, savedAction.mouse);
        return EndCapture();
    }
    action.joystickMask |= j;
    // Joystick bits accumulate while held and are bound once all of them are released; the saved
    // key and mouse inputs are kept.
    if (action.joystickMask != 0 && j == 0) {
        SetBinding(i, savedAction.key, savedAction.modifier, action.joystickMask, savedAction.mouse);
        return EndCapture();
    }
    action.mouse = action.mouse | m;
    // Mouse inputs follow the same rule: they are bound once all are released.
    if (!action.mouse.IsEmpty() && m.IsEmpty()) {
        SetBinding(i, savedAction.key, savedAction.modifier, savedAction.joystickMask, action.mouse);
        return EndCapture();
    }
    return false;
}

void CPlayerControls::CancelCapture(uint32_t i) {
    // An index out of range still ends the capture but leaves the actions unchanged.
    if (capturing && i < actionCount) {
        actions[i] = savedAction;
    }
    if (capturing) {
        (void)EndCapture();
    }
}

// The bindings are copied, so later changes do not touch the defaults.
void CPlayerControls::StoreAsDefaults() { defaults = std::make_unique<std::vector<Action>>(actions); }

void CPlayerControls::RestoreDefaults() {
    if (defaults != nullptr) {
        actions = *defaults;
    }
}

void CPlayerControls::SnapshotBindings() { snapshot = std::make_unique<std::vector<Action>>(actions); }

void CPlayerControls::RevertToSnapshot() {
    if (snapshot != nullptr) {
        actions = *snapshot;
    }
}

bool CPlayerControls::DiffersFromSnapshot() const {
    if (snapshot == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < actionCount; ++i) {
        const Action& a = actions[i];
        const Action& b = (*snapshot)[i];
        // Only the bound inputs are compared, not the definitions or the conflict data.
        if (a.key != b.key || a.modifier != b.modifier || a.joystickMask != b.joystickMask || a.mouse != b.mouse) {
            return true;
        }
    }
    return false;
}

void CPlayerControls::SaveBindings(const char* section) {
    if (!configurable) {
        return;
    }
    const CString name = section != nullptr ? CString(section) : GetStandardSection();
    for (const Action& action : actions) {
        CString value;
        // The mask is written as a signed value, so bit 31 gives a negative number, which
        // ParseBinding reads back into the same bits.
        value.Format("%d,%d,%d,%d", action.key, action.modifier, static_cast<int32_t>(action.joystickMask),
                     static_cast<int32_t>(action.mouse.ToStored()));
        WriteIniString(SettingsLocation.fileName, name, ActionKey(action), value);
    }
}

void CPlayerControls::LoadBindings(const char* section) {
    if (!configurable) {
        return;
    }
    // The device is named first, so the standard section is that of the device present now.
    SetDeviceName(joystick != nullptr ? joystick->GetName().GetText() : kNoJoystick.GetText().GetText());
    const CString name = section != nullptr ? CString(section) : GetStandardSection();
    for (Action& action : actions) {
        char buffer[512] = "";
        ReadIniString(SettingsLocation.fileName, name, ActionKey(action), buffer, sizeof buffer);
        int32_t values[4];
        // An empty or malformed value keeps the binding in force.
        if (buffer[0] == '\0' || !ParseBinding(buffer, values)) {
            continue;
        }
        // Codes no key gives mean no key.
        action.key = ValidKeyCode(values[0]) ? values[0] : 0;
        action.modifier = ValidKeyCode(values[1]) ? values[1] : 0;
        action.joystickMask = static_cast<uint32_t>(values[2]);
        action.mouse = MouseInputs::FromStored(static_cast<uint32_t>(values[3]));
    }
    ComputeConflicts();
    // The loaded state becomes the snapshot that DiffersFromSnapshot compares against.
    SnapshotBindings();
}

void CPlayerControls::SelectJoystick(int id) {
    joystick.reset();
    id = std::min(id, INT_MAX - 1);  // the id is stored plus one
    if (id < 0) {
        // Every id below 0 means none, as -1 does.
        id = -1;
        SetDeviceName(kNoJoystick.GetText().GetText());
    } else {
        // A CJoystick is kept even when the device does not open; it is then invalid and named "No
        // Joystick".
        joystick = std::make_unique<CJoystick>(static_cast<uint32_t>(id));
        SetDeviceName(joystick->GetName().GetText());
    }
    // The choice is written back every time, with -1 stored as 0.
    WriteIniInt(SettingsLocation.fileName, "Options", JoystickKey(), id + 1);
}

int CPlayerControls::GetJoystickId() const { return joystick != nullptr ? static_cast<int>(joystick->GetId()) : -1; }

bool CPlayerControls::RefreshJoystick() {
    nextJoystickCheck = platform::TickCount() + kJoystickCheckMs;
    if (joystick == nullptr) {
        return false;
    }
    (void)joystick->Open(joystick->GetId());
    // The same name means the same bindings, so nothing is reloaded.
    if (joystick->GetName() == deviceName) {
        return false;
    }
    // Bindings are saved while deviceName still names the old device, so they go to the old
    // section before the new device's section is loaded.
    SaveBindings(nullptr);
    LoadBindings(nullptr);
    return true;
}

bool CPlayerControls::PollJoystickChange() {
    // The check runs at most once per kJoystickCheckMs; earlier calls return false at once.
    if (After(nextJoystickCheck, platform::TickCount())) {
        return false;
    }
    return RefreshJoystick();
}

void CPlayerControls::DescribeBinding(uint32_t i, CString* text) const {
    if (text == nullptr) {
        return;
    }
    text->Empty();
    if (i >= actionCount) {
        return;
    }
    const Action& action = actions[i];
    if (action.key != 0) {
        if (action.modifier != 0) {
            text->AppendFormat("%s+", GetKeyName(static_cast<uint32_t>(action.modifier)).GetText());
        }
        text->AppendFormat("%s, ", GetKeyName(static_cast<uint32_t>(action.key)).GetText());
    }
    // The joystick and mouse parts appear only when that input is available.
    if (action.joystickMask != 0 && joystick != nullptr) {
        CString controls;
        joystick->DescribeControls(action.joystickMask, &controls);
        *text += controls;
        text->Append(", ");
    }
    if (!action.mouse.IsEmpty() && mouseAllowed) {
        // The mouse inputs of one binding are held together, so they join with "+".
        bool entryBefore = false;
        const auto separate = [&] {
            if (entryBefore) {
                text->Append("+");
            }
            entryBefore = true;
        };
        for (const platform::MouseButton button : platform::kMouseButtons) {
            if (action.mouse.buttons.Has(button)) {
                separate();
                text->AppendFormat("%s %d", kMouseButton.GetText().GetText(),
                                   static_cast<int>(platform::IndexOf(button)) + 1);
            }
        }
        if (action.mouse.wheelDown) {
            separate();
            *text += kWheelDownText.GetText();
        }
        if (action.mouse.wheelUp) {
            separate();
            *text += kWheelUpText.GetText();
        }
        text->Append(", ");
    }
    // Each part ends with ", ", so the last two characters are cut.
    if (text->IsNotEmpty()) {
        *text = text->Left(text->GetLength() - 2);
    }
}

float CPlayerControls::GetSteering(int32_t screenWidth) const {
    if (joystick != nullptr) {
        // The stick's -1..1 maps to 0..1; without a joystick, the mouse x is taken as a fraction
        // of screenWidth.
        return (joystick->GetX() + 1.0f) / 2.0f;
    }
    return static_cast<float>(CMouse::Get().GetX()) / static_cast<float>(screenWidth);
}

const char* CPlayerControls::GetActionName(uint32_t i) const { return i < actionCount ? actions[i].name : ""; }

const char* CPlayerControls::GetActionGroup(uint32_t i) const { return i < actionCount ? actions[i].group : ""; }
