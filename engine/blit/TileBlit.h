// The tiling and texture-wrap blit types.
#pragma once

#include "engine/blit/BlitType.h"

class CTileBlit : public CBlitType {
public:
    CTileBlit();
    ~CTileBlit() override;
};

class CTextureWrapBlit : public CBlitType {
public:
    CTextureWrapBlit();
    ~CTextureWrapBlit() override;
};

class CTextureWrapXBlit : public CBlitType {
public:
    CTextureWrapXBlit();
    ~CTextureWrapXBlit() override;
};

class CTextureWrapYBlit : public CBlitType {
public:
    CTextureWrapYBlit();
    ~CTextureWrapYBlit() override;
};
