// CFloatingBrick: a freely placed brick of a layout, which may move back and forth, disguise its
// type, force a power-up or start a type-change wave.
#pragma once

#include <cstdint>

#include "engine/object/Object.h"
#include "game/PowerUpKinds.h"
#include "game/Vector2D.h"

class CFloatingBrick : public CObject {
    CAROMBLE_OBJECT_CLASS(CFloatingBrick)

public:
    CFloatingBrick() { ConstructOwnProperties(); }
    ~CFloatingBrick() override { DestructOwnProperties(); }

    // The playfield position: (Position X + 30, Position Y + 20).
    CVector2D GetPosition() const { return {positionX + 30.0f, positionY + 20.0f}; }
    PowerUpKind GetForcedPowerUp() const { return PowerUpKindOf(forcePowerUp); }

    float positionX = 0.0f;
    float positionY = 0.0f;
    // A power-up kind's index; 0 forces none.
    int32_t forcePowerUp = 0;
    float speed = 20.0f;  // pixels per second
    float range1 = 0.0f;
    float range2 = 0.0f;
    float direction = 0.0f;  // degrees
    uint8_t canMoveThroughOtherBricks = 1;
    uint32_t paletteIndex = 1;
    int32_t brickToChangeFrom = 0;  // "Brick Info" indexes; 0 is none
    int32_t brickToChangeTo = 0;
    int32_t brickToLookLike = 0;
};
