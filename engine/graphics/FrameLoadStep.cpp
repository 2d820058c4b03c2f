// Frame load steps: the ordered chain and the pixel steps (hotspot centring, faint alpha, dark and
// black to transparent, cropping, unblending from black, the frame's own palette).
#include "engine/graphics/FrameLoadStep.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/blit/BlitType.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/graphics/ColorQuantizer.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/RunLengthEncoder.h"
#include "engine/graphics/ScreenFrame.h"

namespace {

// Default limit of step 3: pixels with alpha 0 to 4 get alpha 0.
constexpr int32_t kClearLowAlphaThreshold = static_cast<int32_t>(0.019607844f * 255);  // 5
// Default limit of step 5: a pixel whose largest channel is below 15 is zeroed.
constexpr int32_t kBlackThreshold = 15;
// Used only when the target depth is 8: darker pixels are cleared outright.
constexpr int kDarkLimit = 40;

// Row offsets are required because ForEachPixel addresses rows through PixelAddress.
bool Is32BitRaw(const CFrame& frame) {
    return frame.GetBitsPerPixel() == 32 && frame.GetPixels() != nullptr && frame.GetRowOffsets() != nullptr &&
           (frame.GetFlags() & kFrameStorageBits) == 0;
}

// Calls the visitor with each pixel's bytes of a raw frame, row by row.
template <typename Visit>
void ForEachPixel(CFrame& frame, Visit visit) {
    // Coded frames and frames without pixels or row offsets are skipped silently, so callers still
    // report success.
    if (frame.GetPixels() == nullptr || frame.GetRowOffsets() == nullptr ||
        (frame.GetFlags() & kFrameStorageBits) != 0) {
        return;
    }
    for (int y = 0; y < frame.GetHeight(); ++y) {
        uint8_t* p = frame.PixelAddress(0, y);
        for (int x = 0; x < frame.GetWidth(); ++x, p += frame.GetBytesPerPixel()) {
            visit(p);
        }
    }
}

// Redraws a raw frame as a 32-bit one of its size, keeping its offsets.
void WidenTo32(CFrame& frame) {
    // The frame is replaced through CopyFrom. The offsets are set on the wide frame first so they
    // survive the replacement.
    CFrame wide;
    wide.Create(frame.GetWidth(), frame.GetHeight(), 32);
    const CRect all(0, 0, frame.GetWidth(), frame.GetHeight());
    wide.DoBlit(&frame, all, all, &GetDefaultBlit());
    wide.SetOffset(frame.GetOffsetX(), frame.GetOffsetY());
    frame.CopyFrom(&wide);
}

// Considers bytes 0 to 2 only; alpha is ignored.
int LargestChannel(const uint8_t* bgr) { return std::max({bgr[0], bgr[1], bgr[2]}); }

// A step whose whole behaviour follows from its type and one threshold.
class CPixelStep : public CFrameLoadStep {
public:
    // Clone keeps the threshold but not targetDepth; CopyInto sets that on the copy.
    CPixelStep(int32_t stepType, int32_t limit) : CFrameLoadStep(stepType), threshold(limit) {}
    std::unique_ptr<CFrameLoadStep> Clone() const override {
        return std::make_unique<CPixelStep>(GetType(), threshold);
    }
    bool Apply(CFrame& frame, const CRect& rect) override;
    void SetThreshold(int32_t value) override { threshold = value; }

private:
    bool CenterHotSpot(CFrame& frame, const CRect& rect);
    bool ClearLowAlpha(CFrame& frame);
    bool DarkToTransparent(CFrame& frame);
    bool BlackToTransparent(CFrame& frame);
    bool CropToVisible(CFrame& frame);
    bool UnblendFromBlack(CFrame& frame);
    bool BuildPalette(CFrame& frame);

    int32_t threshold;
};

// Types without a case leave the frame alone and succeed.
bool CPixelStep::Apply(CFrame& frame, const CRect& rect) {
    switch (GetType()) {
        case kStepCenterHotSpot: return CenterHotSpot(frame, rect);
        case kStepClearLowAlpha: return ClearLowAlpha(frame);
        case kStepDarkToTransparent: return DarkToTransparent(frame);
        case kStepBlackToTransparent: return BlackToTransparent(frame);
        case kStepCropToVisible: return CropToVisible(frame);
        case kStepUnblendFromBlack: return UnblendFromBlack(frame);
        case kStepBuildPalette: return BuildPalette(frame);
        default: return true;
    }
}

// Shifts the offset by minus half the chain's starting area, rounding down. Example: 33x20 moves
// it by (-16, -10).
bool CPixelStep::CenterHotSpot(CFrame& frame, const CRect& rect) {
    frame.MoveOffset(-(rect.Width() >> 1), -(rect.Height() >> 1));
    return true;
}

// Only alpha is cleared; the colour bytes stay as they are.
bool CPixelStep::ClearLowAlpha(CFrame& frame) {
    if (frame.GetBitsPerPixel() != 32) {
        return false;
    }
    ForEachPixel(frame, [this](uint8_t* p) {
        if (p[3] < threshold) {
            p[3] = 0;
        }
    });
    return true;
}

// A frame of width 0 fails. With an 8-bit target, 8-bit pixels are looked up in the game palette
// and dark nonzero indexes become index 0. Dark 24- or 32-bit pixels are zeroed entirely, and
// other depths are left unchanged.
bool CPixelStep::DarkToTransparent(CFrame& frame) {
    if (frame.GetWidth() == 0) {
        return false;
    }
    if (GetTargetDepth() == 8) {
        switch (frame.GetBitsPerPixel()) {
            case 8: {
                const CPalette& palette = GetGamePalette();
                ForEachPixel(frame, [&palette](uint8_t* p) {
                    int r = 0;
                    int g = 0;
                    int b = 0;
                    palette.GetEntry(*p, &r, &g, &b);
                    if (*p != 0 && std::max({r, g, b}) < kDarkLimit) {
                        *p = 0;
                    }
                });
                break;
            }
            case 24:
            case 32: {
                const int bytes = frame.GetBytesPerPixel();
                ForEachPixel(frame, [bytes](uint8_t* p) {
                    if (LargestChannel(p) < kDarkLimit) {
                        std::memset(p, 0, static_cast<size_t>(bytes));
                    }
                });
                break;
            }
            default: break;
        }
        return true;
    }
    // The alpha rule reads 32-bit pixels: 24-bit frames are widened first, 8- and 16-bit ones stay.
    if (frame.GetBitsPerPixel() == 24 && (frame.GetFlags() & kFrameStorageBits) == 0) {
        WidenTo32(frame);
    }
    if (!Is32BitRaw(frame)) {
        return true;
    }
    // Above 8 bits, each pixel with alpha over 5 takes its largest channel as alpha, so dark
    // pixels turn translucent. Example: bytes 20, 60, 30 with alpha 255 get alpha 60.
    ForEachPixel(frame, [](uint8_t* p) {
        if (p[3] > 5) {
            p[3] = static_cast<uint8_t>(LargestChannel(p));
        }
    });
    return true;
}

// All four bytes are zeroed, alpha included.
bool CPixelStep::BlackToTransparent(CFrame& frame) {
    if (frame.GetBitsPerPixel() != 32) {
        return false;
    }
    ForEachPixel(frame, [this](uint8_t* p) {
        if (LargestChannel(p) < threshold) {
            std::memset(p, 0, 4);
        }
    });
    return true;
}

// The offset is zeroed while the bounds are measured, then set to the old offset plus the crop
// corner. Example: offset (10, 5) with visible corner (3, 4) becomes (13, 9). A fully invisible
// frame loses its storage and keeps offset (0, 0).
bool CPixelStep::CropToVisible(CFrame& frame) {
    const int offsetX = frame.GetOffsetX();
    const int offsetY = frame.GetOffsetY();
    frame.SetOffset(0, 0);
    CRect visible;
    frame.GetVisibleBounds(&visible);
    if (visible.IsEmpty()) {
        frame.FreeStorage();
        return true;
    }
    CFrame part;
    part.CreateFromRect(&frame, visible);
    frame.CopyFrom(&part);
    frame.SetOffset(offsetX + visible.left, offsetY + visible.top);
    return true;
}

// Divides colour by alpha/255, raising the divisor when a channel would exceed 255. Example: alpha
// 128 with bytes 64, 32, 100 gives 128, 64, 199. Byte 200 at alpha 128 raises the divisor to
// 200/255, so it becomes 255. Alpha 0 and 255 are skipped.
bool CPixelStep::UnblendFromBlack(CFrame& frame) {
    if (frame.GetBitsPerPixel() != 32) {
        return false;
    }
    ForEachPixel(frame, [](uint8_t* p) {
        const int alpha = p[3];
        if (alpha < 1 || alpha > 254) {
            return;
        }
        float g = static_cast<float>(alpha) / 255.0f;
        for (int channel : {2, 1, 0}) {
            if (static_cast<float>(p[channel]) / g > 255.0f) {
                g = static_cast<float>(p[channel]) / 255.0f;
            }
        }
        if (g <= 0.0f) {
            return;
        }
        for (int channel = 0; channel < 3; ++channel) {
            const float v = std::trunc(static_cast<float>(p[channel]) / g + 0.5f);
            p[channel] = static_cast<uint8_t>(std::min(v, 255.0f));
        }
    });
    return true;
}

bool CPixelStep::BuildPalette(CFrame& frame) {
    // The histogram reads raw true-colour pixels; run-length codes or indexes would count as colours.
    const int bits = frame.GetBitsPerPixel();
    if (frame.GetPixels() == nullptr || (frame.GetFlags() & kFrameStorageBits) != 0 || (bits != 24 && bits != 32)) {
        return false;
    }
    CFrame packed;
    const CFrame* source = &frame;
    // Other 24/32-bit layouts are blitted into a packed 24-bit copy first, so the histogram sees
    // packed 24-bit pixels.
    if (bits != 24 || frame.GetPitch() != frame.GetWidth()) {
        packed.Create(frame.GetWidth(), frame.GetHeight(), 24);
        const CRect all(0, 0, frame.GetWidth(), frame.GetHeight());
        packed.DoBlit(&frame, all, all, &GetDefaultBlit());
        source = &packed;
    }
    std::vector<uint32_t> histogram(kColorHistogramSize);
    ClearColorHistogram(histogram.data());
    AddFrameToHistogram(histogram.data(), *source);
    frame.GetPalette()->BuildFromHistogram(histogram.data(), 1, 254);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The chain

CFrameLoadStep::CFrameLoadStep(int32_t stepType) : type(stepType) {}

CFrameLoadStep::~CFrameLoadStep() {
    // Long chains are unlinked one step at a time rather than by recursion.
    std::unique_ptr<CFrameLoadStep> rest = std::move(next);
    // Each pass moves the next link out before the old step is destroyed. Every step is therefore
    // deleted with an empty link, and the recursion never grows deep.
    while (rest != nullptr) {
        rest = std::move(rest->next);
    }
}

// Copies type and targetDepth only; subclass parameters are lost unless a subclass overrides this.
std::unique_ptr<CFrameLoadStep> CFrameLoadStep::Clone() const {
    auto copy = std::make_unique<CFrameLoadStep>(type);
    copy->targetDepth = targetDepth;
    return copy;
}

bool CFrameLoadStep::Apply(CFrame&, const CRect&) { return true; }

// The search starts after this step. Type 12 is never stored, so searching for it finds nothing.
CFrameLoadStep* CFrameLoadStep::FindStep(int32_t wanted) const {
    for (CFrameLoadStep* step = next.get(); step != nullptr; step = step->next.get()) {
        if (step->type == wanted) {
            return step;
        }
    }
    return nullptr;
}

int CFrameLoadStep::GetTargetDepth() const {
    // A type-11 step that is not a CFrameConvertDepthStep is ignored here.
    if (const auto* convert = dynamic_cast<const CFrameConvertDepthStep*>(FindStep(kStepConvertDepth))) {
        return convert->GetDepth();
    }
    if (targetDepth > 0) {
        return targetDepth;
    }
    return GetScreenBitDepth();
}

bool CFrameLoadStep::Dithers() const {
    const auto* convert = dynamic_cast<const CFrameConvertDepthStep*>(FindStep(kStepConvertDepth));
    return convert != nullptr && convert->GetDither();
}

void CFrameLoadStep::Insert(std::unique_ptr<CFrameLoadStep> step) {
    CFrameLoadStep* at = this;
    // A new step goes after existing steps of equal type, so the chain stays ascending by type.
    while (at->next != nullptr && at->next->type <= step->type) {
        at = at->next.get();
    }
    step->next = std::move(at->next);
    at->next = std::move(step);
}

bool CFrameLoadStep::AddStep(int32_t wanted) {
    // Step 12 is a dithered step 11 and is stored as one: a chain holds at most one convert step.
    const int32_t stored = wanted == kStepConvertDepthDithered ? kStepConvertDepth : wanted;
    if (HasStep(stored)) {
        return false;
    }
    std::unique_ptr<CFrameLoadStep> step;
    switch (wanted) {
        case kStepCenterHotSpot:
        case kStepDarkToTransparent:
        case kStepCropToVisible:
        case kStepUnblendFromBlack:
        case kStepBuildPalette: step = std::make_unique<CPixelStep>(wanted, 0); break;
        case kStepClearLowAlpha: step = std::make_unique<CPixelStep>(wanted, kClearLowAlphaThreshold); break;
        case kStepBlackToTransparent: step = std::make_unique<CPixelStep>(wanted, kBlackThreshold); break;
        // The variant depends on the depth when the step is added, so a convert step already in
        // the chain decides it.
        case kStepRunLengthEncode: step = MakeRunLengthStep(wanted, GetTargetDepth() == 8 ? 0 : 1); break;
        case kStepRunLengthLayered: step = MakeRunLengthStep(wanted, 1); break;
        // The convert step takes the screen depth at the moment it is created.
        case kStepConvertDepth: step = std::make_unique<CFrameConvertDepthStep>(false, GetScreenBitDepth()); break;
        case kStepConvertDepthDithered:
            step = std::make_unique<CFrameConvertDepthStep>(true, GetScreenBitDepth());
            break;
        default: return false;
    }
    // A depth the chain was made for holds for its steps too.
    step->targetDepth = targetDepth;
    Insert(std::move(step));
    // Dark pixels become translucent rather than cleared above 8 bits, and need unblending then.
    if (wanted == kStepDarkToTransparent && GetTargetDepth() != 8) {
        // This recursive add returns false, ignored here, when step 7 is already present.
        AddStep(kStepUnblendFromBlack);
    }
    return true;
}

bool CFrameLoadStep::RemoveStep(int32_t wanted) {
    for (CFrameLoadStep* at = this; at->next != nullptr; at = at->next.get()) {
        if (at->next->type == wanted) {
            // The link is moved out before the step is deleted, so the rest of the chain survives.
            std::unique_ptr<CFrameLoadStep> removed = std::move(at->next);
            at->next = std::move(removed->next);
            return true;
        }
    }
    return false;
}

// The moved-out chain is destroyed at scope end through the destructor's loop.
void CFrameLoadStep::Clear() { std::unique_ptr<CFrameLoadStep> rest = std::move(next); }

void CFrameLoadStep::CopyInto(CFrameLoadStep& other) const {
    for (const CFrameLoadStep* step = next.get(); step != nullptr; step = step->next.get()) {
        if (!other.HasStep(step->type)) {
            std::unique_ptr<CFrameLoadStep> copy = step->Clone();
            copy->targetDepth = step->targetDepth;
            other.Insert(std::move(copy));
        }
    }
}

bool CFrameLoadStep::ApplyAll(CFrame& frame) {
    const CRect area(0, 0, frame.GetWidth(), frame.GetHeight());
    // The rectangle is fixed before any step runs, so steps after a crop still see the original
    // size. Apply is called before && so every step runs even after a failure.
    bool all = Apply(frame, area);
    for (CFrameLoadStep* step = next.get(); step != nullptr; step = step->next.get()) {
        all = step->Apply(frame, area) && all;
    }
    return all;
}

CFrameLoadStep& GetDefaultLoadSteps() {
    // One shared chain. Every call clears and refills it, discarding earlier changes, including
    // those made through references handed out before. Step 12 is added before step 8, so the
    // run-length step sees the convert step's depth.
    static CFrameLoadStep chain(kStepHead);
    chain.Clear();
    for (int32_t type : {kStepClearLowAlpha, kStepCropToVisible, kStepUnblendFromBlack, kStepConvertDepthDithered,
                         kStepRunLengthEncode}) {
        chain.AddStep(type);
    }
    return chain;
}

namespace {

// Load steps 8 and 9: run-length encoding for the chain's target depth.
class CFrameRunLengthStep : public CFrameLoadStep {
public:
    CFrameRunLengthStep(int32_t stepType, int encoderVariant) : CFrameLoadStep(stepType), variant(encoderVariant) {}
    std::unique_ptr<CFrameLoadStep> Clone() const override {
        return std::make_unique<CFrameRunLengthStep>(GetType(), variant);
    }
    // Depth and dither are read from the steps after this one; the convert step's type 11 places
    // it after type 8.
    bool Apply(CFrame& frame, const CRect&) override {
        return RunLengthEncodeFrame(frame, variant, GetTargetDepth(), Dithers());
    }

private:
    int variant;
};

}  // namespace

std::unique_ptr<CFrameLoadStep> MakeRunLengthStep(int32_t type, int variant) {
    return std::make_unique<CFrameRunLengthStep>(type, variant);
}
