// The force-feedback project "ForceFeedback.ifr" from hostile bytes: read by the force-feedback
// object through the file layer onto a recording device, every effect started, checked and stopped.
#include <memory>
#include <string>
#include <vector>

#include "engine/input/ForceFeedback.h"
#include "platform/ForceDevice.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// A device with no hardware: each created effect is a stopped entry whose index is its id, start
// and stop change the entry, and any id out of range gets false.
class RecordingDevice : public platform::ForceDevice {
public:
    int CreateEffect(float strength, uint32_t durationMs) override {
        // Written as a negated range check so NaN, which fails both comparisons, also traps.
        if (!(strength >= 0.0f && strength <= 1.0f)) {
            __builtin_trap();  // the reader lets no other strength through
        }
        playing.push_back(false);
        return static_cast<int>(playing.size() - 1);
    }
    // Nothing is removed, so ids are never reused and later status checks on them still succeed.
    void DestroyEffect(int) override {}
    bool StartEffect(int effect, int) override { return Set(effect, true); }
    bool StopEffect(int effect) override { return Set(effect, false); }
    bool GetEffectStatus(int effect, bool& state) override {
        if (effect < 0 || static_cast<size_t>(effect) >= playing.size()) {
            return false;
        }
        state = playing[static_cast<size_t>(effect)];
        return true;
    }

private:
    bool Set(int effect, bool state) {
        if (effect < 0 || static_cast<size_t>(effect) >= playing.size()) {
            return false;
        }
        playing[static_cast<size_t>(effect)] = state;
        return true;
    }
    std::vector<bool> playing;
};

void FuzzForceFeedbackProject(const uint8_t* data, size_t size) {
    fuzz::WriteFile(CForceFeedback::kProjectFile, std::string(reinterpret_cast<const char*>(data), size));
    // Each device keeps its own effect list, so an id from one means nothing to the other.
    CForceFeedback feedback(std::make_unique<RecordingDevice>(), std::make_unique<RecordingDevice>());
    feedback.Initialize();
    // The same bytes are parsed once more on their own so that every effect name the reader
    // accepts can be tried below.
    const auto effects = CForceFeedbackProject::Parse({data, size});
    // "Bounce", "Playfield" and the empty name are tried whether or not the file defines them,
    // covering lookups that find nothing.
    std::vector<std::string> names = {"Bounce", "Playfield", ""};
    for (const ForceEffectDefinition& effect : effects) {
        names.push_back(effect.name);
    }
    for (const std::string& name : names) {
        (void)feedback.StartEffect(name.c_str(), nullptr, CForceFeedback::kBoth);
        (void)feedback.IsEffectPlaying(name.c_str(), nullptr, CForceFeedback::kMouse);
        (void)feedback.StopEffect(name.c_str(), nullptr, CForceFeedback::kJoystick);
    }
    // The list always holds at least three names, so back() is the last parsed effect, or "" when
    // none was parsed.
    auto handle = feedback.CreateEffectHandle(names.back().c_str());
    (void)handle->Start(nullptr, CForceFeedback::kBoth);
    // Disabled while the effect started through the handle may still be playing.
    feedback.SetEnabled(false);
}

std::vector<std::string> ForceFeedbackProjectSeeds() {
    // The third seed mixes a line with no tabs, a strength of 2, an empty name and a duration of
    // -1.
    return {
        "No Effect\t0.00\t1\r\nBounce\t0.45\t90\r\nPlayfield\t0.05\t0\r\nCatch Ball\t0.50\t120\r\n",
        "Bounce Mouse\t0.5\t100\nBounce Joystick\t1\t0\n",
        "No Effect\t0\t1\r\nbroken\nToo Strong\t2\t5\n\t0.1\t1\nX\t0.5\t-1\n",
        "",
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("force-feedback-project", FuzzForceFeedbackProject, ForceFeedbackProjectSeeds);
