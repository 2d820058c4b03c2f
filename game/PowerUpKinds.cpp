// The power-up kind table.
#include "game/PowerUpKinds.h"

#include "engine/core/ValueNameList.h"

namespace {

// Rows are indexed by kind value, and each row's kind equals its index, which GetPowerUpKindInfo
// and GetPowerUpKindNames rely on. The built-in weights of kinds 1 to 15 add up to 200.
constexpr PowerUpKindInfo kKinds[kPowerUpKindCount] = {
    {PowerUpKind::None, "No Power-Up", nullptr, 0},
    {PowerUpKind::Slow, "Slow", "Power Ups/Slow", 20},
    {PowerUpKind::ExpandPaddle, "Expand Paddle", "Power Ups/Expand", 20},
    {PowerUpKind::Catch, "Catch", "Power Ups/Catcher", 15},
    {PowerUpKind::FireBall, "Fire Ball", "Power Ups/Fire Ball", 10},
    {PowerUpKind::Multiply3, "Multiply 3", "Power Ups/Multiply 3", 15},
    {PowerUpKind::Multiply8, "Multiply 8", "Power Ups/Multiply 8", 4},
    {PowerUpKind::Gun, "Gun", "Power Ups/Gun", 10},
    {PowerUpKind::BigGun, "Big Gun", "Power Ups/Big Gun", 5},
    {PowerUpKind::ExtraBall, "Extra Ball", "Power Ups/Extra Ball", 8},
    {PowerUpKind::RailBall, "Rail Ball", "Power Ups/Rail Ball", 3},
    {PowerUpKind::NormalBall, "Normal Ball", "Power Ups/Normal Ball", 20},
    {PowerUpKind::SmallBall, "Small Ball", "Power Ups/Small Ball", 20},
    {PowerUpKind::ShrinkPaddle, "Shrink Paddle", "Power Ups/Shrink", 20},
    {PowerUpKind::Fast, "Fast", "Power Ups/Fast", 20},
    {PowerUpKind::TheBomb, "The Bomb", "Power Ups/Bomb", 10},
};

}  // namespace

PowerUpKind PowerUpKindOf(int32_t index) {
    return index >= 0 && index < kPowerUpKindCount ? static_cast<PowerUpKind>(index) : PowerUpKind::None;
}

// Routing the kind through PowerUpKindOf sends an out-of-range value to row 0 instead of reading
// past the table.
const PowerUpKindInfo& GetPowerUpKindInfo(PowerUpKind kind) {
    return kKinds[static_cast<int32_t>(PowerUpKindOf(static_cast<int32_t>(kind)))];
}

CNamedValueList& GetPowerUpKindNames() {
    // Built once, on the first call, in table order, so the list's values are the kind indices 0
    // to 15.
    static CNamedValueList names = [] {
        CNamedValueList list;
        for (const PowerUpKindInfo& info : kKinds) {
            list.Add(info.name, static_cast<int32_t>(info.kind));
        }
        return list;
    }();
    return names;
}

// weights must hold at least kPowerUpKindCount entries, and index 0 is never read. With the
// built-in weights, r from 0 to 19 picks Slow, 20 to 39 ExpandPaddle and 40 to 54 Catch, and r of
// 200 or more returns None; a kind of weight 0 is never picked.
PowerUpKind PickPowerUpKind(const uint32_t* weights, uint32_t r) {
    uint32_t running = 0;
    for (int32_t kind = 1; kind < kPowerUpKindCount; ++kind) {
        running += weights[kind];
        if (running > r) {
            return static_cast<PowerUpKind>(kind);
        }
    }
    return PowerUpKind::None;
}
