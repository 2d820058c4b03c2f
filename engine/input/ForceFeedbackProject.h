// The force-feedback effect project "ForceFeedback.ifr": one effect a line, its name, a tab, its
// strength from 0 to 1, a tab and its duration in milliseconds (0: until stopped). Lines that do
// not read so are skipped. A project loaded for a device creates its effects there by name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {
class ForceDevice;
}

struct ForceEffectDefinition {
    std::string name;
    float strength = 0.0f;
    uint32_t durationMs = 0;
};

class CForceFeedbackProject {
public:
    static constexpr size_t kMaxNameLength = 255;
    static constexpr uint32_t kMaxDurationMs = 3'600'000;

    // The effects of the text, in order; malformed lines left out.
    static std::vector<ForceEffectDefinition> Parse(std::span<const uint8_t> bytes);

    // False when the bytes hold no effect; the device must outlive the project.
    [[nodiscard]] bool LoadProjectFromMemory(std::span<const uint8_t> bytes, platform::ForceDevice* device);
    // The device's effect for the name (exact spelling), or -1 when the project lacks it.
    int CreateEffect(const char* name);
    void DestroyEffect(int effect);
    platform::ForceDevice* GetDevice() const { return device; }

private:
    std::vector<ForceEffectDefinition> effects;
    platform::ForceDevice* device = nullptr;
};
