// The game's player-control sets: the "Shoot" and "Timeout" actions with each player's default
// bindings.
#pragma once

#include <memory>

#include "engine/input/PlayerControls.h"

// A new set for the player, owned by the caller.
std::unique_ptr<CPlayerControls> CreateDefaultPlayerControls(PlayerIndex player);
