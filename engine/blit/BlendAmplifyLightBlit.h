// The "Blend Amplify Light" blit type: source brightness multiplies the destination up. Also the
// 8-bit palette-table routines it shares with the palette blend types.
#pragma once

#include <cstdint>

#include "engine/blit/BlitType.h"
#include "engine/blit/RunLengthBlit.h"

class CBlendAmplifyLightBlit : public CBlitType {
public:
    // Builds the amplify tables and registers the routines; the 16-bit ones are the accelerated
    // variants when CpuHasMMX answers true.
    CBlendAmplifyLightBlit();
    ~CBlendAmplifyLightBlit() override;
};

// 32 x 32 tables, [destination channel][source channel] (5 bits each): v = min(31, round(d + d x s
// / 31)) shifted into the red (<< 11), green (<< 6, the 6-bit field's low bit 0) or blue place.
extern uint16_t AmplifyRedTable[32][32];
extern uint16_t AmplifyGreenTable[32][32];
extern uint16_t AmplifyBlueTable[32][32];
void BuildAmplifyTables();

// The five levels of an 8-bit layered source drawn through CurrentPaletteTable T: level 0 makes
// destination d under source s T[s][d]; levels 1 to 4 use the row of the palette index nearest to
// colour s dimmed to 80, 60, 40 and 20 %.
const SpanPair (&PaletteTableLevels())[5];

// 8-bit plain and layered sources through the type's 256 x 256 palette table (level 0 for plain
// sources, whatever the blend factor). A type whose table is empty (no 8-bit display) draws
// nothing.
void BlitTable8To8(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                   const CRect& destinationRect, CBlitType& type);
void BlitRleTable8To8(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                      const CRect& destinationRect, CBlitType& type);

// 16-bit layered sources: at blend factor 1.0 the opaque pixels amplify the destination and the
// translucent ones are drawn white; at other factors the opaque pixels are blended by the factor
// (plain or accelerated global-alpha spans) and the translucent ones are still white.
void BlitRleAmplify16To16(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                          const CRect& destinationRect, CBlitType& type);
void BlitRleAmplify16To16MMX(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                             const CRect& destinationRect, CBlitType& type);

// 24-bit layered sources: at 1.0 copy, then per-pixel alpha; otherwise global alpha, then
// per-pixel-times-global alpha.
void BlitRle24To24(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                   const CRect& destinationRect, CBlitType& type);

// Registers the table of the amplify and palette blend types, in order: the 8-bit table routines,
// the 16-bit blend of the processor, the 24- and 32-bit copies, and the layered sources with
// layered16 for 16-bit ones.
void RegisterPaletteTableBlitters(CBlitType& type, BlitterRoutine layered16);
