// Rumble on SDL joysticks: through SDL's haptic device where the joystick is one, else through the
// joystick's own rumble. A joystick rumbles with one effect at a time, so starting an effect ends
// the one before; an effect plays until its duration has passed or it is stopped.
#include "platform/ForceDevice.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/Clock.h"
#include "platform/SdlHandles.h"

namespace platform {
namespace {

// The joystick subsystem is needed; haptics are used where they start.
struct RumbleSubsystems {
    SdlSubsystem joystick{SDL_INIT_JOYSTICK};
    SdlSubsystem haptic{SDL_INIT_HAPTIC};
    bool ok() const { return joystick.ok(); }
};

struct JoystickCloser {
    void operator()(SDL_Joystick* joystick) const { SDL_JoystickClose(joystick); }
};
struct HapticCloser {
    void operator()(SDL_Haptic* haptic) const { SDL_HapticClose(haptic); }
};

// One joystick opened for rumble.
class Rumbler {
public:
    // Prefers SDL's haptic rumble. The haptic handle is kept only when the joystick reports
    // haptics, the haptic device opens and its rumble initialises. Otherwise the joystick's own
    // rumble is used, and null is returned when neither is available.
    static std::unique_ptr<Rumbler> Open(int id) {
        std::unique_ptr<SDL_Joystick, JoystickCloser> joystick(SDL_JoystickOpen(id));
        if (joystick == nullptr) {
            return nullptr;
        }
        std::unique_ptr<SDL_Haptic, HapticCloser> haptic;
        if (SDL_JoystickIsHaptic(joystick.get()) == SDL_TRUE) {
            haptic.reset(SDL_HapticOpenFromJoystick(joystick.get()));
            if (haptic != nullptr && SDL_HapticRumbleInit(haptic.get()) != 0) {
                haptic.reset();
            }
        }
        if (haptic == nullptr && SDL_JoystickHasRumble(joystick.get()) != SDL_TRUE) {
            return nullptr;
        }
        auto rumbler = std::make_unique<Rumbler>();
        rumbler->joystick_ = std::move(joystick);
        rumbler->haptic_ = std::move(haptic);
        return rumbler;
    }

    // Strength is clamped to 0..1. On the haptic route a zero duration becomes
    // SDL_HAPTIC_INFINITY. On the joystick route strength scales to both motors, with 0.5 giving
    // 32767, and durations are capped at 0xFFFF ms, so 100000 is sent as 65535.
    bool Play(float strength, uint32_t durationMs) {
        strength = std::clamp(strength, 0.0f, 1.0f);
        if (haptic_ != nullptr) {
            return SDL_HapticRumblePlay(haptic_.get(), strength, durationMs == 0 ? SDL_HAPTIC_INFINITY : durationMs) ==
                   0;
        }
        const auto level = static_cast<Uint16>(strength * 65535.0f);
        // A zero duration plays until stopped.
        return SDL_JoystickRumble(joystick_.get(), level, level, std::min<uint32_t>(durationMs, 0xFFFF)) == 0;
    }

    bool Stop() {
        if (haptic_ != nullptr) {
            return SDL_HapticRumbleStop(haptic_.get()) == 0;
        }
        return SDL_JoystickRumble(joystick_.get(), 0, 0, 0) == 0;
    }

    // The effect playing here and when it started.
    int effect = -1;
    // effect is -1 for none. An effect whose duration has passed stays recorded here until another
    // effect starts or it is stopped.
    uint32_t startTick = 0;

private:
    // The haptic device closes before the joystick it was opened from.
    std::unique_ptr<SDL_Joystick, JoystickCloser> joystick_;
    std::unique_ptr<SDL_Haptic, HapticCloser> haptic_;
};

// One slot of effects_, indexed by effect id; used false marks it free. playingOn stays set after
// another effect takes that rumbler, so IsPlaying also checks the rumbler's effect.
struct Effect {
    float strength = 0.0f;
    uint32_t durationMs = 0;
    bool used = false;
    Rumbler* playingOn = nullptr;
};

class SdlForceDevice final : public ForceDevice {
public:
    explicit SdlForceDevice(std::unique_ptr<RumbleSubsystems> subsystems) : subsystems_(std::move(subsystems)) {}
    // Stops each rumbler still recording an effect, even an expired one; joysticks that failed to
    // open are null entries and are skipped.
    ~SdlForceDevice() override {
        for (auto& [id, rumbler] : rumblers_) {
            if (rumbler != nullptr && rumbler->effect >= 0) {
                (void)rumbler->Stop();
            }
        }
    }

    // Reuses the lowest free slot, else appends one, and returns its index: with slots [used,
    // free, used] it returns 1.
    int CreateEffect(float strength, uint32_t durationMs) override {
        auto unused = std::find_if(effects_.begin(), effects_.end(), [](const Effect& e) { return !e.used; });
        if (unused == effects_.end()) {
            unused = effects_.insert(effects_.end(), Effect{});
        }
        *unused = Effect{strength, durationMs, true, nullptr};
        return static_cast<int>(unused - effects_.begin());
    }

    // Unknown ids are ignored, and the freed slot's id can be handed out again by CreateEffect.
    void DestroyEffect(int effect) override {
        if (Effect* e = Find(effect)) {
            if (IsPlaying(effect, *e)) {
                (void)e->playingOn->Stop();
                e->playingOn->effect = -1;
            }
            *e = Effect{};
        }
    }

    // Fails on an unknown id, when no rumbler is found or when Play fails. On success the rumbler
    // records this effect, so the effect it played before stops counting as playing.
    bool StartEffect(int effect, int joystickId) override {
        Effect* e = Find(effect);
        Rumbler* rumbler = e != nullptr ? RumblerFor(joystickId) : nullptr;
        if (rumbler == nullptr || !rumbler->Play(e->strength, e->durationMs)) {
            return false;
        }
        rumbler->effect = effect;
        rumbler->startTick = TickCount();
        e->playingOn = rumbler;
        return true;
    }

    // Returns false for an unknown id, for an effect not playing (an expired one included) or for
    // a failed stop; a failed stop leaves the rumbler's record as it was.
    bool StopEffect(int effect) override {
        Effect* e = Find(effect);
        if (e == nullptr || !IsPlaying(effect, *e)) {
            return false;
        }
        if (!e->playingOn->Stop()) {
            return false;
        }
        e->playingOn->effect = -1;
        return true;
    }

    // Returns false only for an unknown or freed id.
    bool GetEffectStatus(int effect, bool& playing) override {
        Effect* e = Find(effect);
        if (e == nullptr) {
            return false;
        }
        playing = IsPlaying(effect, *e);
        return true;
    }

private:
    Effect* Find(int effect) {
        if (effect < 0 || static_cast<size_t>(effect) >= effects_.size() || !effects_[effect].used) {
            return nullptr;
        }
        return &effects_[effect];
    }

    // The rumbler must still record this id and, for a nonzero duration, fewer than durationMs
    // ticks must have passed: an effect started at 1000 with 500 is playing at 1400 and not at
    // 1500.
    static bool IsPlaying(int effect, const Effect& e) {
        if (e.playingOn == nullptr || e.playingOn->effect != effect) {
            return false;
        }
        return e.durationMs == 0 || TickCount() - e.playingOn->startTick < e.durationMs;
    }

    // The rumbler of a joystick, opened on first use; for -1 the first joystick that rumbles.
    Rumbler* RumblerFor(int joystickId) {
        // Failed opens stay cached as null entries, so each joystick is tried only once per
        // device.
        if (joystickId >= 0) {
            auto [it, added] = rumblers_.try_emplace(joystickId);
            if (added) {
                it->second = Rumbler::Open(joystickId);
            }
            return it->second.get();
        }
        // Any negative id returns the first joystick, in id order, that opens for rumble.
        for (int id = 0; id < SDL_NumJoysticks(); ++id) {
            if (Rumbler* rumbler = RumblerFor(id)) {
                return rumbler;
            }
        }
        return nullptr;
    }

    // Declared before rumblers_, so the subsystems are released only after every joystick and
    // haptic handle has closed.
    std::unique_ptr<RumbleSubsystems> subsystems_;
    std::map<int, std::unique_ptr<Rumbler>> rumblers_;
    std::vector<Effect> effects_;
};

}  // namespace

std::unique_ptr<ForceDevice> OpenForceFeedbackMouse() { return nullptr; }

// Each probe Rumbler is closed at once. The device is made on the first joystick that can rumble,
// and it keeps the subsystems initialised for its lifetime.
std::unique_ptr<ForceDevice> OpenForceFeedbackJoysticks() {
    auto subsystems = std::make_unique<RumbleSubsystems>();
    if (!subsystems->ok()) {
        return nullptr;
    }
    for (int id = 0; id < SDL_NumJoysticks(); ++id) {
        if (Rumbler::Open(id) != nullptr) {
            return std::make_unique<SdlForceDevice>(std::move(subsystems));
        }
    }
    return nullptr;
}

}  // namespace platform
