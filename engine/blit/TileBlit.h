// The tiling and texture-wrap blit types: a destination rectangle filled with a repeated source.
// The source rectangle's left and top are the pattern's phase at the destination's top-left pixel;
// its size is the destination's.
#pragma once

#include "engine/blit/BlitType.h"

// Repeats the whole source frame (raw or layered run-length) by drawing it once per tile with the
// default type.
class CTileBlit : public CBlitType {
public:
    CTileBlit();
    ~CTileBlit() override;
};

// The source as a texture of its largest power-of-two size, wrapped both ways; also recolours a
// 16-bit layered destination's shape with the texture.
class CTextureWrapBlit : public CBlitType {
public:
    CTextureWrapBlit();
    ~CTextureWrapBlit() override;
};

// Wrapped across only; rows past the source's last repeat the source from its first.
class CTextureWrapXBlit : public CBlitType {
public:
    CTextureWrapXBlit();
    ~CTextureWrapXBlit() override;
};

// Wrapped down only; columns past the source's last repeat the source from its first.
class CTextureWrapYBlit : public CBlitType {
public:
    CTextureWrapYBlit();
    ~CTextureWrapYBlit() override;
};

void TileBlit(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
              const CRect& destinationRect, CBlitType& type);

// Raw pixel copies (no colour key, no blend factor) by bytes per pixel.
void TextureWrap8(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                  const CRect& destinationRect, CBlitType& type);
void TextureWrap16(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                   const CRect& destinationRect, CBlitType& type);
void TextureWrap24(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                   const CRect& destinationRect, CBlitType& type);
void TextureWrap32(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                   const CRect& destinationRect, CBlitType& type);
void TextureWrapX8(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                   const CRect& destinationRect, CBlitType& type);
void TextureWrapX16(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                    const CRect& destinationRect, CBlitType& type);
void TextureWrapX24(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                    const CRect& destinationRect, CBlitType& type);
void TextureWrapX32(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                    const CRect& destinationRect, CBlitType& type);
void TextureWrapY8(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                   const CRect& destinationRect, CBlitType& type);
void TextureWrapY16(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                    const CRect& destinationRect, CBlitType& type);
void TextureWrapY24(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                    const CRect& destinationRect, CBlitType& type);
void TextureWrapY32(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                    const CRect& destinationRect, CBlitType& type);

// Replaces the stored colours of a 16-bit layered destination (opaque and translucent planes, its
// whole size) by the texture's, keeping its runs and alpha bytes; a fill run takes one colour.
void TextureFillShape16(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                        const CRect& destinationRect, CBlitType& type);
