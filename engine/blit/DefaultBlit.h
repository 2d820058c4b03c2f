// The default blit type: plain copies, conversions between the four pixel formats and run-length
// drawing; its routines are shared by the other blit types.
#pragma once

#include "engine/blit/BlitType.h"

class CDefaultBlit : public CBlitType {
public:
    // Registers every routine; the run-length 16-bit routine is the accelerated one when
    // CpuHasMMX answers true.
    CDefaultBlit();
    ~CDefaultBlit() override;
};

// Registers the plain 24/32-bit routines and the 8-bit and layered 16-to-16 run-length ones, which
// the other blit types share with the default one.
void RegisterSharedBlitters(CBlitType& type);

// Plain sources. A routine whose blend factor is not exactly 1.0 points CurrentAlphaRow at its
// alpha byte's row first. On a 24- or 32-bit destination a factor below 1.0 blends every source
// pixel into the destination by it, whatever the source's depth; a 32-bit destination keeps its
// alpha byte.
void Blit8To8(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
              const CRect& destinationRect, CBlitType& type);
void Blit8To16(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
               const CRect& destinationRect, CBlitType& type);
void Blit8To24(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
               const CRect& destinationRect, CBlitType& type);
void Blit8To32(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
               const CRect& destinationRect, CBlitType& type);
void Blit16To8(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
               const CRect& destinationRect, CBlitType& type);
// Copies at blend factor 1.0, else blends with each channel's difference shifted down (rounding
// toward minus infinity).
void Blit16To16(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                const CRect& destinationRect, CBlitType& type);
// Copies at blend factor 1.0, else blends four-pixel blocks rounded to nearest and the last
// width mod 4 pixels of each row as Blit16To16 does.
void Blit16To16MMX(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                   const CRect& destinationRect, CBlitType& type);
void Blit16To24(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                const CRect& destinationRect, CBlitType& type);
void Blit16To32(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                const CRect& destinationRect, CBlitType& type);
void Blit24To8(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
               const CRect& destinationRect, CBlitType& type);
void Blit24To16(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                const CRect& destinationRect, CBlitType& type);
void Blit24To24(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                const CRect& destinationRect, CBlitType& type);
void Blit24To32(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                const CRect& destinationRect, CBlitType& type);
// Blends by each source pixel's alpha byte (times the blend factor when it is not 1.0).
void Blit32To24(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                const CRect& destinationRect, CBlitType& type);
// Copies whole pixels, the alpha byte with them, at blend factor 1.0; below it, blends by each
// source pixel's alpha byte times the factor, as Blit32To24 does.
void Blit32To32(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                const CRect& destinationRect, CBlitType& type);

// Run-length sources.
void BlitRle8To8(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                 const CRect& destinationRect, CBlitType& type);
void BlitRle8To16(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                  const CRect& destinationRect, CBlitType& type);
void BlitRle16To16(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                   const CRect& destinationRect, CBlitType& type);
void BlitRle16To16MMX(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                      const CRect& destinationRect, CBlitType& type);
// Below blend factor 1.0 the opaque plane blends by the factor and translucent pixels by their
// alpha times the factor; a 32-bit destination keeps its alpha byte.
void BlitRle16To24(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                   const CRect& destinationRect, CBlitType& type);
void BlitRle16To32(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                   const CRect& destinationRect, CBlitType& type);

// Each channel of a 24-bit pixel moves by (source - destination) x factor / 255, truncated toward
// zero.
void Blend24(uint8_t* destination, const uint8_t* source, int factor);

// Points CurrentAlphaRow at the type's alpha byte row when its blend factor is not exactly 1.0;
// true then.
bool SelectAlphaRow(const CBlitType& type);
