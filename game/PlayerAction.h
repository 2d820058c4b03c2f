// The game's player actions. Their numbers index each player's controls and the settings file's
// bindings, so they stay as they are.
#pragma once

#include <cstdint>

enum class PlayerAction : uint32_t { Shoot = 0, Timeout = 1 };

inline constexpr uint32_t kPlayerActionCount = 2;

// The index of an action in the player's controls.
constexpr uint32_t ActionIndex(PlayerAction action) { return static_cast<uint32_t>(action); }
