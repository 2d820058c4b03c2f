// The records of a swept collision: the motion of one mover (CCollisionMove) and the earliest
// contact found so far (CCollisionHit).
#pragma once

#include <cstdint>

#include "engine/blit/pixel/Rect.h"
#include "game/Vector2D.h"

class CCollisionMove {
public:
    CCollisionMove(int32_t id, uint8_t flag) : id(id), flag(flag) {}
    CCollisionMove(const CVector2D& start, const CVector2D& end, int32_t id, uint8_t flag);

    // Both set delta, direction and length; true when the length is positive. Without length the
    // direction keeps the raw delta.
    bool SetFromTo(const CVector2D& start, const CVector2D& end);
    bool SetDelta(const CVector2D& vector);
    void SetMotion(const CVector2D& velocity, float bounce, float minNormalSpeed, float friction,
                   float minTangentialSpeed);
    // Widens the rectangle by the motion, with a pixel to spare on both sides.
    void GrowRect(CRect& rect) const;

    int32_t id = 0;
    CVector2D delta;
    CVector2D direction;
    float length = 0.0f;
    uint8_t flag = 0;
    uint8_t flag2 = 0;
    // Response settings that the sprite list applies after a contact.
    CVector2D velocity;
    float bounce = 0.0f;
    float minNormalSpeed = 0.0f;
    float friction = 0.0f;
    float minTangentialSpeed = 0.0f;
};

struct CCollisionHit {
    // The fraction of the move at which contact happens; 1.0 is no contact, 0 or less touching at the start.
    float time = 1.0f;
    CVector2D displacement;
    // From the obstacle towards the mover.
    CVector2D normal;
    CVector2D contact;
    CVector2D resolvedVelocity;
};
