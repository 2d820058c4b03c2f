// The "Blit As Shadow" blit type: draws a frame's shape as a shadow.
#pragma once

#include "engine/blit/BlitType.h"

class CBlitAsShadowBlit : public CBlitType {
public:
    CBlitAsShadowBlit();
    ~CBlitAsShadowBlit() override;
};
