// The palette blend blit types ("Blend Black Bias", "Blend Test Light"): the amplify type's 8-bit
// table routines over their own tables, the default type's copies for deeper sources.
#include "engine/blit/PaletteBlendBlit.h"

#include "engine/blit/BlendAmplifyLightBlit.h"
#include "engine/blit/DefaultBlit.h"
#include "engine/core/Cpu.h"

CPaletteBlendBlit::CPaletteBlendBlit() {
    RegisterPaletteTableBlitters(*this, CpuHasMMX() ? &BlitRle16To16MMX : &BlitRle16To16);
}

CPaletteBlendBlit::~CPaletteBlendBlit() = default;
