// The force-feedback project: a strength and a duration for every effect the game starts. The
// ambient effects last until the game stops them.
#include "tools/content/ContentInput.h"

#include <array>
#include <cstdio>
#include <string>

namespace content {
namespace {

// One effect of the project; MakeForceFeedbackProject writes its fields in this order as one
// tab-separated line.
struct ForceEffect {
    const char* name;
    float strength;
    uint32_t durationMs;
};

// The table's order is both the order of the project's lines and the order of GetForceEffectNames.
constexpr ForceEffect kEffects[] = {
    {"No Effect", 0.0f, 1},
    {"Bounce", 0.45f, 90},
    {"Fire Ball Bounce", 0.6f, 110},
    {"Rail Ball Bounce", 0.55f, 100},
    {"Small Ball Bounce", 0.3f, 70},
    {"Small Fire Ball Bounce", 0.4f, 90},
    {"Small Rail Ball Bounce", 0.35f, 80},
    {"Brick hit by Ball on Paddel", 0.25f, 60},
    {"Bricks Explode", 0.9f, 400},
    {"Bomb Explodes", 1.0f, 600},
    {"Catch Ball", 0.5f, 120},
    {"Launch Ball", 0.4f, 100},
    {"Fire Left Laser", 0.3f, 60},
    {"Fire Right Laser", 0.3f, 60},
    {"Fire Left Missile", 0.7f, 150},
    {"Fire Right Missile", 0.7f, 150},
    {"PowerUp", 0.5f, 200},
    {"Paddel Size Change", 0.4f, 250},
    {"Paddel Size Change PowerUp", 0.6f, 300},
    {"Playfield", 0.05f, 0},
    {"Ship Running", 0.1f, 0},
    {"Ambiant Catch", 0.15f, 0},
    {"Holding Ball With Catch", 0.2f, 0},
};

// Built at compile time from kEffects, so the returned span points at static storage and its
// length follows the table.
constexpr auto kNames = [] {
    std::array<const char*, std::size(kEffects)> names{};
    for (size_t i = 0; i < names.size(); ++i) {
        names[i] = kEffects[i].name;
    }
    return names;
}();

}  // namespace

std::span<const char* const> GetForceEffectNames() { return kNames; }

std::vector<uint8_t> MakeForceFeedbackProject() {
    std::string text;
    for (const ForceEffect& effect : kEffects) {
        // Long enough for the longest name and both numbers; snprintf cuts a longer line short
        // instead of overrunning.
        char line[128];
        // For example, {"Bounce", 0.45f, 90} becomes "Bounce\t0.45\t90\r\n".
        std::snprintf(line, sizeof line, "%s\t%.2f\t%u\r\n", effect.name, static_cast<double>(effect.strength),
                      effect.durationMs);
        text += line;
    }
    // Only the text's characters are copied, with no terminating zero.
    return {text.begin(), text.end()};
}

}  // namespace content
