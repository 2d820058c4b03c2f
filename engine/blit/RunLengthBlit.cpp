// Run-length frames drawn through the row readers: the target of a raw frame, the layered 8-bit
// drawing and the two-pass drawing of 16- and 24-bit frames.
#include "engine/blit/RunLengthBlit.h"

#include <algorithm>

#include "engine/graphics/Frame.h"

namespace {

// Frame is CFrame (its getters plain reads) or CFrameInterface.
template <typename Frame>
RunLengthTarget TargetOf(const Frame& destination) {
    // Fields go in RunLengthTarget's order: pixels, row offsets, pitch, bytes per pixel (read
    // later as pixelSize) and width, the same whether read through a CFrame or the interface.
    return {destination.GetPixels(), destination.GetRowOffsets(), destination.GetPitch(),
            destination.GetBytesPerPixel(), destination.GetWidth()};
}

template <typename Source, typename Destination>
void DrawFullAlpha(Source& source, const CRect& sourceRect, const Destination& destination,
                   const CRect& destinationRect, bool accelerated) {
    // Only 16-bit frames have the span form, so its presence answers the source's depth.
    const RunLengthSpans16* spans = source.GetOpaqueSpans16();
    // A source with no span form and a pixel size other than 2 bytes is not 16-bit, so nothing is
    // drawn.
    if (spans == nullptr && source.GetBytesPerPixel() != 2) {
        return;
    }
    const RunLengthTarget target = TargetOf(destination);
    // The span form is used only on a 2-byte destination; a 16-bit source over any other
    // destination falls to the three-plane walk at the end.
    if (spans != nullptr && target.pixelSize == 2) {
        // The narrow form is tried only when the source rectangle is the whole plane; when
        // DrawNarrow returns false the general span draw below runs instead.
        if (spans->HasNarrowRows() && spans->IsWholePlane(sourceRect) &&
            spans->DrawNarrow(target, destinationRect.left, destinationRect.top, accelerated, source.GetLayer4Pixels(),
                              source.GetLayer3Pixels())) {
            return;
        }
        // The opaque plane whole, then the translucent one: each destination row is drawn only from
        // its own source row, so the pixels are those of the row-by-row walk.
        spans->Draw(sourceRect, target, destinationRect);
        const uint8_t* translucent = source.GetLayer4Pixels();
        // Without both the translucent layer 4 and its alpha layer 3 the frame is drawn from the
        // opaque spans alone.
        if (translucent == nullptr || source.GetLayer3Pixels() == nullptr) {
            return;
        }
        // A prepared blend for the chosen set draws the translucent plane; otherwise the in-place
        // walk gets a null block 0, so the opaque plane already drawn is not drawn again.
        if (const RunLengthBlend16* blend = source.GetTranslucentBlend16(accelerated); blend != nullptr) {
            blend->Draw(sourceRect, target, destinationRect);
            return;
        }
        DrawRunLength16PlanesInPlace({nullptr, nullptr}, {translucent, source.GetLayer4RowOffsets()},
                                     {source.GetLayer3Pixels(), source.GetLayer3RowOffsets()}, source.GetWidth(),
                                     sourceRect, target, destinationRect, accelerated);
        return;
    }
    // Sources without spans, or spans over a destination that is not 2 bytes a pixel, draw block
    // 0, layer 4 and layer 3 together in place.
    DrawRunLength16PlanesInPlace({source.GetPixels(), source.GetRowOffsets()},
                                 {source.GetLayer4Pixels(), source.GetLayer4RowOffsets()},
                                 {source.GetLayer3Pixels(), source.GetLayer3RowOffsets()}, source.GetWidth(),
                                 sourceRect, target, destinationRect, accelerated);
}

}  // namespace

RunLengthTarget MakeRunLengthTarget(CFrameInterface& destination) {
    if (const CFrame* frame = destination.AsFrame(); frame != nullptr) {
        return TargetOf(*frame);
    }
    return TargetOf(destination);
}

void DrawLayeredRunLength8(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                           const CRect& destinationRect, int alphaStep, const SpanPair (&levels)[5]) {
    const RunLengthPlane planes[5] = {
        {source.GetPixels(), source.GetRowOffsets()},
        {source.GetLayer4Pixels(), source.GetLayer4RowOffsets()},
        {source.GetLayer3Pixels(), source.GetLayer3RowOffsets()},
        {source.GetLayer2Pixels(), source.GetLayer2RowOffsets()},
        {source.GetLayer1Pixels(), source.GetLayer1RowOffsets()},
    };
    // Negative steps act as 0, so each plane is drawn at its own level; at 5 no base level reaches
    // 4 or less and nothing is drawn.
    const int step = std::clamp(alphaStep, 0, 5);
    const RunLengthTarget target = MakeRunLengthTarget(destination);
    // For alphaStep 2 the loop draws block 0 with levels[2], layer 4 with levels[3] and layer 3
    // with levels[4]; layers 2 and 1 would pass level 4 and are skipped.
    for (int base = 0; base + step <= 4; ++base) {
        DrawRunLengthPlane(planes[base], 1, source.GetWidth(), sourceRect, target, destinationRect,
                           levels[base + step]);
    }
}

void DrawTwoPassRunLength(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                          const CRect& destinationRect, SpanPair opaque, AlphaSpanPair translucent) {
    // The source's own pixel size is passed, so one call serves 16- and 24-bit frames.
    DrawRunLengthPlanes(
        {source.GetPixels(), source.GetRowOffsets()}, {source.GetLayer4Pixels(), source.GetLayer4RowOffsets()},
        {source.GetLayer3Pixels(), source.GetLayer3RowOffsets()}, source.GetBytesPerPixel(), source.GetWidth(),
        sourceRect, MakeRunLengthTarget(destination), destinationRect, opaque, translucent);
}

void DrawRunLength16AtFullAlpha(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                                const CRect& destinationRect, bool accelerated) {
    // Frames (nearly every blit) are read through their plain members.
    CFrame* from = source.AsFrame();
    const CFrame* to = destination.AsFrame();
    // The CFrame form is used only when both are CFrames; if either is not, both go through the
    // interface.
    if (from != nullptr && to != nullptr) {
        DrawFullAlpha(*from, sourceRect, *to, destinationRect, accelerated);
    } else {
        DrawFullAlpha(source, sourceRect, destination, destinationRect, accelerated);
    }
}
