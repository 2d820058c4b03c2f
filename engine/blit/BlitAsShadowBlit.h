// The "Blit As Shadow" blit type: draws a 16-bit run-length sprite's shape as a shadow, darkening
// what lies under it toward black.
#pragma once

#include "engine/blit/BlitType.h"

class CBlitAsShadowBlit : public CBlitType {
public:
    // Registers its one routine; the span tables it draws with are the accelerated ones when
    // CpuHasMMX answers true.
    CBlitAsShadowBlit();
    ~CBlitAsShadowBlit() override;
};

// A 16-bit layered source on a 16-bit destination, at blend factor 1.0 only (other factors draw
// nothing): opaque pixels darken the destination by the level 100 of 255, translucent ones by 100
// x their alpha / 255. The source colours are not used. Plain kernels round each channel toward
// minus infinity; the accelerated ones round four-pixel blocks to nearest.
void BlitShadowRle16To16(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                         const CRect& destinationRect, CBlitType& type);
void BlitShadowRle16To16MMX(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                            const CRect& destinationRect, CBlitType& type);

// A raw 32-bit source (as 32-bit screens keep frames) on a 32-bit destination, at blend factor 1.0
// only: pixels with alpha above 250 darken each channel by the level 100 of 256, pixels with alpha
// 6 to 249 by 100 x alpha / 256, clearer ones not at all.
void BlitShadow32To32(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                      const CRect& destinationRect, CBlitType& type);
