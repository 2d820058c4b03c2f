// Sprite motion, drawing, box tests and behaviour plumbing.
#include "game/Sprite.h"

#include <cmath>

#include "engine/blit/BlitAsShadowBlit.h"
#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/core/FastMath.h"
#include "engine/core/SmallBlockPool.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "game/CollisionMove.h"
#include "game/SpriteAI.h"
#include "game/SpriteList.h"

namespace {

// Shared by every sprite's DrawShadow; shadows fall 10 pixels right and down until SetShadowOffset
// changes it.
CSpritePoint g_shadowOffset{10, 10};
float g_boxHalfSize = 8.0f;
// The zero offset used by Draw and returned by the single-part GetPartOffset.
const CSpritePoint kNoOffset{};

// lrint uses the current rounding mode, by default to nearest with ties to even: 2.5 gives 2 and
// 3.5 gives 4.
int32_t RoundToInt(float value) { return static_cast<int32_t>(std::lrint(value)); }

}  // namespace

void* CSprite::operator new(size_t n) { return PoolAlloc(static_cast<uint32_t>(n)); }

void CSprite::operator delete(void* block, size_t n) { PoolFree(block, static_cast<uint32_t>(n)); }

CSprite::CSprite() : blitType(GetBlitTypes().transparentMask) {}

CSprite::~CSprite() = default;

void CSprite::SetShadowOffset(const CSpritePoint& offset) { g_shadowOffset = offset; }

const CSpritePoint& CSprite::GetShadowOffset() { return g_shadowOffset; }

void CSprite::SetBoxHalfSize(float size) { g_boxHalfSize = size; }

float CSprite::GetBoxHalfSize() { return g_boxHalfSize; }

// anglePerFrame spreads one turn of 2π over the frames: 32 frames give about 0.196 per frame. A
// null sequence or one with no frames gives 0 instead of dividing by zero.
int CSprite::SetSequence(CSequence* newSequence) {
    sequence = newSequence;
    const int frames = newSequence != nullptr ? newSequence->GetFrameCount() : 0;
    anglePerFrame = frames != 0 ? 6.2831855f / static_cast<float>(frames) : 0.0f;
    return frames;
}

// When the sprite or the list is null, the unique_ptr still owns the sprite and destroys it on
// return.
CSprite* CSprite::AddToList(std::unique_ptr<CSprite> sprite, CSpriteList* list, uint32_t frames) {
    if (sprite == nullptr || list == nullptr) {
        return nullptr;
    }
    sprite->lifetime = frames;
    return list->Append(std::move(sprite));
}

// The raw pointer is taken before the move empties behaviour, so OnAttach runs on the behaviour
// just added, not on the head of the chain.
int CSprite::AddAI(std::unique_ptr<CSpriteAI> behaviour) {
    CSpriteAI* added = behaviour.get();
    if (ai == nullptr) {
        ai = std::move(behaviour);
    } else {
        ai->AppendToChain(std::move(behaviour));
    }
    return added->OnAttach(this);
}

void CSprite::SetAccelerationPolar(float angle, float magnitude) {
    float sine = 0.0f, cosine = 0.0f;
    FastSinCos(angle, &sine, &cosine);
    acceleration = CVector2D(cosine * magnitude, sine * magnitude);
}

float CSprite::DistanceSquared(const CSprite& other) const { return (position - other.position).LengthSquared(); }

// drawnX and drawnY change only here; code that writes position directly leaves the drawn position
// stale until the next SetPosition.
void CSprite::SetPosition(const CVector2D& point) {
    position = point;
    drawnX = RoundToInt(point.x);
    drawnY = RoundToInt(point.y);
}

void CSprite::SetActive(bool on) {
    if (on) {
        flags |= kActive;
    } else {
        flags &= ~kActive;
    }
}

// True only when every bit of mask is set; the index is not used.
bool CSprite::TestFlags(int, uint32_t mask) { return (flags & mask) == mask; }

// A frameIndex at or past the frame count gives null instead of an out-of-range frame.
CFrame* CSprite::GetCurrentFrame() {
    if (sequence == nullptr || frameIndex >= static_cast<uint32_t>(sequence->GetFrameCount())) {
        return nullptr;
    }
    return sequence->GetFrame(static_cast<int>(frameIndex));
}

CFrame* CSprite::GetVisibleFrame(int) {
    if ((flags & kActive) == 0) {
        return nullptr;
    }
    return GetCurrentFrame();
}

CFrame* CSprite::GetPartFrame(int) { return GetCurrentFrame(); }

int CSprite::GetPartCount() { return 1; }

const CSpritePoint& CSprite::GetPartOffset(int) { return kNoOffset; }

void CSprite::GetBounds(CRect* rect) {
    *rect = CRect();
    if (CFrame* frame = GetCurrentFrame()) {
        frame->GetBounds(rect);
    }
}

// A plain sprite reports its current position as the previous one, so its collision sweep has zero
// length.
const CVector2D* CSprite::GetPreviousPosition() { return &position; }

// Only the head behaviour is asked for the polygon.
const CPoly2D* CSprite::GetCollisionPolygon() { return ai != nullptr ? ai->GetCollisionPolygon(this) : nullptr; }

void CSprite::DrawFrameAt(CFrameInterface* target, CFrame* frame, const CSpritePoint& offset, CBlitType* type) const {
    if (frame != nullptr && target != nullptr) {
        (void)target->BlitAt(frame, drawnX + offset.x, drawnY + offset.y, type);
    }
}

// The behaviour's OnDraw runs after the frame is drawn, so it can draw over it.
void CSprite::Draw(CFrameInterface* frame) {
    if ((flags & kActive) == 0) {
        return;
    }
    DrawFrameAt(frame, GetCurrentFrame(), kNoOffset, blitType);
    if (ai != nullptr) {
        ai->OnDraw(this, frame);
    }
}

void CSprite::DrawShadow(CFrameInterface* frame) {
    if ((flags & kActive) == 0) {
        return;
    }
    DrawFrameAt(frame, GetCurrentFrame(), g_shadowOffset, GetBlitTypes().blitAsShadow);
    if (ai != nullptr) {
        ai->OnDrawShadow(this, frame);
    }
}

void CSprite::DrawOverlay(CFrameInterface* frame) {
    if (ai != nullptr) {
        ai->DrawOverlay(this, frame);
    }
}

// Inactive sprites neither age nor move. With lifetime 3, updates at ages 1 to 3 run normally and
// the fourth marks the sprite dead before the behaviour or motion runs. Motion adds acceleration,
// then applies damping: velocity 10 with damping 0.95 moves 9.5 this update.
void CSprite::Update() {
    if ((flags & kActive) == 0) {
        return;
    }
    if (lifetime != 0) {
        age += 1;
        if (age > lifetime) {
            flags |= kDead;
            return;
        }
    }
    if (ai != nullptr) {
        ai->Update(this, 0);
    }
    if ((flags & kNoMotion) != 0) {
        return;
    }
    velocity += acceleration;
    velocity = velocity * damping;
    SetPosition(position + velocity);
}

void CSprite::FillCollisionMove(CCollisionMove& move) {
    (void)move.SetFromTo(*GetPreviousPosition(), position);
    move.SetMotion(velocity, 1.0f, 0.1f, 0.0f, 0.1f);
}

void CSprite::ApplyCollisionMove(const CCollisionHit& hit) { velocity = hit.resolvedVelocity; }

// A sprite that is not collidable passes through; a collidable sprite with no behaviour bounces.
bool CSprite::OnCollision(CSprite* other, CCollisionMove& move) {
    if ((flags & kCollidable) == 0) {
        return true;
    }
    return ai != nullptr && ai->OnCollision(this, other, move);
}

// Both sprites must be live. With h = 8 and the other sprite at (100, 100), the boxes overlap for
// x from 76 to 124 and y from 83 to 117.
bool CSprite::OverlapsBox(CSprite* other) {
    if (!IsLive() || !other->IsLive()) {
        return false;
    }
    const float h = g_boxHalfSize;
    // The other sprite counts as a brick-sized 32 x 18 box.
    return position.x + h >= other->position.x - 16.0f && position.x - h <= other->position.x + 16.0f &&
           position.y + h >= other->position.y - 9.0f && position.y - h <= other->position.y + 9.0f;
}
