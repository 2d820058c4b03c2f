// The tiling and texture-wrap blit types.
#include "engine/blit/TileBlit.h"

CTileBlit::CTileBlit() = default;

CTileBlit::~CTileBlit() = default;

CTextureWrapBlit::CTextureWrapBlit() = default;

CTextureWrapBlit::~CTextureWrapBlit() = default;

CTextureWrapXBlit::CTextureWrapXBlit() = default;

CTextureWrapXBlit::~CTextureWrapXBlit() = default;

CTextureWrapYBlit::CTextureWrapYBlit() = default;

CTextureWrapYBlit::~CTextureWrapYBlit() = default;
