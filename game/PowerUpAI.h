// CPowerUpAI: a falling power-up capsule: its kind, its fall, what it does when the ship picks it
// up, and the bomb that a ball can destroy.
#pragma once

#include <cstdint>
#include <memory>

#include "game/PowerUpKinds.h"
#include "game/SpriteAI.h"

class CCompositeSprite;
class CSoundVoice;
class CSprite;

class CPowerUpAI : public CSpriteAI {
public:
    static constexpr float kFallSpeed = 1.6666666f;
    static constexpr float kBombFallSpeed = 3.3333333f;
    // A bomb younger than this many updates cannot be destroyed by a ball.
    static constexpr uint32_t kBombArmingAge = 12;

    CPowerUpAI(CCompositeSprite* sprite, PowerUpKind kind);
    ~CPowerUpAI() override;

    // The power-up behaviour of a sprite, or null.
    static CPowerUpAI* Of(CSprite* sprite);

    void Update(CSprite* sprite, int ignored) override;
    virtual void PickUp(CSprite* capsule, CSprite* ship);
    virtual void HitByBall(CSprite* capsule, CSprite* ball);

    PowerUpKind kind;
    std::unique_ptr<CSoundVoice> bombVoice;
    uint32_t age = 0;
};
