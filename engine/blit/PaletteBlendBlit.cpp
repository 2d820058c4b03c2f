// The palette blend blit types ("Blend Black Bias", "Blend Test Light").
#include "engine/blit/PaletteBlendBlit.h"

CPaletteBlendBlit::CPaletteBlendBlit() = default;

CPaletteBlendBlit::~CPaletteBlendBlit() = default;
