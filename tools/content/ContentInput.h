// The force-feedback effect project of the content builder.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace content {

// Every effect the game starts by name.
std::span<const char* const> GetForceEffectNames();
// "ForceFeedback.ifr": one line per effect, name, tab, strength, tab, duration in milliseconds.
std::vector<uint8_t> MakeForceFeedbackProject();

}  // namespace content
