// Player control bindings from a hostile settings file: the bindings section of a set with the
// game's two actions, loaded, used for an update, described and saved back.
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/input/PlayerControls.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// The input becomes the settings file itself. The previous settings location is saved here and put
// back at the end, so later entries do not read the fuzzed file.
void FuzzPlayerBindings(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteFile("Bindings.ini", std::string(reinterpret_cast<const char*>(data), size));
    SettingsLocationRecord saved = SettingsLocation;
    SetSettingsFileName(path.c_str());
    {
        CPlayerControls controls(true, 0, -1, 2);
        controls.DefineAction(0, "General", "Shoot", CPlayerControls::kOnce, 0, 0, 0);
        controls.DefineAction(1, "General", "Timeout", CPlayerControls::kRepeating, 250, 100, 0);
        // A binding is set before loading, so loading has one in place to replace or keep.
        controls.SetBinding(0, 57, 0, 1, platform::MouseButton::Left);
        // Bindings load twice: once under the default section (null) and once under "Custom". The
        // seeds hold both kinds of section.
        controls.LoadBindings(nullptr);
        controls.LoadBindings("Custom");
        controls.Update(true);
        CString text;
        for (uint32_t i = 0; i < controls.GetActionCount(); ++i) {
            controls.DescribeBinding(i, &text);
            const CPlayerControls::Action& action = controls.GetAction(i);
            // After loading, each action's key and modifier must lie in 0..511. A value outside
            // that range traps, so the fuzzer reports it as a crash.
            if (action.key < 0 || action.key > 511 || action.modifier < 0 || action.modifier > 511) {
                __builtin_trap();  // loading bounds the key codes
            }
        }
        controls.SaveBindings(nullptr);
    }
    SettingsLocation = saved;
}

// The seeds are a default section, a custom section with out-of-range values and a short entry,
// one with spaces, the smallest int and a non-number, and an empty file.
std::vector<std::string> PlayerBindingsSeeds() {
    return {
        "[NO JOYSTICK Control Configuration]\r\nGeneral Shoot=57,0,1,1\r\nGeneral Timeout=25,0,0,0\r\n",
        "[Options]\r\nControler ID Number=0\r\n[Custom]\r\nGeneral Shoot=9999,-5,0,0\r\nGeneral Timeout=1,2,3\r\n",
        "[Custom]\nGeneral Shoot= 30, 42,-2147483648,31\nGeneral Timeout=abc\n",
        "",
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("player-bindings", FuzzPlayerBindings, PlayerBindingsSeeds);
