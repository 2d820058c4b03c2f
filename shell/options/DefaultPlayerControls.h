// The game's player-control sets: the "Shoot" and "Timeout" actions with each player's default
// bindings.
#pragma once

#include <memory>

class CPlayerControls;

// A new set for player index 0, 1 or 2, owned by the caller.
std::unique_ptr<CPlayerControls> CreateDefaultPlayerControls(int playerIndex);
