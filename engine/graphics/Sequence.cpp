// Animation sequences: frames, queries by time and position, offsets, bounds and load steps.
#include "engine/graphics/Sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/blit/BlitType.h"
#include "engine/core/FileStream.h"
#include "engine/core/String.h"
#include "engine/core/SystemHelpers.h"
#include "engine/core/ValueNameList.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/ScalarProperties.h"

namespace {

// A float index as an unsigned 32-bit number, through a 64-bit integer so that negative values
// wrap as they would in 32-bit arithmetic; values no integer holds read as the largest index.
uint32_t ToUnsignedIndex(float value) {
    // NaN fails both comparisons and lands here with anything beyond the 64-bit range, so it reads
    // as UINT32_MAX.
    if (!(value > -9.0e18f && value < 9.0e18f)) {
        return UINT32_MAX;
    }
    // Truncates toward zero through int64, then keeps the low 32 bits: -1.0f becomes 4294967295
    // and 2.9f becomes 2.
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

// Gives -1 when the list has no entry of that name.
int BlitTypeNamed(const char* name) { return GetBlitTypeList().Find(name, -1); }

// The void pointer is cast to CObject first and only then down to CSequence, so the pointer is
// adjusted for where the CObject base lies inside CSequence.
void SetRenderX(void* object, int32_t x) {
    static_cast<CSequence*>(static_cast<CObject*>(object))->SetRenderOffsetX(x);
}
void SetRenderY(void* object, int32_t y) {
    static_cast<CSequence*>(static_cast<CObject*>(object))->SetRenderOffsetY(y);
}
void SetBlitIndex(void* object, int32_t i) {
    static_cast<CSequence*>(static_cast<CObject*>(object))->SetBlitTypeIndex(i);
}

// The blit type by name; an index that names no entry is stored as the empty name and reads back as none.
class CBlitTypeNameProperty : public CListEnumProperty {
public:
    using CListEnumProperty::CListEnumProperty;
    CPropertyDescriptor* Clone() const override { return new CBlitTypeNameProperty(*this); }
    bool ReadBinary(void* object, CFileStream& stream) const override {
        CString name;
        if (!stream.ReadString(&name)) {
            return false;
        }
        // An empty name stores -1. Any other name is looked up with FindOrFail and -1 as its
        // fallback. The method fails only when no string can be read.
        FieldIn<int32_t>(object) = name.IsEmpty() ? -1 : list->FindOrFail(name.GetText(), -1);
        return true;
    }

private:
    // Kept private so that copies are made only through Clone.
    CBlitTypeNameProperty(const CBlitTypeNameProperty&) = default;
};

}  // namespace

CAROMBLE_REGISTER_CLASS(CSequence, CObject, 119.0f)

void CSequence::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(std::make_unique<CUIntProperty>("", FieldOf(&CSequence::frameCount), 0, 0, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CFloatProperty>("Image/Frames Per Second", FieldOf(&CSequence::framesPerSecond), 0,
                                                    15.0f, nullptr, 0.0f, 0.0f, 1.0f));
    // The default blit type is given by name, and the property stores the index of that name in
    // the blit type list in blitTypeIndex.
    d->AddProperty(std::make_unique<CBlitTypeNameProperty>("Render/Blit Type", FieldOf(&CSequence::blitTypeIndex),
                                                           &GetBlitTypeList(), 0, "Transparent Mask", &SetBlitIndex,
                                                           0));
    d->AddProperty(
        std::make_unique<CIntProperty>("Render/X Offset", FieldOf(&CSequence::renderOffsetX), 0, 0, &SetRenderX, 0, 0));
    d->AddProperty(
        std::make_unique<CIntProperty>("Render/Y Offset", FieldOf(&CSequence::renderOffsetY), 0, 0, &SetRenderY, 0, 0));
    // Every flag property below writes its own bit of the one flags field.
    const auto f = FieldOf(&CSequence::flags);
    d->AddProperty(
        std::make_unique<CBitFlagProperty>("Load/Center Hot Spot", f, kSequenceCenterHotSpot, 0, 1, nullptr));
    d->AddProperty(
        std::make_unique<CBitFlagProperty>("Load/Blended With Black", f, kSequenceBlendedWithBlack, 0, 1, nullptr));
    d->AddProperty(std::make_unique<CBitFlagProperty>("Load/Crop Clor 0", f, kSequenceCropColor0, 0, 1, nullptr));
    d->AddProperty(std::make_unique<CBitFlagProperty>("Load/Use 8 Bit Alpha", f, kSequenceUse8BitAlpha, 0, 0, nullptr));
    d->AddProperty(std::make_unique<CBitFlagProperty>("Load/Do Dither", f, kSequenceDither, 0, 1, nullptr));
    auto lossless = std::make_unique<CBitFlagProperty>("Image/Loss Less", f, kSequenceLossLess, 0, 0, nullptr);
    lossless->SetDescription(
        "This controls if the image is saved with lossy or loss less   compression.  Lossy compression makes a lower "
        "quality image and a smaller file size, Loss Less is perfect quality but a   larger file size.");
    d->AddProperty(std::move(lossless));
    auto quality =
        std::make_unique<CUIntProperty>("Image/Quality", FieldOf(&CSequence::quality), 0, 65, nullptr, 0, 100);
    quality->SetDescription(
        "This controls the quality of the lossy compression.  A higher number makes a higher quality image with a "
        "larger file size.  A lower number will make a lower quality image with a smaller file size.");
    d->AddProperty(std::move(quality));
}

// The cache block is released with std::free, so it has to come from the malloc family of
// allocators.
void CSequence::FreeBlock::operator()(uint8_t* block) const { std::free(block); }

CSequence::CSequence() {
    ConstructOwnProperties();
    // Only the centred hot spot is on at start. The blit type index stays -1 until a property or a
    // custom key sets it.
    flags = kSequenceCenterHotSpot;
    blitTypeIndex = -1;
}

CSequence::~CSequence() {
    // Clear runs before the properties are destroyed, so frames whose pixels lie in the cache
    // block are detached before that block is freed.
    Clear();
    DestructOwnProperties();
}

bool CSequence::ReadCustomProperties(const char* name, const char* value, CFileStream* stream) {
    // The key is compared without regard to case. It is always consumed here. A nonzero value
    // switches the blit type to "Blend Black Bias", and zero leaves it unchanged.
    if (CString("Load Black Bias").CompareNoCase(name) == 0) {
        if (ParseInt32(value) != 0) {
            blitTypeIndex = BlitTypeNamed("Blend Black Bias");
        }
        return true;
    }
    return CObject::ReadCustomProperties(name, value, stream);
}

uint32_t CSequence::GetMemorySize() {
    // Adds 4 bytes for each frame slot, null or not, plus each frame's own size. For example, two
    // frames of 100 bytes give the object size plus 208.
    uint32_t size = GetClassDescriptor()->GetObjectSize();
    for (const auto& frame : frames) {
        size += 4 + (frame != nullptr ? frame->GetMemorySize() : 0);
    }
    return size;
}

CFrame* CSequence::GetFrame(int i) const {
    return i >= 0 && static_cast<size_t>(i) < frames.size() ? frames[static_cast<size_t>(i)].get() : nullptr;
}

CFrame* CSequence::GetFrameAtTick(uint32_t tick) const {
    if (frames.empty()) {
        return nullptr;
    }
    // Only the low 24 bits of the tick count are used, so the animation jumps when the count
    // wraps. At 15 fps a tick of 1000 gives v = 15, which picks frame 3 of a 4-frame sequence.
    const float v = static_cast<float>(tick & 0xFFFFFF) * framesPerSecond * 0.001f;
    const uint32_t index = ToUnsignedIndex(std::nearbyint(v)) % static_cast<uint32_t>(frames.size());
    return GetFrame(static_cast<int>(index));
}

CFrame* CSequence::GetFrameAtTime() const { return GetFrameAtTick(GetTickCount24()); }

CFrame* CSequence::GetFrameAtPosition(float position) const {
    const auto n = static_cast<uint32_t>(frames.size());
    if (n == 0) {
        return nullptr;
    }
    // With 4 frames, a position of 0.5 gives 2, and 1.0 gives 4, which is clamped to 3. A position
    // below -1/n wraps to a huge index and is also clamped to the last frame.
    uint32_t index = ToUnsignedIndex(std::trunc(static_cast<float>(n) * position));
    if (index >= n) {
        index = n - 1;
    }
    return GetFrame(static_cast<int>(index));
}

CBlitType* CSequence::GetBlitType() const { return GetListedBlitType(blitTypeIndex); }

void CSequence::RecomputeBounds() {
    // Null frames are skipped. With no non-null frames the bounds stay at kEmptyBounds.
    bounds = kEmptyBounds;
    for (const auto& frame : frames) {
        if (frame == nullptr) {
            continue;
        }
        CRect r;
        frame->GetBounds(&r);
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
}

void CSequence::AddFrame(std::unique_ptr<CFrame> frame, bool crop, bool centre) {
    // Load steps run only for a non-null frame when centring or cropping is asked for. A null
    // frame is still appended and counted.
    if (frame != nullptr && (centre || crop)) {
        CFrameLoadStep chain(kStepHead);
        if (centre) {
            chain.AddStep(kStepCenterHotSpot);
        }
        if (crop) {
            chain.AddStep(kStepCropToVisible);
        }
        chain.ApplyAll(*frame);
    }
    frames.push_back(std::move(frame));
    // Keeps frameCount equal to the number of frame slots.
    frameCount = static_cast<uint32_t>(frames.size());
    RecomputeBounds();
}

void CSequence::Clear() {
    if (cacheBlock != nullptr) {
        // The frames' pixels lie in the block: they must not free them.
        for (auto& frame : frames) {
            if (frame != nullptr) {
                frame->DetachStorage();
            }
        }
    }
    // Frames are released before the block their pixels may point into.
    frames.clear();
    cacheBlock.reset();
    frameCount = 0;
}

void CSequence::OffsetFrames(int dx, int dy) {
    if (dx == 0 && dy == 0) {
        return;
    }
    for (auto& frame : frames) {
        if (frame != nullptr) {
            // Frames move opposite to the render offset. A render offset of (3, 0) moves each
            // frame's offset by (-3, 0).
            frame->MoveOffset(-dx, -dy);
        }
    }
}

void CSequence::UpdateBounds() {
    // Applies the current render offset once. Calling this again would shift the frames a second
    // time.
    OffsetFrames(renderOffsetX, renderOffsetY);
    RecomputeBounds();
}

void CSequence::SetRenderOffsetX(int32_t x) {
    // Undoes the old offset before applying the new one. Going from 3 to 5 moves frames by +3 and
    // then by -5, a net change of -2.
    OffsetFrames(-renderOffsetX, -renderOffsetY);
    renderOffsetX = x;
    OffsetFrames(renderOffsetX, renderOffsetY);
    RecomputeBounds();
}

void CSequence::SetRenderOffsetY(int32_t y) {
    OffsetFrames(-renderOffsetX, -renderOffsetY);
    renderOffsetY = y;
    OffsetFrames(renderOffsetX, renderOffsetY);
    RecomputeBounds();
}

void CSequence::SetBlitTypeIndex(int32_t index) {
    if (index != blitTypeIndex) {
        blitTypeIndex = index;
    }
}

CFrameLoadStep* CSequence::BuildLoadSteps(CFrameLoadStep* steps) {
    // The given chain is edited in place. Without one, the shared default chain is used; it is
    // rebuilt on each call to GetDefaultSequenceLoadSteps.
    CFrameLoadStep* chain = steps;
    if (chain == nullptr) {
        chain = &GetDefaultSequenceLoadSteps();
    }
    if ((flags & kSequenceDither) != 0) {
        chain->RemoveStep(kStepConvertDepth);
        chain->AddStep(kStepConvertDepthDithered);
    }
    if ((flags & kSequenceUse8BitAlpha) != 0) {
        // With 8-bit alpha, layered run-length encoding replaces the plain one, and the low-alpha
        // clearing step, when present, gets threshold 3.
        chain->RemoveStep(kStepRunLengthEncode);
        chain->AddStep(kStepRunLengthLayered);
        if (CFrameLoadStep* clear = chain->FindStep(kStepClearLowAlpha)) {
            clear->SetThreshold(3);
        }
    }
    if ((flags & kSequenceCenterHotSpot) != 0) {
        chain->AddStep(kStepCenterHotSpot);
    }
    // Unblending from black stays only for sequences flagged as blended with black.
    if ((flags & kSequenceBlendedWithBlack) == 0) {
        chain->RemoveStep(kStepUnblendFromBlack);
    }
    // The >= 0 test keeps a -1 index from matching when the name is missing from the list. Both
    // blend types drop unblending whatever the flag says and add their own transparency step.
    if (blitTypeIndex >= 0 && blitTypeIndex == BlitTypeNamed("Blend Black Bias")) {
        chain->RemoveStep(kStepUnblendFromBlack);
        chain->AddStep(kStepDarkToTransparent);
    }
    if (blitTypeIndex >= 0 && blitTypeIndex == BlitTypeNamed("Blend Amplify Light")) {
        chain->RemoveStep(kStepUnblendFromBlack);
        chain->AddStep(kStepBlackToTransparent);
    }
    // Cropping stays only when the Crop Color 0 flag is set.
    if ((flags & kSequenceCropColor0) == 0) {
        chain->RemoveStep(kStepCropToVisible);
    }
    return chain;
}

CFrameLoadStep& GetDefaultSequenceLoadSteps() {
    // The one static chain is cleared and refilled on every call. A chain returned earlier, and
    // any edits made to it, are reset by the next call.
    static CFrameLoadStep chain(kStepHead);
    chain.Clear();
    for (int32_t type :
         {kStepClearLowAlpha, kStepCropToVisible, kStepUnblendFromBlack, kStepConvertDepth, kStepRunLengthEncode}) {
        chain.AddStep(type);
    }
    return chain;
}

// ---- The header object of a source file ---------------------------------------------------------

CAROMBLE_REGISTER_CLASS(CFrameInfo, CObject, 3.0f)

void CFrameInfo::BuildPropertyList() {
    // Each property maps one integer field of the header: the four edges and the upper-left
    // offset.
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(std::make_unique<CIntProperty>("Left", FieldOf(&CFrameInfo::left), 0, 0, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CIntProperty>("Top", FieldOf(&CFrameInfo::top), 0, 0, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CIntProperty>("Right", FieldOf(&CFrameInfo::right), 0, 0, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CIntProperty>("Bottom", FieldOf(&CFrameInfo::bottom), 0, 0, nullptr, 0, 0));
    d->AddProperty(
        std::make_unique<CIntProperty>("UpperLeftXOffset", FieldOf(&CFrameInfo::offsetX), 0, 0, nullptr, 0, 0));
    d->AddProperty(
        std::make_unique<CIntProperty>("UpperLeftYOffset", FieldOf(&CFrameInfo::offsetY), 0, 0, nullptr, 0, 0));
}
