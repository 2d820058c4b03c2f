// Stand-alone frames with their load-setting properties, and DIB frames.
#include "engine/graphics/StandAloneFrame.h"

#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/RunLengthEncoder.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/ScalarProperties.h"

CAROMBLE_REGISTER_CLASS(CStandAloneFrame, CFrame, 7.0f)

void CStandAloneFrame::BuildPropertyList() {
    // Each property is added to the class descriptor, not to an instance, so the list is built
    // once for the class. The bit-flag properties all edit the one loadFlags field, each through
    // its own bit.
    CClassDescriptor* d = GetStaticClassDescriptor();
    const auto flags = FieldOf(&CStandAloneFrame::loadFlags);
    auto property = std::make_unique<CBitFlagProperty>("Run Length Encode", flags, kLoadRunLengthEncode, 0, 1, nullptr);
    property->SetDescription(
        "This controls if the image is held in memory in a compressed format.  Images with tanslucency must be RLE "
        "to see the tanslucency.           Images that are designed to wrap (like window background textures) or "
        "that draw directly to the screen (like a load spinner) cannont be RLE encoded.");
    d->AddProperty(std::move(property));
    // The same pointer is reused for the next property; it can be reassigned because the previous
    // one was moved into the descriptor.
    property = std::make_unique<CBitFlagProperty>("RLE All Copy", flags, kLoadRleAllCopy, 0, 0, nullptr);
    property->SetDescription(
        "This forces a frame that is RLEed to have no Fills in it.  Fills are   when the same pixel is repeated many "
        "times.  Things like JWindow Skin Alpha channels should set this so that they get the correct texture.   ");
    d->AddProperty(std::move(property));
    d->AddProperty(std::make_unique<CBitFlagProperty>("Crop Color 0", flags, kLoadCropColor0, 0, 1, nullptr));
    d->AddProperty(std::make_unique<CBitFlagProperty>("Do Dither", flags, kLoadDoDither, 0, 1, nullptr));
    property = std::make_unique<CBitFlagProperty>("Loss Less", flags, kLoadLossLess, 0, 0, nullptr);
    property->SetDescription(
        "This controls if the image is saved with lossy or loss less   compression.  Lossy compression makes a lower "
        "quality image and a smaller file size, Loss Less is perfect quality but a   larger file size.");
    d->AddProperty(std::move(property));
    // Quality edits its own field, not a bit of loadFlags, and holds an unsigned number rather
    // than an on or off setting.
    auto qualityProperty =
        std::make_unique<CUIntProperty>("Quality", FieldOf(&CStandAloneFrame::quality), 0, 65, nullptr, 0, 100);
    qualityProperty->SetDescription(
        "This controls the quality of the lossy compression.  A higher number makes a higher quality image with a "
        "larger file size.  A lower number will make a lower quality image with a smaller file size.");
    d->AddProperty(std::move(qualityProperty));
    d->AddProperty(std::make_unique<CBitFlagProperty>("Center Hot Spot", flags, kLoadCenterHotSpot, 0, 0, nullptr));
}

void CStandAloneFrame::MakeLoadSteps(const CFrameLoadStep* steps, CFrameLoadStep& chain) const {
    (steps != nullptr ? *steps : GetDefaultLoadSteps()).CopyInto(chain);
    // The plain conversion and run-length steps are taken out first, so the flags alone decide
    // what goes back: dithering picks the dithered conversion, and run-length encoding returns
    // only when its bit is set.
    chain.RemoveStep(kStepRunLengthEncode);
    chain.RemoveStep(kStepConvertDepth);
    chain.AddStep((loadFlags & kLoadDoDither) != 0 ? kStepConvertDepthDithered : kStepConvertDepth);
    if ((loadFlags & kLoadRunLengthEncode) != 0) {
        chain.AddStep(kStepRunLengthEncode);
    }
    // Hotspot centring is removed when the flag is clear, so a copied chain that already held that
    // step does not centre this frame.
    if ((loadFlags & kLoadCenterHotSpot) != 0) {
        chain.AddStep(kStepCenterHotSpot);
    } else {
        chain.RemoveStep(kStepCenterHotSpot);
    }
}

bool CStandAloneFrame::LoadFrame(const char* folder, const char* name, CFrameLoadStep* steps, bool inCacheFolder,
                                 uint32_t openFlags) {
    CFrameLoadStep chain(kStepHead);
    MakeLoadSteps(steps, chain);
    // The run-length fill threshold is saved before the load and put back after it, whatever the
    // result, so the all-copy setting reaches only this frame's encoding.
    const int threshold = GetRunLengthFillThreshold();
    if ((loadFlags & kLoadRunLengthEncode) != 0 && (loadFlags & kLoadRleAllCopy) != 0) {
        // Runs are at most 63 pixels, so no run is ever longer than 64: no fill runs.
        SetRunLengthFillThreshold(64);
    }
    const bool loaded = CFrame::LoadFrame(folder, name, &chain, inCacheFolder, openFlags);
    SetRunLengthFillThreshold(threshold);
    return loaded;
}

CAROMBLE_REGISTER_CLASS(CDIBFrame, CFrame, 1.0f)
void CDIBFrame::BuildPropertyList() {}

CDIBFrame::~CDIBFrame() {
    // The pixels of a real section belong to its GDI objects; without them the frame owns its own.
    if (bitmap != 0) {
        DetachStorage();
    }
    // Pairs with ConstructOwnProperties in the constructor.
    DestructOwnProperties();
}
