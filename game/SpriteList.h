// CSpriteList: the owning list of sprites the playfield keeps: update, draw and shadow passes, the
// removal of dead sprites, pairwise overlap tests with callbacks and the swept collision that
// bounces a sprite off the outlines of a list.
#pragma once

#include <cstdint>
#include <memory>

#include "game/Vector2D.h"

struct CCollisionHit;
class CCollisionMove;
class CFrameInterface;
class CSprite;

// (first sprite, second sprite, user value).
using SpriteOverlapCallback = void (*)(CSprite* first, CSprite* second, intptr_t user);
// (moving sprite, other sprite, touch: 0 bounced off, 1 passed through); the result is not used.
using SpriteCollisionCallback = int (*)(CSprite* moving, CSprite* other, int touch);

class CSpriteList {
public:
    static constexpr int kMaxSweeps = 5;

    CSpriteList() = default;
    ~CSpriteList() { DeleteAll(); }
    CSpriteList(const CSpriteList&) = delete;
    CSpriteList& operator=(const CSpriteList&) = delete;

    // Links the sprite at the tail (a null one is ignored); the list owns it from here. Returns it
    // as the type given.
    template <class Sprite>
    Sprite* Append(std::unique_ptr<Sprite> sprite) {
        Sprite* view = sprite.get();
        LinkAtTail(std::move(sprite));
        return view;
    }
    // Unlinks a sprite of this list and hands it back; any other sprite leaves the list as it is,
    // and nothing comes back.
    [[nodiscard]] std::unique_ptr<CSprite> Remove(CSprite* sprite);
    void DeleteAll();
    int GetCount() const;
    CSprite* GetHead() const { return head; }
    CSprite* GetTail() const { return tail; }

    void DrawAll(CFrameInterface* frame);
    void DrawShadows(CFrameInterface* frame);
    // Updates every sprite, then deletes the dead ones.
    void UpdateAll();

    // Each overlapping pair once (a list against itself from the sprite after A); true when any did.
    bool CollidePairs(SpriteOverlapCallback callbackA, intptr_t userA, CSpriteList* other,
                      SpriteOverlapCallback callbackB, intptr_t userB);
    // Sweeps every active, live sprite of the other list against this list.
    bool CollideMovingList(SpriteCollisionCallback callback, CSpriteList* other);
    void CollideSprite(SpriteCollisionCallback callback, CSprite* sprite, CCollisionHit& hit);
    // One sweep without response: true when the mover would bounce off a sprite of the list, with
    // the earliest such contact in the hit and its sprite in other.
    bool SweepAgainst(SpriteCollisionCallback callback, const CVector2D& start, const CCollisionMove& move,
                      CCollisionHit* hit, CSprite** other, CSprite* sprite);
    // Up to five sweeps with bounces; start ends where the sprite ends.
    bool ResolveMove(SpriteCollisionCallback callback, CVector2D& start, CCollisionMove& move, CCollisionHit& hit,
                     CSprite** other, CSprite* sprite);

private:
    void LinkAtTail(std::unique_ptr<CSprite> sprite);

    // The links run through the sprites, which the list owns.
    CSprite* head = nullptr;
    CSprite* tail = nullptr;
};
