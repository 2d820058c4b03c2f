// Brick behaviour per frame: nudges, pushes, animation, the path of a floating brick, fuses and
// type changes, and the overlay that shows a brick's future look.
#include <algorithm>
#include <cmath>

#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/ProxyFrame.h"
#include "engine/graphics/Sequence.h"
#include "engine/sound/SoundList.h"
#include "game/BrickAI.h"
#include "game/BrickInfo.h"
#include "game/CompositeSprite.h"
#include "game/FloatingBrick.h"
#include "game/ParticleGeneratorInfo.h"
#include "game/Playfield.h"
#include "game/Poly2D.h"

namespace {

// The radius that each Destroy call in this file passes when a brick is removed by a nudge, a
// push, a path move, a countdown or a shredder.
constexpr float kDefaultRadius = 49.0f;
// The most a nudge moves a brick along each axis in one frame; a nudge of (12, -3) steps (5, -3),
// then (5, 0), then (2, 0), and is used up after three frames.
constexpr float kNudgeStep = 5.0f;

bool IsDead(const CSprite* sprite) { return (sprite->flags & CSprite::kDead) != 0; }

// The rectangle a brick's position must stay in: a nudge that carries a brick outside it destroys
// the brick, and a push whose target lies outside it does not move at all.
bool InsideArea(const CVector2D& p) { return p.x >= 16.0f && p.x <= 490.0f && p.y >= 9.0f && p.y <= 461.0f; }

// Tests a's polygon as if placed at `at` (not where a stands) against b at its current position; a
// brick without a polygon never overlaps, so it neither blocks nor receives anything.
bool PolygonsOverlap(CSprite* a, const CVector2D& at, CSprite* b) {
    const CPoly2D* pa = a->GetCollisionPolygon();
    const CPoly2D* pb = b->GetCollisionPolygon();
    return pa != nullptr && pb != nullptr && pa->Overlaps(at, *pb, b->position);
}

// Null when there is no playfield, which turns every brick loop below into a no-op.
CSprite* FirstBrick() {
    CPlayfield* field = GetPlayfield();
    return field != nullptr ? field->bricks.GetHead() : nullptr;
}

// Snaps a leftover below 0.1 to zero so that IsZero ends the nudge; without it float remainders
// such as 0.05 would keep the brick stepping every frame.
float Tenth(float value) { return std::fabs(value) < 0.1f ? 0.0f : value; }

}  // namespace

// Path points shift with the brick so a floating brick's route keeps its shape relative to where
// it was pushed.
void CBrickAI::MoveBy(CSprite* sprite, const CVector2D& step) {
    sprite->SetPosition(sprite->position + step);
    for (CVector2D& point : path) {
        point += step;
    }
}

void CBrickAI::UpdateNudge(CSprite* sprite) {
    if (nudge.IsZero()) {
        return;
    }
    const CVector2D step(std::clamp(nudge.x, -kNudgeStep, kNudgeStep), std::clamp(nudge.y, -kNudgeStep, kNudgeStep));
    const CVector2D old = sprite->position;
    MoveBy(sprite, step);
    if (!InsideArea(sprite->position)) {
        nudge = CVector2D();
        Destroy(sprite, false, kDefaultRadius);
        return;
    }
    // The dominant axis of the step decides which side counts as ahead; on a tie (such as a
    // diagonal step) the y axis is used.
    const bool alongX = std::fabs(step.x) > std::fabs(step.y);
    // What the bricks met take over: the nudge as it stood before this frame's step.
    const CVector2D before = nudge;
    for (CSprite* s = FirstBrick(); s != nullptr; s = s->GetNext()) {
        CBrickAI* other = Of(s);
        if (s == sprite || other == nullptr || IsDead(s)) {
            continue;
        }
        // Measured from the position before the step, so a brick that the step has just run into
        // still counts as ahead.
        const CVector2D offset = s->position - old;
        const float ahead = alongX ? offset.x * step.x : offset.y * step.y;
        if (ahead < 0.0f || !PolygonsOverlap(sprite, sprite->position, s)) {
            continue;
        }
        const int32_t type = other->GetBrickType();
        // The loop does not stop after destroying this brick, so later bricks met in the same step
        // still take the nudge.
        if (type == kBrickObstacle || type == kBrickShredder) {
            Destroy(sprite, false, kDefaultRadius);
        } else if (other->nudge.IsZero()) {
            // Only a brick at rest takes the nudge; one already sliding keeps its own remaining
            // nudge.
            other->nudge = before;
        }
    }
    // The part moved this frame is taken off; the rest is carried over to the next frames.
    nudge = CVector2D(Tenth(nudge.x - step.x), Tenth(nudge.y - step.y));
}

void CBrickAI::UpdatePush(CSprite* sprite) {
    // A delay of -1 means the brick is not being pushed; a positive delay waits that many updates
    // before the first move.
    if (pushDelay == -1) {
        return;
    }
    if (pushDelay > 0) {
        --pushDelay;
        return;
    }
    // The push decays before each move; a push of (10, 0) moves 7, then 4.9, then 3.43, and stops
    // once both parts fall below 0.01.
    push = push * 0.7f;
    if (std::fabs(push.x) < 0.01f && std::fabs(push.y) < 0.01f) {
        push = CVector2D();
        pushDelay = -1;
        return;
    }
    const CVector2D old = sprite->position;
    CVector2D target = old + push;
    bool blocked = !InsideArea(target);
    // The loop ends at the first brick that blocks, since a blocked push does not move at all.
    for (CSprite* s = FirstBrick(); s != nullptr && !blocked; s = s->GetNext()) {
        CBrickAI* other = Of(s);
        if (s == sprite || other == nullptr || IsDead(s)) {
            continue;
        }
        // Bricks behind the push direction, measured from the old position, are ignored; the
        // overlap is tested at the target.
        if ((s->position - old).Dot(push) < 0.0f || !PolygonsOverlap(sprite, target, s)) {
            continue;
        }
        const int32_t type = other->GetBrickType();
        if (type == kBrickObstacle) {
            blocked = true;
        } else if (type == kBrickShredder) {
            Destroy(sprite, false, kDefaultRadius);
            break;
        } else if (other->pushDelay == -1) {
            // The push passes on: this brick slows and the other starts with the new velocity.
            push = push * 0.6f;
            // The target is recomputed so later bricks are tested against the shortened move; a
            // push of 7 becomes 4.2 for both this brick and the one it hits.
            target = old + push;
            other->pushDelay = 0;
            other->push = push;
        } else {
            // A brick that is already being pushed stops this one rather than taking a second
            // velocity.
            blocked = true;
        }
    }
    // A blocked brick stays put but keeps its delay at zero, so its push keeps decaying on later
    // updates until it ends.
    if (!blocked) {
        MoveBy(sprite, target - old);
    }
}

void CBrickAI::UpdatePath(CSprite* sprite) {
    CPlayfield* field = GetPlayfield();
    // No path move while bricks are being placed, for inactive bricks, for bricks without
    // floating-brick data, or once the path is empty.
    if (path.empty() || (sprite->flags & CSprite::kActive) == 0 || floatingBrick == nullptr ||
        (field != nullptr && field->IsPlacingBricks())) {
        return;
    }
    // Keeps the target index valid even if the path has become shorter.
    pathTarget %= static_cast<uint32_t>(path.size());
    CVector2D remaining = path[pathTarget] - sprite->position;
    // Within 0.2 pixels (0.04 squared) counts as arrived, and the brick heads for the next point
    // in the same update.
    if (remaining.LengthSquared() < 0.04f) {
        // A path of two equal points is a single destination; it is cleared on arrival so the
        // brick stays there.
        if (path.size() == 2 && path[0] == path[1]) {
            path.clear();
            return;
        }
        pathTarget = (pathTarget + 1) % static_cast<uint32_t>(path.size());
        remaining = path[pathTarget] - sprite->position;
    }
    // The speed divided by 60 is the most the brick moves in one update; a speed of 120 gives 2
    // pixels, and a shorter remaining distance is taken whole.
    const float most = floatingBrick->speed / 60.0f;
    CVector2D step = remaining;
    if (remaining.Length() > most) {
        step.Normalize();
        step = step * most;
    }
    sprite->SetPosition(sprite->position + step);
    if (floatingBrick->canMoveThroughOtherBricks != 0) {
        return;
    }
    for (CSprite* s = FirstBrick(); s != nullptr; s = s->GetNext()) {
        CBrickAI* other = Of(s);
        // Overlap is tested at the new position, against active, living bricks only.
        if (s == sprite || other == nullptr || IsDead(s) || (s->flags & CSprite::kActive) == 0 ||
            !sprite->Overlaps(s)) {
            continue;
        }
        const int32_t type = other->GetBrickType();
        if (type == kBrickExploding) {
            // An exploding brick in the way is destroyed and this brick keeps its step.
            other->Destroy(s, false, kDefaultRadius);
        } else if (type == kBrickShredder) {
            Destroy(sprite, false, kDefaultRadius);
        } else {
            // Any other brick undoes the step and turns the brick towards its next path point, so
            // it reverses or detours.
            sprite->SetPosition(sprite->position - step);
            pathTarget = (pathTarget + 1) % static_cast<uint32_t>(path.size());
        }
        // Only the first overlapping brick is handled in each update.
        break;
    }
}

void CBrickAI::UpdateTypeChange(CSprite* sprite) {
    // A countdown of zero is idle; otherwise the change happens on the update where the decrement
    // reaches zero, so a countdown of 3 fires on the third update.
    if (typeChangeCountdown == 0 || --typeChangeCountdown != 0) {
        return;
    }
    // Called before brickType is replaced so it receives both the old type and the new one.
    SpreadTypeChange(sprite, brickType, pendingType);
    // With no pending type the brick keeps its type but still replays its sequence, sparks and
    // sound.
    if (pendingType != nullptr) {
        brickType = pendingType;
    }
    ShowSequence(sprite, brickType->primarySequence);
    if (CPlayfield* field = GetPlayfield()) {
        field->SpawnBrickSparks(sprite, FindParticleGenerator("Brick Change Type"), nullptr);
    }
    (void)PlaySoundByName("Brick Change.wav");
    pendingType = nullptr;
}

void CBrickAI::Update(CSprite* sprite, int) {
    UpdateNudge(sprite);
    UpdatePush(sprite);
    auto* composite = static_cast<CCompositeSprite*>(sprite);
    if (composite->GetPartCount() > 0) {
        // Only the first part's animation is advanced here.
        composite->GetPart(0)->sequencePosition.AdvanceLooped();
    }
    UpdatePath(sprite);
    // The phase wraps within (0, 1], so one shimmer cycle lasts about 133 updates.
    shimmerPhase += 0.0075f;
    if (shimmerPhase > 1.0f) {
        shimmerPhase -= 1.0f;
    }
    // The same pattern as the type-change countdown: zero is idle, and the brick is destroyed on
    // the update that reaches zero.
    if (explosionCountdown != 0 && --explosionCountdown == 0) {
        Destroy(sprite, false, kDefaultRadius);
    }
    UpdateTypeChange(sprite);
    UpdateNext(sprite);
}

void CBrickAI::OnDraw(CSprite* sprite, CFrameInterface* frame) {
    if (floatingBrick == nullptr || floatingBrick->brickToChangeTo == 0 || frame == nullptr) {
        return;
    }
    // Draws the brick's future look over part of it, but only when the floating brick names a type
    // to change to.
    CBrickInfo* future = GetBrickInfoList().GetItem(floatingBrick->brickToChangeTo);
    auto* composite = static_cast<CCompositeSprite*>(sprite);
    CSequence* sequence = future != nullptr ? GetSequenceList().GetSequence(future->primarySequence) : nullptr;
    if (sequence == nullptr || composite->GetPartCount() == 0) {
        return;
    }
    // Uses the current frame index of the first part so the future look matches the animation
    // frame shown.
    CFrame* look = sequence->GetFrame(composite->GetPart(0)->sequencePosition.GetFrameIndex());
    if (look == nullptr) {
        return;
    }
    // A triangle wave over the phase, from 0.375 at phase 0 up to 0.625 at phase 0.5; multiplied
    // by 32, the divider therefore swings between drawnX - 4 and drawnX + 4.
    const float swing = ((1.0f - std::fabs(2.0f * shimmerPhase - 1.0f)) - 0.5f) * 0.25f + 0.5f;
    const int divider = sprite->drawnX - 16 + static_cast<int>(std::lrint(swing * 32.0f));
    CClippedProxyFrame clipped(frame);
    // The clip keeps everything right of the divider, with 1000 pixels of margin above, below and
    // to the right.
    clipped.SetClipRect(CRect(divider, sprite->drawnY - 1000, divider + 1000, sprite->drawnY + 1000));
    (void)clipped.BlitAt(look, sprite->drawnX, sprite->drawnY, GetBlitTypes().transparentMask);
}
