// The "Blend Amplify Light" blit type: source brightness multiplies the destination up.
#include "engine/blit/BlendAmplifyLightBlit.h"

CBlendAmplifyLightBlit::CBlendAmplifyLightBlit() = default;

CBlendAmplifyLightBlit::~CBlendAmplifyLightBlit() = default;
