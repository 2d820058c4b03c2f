// Default player controls.
#include "shell/options/DefaultPlayerControls.h"

#include "engine/core/LocalizedString.h"
#include "engine/input/Joystick.h"
#include "engine/input/PlayerControls.h"
#include "engine/input/ScanCodes.h"
#include "game/PlayerAction.h"

namespace {

// Group and action texts for DefineAction: both actions are listed under the General group.
const CLocalizedString kGeneral("General", nullptr);
const CLocalizedString kShoot("Shoot", nullptr);
const CLocalizedString kTimeout("Timeout", nullptr);

// One action's default: a key scan code, a joystick button mask and mouse inputs, handed to
// SetBinding with 0 between the key and the mask.
struct DefaultBinding {
    int32_t key;
    uint32_t joystickMask;
    CPlayerControls::MouseInputs mouse;
};

// Shoot and Timeout of each player.
constexpr DefaultBinding kBindings[3][kPlayerActionCount] = {
    {{scancode::kSpace, 1, platform::MouseButton::Left}, {scancode::kPause, 256, platform::MouseButton::Right}},
    {{scancode::kNumpad5, 1, {}}, {scancode::kNone, 0, {}}},
    {{scancode::kLeftControl, 1, {}}, {scancode::kNone, 0, {}}},
};

// A joystick recognized by name and the button masks it gets; a mask of 0 is set as given,
// replacing the table's mask for that action.
struct JoystickModel {
    const char* name;
    uint32_t shoot;
    uint32_t timeout;
};

// Each name is compared case-insensitively to the whole device name; the first matching entry is
// applied and the search stops there.
constexpr JoystickModel kModels[] = {
    {"Microsoft Sidewinder 3D Pro", 1, 64}, {"Microsoft Sidewinder Game Pad", 128, 256},
    {"INTERACT PC ProgramPad", 16, 0},      {"Logitech WingMan Warrior", 1, 4},
    {"Spacetec SpaceOrb 360", 1, 0},
};

// Known joystick models get their own button masks for both actions.
void ApplyJoystickModel(CPlayerControls& controls) {
    const CJoystick* joystick = controls.GetJoystick();
    if (joystick == nullptr) {
        return;
    }
    for (const JoystickModel& model : kModels) {
        if (joystick->GetName().CompareTextNoCase(model.name) == 0) {
            controls.SetJoystickBinding(ActionIndex(PlayerAction::Shoot), model.shoot);
            controls.SetJoystickBinding(ActionIndex(PlayerAction::Timeout), model.timeout);
            return;
        }
    }
}

}  // namespace

std::unique_ptr<CPlayerControls> CreateDefaultPlayerControls(PlayerIndex player) {
    const auto playerIndex = static_cast<int32_t>(player);
    auto controls = std::make_unique<CPlayerControls>(true, playerIndex, -1, kPlayerActionCount);
    controls->DefineAction(ActionIndex(PlayerAction::Shoot), kGeneral, kShoot, CPlayerControls::kOnce, 250, 0, 0);
    controls->DefineAction(ActionIndex(PlayerAction::Timeout), kGeneral, kTimeout, CPlayerControls::kOnce, 250, 0, 0);
    // A player index outside 0 to kPlayerCount - 1 takes row 0 of kBindings, so an index of -1
    // gets the first row's keys.
    const int32_t bindings = playerIndex >= 0 && playerIndex < kPlayerCount ? playerIndex : 0;
    for (uint32_t action = 0; action < kPlayerActionCount; ++action) {
        const DefaultBinding& binding = kBindings[bindings][action];
        controls->SetBinding(action, binding.key, 0, binding.joystickMask, binding.mouse);
    }
    ApplyJoystickModel(*controls);
    // Reached after the table row and any model masks are set and before LoadBindings runs.
    controls->StoreAsDefaults();
    controls->LoadBindings(nullptr);
    return controls;
}
