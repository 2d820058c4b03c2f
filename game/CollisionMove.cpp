// Swept motion records.
#include "game/CollisionMove.h"

#include "engine/core/FastMath.h"

CCollisionMove::CCollisionMove(const CVector2D& start, const CVector2D& end, int32_t id, uint8_t flag)
    : id(id), flag(flag) {
    (void)SetFromTo(start, end);
}

bool CCollisionMove::SetFromTo(const CVector2D& start, const CVector2D& end) { return SetDelta(end - start); }

// A zero vector leaves the direction as (0, 0) and makes the function return false.
bool CCollisionMove::SetDelta(const CVector2D& vector) {
    delta = vector;
    length = vector.Length();
    direction = length > 0.0f ? CVector2D(vector.x / length, vector.y / length) : vector;
    return length > 0.0f;
}

void CCollisionMove::SetMotion(const CVector2D& v, float bounceFactor, float minNormal, float frictionFactor,
                               float minTangential) {
    velocity = v;
    bounce = bounceFactor;
    minNormalSpeed = minNormal;
    friction = frictionFactor;
    minTangentialSpeed = minTangential;
}

void CCollisionMove::GrowRect(CRect& rect) const {
    // The side the move heads to grows by its reach, the other by a pixel.
    auto grow = [this](float d, int32_t& low, int32_t& high) {
        if (d > 0.0f) {
            // The leading side grows by the reach plus one, rounded up; with direction 0.6 and
            // length 10 the right edge grows by 7 and the left by 1. A zero component takes the
            // else branch and grows both sides by 1.
            high += CeilToInt(d * length + 1.0f);
            low -= 1;
        } else {
            low -= CeilToInt(-d * length + 1.0f);
            high += 1;
        }
    };
    grow(direction.x, rect.left, rect.right);
    grow(direction.y, rect.top, rect.bottom);
}
