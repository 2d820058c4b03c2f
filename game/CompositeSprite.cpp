// Composite sprites: parts drawn in order, their bounds, and the position before the last move.
#include "game/CompositeSprite.h"

#include "engine/blit/BlitAsShadowBlit.h"
#include "engine/blit/BlitType.h"
#include "engine/core/SmallBlockPool.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "game/SpriteAI.h"

// Class-level allocation places parts in the small-block pool; the sized delete hands PoolFree the
// same size the block was allocated with.
void* CSpritePart::operator new(size_t n) { return PoolAlloc(static_cast<uint32_t>(n)); }

void CSpritePart::operator delete(void* block, size_t n) { PoolFree(block, static_cast<uint32_t>(n)); }

CCompositeSprite::~CCompositeSprite() = default;

void CCompositeSprite::AddPart(CSequence* sequence) {
    // Because operator new is class-specific, this allocation goes through the pool, and the
    // unique_ptr releases the part through the matching pool delete.
    auto part = std::unique_ptr<CSpritePart>(new CSpritePart());
    part->sequencePosition.SetSequence(sequence);
    part->sequencePosition.SetPosition(0.0f);
    parts.push_back(std::move(part));
}

CFrame* CCompositeSprite::GetPartFrame(int i) {
    // An out-of-range index gives null, so GetCurrentFrame on a sprite without parts returns null.
    if (i < 0 || static_cast<size_t>(i) >= parts.size()) {
        return nullptr;
    }
    return parts[static_cast<size_t>(i)]->sequencePosition.GetFrame();
}

void CCompositeSprite::DrawParts(CFrameInterface* frame, const CSpritePoint& extra, CBlitType* type) {
    for (size_t i = 0; i < parts.size(); ++i) {
        if ((parts[i]->flags & CSpritePart::kVisible) == 0) {
            continue;
        }
        // The extra offset is zero for normal drawing and the shadow offset for shadows; invisible
        // parts are skipped in both.
        const CSpritePoint at{parts[i]->offset.x + extra.x, parts[i]->offset.y + extra.y};
        DrawFrameAt(frame, GetPartFrame(static_cast<int>(i)), at, type);
    }
}

void CCompositeSprite::Draw(CFrameInterface* frame) {
    if ((flags & kActive) == 0) {
        return;
    }
    // Parts are drawn before the AI overlay so the overlay appears on top; inactive sprites draw
    // neither.
    DrawParts(frame, CSpritePoint{}, blitType);
    if (GetAI() != nullptr) {
        GetAI()->OnDraw(this, frame);
    }
}

void CCompositeSprite::DrawShadow(CFrameInterface* frame) {
    if ((flags & kActive) == 0) {
        return;
    }
    DrawParts(frame, GetShadowOffset(), GetBlitTypes().blitAsShadow);
    if (GetAI() != nullptr) {
        GetAI()->OnDrawShadow(this, frame);
    }
}

void CCompositeSprite::Update() {
    // Stored before CSprite::Update moves the sprite, so GetPreviousPosition gives the start of
    // this frame's move.
    previousPosition = position;
    CSprite::Update();
}

void CCompositeSprite::GetBounds(CRect* rect) {
    *rect = CRect();
    for (size_t i = 0; i < parts.size(); ++i) {
        if ((parts[i]->flags & CSpritePart::kVisible) == 0) {
            continue;
        }
        CFrame* frame = GetPartFrame(static_cast<int>(i));
        if (frame == nullptr) {
            continue;
        }
        CRect bounds;
        frame->GetBounds(&bounds);
        // An all-zero union is still empty and takes the part's bounds whole.
        RectUnion(*rect, bounds);
    }
}
