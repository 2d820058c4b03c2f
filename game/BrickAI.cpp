// Brick behaviour: hits, destruction and its consequences, and brick motion.
#include "game/BrickAI.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/core/FastMath.h"
#include "engine/core/Random.h"
#include "engine/graphics/ProxyFrame.h"
#include "engine/graphics/Sequence.h"
#include "engine/input/ForceFeedback.h"
#include "engine/input/PlayerControls.h"
#include "engine/sound/SoundList.h"
#include "game/BallAI.h"
#include "game/BrickInfo.h"
#include "game/CompositeSprite.h"
#include "game/FloatingBrick.h"
#include "game/GameInterface.h"
#include "game/ParticleGeneratorInfo.h"
#include "game/Playfield.h"
#include "game/Poly2D.h"
#include "game/Stats.h"

namespace {

// Reach of an explosion and of a type change, measured by InEllipse.
constexpr float kDefaultRadius = 49.0f;
// Countdown given to neighbours set off by an explosion or reached by a type change.
constexpr int32_t kFuseFrames = 6;

bool IsDead(const CSprite* sprite) { return (sprite->flags & CSprite::kDead) != 0; }

bool IsSwitchType(int32_t type) { return type == kBrickOffOn || type == kBrickOnOff; }

CSpriteList* Bricks() {
    CPlayfield* field = GetPlayfield();
    return field != nullptr ? &field->bricks : nullptr;
}

// Index 0 means no brick info and gives null.
CBrickInfo* BrickInfoAt(int32_t index) { return index != 0 ? GetBrickInfoList().GetItem(index) : nullptr; }

}  // namespace

// The listed types need not be cleared. Every other value, unknown ones included, counts as a
// brick to destroy, which is what a ball's seeking aims for.
bool BrickTypeMustBeDestroyed(int32_t type) {
    switch (type) {
        case kBrickObstacle:
        case kBrickIndestructible:
        case kBrickNudgeUp:
        case kBrickNudgeDown:
        case kBrickNudgeLeft:
        case kBrickNudgeRight:
        case kBrickShredder: return false;
        default: return true;
    }
}

CBrickAI::CBrickAI(CCompositeSprite* sprite, CBrickInfo* type, CFloatingBrick* floating, int32_t brickColumn,
                   int32_t brickRow)
    : brickType(type), floatingBrick(floating), column(brickColumn), row(brickRow) {
    // A floating brick may borrow another type's look while keeping its own behaviour.
    int32_t look = type != nullptr ? type->primarySequence : 0;
    if (floating != nullptr && floating->brickToLookLike != 0) {
        if (CBrickInfo* likeness = BrickInfoAt(floating->brickToLookLike)) {
            look = likeness->primarySequence;
        }
    }
    sprite->AddPart(GetSequenceList().GetSequence(look));
    sprite->velocity = CVector2D();
    sprite->acceleration = CVector2D();
    // A random start in the animation keeps neighbouring bricks from animating in step.
    sprite->GetPart(sprite->GetPartCount() - 1)->sequencePosition.SetPosition(GameplayRandom().Float(0.0f, 1.0f));
    shimmerPhase = GameplayRandom().Float(0.0f, 1.0f);
    BuildPath();
}

CBrickAI* CBrickAI::Of(CSprite* sprite) {
    return sprite != nullptr ? dynamic_cast<CBrickAI*>(sprite->GetAI()) : nullptr;
}

// A path exists only when either range is positive. Its two endpoints lie on a line through the
// brick at direction degrees, range1 behind and range2 ahead: position (100, 50), direction 0 and
// ranges 10 and 20 give (90, 50) and (120, 50).
void CBrickAI::BuildPath() {
    path.clear();
    pathTarget = 0;
    if (floatingBrick == nullptr || !(floatingBrick->range1 > 0.0f || floatingBrick->range2 > 0.0f)) {
        return;
    }
    const CVector2D s = floatingBrick->GetPosition();
    const float d = floatingBrick->direction * (std::numbers::pi_v<float> / 180.0f);
    const CVector2D u(std::cos(d), std::sin(d));
    path.push_back(s - u * floatingBrick->range1);
    path.push_back(s + u * floatingBrick->range2);
}

int32_t CBrickAI::GetBrickType() const { return brickType != nullptr ? brickType->brickType : 0; }

int32_t CBrickAI::GetPendingBrickType() const { return pendingType != nullptr ? pendingType->brickType : 0; }

bool CBrickAI::MustBeDestroyed() const { return BrickTypeMustBeDestroyed(GetBrickType()); }

const CPoly2D* CBrickAI::GetCollisionPolygon(CSprite*) {
    return brickType != nullptr ? &brickType->collisionPolygon : nullptr;
}

// The vertical offset is scaled by kEllipseFactor before the circle test, so the reach is r across
// and r / kEllipseFactor up and down.
bool CBrickAI::InEllipse(const CSprite* brick, const CSprite* other, float r) {
    const float dx = other->position.x - brick->position.x;
    const float dy = (other->position.y - brick->position.y) * kEllipseFactor;
    return dx * dx + dy * dy <= r * r;
}

// Unlike the ball's version, this keeps the sequence position.
void CBrickAI::ShowSequence(CSprite* sprite, int32_t sequenceIndex) {
    auto* composite = static_cast<CCompositeSprite*>(sprite);
    if (composite->GetPartCount() > 0) {
        composite->GetPart(0)->sequencePosition.SetSequence(GetSequenceList().GetSequence(sequenceIndex));
    }
}

// ---------------------------------------------------------------------------------------------
// Hits

bool CBrickAI::HarmlessHit(CSprite* brick) {
    // Harmless hits are counted, and once the count passes kHarmlessHitLimit the brick is
    // destroyed anyway. The result is false either way, so these hits never reset a ball's
    // brick-less timer.
    harmlessHitCount += 1;
    if (harmlessHitCount > kHarmlessHitLimit) {
        Destroy(brick, false, kDefaultRadius);
        return false;
    }
    PlaySoundByIndex(brickType->indestructibleSound);
    return false;
}

void CBrickAI::ThreeHitStep(CSprite* brick, bool smallBall) {
    // A plain small ball's first two hits only play the sound, and the third counts as a step.
    // Steps 1 and 2 show sequence2 and sequence3 (0 keeps the current look); step 3 destroys.
    if (smallBall && smallBallCount < 2) {
        smallBallCount += 1;
        PlaySoundByIndex(brickType->indestructibleSound);
        return;
    }
    smallBallCount = 0;
    hitCount += 1;
    if (hitCount >= 3) {
        Destroy(brick, false, kDefaultRadius);
        return;
    }
    PlaySoundByIndex(brickType->damagedSound);
    const int32_t look = hitCount == 1 ? brickType->sequence2 : brickType->sequence3;
    if (look != 0) {
        ShowSequence(brick, look);
    }
}

// "OffOn" is on after an odd number of hits, "OnOff" after an even number, zero included.
bool CBrickAI::IsSwitchOn() const {
    const bool odd = (hitCount & 1u) != 0;
    return GetBrickType() == kBrickOffOn ? odd : !odd;
}

// Only live switch bricks count, so with no switches at all this is false.
bool CBrickAI::AnySwitchOff() {
    CSpriteList* bricks = Bricks();
    for (CSprite* s = bricks != nullptr ? bricks->GetHead() : nullptr; s != nullptr; s = s->GetNext()) {
        const CBrickAI* ai = Of(s);
        if (ai != nullptr && !IsDead(s) && IsSwitchType(ai->GetBrickType()) && !ai->IsSwitchOn()) {
            return true;
        }
    }
    return false;
}

// Destroying an on switch can call this again through Destroy; switches already marked dead are
// skipped, so the nesting ends.
void CBrickAI::DestroySwitchesThatAreOn() {
    CSpriteList* bricks = Bricks();
    for (CSprite* s = bricks != nullptr ? bricks->GetHead() : nullptr; s != nullptr; s = s->GetNext()) {
        CBrickAI* ai = Of(s);
        if (ai != nullptr && !IsDead(s) && IsSwitchType(ai->GetBrickType()) && ai->IsSwitchOn()) {
            ai->Destroy(s, false, kDefaultRadius);
        }
    }
}

// Odd hit counts show sequence2 when it is set, even ones the primary look. When the last switch
// turns on, every on switch is destroyed.
void CBrickAI::SwitchStep(CSprite* brick) {
    hitCount += 1;
    const bool odd = (hitCount & 1u) != 0;
    ShowSequence(brick, odd && brickType->sequence2 != 0 ? brickType->sequence2 : brickType->primarySequence);
    (void)PlaySoundByName(IsSwitchOn() ? "Brick Turned On.wav" : "Brick Turned Off.wav");
    if (!AnySwitchOff()) {
        DestroySwitchesThatAreOn();
    }
}

// While a nudge is pending, further hits keep the first direction and only play the sound.
void CBrickAI::StartNudge(CSprite* brick, float x, float y) {
    if (nudge.IsZero()) {
        nudge = CVector2D(x, y);
    }
    PlaySoundByIndex(brickType->indestructibleSound);
}

// true tells the ball the hit counted. Switch hits, nudges and three-hit steps count; obstacle and
// harmless hits don't.
bool CBrickAI::Hit(CSprite* brick, BrickFace face, bool smallBall) {
    if (brickType == nullptr) {
        return false;
    }
    switch (GetBrickType()) {
        case kBrickNormal:
        case kBrickPowerUp:
        case kBrickExploding:
        case kBrickDetinator:
        case kBrickPushAway: Destroy(brick, false, kDefaultRadius); return true;
        case kBrickObstacle: PlaySoundByIndex(brickType->indestructibleSound); return false;
        case kBrickIndestructibleTop:
        case kBrickIndestructibleBottom:
            // "IndestructibleTop" breaks only on its Bottom face and "IndestructibleBottom" only
            // on its Top face.
            if (face == (GetBrickType() == kBrickIndestructibleTop ? BrickFace::Bottom : BrickFace::Top)) {
                Destroy(brick, false, kDefaultRadius);
                return true;
            }
            return HarmlessHit(brick);
        case kBrick3Hit: ThreeHitStep(brick, smallBall); return true;
        case kBrick3HitBottom:
        case kBrick3HitTop:
            // "3HitBottom" steps only on its Bottom face and "3HitTop" only on its Top face; other
            // faces are harmless hits.
            if (face == (GetBrickType() == kBrick3HitBottom ? BrickFace::Bottom : BrickFace::Top)) {
                ThreeHitStep(brick, smallBall);
                return true;
            }
            return HarmlessHit(brick);
        case kBrickOffOn:
        case kBrickOnOff: SwitchStep(brick); return true;
        case kBrickNudgeUp: StartNudge(brick, 0.0f, -18.0f); return true;
        case kBrickNudgeDown: StartNudge(brick, 0.0f, 18.0f); return true;
        case kBrickNudgeLeft: StartNudge(brick, -32.0f, 0.0f); return true;
        case kBrickNudgeRight: StartNudge(brick, 32.0f, 0.0f); return true;
        case kBrickIndestructible:
        case kBrickShredder: return HarmlessHit(brick);
        default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Destruction

void CBrickAI::Destroy(CSprite* brick, bool chain, float radius) {
    if (brickType == nullptr || IsDead(brick) || GetBrickType() == kBrickObstacle) {
        return;
    }
    // Marking the brick dead before the chain effects makes the neighbour and switch passes skip
    // it, so a brick reached twice is destroyed once.
    brick->flags |= CSprite::kDead;
    CBrickInfo* type = brickType;
    CPlayfield* field = GetPlayfield();
    if (field != nullptr) {
        field->AddScore(type->scoreValue);
    }
    if (CStats* stats = GetStats()) {
        stats->GetCurrentGame()->bricksDestroyed += 1;
    }
    const CFloatingBrick* floating = floatingBrick;
    if (floating != nullptr && floating->brickToChangeTo != 0) {
        SpreadTypeChange(brick, BrickInfoAt(floating->brickToChangeFrom), BrickInfoAt(floating->brickToChangeTo));
    }
    bool spawned = false;
    // A forced power-up replaces the type's usual one; spawned stops the "PowerUp" spawn at the
    // end.
    if (floating != nullptr && floating->GetForcedPowerUp() != PowerUpKind::None && field != nullptr) {
        (void)field->SpawnPowerUp(brick, floating->GetForcedPowerUp());
        spawned = true;
    }
    const int32_t kind = type->brickType;
    if (kind == kBrickDetinator) {
        DestroySwitchesThatAreOn();
    } else if (kind == kBrickPushAway) {
        PushNeighboursAway(brick, 100.0f);
    } else if (IsSwitchType(kind) && !AnySwitchOff()) {
        DestroySwitchesThatAreOn();
    }
    // An exploding brick, or a switch that ends on, sets off neighbours in the default radius
    // whatever radius was passed. Other bricks do so only when chain is set, using the given
    // radius.
    if (kind == kBrickExploding || (IsSwitchType(kind) && IsSwitchOn())) {
        SetOffNeighbours(brick, kDefaultRadius, chain);
        CGameInterface* game = GetGameInterface();
        (void)GetForceFeedback().StartEffect("Bricks Explode",
                                             game != nullptr ? game->GetPlayerControls(PlayerIndex::First) : nullptr,
                                             CForceFeedback::kPlayerDevice);
    } else if (chain) {
        SetOffNeighbours(brick, radius, chain);
    }
    PlaySoundByIndex(type->destroyedSound);
    // Score, stats and chain effects happen even without a playfield; the break animation, sparks
    // and power-up need one.
    if (field == nullptr) {
        return;
    }
    if (type->destroyedSeq != 0) {
        field->SpawnDestroyedAnimation(brick, GetSequenceList().GetSequence(type->destroyedSeq));
    }
    if (type->breakParticleGen != 0) {
        field->SpawnBrickSparks(brick, GetParticleGeneratorList().GetItem(type->breakParticleGen), type);
    }
    if (!spawned && kind == kBrickPowerUp) {
        (void)field->SpawnPowerUp(brick, PowerUpKind::None);
    }
}

void CBrickAI::DestroyBrick(CSprite* sprite, bool chain, float radius) {
    if (CBrickAI* ai = Of(sprite)) {
        ai->Destroy(sprite, chain, radius);
    }
}

// With chain, neighbours are destroyed at once but with chain false, so one ring goes immediately
// and an exploding neighbour only fuses its own neighbours. Without chain, each neighbour gets a
// fuse of kFuseFrames.
void CBrickAI::SetOffNeighbours(CSprite* brick, float radius, bool chain) {
    CSpriteList* bricks = Bricks();
    for (CSprite* s = bricks != nullptr ? bricks->GetHead() : nullptr; s != nullptr; s = s->GetNext()) {
        CBrickAI* other = Of(s);
        if (s == brick || other == nullptr || IsDead(s) || !InEllipse(brick, s, radius)) {
            continue;
        }
        if (chain) {
            other->Destroy(s, false, kDefaultRadius);
        } else {
            other->explosionCountdown = kFuseFrames;
        }
    }
}

void CBrickAI::PushNeighboursAway(CSprite* brick, float radius) {
    CSpriteList* bricks = Bricks();
    for (CSprite* s = bricks != nullptr ? bricks->GetHead() : nullptr; s != nullptr; s = s->GetNext()) {
        CBrickAI* other = Of(s);
        if (s == brick || other == nullptr || IsDead(s)) {
            continue;
        }
        const CVector2D offset = s->position - brick->position;
        const float distance = offset.Length();
        if (distance > radius) {
            continue;
        }
        const CVector2D u = distance > 0.0f ? offset * (1.0f / distance) : CVector2D();
        // Nearer bricks move sooner and farther. At distance 40 with radius 100 the delay is
        // lrint(40 * 0.15) = 6, and the push is 20 pixels away from the brick. A brick at the very
        // same position gets zero push.
        other->pushDelay = static_cast<int32_t>(std::lrint(distance * 0.0025f * 60.0f));
        other->push = u * ((radius - distance) / 3.0f);
    }
}

// A null from changes any type. A brick already counting down or holding a pending type is left
// alone, so the first change to reach it wins. The destroyed brick is already dead and skipped.
void CBrickAI::SpreadTypeChange(CSprite* brick, CBrickInfo* from, CBrickInfo* to) {
    CSpriteList* bricks = Bricks();
    for (CSprite* s = bricks != nullptr ? bricks->GetHead() : nullptr; s != nullptr; s = s->GetNext()) {
        CBrickAI* other = Of(s);
        if (other == nullptr || IsDead(s) || !InEllipse(brick, s, kDefaultRadius)) {
            continue;
        }
        if ((from == nullptr || other->brickType == from) && other->typeChangeCountdown == 0 &&
            other->pendingType == nullptr) {
            other->typeChangeCountdown = kFuseFrames;
            other->pendingType = to;
        }
    }
}

// The brick becomes a released ball in releasedBalls, which damages nothing and gets no speed-up
// until BounceOffShip swaps it for a normal ball. The brick is marked dead directly, so Destroy's
// score and effects don't happen.
void CBrickAI::ReleaseTrappedBall(CSprite* brick) {
    CPlayfield* field = GetPlayfield();
    if (GetBrickType() != kBrickTrappedBall || field == nullptr) {
        return;
    }
    float sine = 0.0f;
    float cosine = 0.0f;
    FastSinCos(std::numbers::pi_v<float> / 4.0f, &sine, &cosine);
    // Both components from the same table value, so the ball leaves at exactly 45 degrees.
    const float component = cosine * 3.3333333f;
    // Each component is about 2.357, which makes the length the kSpeeds[0] value, heading down and
    // right.
    const CVector2D velocity(component, component);
    std::unique_ptr<CCompositeSprite> ball =
        CBallAI::CreateBall(brick->position, brick->drawnX, brick->drawnY, velocity, false, false, false);
    CBallAI::Of(ball.get())->released = 1;
    (void)field->releasedBalls.Append(std::move(ball));
    brick->flags |= CSprite::kDead;
}
