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
