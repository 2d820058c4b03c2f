// Drawing a skin border: the background cut through the corner alpha masks, the edge highlights,
// and the classic colour rings.
#include <algorithm>

#include "engine/blit/BlitType.h"
#include "engine/blit/TileBlit.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/ProxyFrame.h"
#include "engine/ui/SkinBorder.h"
#include "engine/ui/SkinTheme.h"

namespace {

// A null frame gives a default-constructed rectangle, so callers can use its edges as offsets
// without separate null checks.
CRect BoundsOf(const CFrame* frame) {
    CRect bounds;
    if (frame != nullptr) {
        frame->GetBounds(&bounds);
    }
    return bounds;
}

// Tiles the texture over a rectangle of the surface; the pattern stays fixed to the surface.
void Tile(CFrameInterface* surface, CFrame* texture, const CRect& area) {
    if (texture == nullptr || area.IsEmpty()) {
        return;
    }
    // The same rectangle serves as source and destination, so the wrapping blit samples the
    // texture at surface coordinates.
    surface->Blit(texture, area, area, GetBlitTypes().textureWrap);
}

// The blit that lets a corner or highlight frame's alpha shape what it covers. Run-length frames
// carry their alpha in their layers, which the default type draws; raw 32-bit frames (on 24- and
// 32-bit screens) carry it in their pixels, which the default type copies whole on a 32-bit surface.
CBlitType* AlphaShapedBlit(const CFrame* frame) {
    // A frame counts as raw 32-bit only when it has 32 bits per pixel and its storage bits equal
    // the raw storage value.
    const bool raw32 = frame->GetBitsPerPixel() == 32 && (frame->GetFlags() & kFrameStorageBits) == kFrameStorageRaw;
    return raw32 ? static_cast<CBlitType*>(GetBlitTypes().transparentMask) : &GetDefaultBlit();
}

// This is a modulo that never goes negative, unlike C++ %, which keeps the dividend's sign. For
// example, Wrap(-3, 16) gives 13. The size must be nonzero, which callers ensure by checking that
// the texture bounds are not empty.
int Wrap(int value, int size) {
    const int m = value % size;
    return m < 0 ? m + size : m;
}

// Gives the mask the texture's colours as they lie where the mask will be drawn at (x, y). A mask
// of raw 32-bit pixels keeps its own alpha; other masks take the texture through the texture-wrap
// type, which recolours a run-length mask's shape.
void TileIntoMask(CFrame* mask, CFrame* texture, int x, int y) {
    const CRect bounds = BoundsOf(mask);
    if (mask->GetBitsPerPixel() != 32 || (mask->GetFlags() & kFrameStorageBits) != kFrameStorageRaw ||
        mask->GetPixels() == nullptr) {
        // The source rectangle is the mask's bounds moved to where the mask lands on the surface.
        // That makes the texture's pattern line up with the tiled background around it.
        mask->Blit(texture, bounds.Moved(x, y), bounds, GetBlitTypes().textureWrap);
        return;
    }
    const CRect tb = BoundsOf(texture);
    if (tb.IsEmpty()) {
        return;
    }
    // Blue, green and red are written into bytes 0 to 2 of each pixel, leaving byte 3, the mask's
    // alpha, as it was. sx and sy are surface coordinates, wrapped into the texture's bounds.
    for (int row = 0; row < mask->GetHeight(); ++row) {
        uint8_t* pixel = mask->PixelAddress(0, row);
        for (int column = 0; column < mask->GetWidth(); ++column, pixel += 4) {
            const int sx = x + bounds.left + column;
            const int sy = y + bounds.top + row;
            CColor color;
            // A pixel whose texture colour cannot be read keeps its old colour.
            if (texture->GetPixelColor(tb.left + Wrap(sx, tb.Width()), tb.top + Wrap(sy, tb.Height()), &color)) {
                pixel[0] = static_cast<uint8_t>(color.GetBlue());
                pixel[1] = static_cast<uint8_t>(color.GetGreen());
                pixel[2] = static_cast<uint8_t>(color.GetRed());
            }
        }
    }
}

void DrawClassicBackground(CFrameInterface* surface, const CRect& r, const CClassicSkinBorder& border) {
    const int m = border.textureMargin;
    // With a margin of 2 on the rectangle (0,0,50,20), the texture covers (2,2,48,18).
    Tile(surface, border.GetBackgroundTexture(), CRect(r.left + m, r.top + m, r.right - m, r.bottom - m));
}

void DrawAlphaBackground(CFrameInterface* surface, const CRect& r, const CAlphaSkinBorder& border) {
    CFrame* texture = border.GetBackgroundTexture();
    CFrame* topLeft = border.GetFrame(CAlphaSkinBorder::kTopLeftAlpha);
    // Without a top-left alpha mask the background is one plain tile over the whole rectangle.
    if (topLeft == nullptr) {
        Tile(surface, texture, r);
        return;
    }
    // A corner the skin leaves out is skipped and counts as empty.
    CFrame* topRight = border.GetFrame(CAlphaSkinBorder::kTopRightAlpha);
    CFrame* bottomLeft = border.GetFrame(CAlphaSkinBorder::kBottomLeftAlpha);
    CFrame* bottomRight = border.GetFrame(CAlphaSkinBorder::kBottomRightAlpha);
    const struct {
        CFrame* mask;
        int x;
        int y;
    } corners[] = {{topLeft, r.left, r.top},
                   {topRight, r.right, r.top},
                   {bottomLeft, r.left, r.bottom},
                   {bottomRight, r.right, r.bottom}};
    for (const auto& corner : corners) {
        if (corner.mask == nullptr) {
            continue;
        }
        if (texture != nullptr) {
            // The mask frame itself is recoloured before each blit, so its colours follow the
            // position it was last drawn at.
            TileIntoMask(corner.mask, texture, corner.x, corner.y);
        }
        surface->BlitAt(corner.mask, corner.x, corner.y, AlphaShapedBlit(corner.mask));
    }
    const CRect tl = BoundsOf(topLeft);
    const CRect tr = BoundsOf(topRight);
    const CRect bl = BoundsOf(bottomLeft);
    const CRect br = BoundsOf(bottomRight);
    // The remaining area is tiled in three strips: a full-width middle band, and a top and a
    // bottom strip between the corners. The middle band starts one row inside the top-left mask.
    // With r=(0,0,100,60), a top-left mask of (0,0,8,8) and a bottom-left mask of (0,-8,8,0), the
    // band spans y 7 to 52.
    Tile(surface, texture, CRect(r.left, r.top + tl.bottom - 1, r.right, r.bottom + bl.top));
    Tile(surface, texture, CRect(r.left + tl.right, r.top, r.right + tr.left, r.top + tl.bottom));
    Tile(surface, texture, CRect(r.left + bl.right, r.bottom + bl.top, r.right + br.left, r.bottom));
}

void DrawClassicEdges(CFrameInterface* surface, const CRect& r, const CClassicSkinBorder& b) {
    const int l = r.left;
    const int t = r.top;
    const int rr = r.right;
    const int bb = r.bottom;
    // These fills draw two one-pixel rings. The top and left edges take the top colours. The right
    // and bottom edges take the bottom colours and start one pixel in, so the top-right and
    // bottom-left corner pixels keep the top colour.
    surface->FillBox(l, t, rr, t + 1, b.topOuterColor);
    surface->FillBox(l, t, l + 1, bb, b.topOuterColor);
    surface->FillBox(rr - 1, t + 1, rr, bb - 1, b.bottomOuterColor);
    surface->FillBox(l + 1, bb - 1, rr, bb, b.bottomOuterColor);
    surface->FillBox(l + 1, t + 1, rr - 1, t + 2, b.topInnerColor);
    surface->FillBox(l + 1, t + 1, l + 2, bb - 1, b.topInnerColor);
    surface->FillBox(rr - 2, t + 2, rr - 1, bb - 2, b.bottomInnerColor);
    surface->FillBox(l + 2, bb - 2, rr - 1, bb - 1, b.bottomInnerColor);
}

void DrawAlphaEdges(CFrameInterface* surface, const CRect& r, const CAlphaSkinBorder& border, bool specialCorner) {
    using B = CAlphaSkinBorder;
    CFrame* topLeft = border.GetFrame(B::kTopLeftHighlight);
    // Only the top-left highlight is required. Each other piece is skipped when missing, either by
    // its own check or by Tile's null test.
    if (topLeft == nullptr) {
        return;
    }
    CFrame* special = specialCorner ? border.GetFrame(B::kSpecialTopRightHighlight) : nullptr;
    // When asked for, and when the skin has one, the special top-right highlight replaces the
    // normal one.
    CFrame* topRight = special != nullptr ? special : border.GetFrame(B::kTopRightHighlight);
    CFrame* topCenter = border.GetFrame(B::kTopCenterHighlight);
    CFrame* bottomLeft = border.GetFrame(B::kBottomLeftHighlight);
    CFrame* bottomRight = border.GetFrame(B::kBottomRightHighlight);
    CFrame* bottomCenter = border.GetFrame(B::kBottomCenterHighlight);
    CFrame* centerLeft = border.GetFrame(B::kCenterLeftHighlight);
    CFrame* centerRight = border.GetFrame(B::kCenterRightHighlight);
    // The highlights may reach outside the window; the proxy still keeps them on its target.
    auto* proxy = dynamic_cast<COffsetClippedProxyFrame*>(surface);
    // The early return above comes before the clip change, so whenever the clip is widened it is
    // restored at the end.
    const CRect saved = proxy != nullptr ? proxy->GetClipRect() : CRect();
    if (proxy != nullptr) {
        proxy->SetClipRect(CRect(-9999, -9999, 9999, 9999));
    }
    const CRect tl = BoundsOf(topLeft);
    const CRect tr = BoundsOf(topRight);
    const CRect bl = BoundsOf(bottomLeft);
    const CRect br = BoundsOf(bottomRight);
    surface->BlitAt(topLeft, r.left, r.top, AlphaShapedBlit(topLeft));
    if (topRight != nullptr) {
        surface->BlitAt(topRight, r.right, r.top, AlphaShapedBlit(topRight));
    }
    const CRect tc = BoundsOf(topCenter);
    // The top strip runs from one pixel inside the top-left highlight to the top-right highlight's
    // left offset. Its height is the centre frame's own vertical bounds, taken around r.top.
    Tile(surface, topCenter, CRect(r.left + tl.right - 1, r.top + tc.top, r.right + tr.left, r.top + tc.bottom));
    if (bottomLeft != nullptr) {
        surface->BlitAt(bottomLeft, r.left, r.bottom, AlphaShapedBlit(bottomLeft));
    }
    if (bottomRight != nullptr) {
        surface->BlitAt(bottomRight, r.right, r.bottom, AlphaShapedBlit(bottomRight));
    }
    const CRect bc = BoundsOf(bottomCenter);
    Tile(surface, bottomCenter,
         CRect(r.left + bl.right - 1, r.bottom + bc.top, r.right + br.left, r.bottom + bc.bottom));
    const CRect cl = BoundsOf(centerLeft);
    // The left column spans from one row inside the top-left highlight down to where the
    // bottom-left highlight begins. Its horizontal extent comes from the centre-left frame's
    // bounds.
    Tile(surface, centerLeft, CRect(r.left + cl.left, r.top + tl.bottom - 1, r.left + cl.right, r.bottom + bl.top));
    const CRect cr = BoundsOf(centerRight);
    // The right column sits one pixel further left than its frame bounds alone would place it, as
    // the -1 on both edges shows.
    Tile(surface, centerRight,
         CRect(r.right + cr.left - 1, r.top + tr.bottom - 1, r.right + cr.right - 1, r.bottom + br.top));
    if (proxy != nullptr) {
        proxy->SetClipRect(saved);
    }
}

}  // namespace

void CJWindowAlphaTheme::DrawSkinBorder(CFrameInterface* surface, const CRect& rect, CSkinBorder* border,
                                        bool fillBackground, bool specialCorner) {
    // A null border or surface draws nothing. Otherwise the background goes first, so the edges
    // and highlights land on top of it.
    if (border == nullptr || surface == nullptr) {
        return;
    }
    if (fillBackground) {
        DrawSkinBackground(surface, rect, border);
    }
    DrawSkinEdges(surface, rect, border, specialCorner);
}

void CJWindowAlphaTheme::DrawSkinBackground(CFrameInterface* surface, const CRect& rect, CSkinBorder* border) {
    // Dispatch is by dynamic type. A border that is neither kind draws nothing.
    if (auto* classic = dynamic_cast<CClassicSkinBorder*>(border)) {
        DrawClassicBackground(surface, rect, *classic);
    } else if (auto* alpha = dynamic_cast<CAlphaSkinBorder*>(border)) {
        DrawAlphaBackground(surface, rect, *alpha);
    }
}

void CJWindowAlphaTheme::DrawSkinEdges(CFrameInterface* surface, const CRect& rect, CSkinBorder* border,
                                       bool specialCorner) {
    // Classic borders ignore specialCorner. Only the alpha edges have a special top-right piece.
    if (auto* classic = dynamic_cast<CClassicSkinBorder*>(border)) {
        DrawClassicEdges(surface, rect, *classic);
    } else if (auto* alpha = dynamic_cast<CAlphaSkinBorder*>(border)) {
        DrawAlphaEdges(surface, rect, *alpha, specialCorner);
    }
}
