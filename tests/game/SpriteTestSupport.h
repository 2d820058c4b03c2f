// Shared pieces of the sprite tests: 8-bit frames with a filled block, one-sequence pictures, a
// behaviour that counts its calls and can give an outline, pass through or stop the motion.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "game/Poly2D.h"
#include "game/Sprite.h"
#include "game/SpriteAI.h"

namespace spritetest {

// A w x h 8-bit frame with its hotspot at its top left, value 7 in the block [x0, x1) x [y0, y1).
inline std::unique_ptr<CFrame> Block(int w, int h, int x0, int y0, int x1, int y1) {
    auto frame = std::make_unique<CFrame>();
    frame->Create(w, h, 8);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            *frame->PixelAddress(x, y) = 7;
        }
    }
    return frame;
}

// A sequence of the given frames (owned by the sequence).
inline std::unique_ptr<CSequence> SequenceOf(std::vector<std::unique_ptr<CFrame>> frames) {
    auto sequence = std::make_unique<CSequence>();
    for (auto& frame : frames) {
        sequence->AddFrame(std::move(frame), false, false);
    }
    return sequence;
}

inline std::unique_ptr<CSequence> Solid(int w, int h) {
    std::vector<std::unique_ptr<CFrame>> frames;
    frames.push_back(Block(w, h, 0, 0, w, h));
    return SequenceOf(std::move(frames));
}

struct Calls {
    int updates = 0;
    int draws = 0;
    int shadows = 0;
};

class CCountingAI : public CSpriteAI {
public:
    explicit CCountingAI(Calls* calls) : calls(calls) {}
    void Update(CSprite* sprite, int) override {
        ++calls->updates;
        if (stopMotion) {
            sprite->flags |= CSprite::kNoMotion;
        }
        UpdateNext(sprite);
    }
    void OnDraw(CSprite*, CFrameInterface*) override { ++calls->draws; }
    void OnDrawShadow(CSprite*, CFrameInterface*) override { ++calls->shadows; }
    bool OnCollision(CSprite*, CSprite*, CCollisionMove&) override { return passThrough; }
    const CPoly2D* GetCollisionPolygon(CSprite*) override { return outline.GetCount() != 0 ? &outline : nullptr; }

    Calls* calls;
    bool stopMotion = false;
    bool passThrough = false;
    CPoly2D outline;
};

inline CPoly2D Rectangle(float left, float top, float right, float bottom) {
    CPoly2D polygon;
    polygon.InsertPoint(left, top, -1);
    polygon.InsertPoint(right, top, -1);
    polygon.InsertPoint(right, bottom, -1);
    polygon.InsertPoint(left, bottom, -1);
    polygon.Close();
    return polygon;
}

inline CPoly2D Dot() {
    CPoly2D polygon;
    polygon.InsertPoint(0, 0, -1);
    return polygon;
}

}  // namespace spritetest
