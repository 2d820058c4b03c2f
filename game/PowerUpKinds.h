// The power-up kinds: their names (the "Force Power-up" enumeration and the weight names of a
// layout), capsule sequences and built-in weights.
#pragma once

#include <cstdint>

class CNamedValueList;

enum PowerUpKind : int32_t {
    kPowerUpNone = 0,
    kPowerUpSlow = 1,
    kPowerUpExpandPaddle = 2,
    kPowerUpCatch = 3,
    kPowerUpFireBall = 4,
    kPowerUpMultiply3 = 5,
    kPowerUpMultiply8 = 6,
    kPowerUpGun = 7,
    kPowerUpBigGun = 8,
    kPowerUpExtraBall = 9,
    kPowerUpRailBall = 10,
    kPowerUpNormalBall = 11,
    kPowerUpSmallBall = 12,
    kPowerUpShrinkPaddle = 13,
    kPowerUpFast = 14,
    kPowerUpTheBomb = 15,
    kPowerUpKindCount = 16,
};

struct PowerUpKindInfo {
    int32_t kind;
    const char* name;
    const char* sequence;  // null: the capsule has no picture
    uint32_t defaultWeight;
};

// The 16 kinds in order.
const PowerUpKindInfo& GetPowerUpKindInfo(int32_t kind);
// "No Power-Up" .. "The Bomb", built from the kind table.
CNamedValueList& GetPowerUpKindNames();
// The kind whose running sum of the weights 1..15 first passes r; 0 when none does.
int32_t PickPowerUpKind(const uint32_t* weights, uint32_t r);
