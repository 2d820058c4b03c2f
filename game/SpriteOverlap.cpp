// Pixel-exact overlap of sprites: the intersection of two frames' boxes copied into two scratch
// frames and compared pixel by pixel.
#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/ScreenFrame.h"
#include "game/Sprite.h"

namespace {

// Two frames kept for the life of the program, grown only when a larger rectangle comes.
struct ScratchFrames {
    std::unique_ptr<CFrame> frames[2];
    int width = 0;
    int height = 0;
    int bits = 0;

    void Fit(int w, int h, int depth) {
        // The frames are reused when the new rectangle fits and the bit depth is unchanged.
        if (frames[0] != nullptr && w <= width && h <= height && depth == bits) {
            return;
        }
        // At the same depth each side only grows: 40x10 then 10x40 gives 40x40. A depth change
        // starts again from the requested size, and both frames are recreated.
        width = std::max(w, depth == bits ? width : 0);
        height = std::max(h, depth == bits ? height : 0);
        bits = depth;
        for (auto& frame : frames) {
            if (frame == nullptr) {
                frame = std::make_unique<CFrame>();
            }
            frame->Create(width, height, bits);
        }
    }
};

ScratchFrames& Scratch() {
    // One pair of frames is shared by every call.
    static ScratchFrames scratch;
    return scratch;
}

// A pixel counts as drawn when any of its bytes is nonzero.
bool AnyByte(const uint8_t* pixel, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        if (pixel[i] != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool CSprite::FramesOverlap(CFrame* frameA, const CRect& rectA, CFrame* frameB, const CRect& rectB) {
    // Only rectA's size is used, and rectB is assumed to match it.
    const int w = rectA.Width();
    const int h = rectA.Height();
    if (w <= 0 || h <= 0) {
        return false;
    }
    int depth = GetScreenBitDepth();
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32) {
        depth = 16;
    }
    ScratchFrames& scratch = Scratch();
    scratch.Fit(w, h, depth);
    const CRect area(0, 0, w, h);
    CBlitType* mask = GetBlitTypes().transparentMask;
    CFrame* sources[2] = {frameA, frameB};
    const CRect* rects[2] = {&rectA, &rectB};
    for (int i = 0; i < 2; ++i) {
        // Clearing first means a nonzero pixel after the blit came from the source frame.
        scratch.frames[i]->ClearRect(area);
        (void)scratch.frames[i]->Blit(sources[i], *rects[i], area, mask);
    }
    const int bytes = depth / 8;
    const uint8_t* pixelsA = scratch.frames[0]->GetPixels();
    const uint8_t* pixelsB = scratch.frames[1]->GetPixels();
    // The pitch times the bytes per pixel gives the byte stride of a row, used for both frames
    // because Fit created them alike.
    const int pitch = scratch.frames[0]->GetPitch() * bytes;
    for (int y = 0; y < h; ++y) {
        const uint8_t* rowA = pixelsA + static_cast<ptrdiff_t>(y) * pitch;
        const uint8_t* rowB = pixelsB + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < w * bytes; x += bytes) {
            if (AnyByte(rowA + x, bytes) && AnyByte(rowB + x, bytes)) {
                return true;
            }
        }
    }
    return false;
}

bool CSprite::OverlapsFrame(CFrame* frame, int x, int y) {
    if (!IsLive() || frame == nullptr) {
        return false;
    }
    CRect placedB;
    frame->GetBounds(&placedB);
    // The other frame's bounds are placed where that frame is drawn.
    placedB.Offset(x, y);
    for (int i = 0; i < GetPartCount(); ++i) {
        CFrame* part = GetPartFrame(i);
        if (part == nullptr || !TestFlags(i, kCollidable)) {
            continue;
        }
        const CSpritePoint& offset = GetPartOffset(i);
        const int ax = drawnX + offset.x;
        const int ay = drawnY + offset.y;
        CRect shared;
        part->GetBounds(&shared);
        // RectIntersect leaves the shared area in shared. Parts that miss it, or share only an
        // empty area, are skipped.
        shared.Offset(ax, ay);
        if (!RectIntersect(placedB, shared) || shared.IsEmpty()) {
            continue;
        }
        // The shared area is moved back into each frame's own coordinates. For a 20x20 part at
        // (10,10) and a 10x10 frame at (25,15), the area (25,15)-(30,25) becomes (15,5)-(20,15) in
        // the part and (0,0)-(5,10) in the frame.
        if (FramesOverlap(part, shared.Moved(-ax, -ay), frame, shared.Moved(-x, -y))) {
            return true;
        }
    }
    return false;
}

bool CSprite::Overlaps(CSprite* other) {
    if (!IsLive() || !other->IsLive()) {
        return false;
    }
    // Every collidable part of the other sprite is tested against all of this sprite's collidable
    // parts, and the first pixel they share ends the test.
    for (int i = 0; i < other->GetPartCount(); ++i) {
        CFrame* part = other->GetPartFrame(i);
        if (part == nullptr || !other->TestFlags(i, kCollidable)) {
            continue;
        }
        const CSpritePoint& offset = other->GetPartOffset(i);
        if (OverlapsFrame(part, other->drawnX + offset.x, other->drawnY + offset.y)) {
            return true;
        }
    }
    return false;
}
