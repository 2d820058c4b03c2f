// CBrickAI: the behaviour of a brick: hits by type and face, destruction with its points, sounds,
// effects, power-ups, chain explosions, switches, pushes and type changes, and motion (nudges,
// pushes and the back-and-forth path of a floating brick).
#pragma once

#include <cstdint>
#include <vector>

#include "game/SpriteAI.h"
#include "game/Vector2D.h"

class CBrickInfo;
class CCompositeSprite;
class CFloatingBrick;
class CSprite;

// The side of a brick a ball or a shot meets.
enum class BrickFace { Top, Bottom, Left, Right };

// Whether a live brick of the type keeps a round from being complete.
bool BrickTypeMustBeDestroyed(int32_t type);

class CBrickAI : public CSpriteAI {
public:
    static constexpr uint32_t kHarmlessHitLimit = 25;
    static constexpr float kEllipseFactor = 1.7777778f;

    CBrickAI(CCompositeSprite* sprite, CBrickInfo* type, CFloatingBrick* floating, int32_t column, int32_t row);

    // The brick behaviour of a sprite, or null.
    static CBrickAI* Of(CSprite* sprite);

    void Update(CSprite* sprite, int ignored) override;
    void OnDraw(CSprite* sprite, CFrameInterface* frame) override;
    const CPoly2D* GetCollisionPolygon(CSprite* sprite) override;

    void BuildPath();
    // The brick is the sprite this behaviour drives. True when the hit did something to the brick.
    bool Hit(CSprite* brick, BrickFace face, bool smallBall);
    void Destroy(CSprite* brick, bool chain, float radius);
    void ReleaseTrappedBall(CSprite* brick);
    // Destroys a sprite that is a brick; any other sprite stays as it is.
    static void DestroyBrick(CSprite* sprite, bool chain, float radius);
    static void SetOffNeighbours(CSprite* brick, float radius, bool chain);
    static void PushNeighboursAway(CSprite* brick, float radius);
    static void SpreadTypeChange(CSprite* brick, CBrickInfo* from, CBrickInfo* to);
    // Whether the other brick lies in the ellipse of radius r around this one.
    static bool InEllipse(const CSprite* brick, const CSprite* other, float r);

    bool MustBeDestroyed() const;
    bool IsChangingType() const { return typeChangeCountdown != 0; }
    int32_t GetPendingBrickType() const;
    int32_t GetBrickType() const;

    CBrickInfo* brickType;
    uint32_t hitCount = 0;
    uint32_t smallBallCount = 0;
    uint32_t harmlessHitCount = 0;
    int32_t explosionCountdown = 0;
    CBrickInfo* pendingType = nullptr;
    uint32_t pathTarget = 0;
    std::vector<CVector2D> path;
    float shimmerPhase = 0.0f;
    int32_t typeChangeCountdown = 0;
    CVector2D nudge;
    CVector2D push;
    int32_t pushDelay = -1;
    CFloatingBrick* floatingBrick;
    int32_t column;
    int32_t row;

private:
    bool HarmlessHit(CSprite* brick);
    void ThreeHitStep(CSprite* brick, bool smallBall);
    void SwitchStep(CSprite* brick);
    void StartNudge(CSprite* brick, float x, float y);
    bool IsSwitchOn() const;
    static bool AnySwitchOff();
    static void DestroySwitchesThatAreOn();
    void MoveBy(CSprite* sprite, const CVector2D& step);
    void UpdateNudge(CSprite* sprite);
    void UpdatePush(CSprite* sprite);
    void UpdatePath(CSprite* sprite);
    void UpdateTypeChange(CSprite* sprite);
    void ShowSequence(CSprite* sprite, int32_t sequenceIndex);
};
