// The behaviour chain's defaults and the stock behaviours.
#include "game/SpriteAI.h"

#include <cmath>

#include "engine/graphics/Sequence.h"
#include "game/Sprite.h"

CAROMBLE_REGISTER_ABSTRACT_CLASS(CSpriteAI, CObject, 1.0f)
void CSpriteAI::BuildPropertyList() {}

CSpriteAI::~CSpriteAI() { DestructOwnProperties(); }

bool CSpriteAI::OnCollision(CSprite* sprite, CSprite* other, CCollisionMove& move) {
    // At the end of the chain the answer is false, so a sprite whose behaviours all decline
    // bounces off the other sprite.
    return next != nullptr && next->OnCollision(sprite, other, move);
}

const CPoly2D* CSpriteAI::GetCollisionPolygon(CSprite* sprite) {
    // Null when no link of the chain supplies an outline.
    return next != nullptr ? next->GetCollisionPolygon(sprite) : nullptr;
}

void CSpriteAI::AppendToChain(std::unique_ptr<CSpriteAI> behaviour) {
    CSpriteAI* last = this;
    // Walks from this link to the last one, one step per link already in the chain.
    while (last->next != nullptr) {
        last = last->next.get();
    }
    last->next = std::move(behaviour);
}

void CPlaySequenceOnceAI::Update(CSprite* sprite, int) {
    CSequence* sequence = sprite->sequence;
    if (sequence != nullptr) {
        const auto frames = static_cast<uint32_t>(sequence->GetFrameCount());
        if (frames != 0) {
            // A step of exactly 1 advances the integer frame and copies it into the position,
            // which stays a whole number.
            if (wholeFrames) {
                sprite->frameIndex += 1;
                sprite->animationPosition = static_cast<float>(sprite->frameIndex);
            } else {
                sprite->animationPosition += step;
                // A negative step plays backwards, and passing below zero ends the sequence at
                // frame 0.
                if (sprite->animationPosition < 0.0f) {
                    sprite->animationPosition = 0.0f;
                    sprite->frameIndex = 0;
                    sprite->flags |= CSprite::kDead;
                } else {
                    sprite->frameIndex = static_cast<uint32_t>(std::floor(sprite->animationPosition));
                }
            }
        }
        // This is also reached when the sequence has no frames, so such a sprite dies on its first
        // update. With step 0.5 on four frames, the eighth update from 0 reaches position 4 and
        // frame 4, which ends it.
        if (sprite->frameIndex >= frames) {
            // Removed before it is drawn again.
            sprite->frameIndex = 0;
            sprite->animationPosition = 0.0f;
            sprite->flags |= CSprite::kDead;
        }
    }
    UpdateNext(sprite);
}

// The call is not forwarded, so behaviours after this one in the chain are not updated.
void CRemoveWhenOffTopAI::Update(CSprite* sprite, int) {
    if (sprite->position.y < -10.0f) {
        sprite->flags |= CSprite::kDead;
    }
}
