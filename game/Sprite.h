// CSprite: everything that moves on the playfield: position, velocity, acceleration and damping,
// a sequence and frame, a lifetime, flags and a chain of behaviours; drawing with its shadow,
// box and pixel-exact overlap tests, and the outline that swept collision uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/blit/pixel/Rect.h"
#include "game/Vector2D.h"

class CBlitType;
struct CCollisionHit;
class CCollisionMove;
class CDemoStream;
class CFrame;
class CFrameInterface;
class CPoly2D;
class CSequence;
class CSpriteAI;
class CSpriteList;

struct CSpritePoint {
    int32_t x = 0;
    int32_t y = 0;
};

class CSprite {
public:
    static constexpr uint32_t kActive = 0x1;
    static constexpr uint32_t kCollidable = 0x2;
    static constexpr uint32_t kDead = 0x4;      // the owning list deletes it after its update pass
    static constexpr uint32_t kNoMotion = 0x8;  // its behaviour moves it

    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Sprites are small blocks of the pool.
    static void* operator new(size_t n);
    static void operator delete(void* block, size_t n);

    virtual void Draw(CFrameInterface* frame);
    virtual void DrawShadow(CFrameInterface* frame);
    // Passes to the behaviours, which draw no overlay.
    virtual void DrawOverlay(CFrameInterface* frame);
    virtual CFrame* GetVisibleFrame(int ignored);
    virtual void Update();
    // The sweep from the previous position to the current one, with the velocity and the
    // response settings of a plain bounce.
    virtual void FillCollisionMove(CCollisionMove& move);
    virtual void ApplyCollisionMove(const CCollisionHit& hit);
    // True when this sprite passes through the other instead of bouncing.
    virtual bool OnCollision(CSprite* other, CCollisionMove& move);
    // The current frame's bounds around its hotspot; all zero without a frame.
    virtual void GetBounds(CRect* rect);
    virtual const CVector2D* GetPreviousPosition();
    virtual bool OverlapsBox(CSprite* other);
    virtual bool Overlaps(CSprite* other);
    virtual const CPoly2D* GetCollisionPolygon();
    virtual CFrame* GetPartFrame(int i);
    virtual CFrame* GetCurrentFrame();
    virtual int GetPartCount();
    virtual const CSpritePoint& GetPartOffset(int i);
    virtual bool TestFlags(int i, uint32_t mask);
    virtual void SetActive(bool on);

    // Returns the sequence's frame count.
    int SetSequence(CSequence* sequence);
    // Sets the lifetime in frames and hands the sprite to the list, returning it; without a list
    // nothing keeps the sprite, and the result is null.
    static CSprite* AddToList(std::unique_ptr<CSprite> sprite, CSpriteList* list, uint32_t lifetime);
    // Appends the behaviour at the end of the chain; returns what its OnAttach returns.
    int AddAI(std::unique_ptr<CSpriteAI> behaviour);
    void SetAccelerationPolar(float angle, float magnitude);
    void GetPosition(CVector2D* point) const { *point = position; }
    float DistanceSquared(const CSprite& other) const;
    // The drawn position follows the exact one, rounded to the nearest (ties to even).
    void SetPosition(const CVector2D& point);
    // This sprite against one frame placed with its hotspot at (x, y).
    bool OverlapsFrame(CFrame* frame, int x, int y);
    bool IsLive() const { return (flags & (kActive | kCollidable | kDead)) == (kActive | kCollidable); }
    CSpriteAI* GetAI() const { return ai.get(); }
    CSprite* GetNext() const { return next; }
    CSprite* GetPrevious() const { return previous; }

    // Shared by every sprite.
    static void SetShadowOffset(const CSpritePoint& offset);
    static const CSpritePoint& GetShadowOffset();
    // Each ball's update sets it; the box test reads it.
    static void SetBoxHalfSize(float size);
    static float GetBoxHalfSize();

    // Whether two frames have a non-zero pixel at the same place of the two equal-sized
    // rectangles (each in its frame's hotspot coordinates).
    static bool FramesOverlap(CFrame* frameA, const CRect& rectA, CFrame* frameB, const CRect& rectB);

    // The clip command that draws one sprite frame on the recorder's target frame.
    static void DrawFromStream(CDemoStream& stream);

    // Fields behaviours and the playfield use directly.
    CBlitType* blitType;
    CVector2D velocity;
    CVector2D acceleration;
    float animationPosition = 0.0f;
    uint32_t frameIndex = 0;
    CVector2D position;
    int32_t drawnX = 0;
    int32_t drawnY = 0;
    CSequence* sequence = nullptr;  // not owned
    float damping = 0.95f;
    float anglePerFrame = 0.0f;
    uint32_t flags = kActive | kCollidable;
    uint32_t lifetime = 0;  // frames; 0 is unlimited
    uint32_t age = 0;

protected:
    // Draws the frame at the drawn position plus the offset through the blit type.
    void DrawFrameAt(CFrameInterface* target, CFrame* frame, const CSpritePoint& offset, CBlitType* type) const;

private:
    friend class CSpriteList;

    std::unique_ptr<CSpriteAI> ai;
    CSprite* next = nullptr;
    CSprite* previous = nullptr;
};
