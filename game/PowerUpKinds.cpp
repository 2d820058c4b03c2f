// The power-up kind table.
#include "game/PowerUpKinds.h"

#include "engine/core/ValueNameList.h"

namespace {

constexpr PowerUpKindInfo kKinds[kPowerUpKindCount] = {
    {0, "No Power-Up", nullptr, 0},
    {1, "Slow", "Power Ups/Slow", 20},
    {2, "Expand Paddle", "Power Ups/Expand", 20},
    {3, "Catch", "Power Ups/Catcher", 15},
    {4, "Fire Ball", "Power Ups/Fire Ball", 10},
    {5, "Multiply 3", "Power Ups/Multiply 3", 15},
    {6, "Multiply 8", "Power Ups/Multiply 8", 4},
    {7, "Gun", "Power Ups/Gun", 10},
    {8, "Big Gun", "Power Ups/Big Gun", 5},
    {9, "Extra Ball", "Power Ups/Extra Ball", 8},
    {10, "Rail Ball", "Power Ups/Rail Ball", 3},
    {11, "Normal Ball", "Power Ups/Normal Ball", 20},
    {12, "Small Ball", "Power Ups/Small Ball", 20},
    {13, "Shrink Paddle", "Power Ups/Shrink", 20},
    {14, "Fast", "Power Ups/Fast", 20},
    {15, "The Bomb", "Power Ups/Bomb", 10},
};

}  // namespace

const PowerUpKindInfo& GetPowerUpKindInfo(int32_t kind) {
    return kKinds[kind >= 0 && kind < kPowerUpKindCount ? kind : 0];
}

CNamedValueList& GetPowerUpKindNames() {
    static CNamedValueList names = [] {
        CNamedValueList list;
        for (const PowerUpKindInfo& info : kKinds) {
            list.Add(info.name, info.kind);
        }
        return list;
    }();
    return names;
}

int32_t PickPowerUpKind(const uint32_t* weights, uint32_t r) {
    uint32_t running = 0;
    for (int32_t kind = 1; kind < kPowerUpKindCount; ++kind) {
        running += weights[kind];
        if (running > r) {
            return kind;
        }
    }
    return kPowerUpNone;
}
