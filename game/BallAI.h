// CBallAI: the behaviour of a ball: its kind (normal, fire, rail, small), wall bounces, brick and
// ship hits, the speed-up per bounce, the rolling picture, the steepening of flat paths, the seeking
// of bricks after a long time without a hit, splitting, and its outline for swept collision.
#pragma once

#include <cstdint>

#include "game/SpriteAI.h"
#include "game/Vector2D.h"

class CCompositeSprite;
class CSprite;

class CBallAI : public CSpriteAI {
public:
    // Speeds by difficulty (pixels per frame) and the gain of every bounce.
    static constexpr float kSpeeds[4] = {3.3333333f, 5.4166665f, 6.8333335f, 8.666667f};
    static constexpr float kSpeedUps[4] = {0.01f, 0.0125f, 0.014166667f, 0.015f};
    // Radians per pixel from the shield centre (0.9 degrees).
    static constexpr float kShipAnglePerPixel = 0.015707964f;

    // Adds the ball's part to the sprite; the caller adds the behaviour and lists the sprite.
    CBallAI(CCompositeSprite* sprite, bool fire, bool rail, bool small);

    // A new ball sprite with its behaviour, not yet in a list.
    static std::unique_ptr<CCompositeSprite> CreateBall(const CVector2D& position, int32_t drawnX, int32_t drawnY,
                                                        const CVector2D& velocity, bool fire, bool rail, bool small);
    // The ball behaviour of a sprite, or null.
    static CBallAI* Of(CSprite* sprite);

    void Update(CSprite* sprite, int ignored) override;
    // A rail ball passes through every brick but an "Obstacle".
    bool OnCollision(CSprite* sprite, CSprite* other, CCollisionMove& move) override;
    const CPoly2D* GetCollisionPolygon(CSprite* sprite) override;

    static void HitBrick(CSprite* ball, CSprite* brick, int touch);
    static void BounceOffShip(CSprite* ball, CSprite* ship);
    static void Launch(CSprite* ball, CSprite* ship);
    void HoldSpin();
    static void MakeFire(CSprite* ball);
    static void MakeRail(CSprite* ball);
    static void MakeSmall(CSprite* ball);
    static void MakeNormal(CSprite* ball);
    // Adds count - 1 balls spread evenly around this one's direction.
    static void Split(CSprite* ball, int count);
    static void ScaleSpeed(CSprite* ball, float factor);
    // Follows the direction turned by angle for 640 pixels; true when the first brick met must be
    // destroyed (the velocity then turns by the angle).
    static bool ProbeForBrick(CSprite* ball, float angle);

    // After every bounce: the random turn and steepening (walls and bricks), the speed-up, seeking.
    static void AfterBounce(CSprite* ball, bool bounced);

    // The difficulty as a table index; anything outside 0..3 is Normal.
    static int DifficultyIndex();

    float spinU = 0.0f;
    float spinUSpeed = 0.01f;
    float spinV = 0.0f;
    float spinVSpeed = 0.005f;
    float speed = 0.0f;
    uint8_t fire = 0;
    uint8_t rail = 0;
    uint8_t small = 0;
    float timeWithoutBrick = 0.0f;  // seconds
    uint8_t frozen = 0;
    uint8_t bouncedSinceLaunch = 0;
    uint8_t released = 0;
    uint32_t flatSince = 0;  // tick count; 0 is not flat

private:
    static void ShowSequence(CSprite* ball, const char* name);
    static void Steepen(CSprite* ball);
    static void SeekBrick(CSprite* ball);
    void UpdatePicture(CSprite* sprite);
    void BounceOffWalls(CSprite* sprite);
    void WallBounce(CSprite* sprite, float direction);
};
