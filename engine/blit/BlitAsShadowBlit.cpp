// The "Blit As Shadow" blit type: draws a frame's shape as a shadow.
#include "engine/blit/BlitAsShadowBlit.h"

CBlitAsShadowBlit::CBlitAsShadowBlit() = default;

CBlitAsShadowBlit::~CBlitAsShadowBlit() = default;
