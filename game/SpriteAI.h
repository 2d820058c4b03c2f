// CSpriteAI: a link of a sprite's behaviour chain, and the two stock behaviours: play the sequence
// once, and remove a shot above the top edge.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/object/ClassRegistration.h"
#include "engine/object/Object.h"

class CCollisionMove;
class CFrameInterface;
class CPoly2D;
class CSprite;

class CSpriteAI : public CObject {
    CAROMBLE_OBJECT_CLASS(CSpriteAI)

public:
    CSpriteAI() { ConstructOwnProperties(); }
    // Deletes the rest of the chain.
    ~CSpriteAI() override;

    virtual int OnAttach(CSprite* sprite) { return 0; }
    // True lets the sprite pass through the other; the default asks the next behaviour.
    virtual bool OnCollision(CSprite* sprite, CSprite* other, CCollisionMove& move);
    // Per-frame logic; a behaviour that wants the rest of the chain updated forwards the call itself.
    virtual void Update(CSprite* sprite, int ignored) = 0;
    virtual void OnDraw(CSprite* sprite, CFrameInterface* frame) {}
    virtual void OnDrawShadow(CSprite* sprite, CFrameInterface* frame) {}
    virtual void DrawOverlay(CSprite* sprite, CFrameInterface* frame) {}
    // The outline standing for the sprite in swept collision, relative to its position; the
    // default asks the next behaviour.
    virtual const CPoly2D* GetCollisionPolygon(CSprite* sprite);

    CSpriteAI* GetNext() const { return next.get(); }
    // Appends at the end of the chain, which owns it from then on.
    void AppendToChain(std::unique_ptr<CSpriteAI> behaviour);

protected:
    // Forwards an update to the next behaviour, when there is one.
    void UpdateNext(CSprite* sprite) {
        if (next != nullptr) {
            next->Update(sprite, 0);
        }
    }

private:
    std::unique_ptr<CSpriteAI> next;
};

// Plays the sprite's sequence once, step frames per update, then marks the sprite dead.
class CPlaySequenceOnceAI : public CSpriteAI {
public:
    explicit CPlaySequenceOnceAI(float step) : step(step), wholeFrames(step == 1.0f) {}
    void Update(CSprite* sprite, int ignored) override;

private:
    float step;
    bool wholeFrames;
};

// Marks its sprite dead once it has left the top of the playfield. The big-shot byte is read by the
// playfield's shot handler.
class CRemoveWhenOffTopAI : public CSpriteAI {
public:
    CRemoveWhenOffTopAI(CSprite* sprite, bool bigShot) : bigShot(bigShot) {}
    void Update(CSprite* sprite, int ignored) override;
    bool IsBigShot() const { return bigShot; }

private:
    bool bigShot;
};
