// Force feedback over fake devices that record what is started and stopped.
#include "engine/input/ForceFeedback.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/PlayerControls.h"
#include "platform/ForceDevice.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualJoystick.h"

namespace {

// Both fakes write to one log, so the order of calls across mouse and joystick can be checked;
// statusWorks lets a test make every status query fail.
struct FakeLog {
    std::vector<std::string> calls;
    bool statusWorks = true;
};

class FakeDevice : public platform::ForceDevice {
public:
    FakeDevice(const char* tag, FakeLog& log) : tag_(tag), log_(log) {}
    // Effect ids are indices into effects_, handed out 0, 1, 2 in creation order per device;
    // creation itself is not logged.
    int CreateEffect(float strength, uint32_t durationMs) override {
        effects_.push_back({strength, durationMs, false});
        return static_cast<int>(effects_.size() - 1);
    }
    void DestroyEffect(int effect) override { log_.calls.push_back(tag_ + " destroy " + std::to_string(effect)); }
    bool StartEffect(int effect, int joystickId) override {
        log_.calls.push_back(tag_ + " start " + std::to_string(effect) + " on " + std::to_string(joystickId));
        effects_[static_cast<size_t>(effect)].playing = true;
        return true;
    }
    bool StopEffect(int effect) override {
        log_.calls.push_back(tag_ + " stop " + std::to_string(effect));
        effects_[static_cast<size_t>(effect)].playing = false;
        return true;
    }
    // With statusWorks false the query fails and leaves playing as the caller had it.
    bool GetEffectStatus(int effect, bool& playing) override {
        if (!log_.statusWorks) {
            return false;
        }
        playing = effects_[static_cast<size_t>(effect)].playing;
        return true;
    }
    // The device ends an effect by itself.
    void Finish(int effect) { effects_[static_cast<size_t>(effect)].playing = false; }

private:
    struct Effect {
        float strength;
        uint32_t durationMs;
        bool playing;
    };
    std::string tag_;
    FakeLog& log_;
    std::vector<Effect> effects_;
};

// Each line holds a name, a strength and a duration in milliseconds, split by tabs; the first ends
// in CR LF, "broken line" has no fields, and "Too Strong" has a strength above 1.
constexpr const char* kProject =
    "No Effect\t0\t1\r\n"
    "Bounce Mouse\t0.5\t100\n"
    "Bounce Joystick\t0.7\t100\n"
    "Playfield\t0.2\t0\n"
    "broken line\n"
    "Too Strong\t1.5\t100\n";

class ForceFeedbackTest : public ::testing::Test {
protected:
    // A null project writes no file. The raw pointers let tests call Finish after ownership has
    // moved, and the log is cleared after Initialize so a test sees only its own calls.
    std::unique_ptr<CForceFeedback> Make(bool withMouse, bool withJoystick, const char* project = kProject) {
        if (project != nullptr) {
            testenv::WriteFile(CForceFeedback::kProjectFile, project);
        }
        std::unique_ptr<platform::ForceDevice> mouse;
        std::unique_ptr<platform::ForceDevice> joystick;
        if (withMouse) {
            auto device = std::make_unique<FakeDevice>("mouse", log);
            mouseDevice = device.get();
            mouse = std::move(device);
        }
        if (withJoystick) {
            auto device = std::make_unique<FakeDevice>("joystick", log);
            joystickDevice = device.get();
            joystick = std::move(device);
        }
        auto feedback = std::make_unique<CForceFeedback>(std::move(mouse), std::move(joystick));
        feedback->Initialize();
        log.calls.clear();
        return feedback;
    }
    FakeLog log;
    FakeDevice* mouseDevice = nullptr;
    FakeDevice* joystickDevice = nullptr;
};

TEST_F(ForceFeedbackTest, ProjectLinesThatDoNotReadAreSkipped) {
    // Five of the ten lines are kept. The broken line, strength 1.5, the empty name, the negative
    // duration and 3600001 ms are skipped, while "X" at strength 1 and 3600000 ms shows both
    // limits are inclusive; "No Effect" without a CR shows the CR is stripped.
    const std::string text = std::string(kProject) + "\tnameless\t1\nOdd\t0.5\t-3\nLong\t0.5\t3600001\nX\t1\t3600000";
    const auto effects = CForceFeedbackProject::Parse({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    ASSERT_EQ(effects.size(), 5u);
    EXPECT_EQ(effects[0].name, "No Effect");
    EXPECT_EQ(effects[1].name, "Bounce Mouse");
    EXPECT_FLOAT_EQ(effects[1].strength, 0.5f);
    EXPECT_EQ(effects[3].durationMs, 0u);
    EXPECT_EQ(effects[4].name, "X");
    EXPECT_EQ(effects[4].durationMs, 3600000u);
}

TEST_F(ForceFeedbackTest, InitialisationStartsNoEffectOnEachDevice) {
    testenv::WriteFile(CForceFeedback::kProjectFile, kProject);
    auto mouse = std::make_unique<FakeDevice>("mouse", log);
    auto joystick = std::make_unique<FakeDevice>("joystick", log);
    CForceFeedback feedback(std::move(mouse), std::move(joystick));
    feedback.Initialize();
    EXPECT_TRUE(feedback.IsAvailable());
    // Initialize starts effect 0, the first each fake created, on both devices with joystick id
    // -1.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"mouse start 0 on -1", "joystick start 0 on -1"}));
}

TEST_F(ForceFeedbackTest, NoDeviceOrNoProjectPlaysNothing) {
    auto none = Make(false, false);
    EXPECT_FALSE(none->IsAvailable());
    EXPECT_FALSE(none->StartEffect("Playfield", nullptr, CForceFeedback::kBoth));
    EXPECT_FALSE(none->HasDevice(nullptr, CForceFeedback::kBoth));

    // The file is removed and Make gets a null project, so no project exists when the feedback
    // loads.
    std::filesystem::remove(testenv::TestFolder() / CForceFeedback::kProjectFile);
    auto noProject = Make(true, true, nullptr);
    EXPECT_FALSE(noProject->IsAvailable());
    EXPECT_FALSE(noProject->StartEffect("Playfield", nullptr, CForceFeedback::kBoth));
    EXPECT_TRUE(log.calls.empty());

    // A project with no readable line counts as no project.
    auto emptyProject = Make(true, false, "nothing here\n");
    EXPECT_FALSE(emptyProject->IsAvailable());
}

TEST_F(ForceFeedbackTest, StartingAPlayingEffectTwiceFails) {
    auto feedback = Make(false, true);
    EXPECT_TRUE(feedback->StartEffect("Playfield", nullptr, CForceFeedback::kJoystick));
    EXPECT_TRUE(feedback->IsEffectPlaying("Playfield", nullptr, CForceFeedback::kJoystick));
    EXPECT_FALSE(feedback->StartEffect("Playfield", nullptr, CForceFeedback::kJoystick));
    // The refused start sends nothing; id 1 is the second effect the joystick fake created, after
    // the one from Initialize.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"joystick start 1 on -1"}));
    EXPECT_TRUE(feedback->StopEffect("Playfield", nullptr, CForceFeedback::kJoystick));
    // The second stop fails, since the effect is no longer playing.
    EXPECT_FALSE(feedback->StopEffect("Playfield", nullptr, CForceFeedback::kJoystick));
    EXPECT_TRUE(feedback->StartEffect("Playfield", nullptr, CForceFeedback::kJoystick));
}

TEST_F(ForceFeedbackTest, SuffixedEffectsPlayOnThePlayersDevice) {
    auto feedback = Make(true, true);
    VirtualJoystick pad("Pad");
    ASSERT_TRUE(pad.ok());
    CPlayerControls controls(true, 0, -1, 2);
    EXPECT_TRUE(feedback->HasDevice(&controls, CForceFeedback::kPlayerDevice));
    // With no joystick selected, "Bounce" plays on the mouse; after SelectJoystick the same name
    // plays on the joystick device, with the pad's index as its id.
    EXPECT_TRUE(feedback->StartEffect("Bounce", &controls, CForceFeedback::kPlayerDevice));
    controls.SelectJoystick(pad.index);
    mouseDevice->Finish(1);
    EXPECT_TRUE(feedback->StartEffect("Bounce", &controls, CForceFeedback::kPlayerDevice));
    const std::string onPad = "joystick start 1 on " + std::to_string(pad.index);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"mouse start 1 on -1", onPad}));
}

TEST_F(ForceFeedbackTest, AnEffectTheProjectLacksHasAnEmptySlot) {
    auto feedback = Make(true, true);
    EXPECT_FALSE(feedback->StartEffect("Catch Ball", nullptr, CForceFeedback::kBoth));
    EXPECT_FALSE(feedback->IsEffectPlaying("Catch Ball", nullptr, CForceFeedback::kBoth));
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(ForceFeedbackTest, DisablingStopsEveryPlayingEffect) {
    auto feedback = Make(true, true);
    // Otherwise "No Effect", started by Initialize, would still be playing, and disabling would
    // add its stop to the log checked below.
    mouseDevice->Finish(0);  // "No Effect" has ended
    joystickDevice->Finish(0);
    EXPECT_TRUE(feedback->StartEffect("Playfield", nullptr, CForceFeedback::kBoth));
    log.calls.clear();
    feedback->SetEnabled(false);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"mouse stop 1", "joystick stop 1"}));
    EXPECT_FALSE(feedback->IsEnabled());
    EXPECT_FALSE(feedback->StartEffect("Bounce", nullptr, CForceFeedback::kBoth));
    // Re-enabling lets effects start again.
    feedback->SetEnabled(true);
    EXPECT_TRUE(feedback->StartEffect("Bounce", nullptr, CForceFeedback::kBoth));
}

TEST_F(ForceFeedbackTest, ADeviceWithoutStatusKeepsTheLastKnownState) {
    auto feedback = Make(false, true);
    EXPECT_TRUE(feedback->StartEffect("Playfield", nullptr, CForceFeedback::kJoystick));
    log.statusWorks = false;
    joystickDevice->Finish(1);
    // With the status failing, IsEffectPlaying reports false.
    EXPECT_FALSE(feedback->IsEffectPlaying("Playfield", nullptr, CForceFeedback::kJoystick));
    // The playing flag stayed, so a stop still reaches the device.
    log.statusWorks = true;
    (void)joystickDevice->StartEffect(1, -1);
    // Restarting on the fake itself makes it report playing again; the log is cleared so only the
    // feedback's own stop is checked.
    log.calls.clear();
    EXPECT_TRUE(feedback->StopEffect("Playfield", nullptr, CForceFeedback::kJoystick));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"joystick stop 1"}));
}

TEST_F(ForceFeedbackTest, HandlesOwnTheirSlots) {
    auto feedback = Make(true, false);
    {
        auto handle = feedback->CreateEffectHandle("Playfield");
        EXPECT_TRUE(handle->Start(nullptr, CForceFeedback::kMouse));
        EXPECT_TRUE(handle->IsPlaying(nullptr, CForceFeedback::kMouse));
        // A slot bound to a handle is not found by name.
        EXPECT_FALSE(feedback->IsEffectPlaying("Playfield", nullptr, CForceFeedback::kMouse));
        EXPECT_TRUE(handle->Stop(nullptr, CForceFeedback::kMouse));
    }
    // Leaving the block destroys the handle, and with it its effect, id 1 on the mouse.
    EXPECT_EQ(log.calls.back(), "mouse destroy 1");
    auto outliving = feedback->CreateEffectHandle("Playfield");
    feedback.reset();
    // A handle that outlives its feedback can no longer start.
    EXPECT_FALSE(outliving->Start(nullptr, CForceFeedback::kMouse));
}

}  // namespace
