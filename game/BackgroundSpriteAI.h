// The behaviours of a background theme's creatures: drifting plankton, fish that cross the scene
// and drifting debris. Each places its sprite when attached, loops the sprite's one part, lets the
// sprite move at a constant velocity and brings it back into view when it leaves its area.
#pragma once

#include <cstdint>

#include "game/SpriteAI.h"

class CCompositeSprite;
class CSequence;

class CPlanktonAI : public CSpriteAI {
    CAROMBLE_OBJECT_CLASS(CPlanktonAI)

public:
    CPlanktonAI() { ConstructOwnProperties(); }
    ~CPlanktonAI() override { DestructOwnProperties(); }

    int OnAttach(CSprite* sprite) override;
    void Update(CSprite* sprite, int ignored) override;

    int32_t sequence = 0;   // "Sequences" index
    float minSpeed = 0.0f;  // pixels per second
    float maxSpeed = 5.0f;
};

class CFishAI : public CSpriteAI {
    CAROMBLE_OBJECT_CLASS(CFishAI)

public:
    CFishAI() { ConstructOwnProperties(); }
    ~CFishAI() override { DestructOwnProperties(); }

    int OnAttach(CSprite* sprite) override;
    void Update(CSprite* sprite, int ignored) override;
    // Picks a side, height and speed afresh; anywhere places it across the whole area instead of
    // just off the edge it swims in from.
    virtual void Respawn(CSprite* sprite, bool anywhere);

    int32_t leftSequence = 0;  // "Sequences" index of the look while swimming left
    int32_t rightSequence = 0;
    float minimumSpeed = 30.0f;  // pixels per second
    float maximumSpeed = 50.0f;

private:
    CSequence* leftLook = nullptr;  // resolved when attached
    CSequence* rightLook = nullptr;
};

class CRandomDebrisAI : public CSpriteAI {
    CAROMBLE_OBJECT_CLASS(CRandomDebrisAI)

public:
    CRandomDebrisAI() { ConstructOwnProperties(); }
    ~CRandomDebrisAI() override { DestructOwnProperties(); }

    int OnAttach(CSprite* sprite) override;
    void Update(CSprite* sprite, int ignored) override;

    int32_t sequence = 0;   // "Sequences" index
    float minSpeed = 0.0f;  // pixels per second
    float maxSpeed = 5.0f;
    float minAngle = 0.0f;  // radians; files show degrees
    float maxAngle = 6.2831855f;

private:
    void NewVelocity(CSprite* sprite) const;
};
