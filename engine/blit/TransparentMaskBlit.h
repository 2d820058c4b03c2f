// The "Transparent Mask" blit type: sprites and interface images with value 0 transparent,
// run-length translucency and 32-bit alpha.
#pragma once

#include "engine/blit/BlitType.h"

class CTransparentMaskBlit : public CBlitType {
public:
    // Also completes the shared span tables, so it runs before any blit that uses them.
    CTransparentMaskBlit();
    ~CTransparentMaskBlit() override;
};

// Colour-keyed copies: a source value of 0 leaves the destination. 8-bit sources on 24- and 32-bit
// destinations take their colours from the source's own palette, else the game palette, and draw
// nothing when neither is loaded.
void BlitKeyed8To8(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                   const CRect& destinationRect, CBlitType& type);
void BlitKeyed8To16(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                    const CRect& destinationRect, CBlitType& type);
void BlitKeyed8To24(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                    const CRect& destinationRect, CBlitType& type);
void BlitKeyed8To32(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                    const CRect& destinationRect, CBlitType& type);
void BlitKeyed16To16(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                     const CRect& destinationRect, CBlitType& type);
void BlitKeyed16To24(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                     const CRect& destinationRect, CBlitType& type);

// 32-bit sources on 32-bit destinations blended by each pixel's alpha byte exactly as Blit32To24
// blends them, the destination's alpha byte becoming 255 wherever a pixel is drawn.
void BlitAlpha32To32(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                     const CRect& destinationRect, CBlitType& type);

// A 24-bit layered run-length source on a 32-bit destination: whole pixels (blue, green, red, 255);
// at blend factor 1.0 the opaque pixels are copied and the translucent ones blended by their alpha,
// otherwise both passes blend by the factor (times each translucent pixel's alpha).
void BlitRle24To32(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                   const CRect& destinationRect, CBlitType& type);
