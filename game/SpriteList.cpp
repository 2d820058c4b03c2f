// Sprite list passes and the sprite collision services.
#include "game/SpriteList.h"

#include "game/CollisionMove.h"
#include "game/Poly2D.h"
#include "game/Sprite.h"

void CSpriteList::LinkAtTail(std::unique_ptr<CSprite> owned) {
    if (owned == nullptr) {
        return;
    }
    // From here on, the sprite is held only by its raw links, and Remove or DeleteAll hands it
    // back or deletes it.
    CSprite* sprite = owned.release();
    sprite->previous = tail;
    sprite->next = nullptr;
    if (tail != nullptr) {
        tail->next = sprite;
    } else {
        head = sprite;
    }
    tail = sprite;
}

std::unique_ptr<CSprite> CSpriteList::Remove(CSprite* sprite) {
    CSprite* found = head;
    // Membership is checked before any link is touched, so a sprite of another list keeps that
    // list's links intact.
    while (found != nullptr && found != sprite) {
        found = found->next;
    }
    if (found == nullptr) {
        return nullptr;
    }
    if (sprite->previous != nullptr) {
        sprite->previous->next = sprite->next;
    } else {
        head = sprite->next;
    }
    if (sprite->next != nullptr) {
        sprite->next->previous = sprite->previous;
    } else {
        tail = sprite->previous;
    }
    sprite->next = nullptr;
    sprite->previous = nullptr;
    return std::unique_ptr<CSprite>(sprite);
}

void CSpriteList::DeleteAll() {
    while (head != nullptr) {
        // Remove takes the sprite off the head each time, and reset deletes it, until the list is
        // empty.
        Remove(head).reset();
    }
}

int CSpriteList::GetCount() const {
    int n = 0;
    for (CSprite* s = head; s != nullptr; s = s->next) {
        ++n;
    }
    return n;
}

void CSpriteList::DrawAll(CFrameInterface* frame) {
    for (CSprite* s = head; s != nullptr; s = s->next) {
        s->Draw(frame);
    }
}

void CSpriteList::DrawShadows(CFrameInterface* frame) {
    for (CSprite* s = head; s != nullptr; s = s->next) {
        s->DrawShadow(frame);
    }
}

void CSpriteList::UpdateAll() {
    // The next link is read before the update, so a sprite appended while the last one updates
    // waits for the next pass.
    for (CSprite* s = head; s != nullptr;) {
        CSprite* next = s->next;
        s->Update();
        s = next;
    }
    // Dead sprites are removed only after every sprite has updated. Next is read before Remove,
    // because Remove clears the links and the reset deletes the sprite.
    for (CSprite* s = head; s != nullptr;) {
        CSprite* next = s->next;
        if ((s->flags & CSprite::kDead) != 0) {
            Remove(s).reset();
        }
        s = next;
    }
}

bool CSpriteList::CollidePairs(SpriteOverlapCallback callbackA, intptr_t userA, CSpriteList* other,
                               SpriteOverlapCallback callbackB, intptr_t userB) {
    bool any = false;
    for (CSprite* a = head; a != nullptr; a = a->next) {
        // Only A's active flag is checked here. Liveness of both sprites is left to Overlaps.
        if ((a->flags & CSprite::kActive) == 0) {
            continue;
        }
        // Against itself, B starts after A, so each unordered pair is tested once and no sprite
        // meets itself.
        for (CSprite* b = other == this ? a->next : other->head; b != nullptr; b = b->next) {
            if (b == a || !a->Overlaps(b)) {
                continue;
            }
            any = true;
            if (callbackA != nullptr) {
                callbackA(a, b, userA);
            }
            // Each callback receives its own list's sprite first.
            if (callbackB != nullptr) {
                callbackB(b, a, userB);
            }
        }
    }
    return any;
}

bool CSpriteList::CollideMovingList(SpriteCollisionCallback callback, CSpriteList* other) {
    for (CSprite* s = other->head; s != nullptr; s = s->next) {
        // Only sprites with kActive set and kDead clear are swept, and each starts with a fresh
        // hit.
        if ((s->flags & (CSprite::kActive | CSprite::kDead)) != CSprite::kActive) {
            continue;
        }
        CCollisionHit hit;
        CollideSprite(callback, s, hit);
    }
    return false;
}

void CSpriteList::CollideSprite(SpriteCollisionCallback callback, CSprite* sprite, CCollisionHit& hit) {
    CCollisionMove move(0, 1);
    sprite->FillCollisionMove(move);
    // A sprite that did not move this frame never collides.
    if (move.delta.IsZero()) {
        return;
    }
    CVector2D start = sprite->position;
    CSprite* other = nullptr;
    if (!ResolveMove(callback, start, move, hit, &other, sprite)) {
        return;
    }
    // ResolveMove has already moved start to where the sweeps ended, and the hit carries the
    // deflected velocity.
    sprite->ApplyCollisionMove(hit);
    sprite->SetPosition(start);
    if (callback != nullptr) {
        callback(sprite, other, 0);
    }
}

namespace {

// Splits v against the unit normal n: reflected by the bounce and slowed by friction when heading
// into the surface, unchanged otherwise.
CVector2D Respond(const CVector2D& v, const CVector2D& n, const CCollisionMove& move) {
    const float d = n.Dot(v);
    // The negated test also lets a NaN dot product through unchanged. Only motion into the surface
    // is changed.
    if (!(d < 0.0f)) {
        return v;
    }
    CVector2D normalPart = n * d;
    CVector2D tangent = (v - normalPart) * (1.0f - move.friction);
    if (tangent.Length() < move.minTangentialSpeed) {
        tangent = CVector2D();
    }
    normalPart = normalPart * move.bounce;
    // With n=(0,1), v=(3,-4), friction 0.5 and bounce 0.8, d=-4 and the tangent is (1.5,0). The
    // normal part (0,-3.2) has length 3.2, and when that exceeds minNormalSpeed the result is
    // (1.5,3.2). Below minNormalSpeed the normal part is dropped and the sprite slides.
    if (normalPart.Length() > move.minNormalSpeed) {
        tangent = tangent - normalPart;
    }
    return tangent;
}

}  // namespace

bool CSpriteList::ResolveMove(SpriteCollisionCallback callback, CVector2D& start, CCollisionMove& move,
                              CCollisionHit& hit, CSprite** other, CSprite* sprite) {
    CVector2D velocity = move.velocity;
    const CVector2D first = start;
    bool contact = false;
    int contacts = 0;
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        CCollisionHit local;
        // A sweep without contact moves start by the whole remaining delta and ends the loop.
        if (!SweepAgainst(callback, start, move, &local, other, sprite)) {
            start += move.delta;
            break;
        }
        if (local.time < 0.0f) {
            local.time = 0.0f;
        }
        // The sprite advances to the contact point, then the rest of the delta and the velocity
        // are deflected together. The last contact is what the hit keeps.
        start += local.displacement;
        const CVector2D remaining = Respond(move.delta - local.displacement, local.normal, move);
        velocity = Respond(velocity, local.normal, move);
        (void)move.SetDelta(remaining);
        hit.time = local.time;
        hit.displacement = local.displacement;
        hit.normal = local.normal;
        hit.contact = local.contact;
        contact = true;
        ++contacts;
        if (remaining.IsZero()) {
            break;
        }
    }
    hit.resolvedVelocity = velocity;
    // Five sweeps that each ended in contact put the sprite back at its starting point.
    if (contacts == kMaxSweeps) {
        // Caught where every sweep ends in contact: the sprite stays where it started.
        hit.time = 0.0f;
        hit.displacement = CVector2D();
        hit.contact = first;
        start = first;
    }
    return contact;
}

bool CSpriteList::SweepAgainst(SpriteCollisionCallback callback, const CVector2D& start, const CCollisionMove& move,
                               CCollisionHit* hit, CSprite** other, CSprite* sprite) {
    const CPoly2D* mover = sprite->GetCollisionPolygon();
    CCollisionHit best = hit != nullptr ? *hit : CCollisionHit();
    bool kept = false;
    // A mover without an outline collides with nothing.
    if (mover == nullptr) {
        return false;
    }
    for (CSprite* t = head; t != nullptr; t = t->next) {
        if ((t->flags & (CSprite::kActive | CSprite::kDead)) != CSprite::kActive || t == sprite) {
            continue;
        }
        const CPoly2D* obstacle = t->GetCollisionPolygon();
        // The same shape at the same place is the mover's own twin.
        if (obstacle == nullptr || (obstacle == mover && t->position == start)) {
            continue;
        }
        // Each trial starts as a copy of the best contact so far and becomes the new best only
        // when CollideMoving reports a hit that the mover does not pass through.
        CCollisionHit trial = best;
        if (!mover->CollideMoving(start, *obstacle, t->position, move, trial)) {
            continue;
        }
        CCollisionMove asked = move;
        // The behaviours are asked with a copy of the move, so whatever they change does not alter
        // the sweep itself.
        if (sprite->OnCollision(t, asked)) {
            if (callback != nullptr && hit != nullptr) {
                // Touch value 1 reports a pass-through, and only when the caller asked for a hit.
                callback(sprite, t, 1);
            }
            continue;
        }
        best = trial;
        if (other != nullptr) {
            *other = t;
        }
        kept = true;
    }
    if (kept && hit != nullptr) {
        *hit = best;
    }
    return kept;
}
