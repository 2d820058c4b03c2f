// Frame load steps: the chain of processing a decoded frame passes through before it is cached or
// drawn (faint alpha cleared, dark pixels made transparent, cropping, unblending, run-length
// encoding, conversion to the screen's depth). A chain keeps its steps ordered by type.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/blit/pixel/Rect.h"

class CFrame;
class CPalette;

enum FrameLoadStepType : int32_t {
    kStepHead = 0,
    kStepCenterHotSpot = 2,
    kStepClearLowAlpha = 3,
    kStepDarkToTransparent = 4,
    kStepBlackToTransparent = 5,
    kStepCropToVisible = 6,
    kStepUnblendFromBlack = 7,
    kStepRunLengthEncode = 8,
    kStepRunLengthLayered = 9,
    kStepBuildPalette = 10,
    kStepConvertDepth = 11,
    kStepConvertDepthDithered = 12,  // stored as a convert step with its dither flag set
};

// One step of a chain, or the chain's head (type 0, which does nothing). A step owns the steps
// after it, so deleting a head deletes the chain.
class CFrameLoadStep {
public:
    explicit CFrameLoadStep(int32_t stepType);
    CFrameLoadStep(const CFrameLoadStep&) = delete;
    CFrameLoadStep& operator=(const CFrameLoadStep&) = delete;
    virtual ~CFrameLoadStep();

    // A new step of the same kind and parameters, without the steps after it.
    virtual std::unique_ptr<CFrameLoadStep> Clone() const;
    // Processes the frame; the rectangle is the frame's pixel area when the chain started.
    virtual bool Apply(CFrame& frame, const CRect& rect);
    // The limit of a pixel step (the alpha below which step 3 clears); other steps ignore it.
    virtual void SetThreshold(int32_t) {}

    // Adds a step of the type by the ordering rule; false when the chain has one of that stored
    // type (12 is stored as 11) or the type is unknown.
    bool AddStep(int32_t type);
    bool RemoveStep(int32_t type);
    // Deletes every step after this one.
    void Clear();
    bool HasStep(int32_t type) const { return FindStep(type) != nullptr; }
    // The first step of that stored type after this one, or null.
    CFrameLoadStep* FindStep(int32_t type) const;
    // The depth of the first convert step after this one, else the target depth field when set,
    // else the screen's depth.
    int GetTargetDepth() const;
    // Inserts a clone of every step after this one into the other chain; types the other chain
    // already holds are left as they are there.
    void CopyInto(CFrameLoadStep& other) const;
    // Applies every step in order (all run even after one failed); true when all succeeded.
    bool ApplyAll(CFrame& frame);

    int32_t GetType() const { return type; }
    CFrameLoadStep* GetNext() const { return next.get(); }
    void SetTargetDepthField(int32_t depth) { targetDepth = depth; }
    int32_t GetTargetDepthField() const { return targetDepth; }
    // Whether a convert step with the dither flag follows this one.
    bool Dithers() const;

private:
    // Puts the step before the first one of greater type.
    void Insert(std::unique_ptr<CFrameLoadStep> step);

    std::unique_ptr<CFrameLoadStep> next;
    int32_t type;
    int32_t targetDepth = -1;
};

// Load step 11 (and 12, with the dither flag): rewrites the pixels, raw or inside run-length codes,
// in place into the target depth.
class CFrameConvertDepthStep : public CFrameLoadStep {
public:
    CFrameConvertDepthStep(bool dither, int depth);

    std::unique_ptr<CFrameLoadStep> Clone() const override;
    bool Apply(CFrame& frame, const CRect& rect) override;

    bool GetDither() const { return dither; }
    int GetDepth() const { return depth; }
    void SetDepth(int value) { depth = value; }

    // The converters; each leaves a source it does not handle wholly unchanged (format bits too),
    // so no frame holds values that disagree with its format bits.
    void ConvertTo8(CFrame& frame);
    void ConvertTo16(CFrame& frame);
    void ConvertTo24(CFrame& frame);

private:
    bool dither;
    int32_t depth;
};

// The run-length step of a variant (0 banded, 1 opaque block and translucent layer).
std::unique_ptr<CFrameLoadStep> MakeRunLengthStep(int32_t type, int variant);

// The module's default chain, emptied and refilled with steps 3, 6, 7, 12 and 8 on every call.
CFrameLoadStep& GetDefaultLoadSteps();

// The game-palette index (1 to 255) nearest to a colour, through the 15-bit inverse table.
int NearestGameIndex(int red, int green, int blue);
