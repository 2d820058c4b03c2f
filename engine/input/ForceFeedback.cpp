// Force feedback: effect slots by name or by handle, over the mouse and joystick devices.
#include "engine/input/ForceFeedback.h"

#include <utility>

#include "engine/core/FileStream.h"
#include "engine/input/PlayerControls.h"
#include "platform/ForceDevice.h"

// Returned by CreateEffectHandle; each call forwards to the owner's slot functions with its own
// slot index, which FindSlot never matches by name.
class CForceFeedback::Handle final : public CForceEffectHandle {
public:
    Handle(CForceFeedback* owner, int slot) : owner_(owner), slot_(slot) {}
    // Frees the slot and its device effects; after Detach it touches nothing.
    ~Handle() override {
        if (owner_ != nullptr) {
            owner_->FreeSlot(slot_);
        }
    }
    bool Start(const CPlayerControls* controls, uint32_t flags) override {
        return owner_ != nullptr && owner_->StartSlot(slot_, controls, flags);
    }
    bool Stop(const CPlayerControls* controls, uint32_t flags) override {
        return owner_ != nullptr && owner_->StopSlot(slot_, controls, flags);
    }
    bool IsPlaying(const CPlayerControls* controls, uint32_t flags) override {
        return owner_ != nullptr && owner_->IsSlotPlaying(slot_, controls, flags);
    }
    // The force-feedback object went first; the handle then does nothing.
    void Detach() { owner_ = nullptr; }

private:
    CForceFeedback* owner_;
    int slot_;
};

CForceFeedback::CForceFeedback(std::unique_ptr<platform::ForceDevice> mouseDevice,
                               std::unique_ptr<platform::ForceDevice> joystickDevice)
    : mouse(std::move(mouseDevice)), joystick(std::move(joystickDevice)) {}

// Handles are detached before their slots go, so one outliving this object never reaches it. Slots
// are freed while the projects exist, since FreeSlot destroys effects through them; projects go
// before devices because each project keeps a pointer to its device.
CForceFeedback::~CForceFeedback() {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] != nullptr && slots[i]->handle != nullptr) {
            slots[i]->handle->Detach();
        }
        FreeSlot(static_cast<int>(i));
    }
    mouseProject.reset();
    joystickProject.reset();
    mouse.reset();
    joystick.reset();
}

void CForceFeedback::Initialize() {
    enabled = true;
    // Stays unavailable with no device, an unopenable project file or a short read; enabled is set
    // even then.
    if (mouse == nullptr && joystick == nullptr) {
        return;
    }
    CFileStream stream;
    if (!stream.Open(kProjectFile, kOpenRead)) {
        return;
    }
    const int32_t size = stream.GetSize();
    std::vector<uint8_t> bytes(static_cast<size_t>(size > 0 ? size : 0));
    if (stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()) {
        return;
    }
    // A device whose project loads no effect is dropped along with it, so Resolve never selects it
    // later.
    auto loadFor = [&bytes](std::unique_ptr<platform::ForceDevice>& device,
                            std::unique_ptr<CForceFeedbackProject>& project) {
        if (device == nullptr) {
            return;
        }
        project = std::make_unique<CForceFeedbackProject>();
        if (!project->LoadProjectFromMemory(bytes, device.get())) {
            project.reset();
            device.reset();
        }
    };
    loadFor(mouse, mouseProject);
    loadFor(joystick, joystickProject);
    // Available only through devices that kept a project.
    available = mouse != nullptr || joystick != nullptr;
    // Starts each device's "No Effect" through one name slot; the results are ignored.
    if (available) {
        (void)StartEffect("No Effect", nullptr, kMouse);
        (void)StartEffect("No Effect", nullptr, kJoystick);
    }
}

// kPlayerDevice overrides the kMouse and kJoystick bits: controls with joystick id 2 select that
// joystick only, null controls or id -1 select the mouse. Either choice is then dropped when that
// device is absent.
CForceFeedback::Selection CForceFeedback::Resolve(const CPlayerControls* controls, uint32_t flags) const {
    Selection selection;
    if ((flags & kPlayerDevice) != 0) {
        const int id = controls != nullptr ? controls->GetJoystickId() : -1;
        selection.mouse = id == -1;
        selection.joystick = id != -1;
        selection.joystickId = id;
    } else {
        selection.mouse = (flags & kMouse) != 0;
        selection.joystick = (flags & kJoystick) != 0;
    }
    selection.mouse = selection.mouse && mouse != nullptr;
    selection.joystick = selection.joystick && joystick != nullptr;
    return selection;
}

// With no device available the slot is still made, with both effects at -1, so it never starts.
// Freed entries are reused first, so an index can come back after FreeSlot.
int CForceFeedback::CreateSlot(const char* name) {
    auto slot = std::make_unique<Slot>();
    slot->name = name != nullptr ? name : "";
    if (available) {
        auto create = [&slot](CForceFeedbackProject* project, const char* suffix) {
            if (project == nullptr) {
                return -1;
            }
            const int effect = project->CreateEffect(slot->name.c_str());
            // Exact name first, then name plus suffix: "Hit" tries "Hit", then "Hit Mouse" on the
            // mouse project and "Hit Joystick" on the joystick one.
            return effect >= 0 ? effect : project->CreateEffect((slot->name + suffix).c_str());
        };
        slot->mouseEffect = create(mouseProject.get(), " Mouse");
        slot->joystickEffect = create(joystickProject.get(), " Joystick");
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] == nullptr) {
            slots[i] = std::move(slot);
            return static_cast<int>(i);
        }
    }
    slots.push_back(std::move(slot));
    return static_cast<int>(slots.size() - 1);
}

// Only slots without a handle are found, so name calls and handles never share a slot; a null name
// matches nothing.
int CForceFeedback::FindSlot(const char* name) const {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] != nullptr && slots[i]->handle == nullptr && name != nullptr && slots[i]->name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Null while disabled or unavailable, out of range or for a freed entry, which makes every start,
// stop and query report false.
CForceFeedback::Slot* CForceFeedback::GetSlot(int i) const {
    if (!enabled || !available || i < 0 || static_cast<size_t>(i) >= slots.size()) {
        return nullptr;
    }
    return slots[static_cast<size_t>(i)].get();
}

bool CForceFeedback::StartEffect(const char* name, const CPlayerControls* controls, uint32_t flags) {
    int i = FindSlot(name);
    if (i < 0) {
        i = CreateSlot(name);
    } else if (IsSlotPlaying(i, controls, flags)) {
        return false;
    }
    return StartSlot(i, controls, flags);
}

bool CForceFeedback::StopEffect(const char* name, const CPlayerControls* controls, uint32_t flags) {
    const int i = FindSlot(name);
    return i >= 0 && IsSlotPlaying(i, controls, flags) && StopSlot(i, controls, flags);
}

bool CForceFeedback::IsEffectPlaying(const char* name, const CPlayerControls* controls, uint32_t flags) {
    const int i = FindSlot(name);
    return i >= 0 && IsSlotPlaying(i, controls, flags);
}

bool CForceFeedback::StartSlot(int i, const CPlayerControls* controls, uint32_t flags) {
    Slot* slot = GetSlot(i);
    if (slot == nullptr) {
        return false;
    }
    const Selection selection = Resolve(controls, flags);
    bool result = false;
    if (selection.mouse) {
        // The mouse gets id -1; its playing flag follows the result, so a failed start clears it.
        result = slot->mouseEffect >= 0 && mouse->StartEffect(slot->mouseEffect, -1);
        slot->mousePlaying = result;
    }
    if (selection.joystick) {
        // A joystick start returns true whatever the mouse did; otherwise the mouse result stands.
        if (slot->joystickEffect >= 0 && joystick->StartEffect(slot->joystickEffect, selection.joystickId)) {
            slot->joystickPlaying = true;
            return true;
        }
        slot->joystickPlaying = false;
    }
    return result;
}

bool CForceFeedback::StopSlot(int i, const CPlayerControls* controls, uint32_t flags) {
    Slot* slot = GetSlot(i);
    if (slot == nullptr) {
        return false;
    }
    const Selection selection = Resolve(controls, flags);
    bool result = false;
    // Only effects marked playing are stopped; the result is true if at least one device stopped.
    auto stop = [&result](platform::ForceDevice& device, int effect, bool& playing) {
        if (playing && device.StopEffect(effect)) {
            playing = false;
            result = true;
        }
    };
    if (selection.mouse) {
        stop(*mouse, slot->mouseEffect, slot->mousePlaying);
    }
    if (selection.joystick) {
        stop(*joystick, slot->joystickEffect, slot->joystickPlaying);
    }
    return result;
}

bool CForceFeedback::IsSlotPlaying(int i, const CPlayerControls* controls, uint32_t flags) {
    Slot* slot = GetSlot(i);
    if (slot == nullptr) {
        return false;
    }
    const Selection selection = Resolve(controls, flags);
    // A device that cannot tell keeps the last known state.
    auto check = [](platform::ForceDevice& device, int effect, bool& playing) {
        // An effect not marked playing reports stopped without asking the device.
        if (!playing) {
            return false;
        }
        bool now = false;
        if (effect >= 0 && device.GetEffectStatus(effect, now)) {
            playing = now;
        }
        // When the query fails the flag stays set, but this call reports not playing.
        return now;
    };
    bool any = false;
    if (selection.mouse) {
        // check comes before || so both devices' flags are refreshed even when the mouse already
        // reports playing.
        any = check(*mouse, slot->mouseEffect, slot->mousePlaying) || any;
    }
    if (selection.joystick) {
        any = check(*joystick, slot->joystickEffect, slot->joystickPlaying) || any;
    }
    return any;
}

bool CForceFeedback::HasDevice(const CPlayerControls* controls, uint32_t flags) const {
    if (!available) {
        return false;
    }
    // Does not depend on enabled.
    const Selection selection = Resolve(controls, flags);
    return selection.mouse || selection.joystick;
}

void CForceFeedback::SetEnabled(bool on) {
    if (!on && enabled) {
        // Stopped while still enabled: a disabled object starts and stops nothing.
        for (size_t i = 0; i < slots.size(); ++i) {
            // kBoth with null controls selects both devices.
            if (IsSlotPlaying(static_cast<int>(i), nullptr, kBoth)) {
                (void)StopSlot(static_cast<int>(i), nullptr, kBoth);
            }
        }
    }
    enabled = on;
}

std::unique_ptr<CForceEffectHandle> CForceFeedback::CreateEffectHandle(const char* name) {
    const int i = CreateSlot(name);
    auto handle = std::make_unique<Handle>(this, i);
    // Recording the handle hides the slot from FindSlot and lets the destructor detach it.
    slots[static_cast<size_t>(i)]->handle = handle.get();
    return handle;
}

void CForceFeedback::FreeSlot(int i) {
    // Out of range or already freed does nothing, so the destructor can call it on every entry.
    if (i < 0 || static_cast<size_t>(i) >= slots.size() || slots[static_cast<size_t>(i)] == nullptr) {
        return;
    }
    Slot& slot = *slots[static_cast<size_t>(i)];
    if (mouseProject != nullptr && slot.mouseEffect >= 0) {
        mouseProject->DestroyEffect(slot.mouseEffect);
    }
    if (joystickProject != nullptr && slot.joystickEffect >= 0) {
        joystickProject->DestroyEffect(slot.joystickEffect);
    }
    slots[static_cast<size_t>(i)].reset();
}

namespace {
// When set, GetForceFeedback returns it instead of the built-in object.
CForceFeedback* g_testFeedback = nullptr;
}  // namespace

void SetForceFeedbackForTests(CForceFeedback* feedback) { g_testFeedback = feedback; }

CForceFeedback& GetForceFeedback() {
    if (g_testFeedback != nullptr) {
        return *g_testFeedback;
    }
    // Built and initialised once, on the first call made with no test object set; C++ runs this
    // initialisation once even across threads.
    static const std::unique_ptr<CForceFeedback> feedback = [] {
        auto created = std::make_unique<CForceFeedback>(platform::OpenForceFeedbackMouse(),
                                                        platform::OpenForceFeedbackJoysticks());
        created->Initialize();
        return created;
    }();
    return *feedback;
}
