// CCompositeSprite: a sprite drawn as an ordered list of parts, each a sequence with its own frame
// position, flags and offset; it remembers where it stood before its last move for swept collision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/SequencePosition.h"
#include "game/Sprite.h"

struct CSpritePart {
    static constexpr uint32_t kVisible = 0x1;
    static constexpr uint32_t kCollidable = 0x2;

    // Parts are small blocks of the pool.
    static void* operator new(size_t n);
    static void operator delete(void* block, size_t n);

    CSequencePosition sequencePosition;
    uint32_t flags = kVisible | kCollidable;
    // Kept by owners that move a part smoothly; drawing does not read them.
    float exactOffsetX = 0.0f;
    float exactOffsetY = 0.0f;
    // The part's hotspot stands at the sprite's drawn position plus this.
    CSpritePoint offset;
};

class CCompositeSprite : public CSprite {
public:
    CCompositeSprite() = default;
    ~CCompositeSprite() override;

    void Draw(CFrameInterface* frame) override;
    void DrawShadow(CFrameInterface* frame) override;
    // Remembers the position, then moves as a plain sprite does.
    void Update() override;
    // The union of the visible parts' current frame bounds, each around its own hotspot.
    void GetBounds(CRect* rect) override;
    const CVector2D* GetPreviousPosition() override { return &previousPosition; }
    CFrame* GetPartFrame(int i) override;
    CFrame* GetCurrentFrame() override { return GetPartFrame(0); }
    int GetPartCount() override { return static_cast<int>(parts.size()); }
    const CSpritePoint& GetPartOffset(int i) override { return parts[static_cast<size_t>(i)]->offset; }
    bool TestFlags(int i, uint32_t mask) override { return (parts[static_cast<size_t>(i)]->flags & mask) == mask; }

    // A visible, collidable part showing the sequence from frame 0.
    void AddPart(CSequence* sequence);
    // The same as AddPart; the second argument has no effect.
    void AddSequencePart(CSequence* sequence, int ignored) { AddPart(sequence); }
    CSpritePart* GetPart(int i) const { return parts[static_cast<size_t>(i)].get(); }

private:
    void DrawParts(CFrameInterface* frame, const CSpritePoint& extra, CBlitType* type);

    std::vector<std::unique_ptr<CSpritePart>> parts;
    CVector2D previousPosition;
};
