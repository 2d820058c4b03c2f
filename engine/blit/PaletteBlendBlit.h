// The palette blend blit types ("Blend Black Bias", "Blend Test Light"): 8-bit sources through
// the type's own 256 x 256 table, plain copies otherwise.
#pragma once

#include "engine/blit/BlitType.h"

class CPaletteBlendBlit : public CBlitType {
public:
    // Registers the routines; the 16-bit ones are the accelerated variants when CpuHasMMX answers
    // true. Both objects register the same; only their tables differ.
    CPaletteBlendBlit();
    ~CPaletteBlendBlit() override;
};
