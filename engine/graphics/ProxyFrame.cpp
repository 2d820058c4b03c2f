// Proxy frames: plain forwarding, clipping to a rectangle, and offset-then-clip. Clipping happens
// once on the rectangle or segment; the target's own routine then draws.
#include "engine/graphics/ProxyFrame.h"

#include <algorithm>

#include "engine/blit/BlitType.h"
#include "engine/graphics/AntiAliasedLine.h"

// Both property-list builders are empty.
CAROMBLE_REGISTER_CLASS(CProxyFrame, CFrameInterface, 1.0f)
void CProxyFrame::BuildPropertyList() {}

CAROMBLE_REGISTER_CLASS(COffsetClippedProxyFrame, CProxyFrame, 1.0f)
void COffsetClippedProxyFrame::BuildPropertyList() {}

// ---------------------------------------------------------------------------------------------
// CProxyFrame

CProxyFrame::CProxyFrame(CFrameInterface* frame) : target(frame) { ConstructOwnProperties(); }

// Pairs with ConstructOwnProperties in the constructor.
CProxyFrame::~CProxyFrame() { DestructOwnProperties(); }

// Only the pointer is replaced; the old target is not released here.
void CProxyFrame::SetFrame(CFrameInterface* frame) { target = frame; }

// Adds 4 to the target's size, or gives 4 alone when there is no target.
uint32_t CProxyFrame::GetMemorySize() { return target != nullptr ? target->GetMemorySize() + 4 : 4; }

// Each forwarding method checks the target first. Without one, actions do nothing, and queries
// answer false, 0 or null.
bool CProxyFrame::Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type) {
    return target != nullptr && target->Blit(source, sourceRect, destRect, type);
}

void CProxyFrame::ClearRect(const CRect& rect) {
    if (target != nullptr)
        target->ClearRect(rect);
}

void CProxyFrame::Clear() {
    if (target != nullptr)
        target->Clear();
}

void CProxyFrame::Fill(const CColor& color) {
    if (target != nullptr)
        target->Fill(color);
}

void CProxyFrame::FillWithByte(uint8_t value) {
    if (target != nullptr)
        target->FillWithByte(value);
}

void CProxyFrame::FillRect(const CRect& rect, const CColor& color) {
    if (target != nullptr)
        target->FillRect(rect, color);
}

int CProxyFrame::GetBitsPerPixel() const { return target != nullptr ? target->GetBitsPerPixel() : 0; }
int CProxyFrame::GetBytesPerPixel() const { return target != nullptr ? target->GetBytesPerPixel() : 0; }
uint8_t* CProxyFrame::GetPixels() const { return target != nullptr ? target->GetPixels() : nullptr; }
uint8_t* CProxyFrame::GetLayer1Pixels() const { return target != nullptr ? target->GetLayer1Pixels() : nullptr; }
uint8_t* CProxyFrame::GetLayer2Pixels() const { return target != nullptr ? target->GetLayer2Pixels() : nullptr; }
uint8_t* CProxyFrame::GetLayer3Pixels() const { return target != nullptr ? target->GetLayer3Pixels() : nullptr; }
uint8_t* CProxyFrame::GetLayer4Pixels() const { return target != nullptr ? target->GetLayer4Pixels() : nullptr; }

// With no target, a default CRect is written.
void CProxyFrame::GetBounds(CRect* bounds) const {
    if (target != nullptr) {
        target->GetBounds(bounds);
    } else if (bounds != nullptr) {
        *bounds = CRect();
    }
}

// Follows nested proxies down to the innermost frame. Without a target, the proxy answers itself.
CFrameInterface* CProxyFrame::GetRealFrame() { return target != nullptr ? target->GetRealFrame() : this; }
uint32_t CProxyFrame::GetFlags() const { return target != nullptr ? target->GetFlags() : 0; }
int CProxyFrame::GetHeight() const { return target != nullptr ? target->GetHeight() : 0; }
int CProxyFrame::GetPitch() const { return target != nullptr ? target->GetPitch() : 0; }
int CProxyFrame::GetWidthLog2() const { return target != nullptr ? target->GetWidthLog2() : 0; }
int CProxyFrame::GetHeightLog2() const { return target != nullptr ? target->GetHeightLog2() : 0; }
int CProxyFrame::GetOffsetX() const { return target != nullptr ? target->GetOffsetX() : 0; }
int CProxyFrame::GetOffsetY() const { return target != nullptr ? target->GetOffsetY() : 0; }
int CProxyFrame::GetWidth() const { return target != nullptr ? target->GetWidth() : 0; }
int32_t* CProxyFrame::GetRowOffsets() const { return target != nullptr ? target->GetRowOffsets() : nullptr; }
int32_t* CProxyFrame::GetLayer1RowOffsets() const {
    return target != nullptr ? target->GetLayer1RowOffsets() : nullptr;
}
int32_t* CProxyFrame::GetLayer2RowOffsets() const {
    return target != nullptr ? target->GetLayer2RowOffsets() : nullptr;
}
int32_t* CProxyFrame::GetLayer3RowOffsets() const {
    return target != nullptr ? target->GetLayer3RowOffsets() : nullptr;
}
int32_t* CProxyFrame::GetLayer4RowOffsets() const {
    return target != nullptr ? target->GetLayer4RowOffsets() : nullptr;
}

void CProxyFrame::DrawLine(int x1, int y1, int x2, int y2, const CColor& color) {
    if (target != nullptr)
        target->DrawLine(x1, y1, x2, y2, color);
}

void CProxyFrame::DrawAntiAliasedLine(float x1, float y1, float x2, float y2, const CColor& color) {
    if (target != nullptr)
        target->DrawAntiAliasedLine(x1, y1, x2, y2, color);
}

bool CProxyFrame::GetPixelColor(int x, int y, CColor* color) {
    return target != nullptr && target->GetPixelColor(x, y, color);
}

uint32_t CProxyFrame::GetPixelValue(int x, int y) { return target != nullptr ? target->GetPixelValue(x, y) : 0; }

void CProxyFrame::SetPixelColor(int x, int y, const CColor& color) {
    if (target != nullptr)
        target->SetPixelColor(x, y, color);
}

bool CProxyFrame::HitTest(int x, int y) { return target != nullptr && target->HitTest(x, y); }

void CProxyFrame::RemapRect(const CRect& rect, const uint8_t* table) {
    if (target != nullptr)
        target->RemapRect(rect, table);
}

// ---------------------------------------------------------------------------------------------
// CClippedProxyFrame

namespace {

// A default CRect when the frame is null.
CRect BoundsOf(const CFrameInterface* frame) {
    CRect bounds;
    if (frame != nullptr)
        frame->GetBounds(&bounds);
    return bounds;
}

}  // namespace

// The clip starts as the target's bounds. SetFrame resets it, even to a default rectangle for a
// null frame.
CClippedProxyFrame::CClippedProxyFrame(CFrameInterface* frame) : CProxyFrame(frame) {
    if (frame != nullptr)
        clip = BoundsOf(frame);
}

CClippedProxyFrame::~CClippedProxyFrame() = default;

uint32_t CClippedProxyFrame::GetMemorySize() { return CProxyFrame::GetMemorySize(); }

void CClippedProxyFrame::SetFrame(CFrameInterface* frame) {
    clip = BoundsOf(frame);
    target = frame;
}

// Copies are clipped so that the caller's rectangles stay intact. A false result from
// ClipBlitDestination drops the blit.
bool CClippedProxyFrame::Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
                              CBlitType* type) {
    CRect from = sourceRect;
    CRect to = destRect;
    if (target == nullptr || !ClipBlitDestination(type, clip, from, to))
        return false;
    return target->Blit(source, from, to, type);
}

// RectIntersect trims r in place, so only the overlap with the clip reaches the target, and
// nothing reaches it when they do not overlap.
void CClippedProxyFrame::ClearRect(const CRect& rect) {
    CRect r = rect;
    if (target != nullptr && RectIntersect(clip, r))
        target->ClearRect(r);
}

void CClippedProxyFrame::FillRect(const CRect& rect, const CColor& color) {
    CRect r = rect;
    if (target != nullptr && RectIntersect(clip, r))
        target->FillRect(r, color);
}

void CClippedProxyFrame::RemapRect(const CRect& rect, const uint8_t* table) {
    CRect r = rect;
    if (target != nullptr && RectIntersect(clip, r))
        target->RemapRect(r, table);
}

// Reports the target's bounds cut to the clip. Example: clip left 10, top 10, right 50, bottom 50
// and target 0,0,30,100 give 10,10,30,50. With no overlap, an empty rectangle at the clip's
// left-top corner is reported instead.
void CClippedProxyFrame::GetBounds(CRect* bounds) const {
    if (bounds == nullptr)
        return;
    CRect r = BoundsOf(target);
    if (target == nullptr || !RectIntersect(clip, r)) {
        *bounds = CRect(clip.left, clip.top, clip.left, clip.top);
        return;
    }
    *bounds = r;
}

// Width and height come from the clip, while pitch, pixels and offsets still come from the target
// through the base.
int CClippedProxyFrame::GetHeight() const { return clip.Height(); }

int CClippedProxyFrame::GetWidth() const { return clip.Width(); }

// ClipLine moves the endpoints in place. False means the segment misses the clip.
void CClippedProxyFrame::DrawLine(int x1, int y1, int x2, int y2, const CColor& color) {
    if (target != nullptr && ClipLine(clip, x1, y1, x2, y2))
        target->DrawLine(x1, y1, x2, y2, color);
}

// The clip object is scoped to the target's draw call only.
void CClippedProxyFrame::DrawAntiAliasedLine(float x1, float y1, float x2, float y2, const CColor& color) {
    if (target != nullptr && ClipLineF(clip, x1, y1, x2, y2)) {
        const CAntiAliasedLineClip inside(clip);
        target->DrawAntiAliasedLine(x1, y1, x2, y2, color);
    }
}

// Coordinates pass unchanged. Points failing Inside answer false or 0, or are dropped.
bool CClippedProxyFrame::GetPixelColor(int x, int y, CColor* color) {
    return target != nullptr && Inside(x, y) && target->GetPixelColor(x, y, color);
}

uint32_t CClippedProxyFrame::GetPixelValue(int x, int y) {
    return target != nullptr && Inside(x, y) ? target->GetPixelValue(x, y) : 0;
}

void CClippedProxyFrame::SetPixelColor(int x, int y, const CColor& color) {
    if (target != nullptr && Inside(x, y))
        target->SetPixelColor(x, y, color);
}

bool CClippedProxyFrame::HitTest(int x, int y) { return target != nullptr && Inside(x, y) && target->HitTest(x, y); }

// ---------------------------------------------------------------------------------------------
// COffsetClippedProxyFrame: the offset and the clip test are applied here and the final target
// called directly, rather than passing each call through the inner proxy.

COffsetClippedProxyFrame::COffsetClippedProxyFrame(CFrameInterface* frame) : CProxyFrame(frame), inner(frame) {
    ConstructOwnProperties();
}

COffsetClippedProxyFrame::~COffsetClippedProxyFrame() { DestructOwnProperties(); }

uint32_t COffsetClippedProxyFrame::GetMemorySize() { return CProxyFrame::GetMemorySize(); }

void COffsetClippedProxyFrame::SetFrame(CFrameInterface* frame) {
    // The inner proxy and the target are updated together so that clipping and drawing refer to
    // the same frame.
    inner.SetFrame(frame);
    target = frame;
}

// Fetched on every call, so changes to the target's bounds take effect at once.
CRect COffsetClippedProxyFrame::InnerBounds() const {
    CRect bounds;
    inner.GetBounds(&bounds);
    return bounds;
}

bool COffsetClippedProxyFrame::Inside(int x, int y) const {
    const CRect b = InnerBounds();
    // Right and bottom are excluded. Example: with bounds 0,0,100,50, x = 99 is inside and x = 100
    // is not.
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

bool COffsetClippedProxyFrame::Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
                                    CBlitType* type) {
    CRect from = sourceRect;
    // Only the destination moves into target space. Example: offset (20,5) turns a left-top of
    // (30,10) into (10,5), and the source rectangle keeps its coordinates.
    CRect to = destRect.Moved(-offsetX, -offsetY);
    if (target == nullptr || !ClipBlitDestination(type, InnerBounds(), from, to))
        return false;
    return target->Blit(source, from, to, type);
}

void COffsetClippedProxyFrame::ClearRect(const CRect& rect) {
    CRect r = rect.Moved(-offsetX, -offsetY);
    if (target != nullptr && RectIntersect(InnerBounds(), r))
        target->ClearRect(r);
}

void COffsetClippedProxyFrame::FillRect(const CRect& rect, const CColor& color) {
    CRect r = rect.Moved(-offsetX, -offsetY);
    if (target != nullptr && RectIntersect(InnerBounds(), r))
        target->FillRect(r, color);
}

void COffsetClippedProxyFrame::RemapRect(const CRect& rect, const uint8_t* table) {
    CRect r = rect.Moved(-offsetX, -offsetY);
    if (target != nullptr && RectIntersect(InnerBounds(), r))
        target->RemapRect(r, table);
}

// Shifted by +offset, the inverse of the −offset applied to incoming coordinates, so these bounds
// map back exactly onto the inner bounds.
void COffsetClippedProxyFrame::GetBounds(CRect* bounds) const {
    if (bounds != nullptr)
        *bounds = InnerBounds().Moved(offsetX, offsetY);
}

// The size is unaffected by the offset.
int COffsetClippedProxyFrame::GetHeight() const { return inner.GetHeight(); }

int COffsetClippedProxyFrame::GetWidth() const { return inner.GetWidth(); }

// The proxy's offset adds to the target's own.
int COffsetClippedProxyFrame::GetOffsetX() const { return CProxyFrame::GetOffsetX() + offsetX; }

int COffsetClippedProxyFrame::GetOffsetY() const { return CProxyFrame::GetOffsetY() + offsetY; }

void COffsetClippedProxyFrame::DrawLine(int x1, int y1, int x2, int y2, const CColor& color) {
    // The endpoints move before clipping because the clip is in target space.
    x1 -= offsetX;
    x2 -= offsetX;
    y1 -= offsetY;
    y2 -= offsetY;
    if (target != nullptr && ClipLine(InnerBounds(), x1, y1, x2, y2))
        target->DrawLine(x1, y1, x2, y2, color);
}

void COffsetClippedProxyFrame::DrawAntiAliasedLine(float x1, float y1, float x2, float y2, const CColor& color) {
    const auto dx = static_cast<float>(offsetX);
    const auto dy = static_cast<float>(offsetY);
    x1 -= dx;
    x2 -= dx;
    y1 -= dy;
    y2 -= dy;
    if (target != nullptr && ClipLineF(InnerBounds(), x1, y1, x2, y2)) {
        // The clip object receives the offset as well as the inner bounds.
        const CAntiAliasedLineClip inside(InnerBounds(), offsetX, offsetY);
        target->DrawAntiAliasedLine(x1, y1, x2, y2, color);
    }
}

bool COffsetClippedProxyFrame::GetPixelColor(int x, int y, CColor* color) {
    // Example: offset (20,5) turns point (25,7) into (5,2) before the inside test.
    x -= offsetX;
    y -= offsetY;
    return target != nullptr && Inside(x, y) && target->GetPixelColor(x, y, color);
}

uint32_t COffsetClippedProxyFrame::GetPixelValue(int x, int y) {
    x -= offsetX;
    y -= offsetY;
    return target != nullptr && Inside(x, y) ? target->GetPixelValue(x, y) : 0;
}

void COffsetClippedProxyFrame::SetPixelColor(int x, int y, const CColor& color) {
    x -= offsetX;
    y -= offsetY;
    if (target != nullptr && Inside(x, y))
        target->SetPixelColor(x, y, color);
}

bool COffsetClippedProxyFrame::HitTest(int x, int y) {
    x -= offsetX;
    y -= offsetY;
    return target != nullptr && Inside(x, y) && target->HitTest(x, y);
}
