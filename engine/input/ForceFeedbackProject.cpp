// The effect project's text form and the creation of its effects on a device.
#include "engine/input/ForceFeedbackProject.h"

#include <charconv>
#include <string_view>

#include "platform/ForceDevice.h"

namespace {

// One effect per line: name, tab, strength, tab, duration in milliseconds, e.g. "Hit\t0.5\t200". A
// trailing carriage return is dropped.
bool ParseLine(std::string_view line, ForceEffectDefinition& effect) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    const size_t firstTab = line.find('\t');
    const size_t secondTab = firstTab == std::string_view::npos ? firstTab : line.find('\t', firstTab + 1);
    // The name must be non-empty and at most kMaxNameLength characters; a line with fewer than two
    // tabs is rejected.
    if (secondTab == std::string_view::npos || firstTab == 0 || firstTab > CForceFeedbackProject::kMaxNameLength) {
        return false;
    }
    const std::string_view strength = line.substr(firstTab + 1, secondTab - firstTab - 1);
    const std::string_view duration = line.substr(secondTab + 1);
    float value = 0.0f;
    auto [strengthEnd, strengthError] = std::from_chars(strength.data(), strength.data() + strength.size(), value);
    // The whole field must parse, with no leading space or plus sign; the negated range test also
    // rejects NaN.
    if (strengthError != std::errc() || strengthEnd != strength.data() + strength.size() ||
        !(value >= 0.0f && value <= 1.0f)) {
        return false;
    }
    uint32_t ms = 0;
    auto [durationEnd, durationError] = std::from_chars(duration.data(), duration.data() + duration.size(), ms);
    if (durationError != std::errc() || durationEnd != duration.data() + duration.size() ||
        ms > CForceFeedbackProject::kMaxDurationMs) {
        return false;
    }
    effect.name.assign(line.substr(0, firstTab));
    effect.strength = value;
    effect.durationMs = ms;
    // A name holding a NUL could never equal the C string CreateEffect compares against.
    return effect.name.find('\0') == std::string::npos;
}

}  // namespace

// Lines that fail to parse, blank ones among them, are skipped; the last line needs no newline.
std::vector<ForceEffectDefinition> CForceFeedbackProject::Parse(std::span<const uint8_t> bytes) {
    std::vector<ForceEffectDefinition> parsed;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        ForceEffectDefinition effect;
        if (ParseLine(text.substr(start, end - start), effect)) {
            parsed.push_back(std::move(effect));
        }
        start = end + 1;
    }
    return parsed;
}

bool CForceFeedbackProject::LoadProjectFromMemory(std::span<const uint8_t> bytes, platform::ForceDevice* target) {
    effects = Parse(bytes);
    device = target;
    // False for a null device or a project with no valid line; Initialize then drops the device.
    return device != nullptr && !effects.empty();
}

int CForceFeedbackProject::CreateEffect(const char* name) {
    if (device == nullptr || name == nullptr) {
        return -1;
    }
    for (const ForceEffectDefinition& effect : effects) {
        // The first definition with the name wins; each call creates a new effect on the device
        // and returns its id.
        if (effect.name == name) {
            return device->CreateEffect(effect.strength, effect.durationMs);
        }
    }
    return -1;
}

void CForceFeedbackProject::DestroyEffect(int effect) {
    if (device != nullptr && effect >= 0) {
        device->DestroyEffect(effect);
    }
}
