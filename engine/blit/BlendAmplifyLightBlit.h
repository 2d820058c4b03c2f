// The "Blend Amplify Light" blit type: source brightness multiplies the destination up.
#pragma once

#include "engine/blit/BlitType.h"

class CBlendAmplifyLightBlit : public CBlitType {
public:
    CBlendAmplifyLightBlit();
    ~CBlendAmplifyLightBlit() override;
};
