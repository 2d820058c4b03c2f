// The power-up kinds: their names (the "Force Power-up" enumeration and the weight names of a
// layout), capsule sequences and built-in weights.
#pragma once

#include <cstdint>

class CNamedValueList;

enum class PowerUpKind : int32_t {
    None,
    Slow,
    ExpandPaddle,
    Catch,
    FireBall,
    Multiply3,
    Multiply8,
    Gun,
    BigGun,
    ExtraBall,
    RailBall,
    NormalBall,
    SmallBall,
    ShrinkPaddle,
    Fast,
    TheBomb,
};

// Kinds are stored (a floating brick's forced kind, the weights' order) as their index.
constexpr int32_t kPowerUpKindCount = 16;

struct PowerUpKindInfo {
    PowerUpKind kind;
    const char* name;
    const char* sequence;  // null: the capsule has no picture
    uint32_t defaultWeight;
};

// The kind a stored index names; None for an index out of range.
PowerUpKind PowerUpKindOf(int32_t index);
// The 16 kinds in order.
const PowerUpKindInfo& GetPowerUpKindInfo(PowerUpKind kind);
// "No Power-Up" .. "The Bomb", built from the kind table.
CNamedValueList& GetPowerUpKindNames();
// The kind whose running sum of the weights 1..15 (indexed by kind) first passes r; None when none does.
PowerUpKind PickPowerUpKind(const uint32_t* weights, uint32_t r);
