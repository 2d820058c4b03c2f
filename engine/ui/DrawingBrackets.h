// Scoped drawing brackets of the controls: a clip rectangle cut for a span of drawing, and the dim
// look of a control that is not enabled in its tree. Each restores what it changed.
#pragma once

#include "engine/blit/BlitType.h"
#include "engine/blit/PaletteBlendBlit.h"
#include "engine/blit/TileBlit.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/blit/pixel/Rect.h"
#include "engine/graphics/ProxyFrame.h"

// The blit type that tiles a texture, wrapping the source rectangle.
inline CBlitType* TextureWrapBlit() { return GetBlitTypes().textureWrap; }
inline CBlitType* TransparentMaskBlit() { return GetBlitTypes().transparentMask; }

// Intersects the surface's clip rectangle with a rectangle and restores it on leaving. Surfaces
// that are not window drawing targets carry no clip and stay untouched.
class CScopedClip {
public:
    explicit CScopedClip(CFrameInterface* surface) : proxy(dynamic_cast<COffsetClippedProxyFrame*>(surface)) {
        if (proxy != nullptr) {
            saved = proxy->GetClipRect();
        }
    }
    CScopedClip(const CScopedClip&) = delete;
    CScopedClip& operator=(const CScopedClip&) = delete;
    ~CScopedClip() {
        if (proxy != nullptr) {
            proxy->SetClipRect(saved);
        }
    }

    // Cuts the saved clip to the rectangle (an empty result draws nothing).
    void Intersect(const CRect& area) {
        if (proxy == nullptr) {
            return;
        }
        CRect cut = area;
        if (!RectIntersect(saved, cut)) {
            cut = CRect(saved.left, saved.top, saved.left, saved.top);
        }
        proxy->SetClipRect(cut);
    }
    void Set(const CRect& area) {
        if (proxy != nullptr) {
            proxy->SetClipRect(area);
        }
    }
    const CRect& GetSaved() const { return saved; }
    bool IsClipping() const { return proxy != nullptr; }

private:
    COffsetClippedProxyFrame* proxy;
    CRect saved;
};

// Sets "Transparent Mask" to alpha 0.4 and "Blend Black Bias" to 0.6 while a control that is not
// enabled draws, and both back to 1.0 after.
class CScopedDimming {
public:
    explicit CScopedDimming(bool dim) : active(dim) {
        if (active) {
            GetBlitTypes().transparentMask->SetAlpha(0.4f);
            GetBlitTypes().blendBlackBias->SetAlpha(0.6f);
        }
    }
    CScopedDimming(const CScopedDimming&) = delete;
    CScopedDimming& operator=(const CScopedDimming&) = delete;
    ~CScopedDimming() {
        if (active) {
            GetBlitTypes().transparentMask->SetAlpha(1.0f);
            GetBlitTypes().blendBlackBias->SetAlpha(1.0f);
        }
    }

private:
    bool active;
};
