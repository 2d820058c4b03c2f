// Blit types, the blitter lookup and the process-wide blit-type objects.
#include "engine/blit/BlitType.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/blit/BlendAmplifyLightBlit.h"
#include "engine/blit/BlitAsShadowBlit.h"
#include "engine/blit/DefaultBlit.h"
#include "engine/blit/PaletteBlendBlit.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/ScaleBlit.h"
#include "engine/blit/ScreenBrightnessBlit.h"
#include "engine/blit/TileBlit.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/blit/pixel/Rect.h"
#include "engine/core/FileBuf.h"
#include "engine/core/ValueNameList.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Palette.h"

CBlitterEntryArray::~CBlitterEntryArray() = default;

void CBlitterEntryArray::Clear() {
    items.reset();
    count = 0;
    capacity = 0;
}

// Capacity grows 0, 1, 2, 3, 4, 5, 6, then 6 to 7 and 10 to 12. While capacity x 1.2 truncates to
// no more than count, it grows by one entry at a time.
int CBlitterEntryArray::Add(const BlitterEntry& entry) {
    if (count + 1 > capacity) {
        const int newCapacity = std::max(count + 1, static_cast<int>(static_cast<float>(capacity) * 1.2f));
        auto bigger = std::make_unique<BlitterEntry[]>(static_cast<size_t>(newCapacity));
        // The entries are copied across one by one into the new block. The old block is freed when
        // items is replaced.
        for (int i = 0; i < count; ++i) {
            bigger[i] = items[i];
        }
        items = std::move(bigger);
        capacity = newCapacity;
    }
    items[count] = entry;
    // Returns the index the entry was given, which is the count before the increment.
    return count++;
}

float ClampBlendFactor(float alpha) {
    // A factor outside 0..1 would index past the alpha tables; NaN is taken as the opaque default.
    if (std::isnan(alpha)) {
        return 1.0f;
    }
    return std::fmin(std::fmax(alpha, 0.0f), 1.0f);
}

int AlphaByteOf(float alpha) {
    const float scaled = ClampBlendFactor(alpha) * 255.0f;
    // Uses the current rounding mode, which by default rounds to nearest with ties to even. A
    // factor of 0.5 gives 127.5, and that becomes 128.
    return static_cast<int>(std::nearbyint(scaled));
}

// Every type owns a palette table, even one that never fills it.
CBlitType::CBlitType() : paletteTable(std::make_unique<CPalette>()) {}

CBlitType::~CBlitType() { entries.Clear(); }

BlitterRoutine CBlitType::FindBlitter(CFrameInterface& source, CFrameInterface& destination) {
    // The key keeps only the depth and storage bits of the two flags words, so frames that differ
    // only in other flags share one answer.
    const uint32_t key = CacheKey(source.GetFlags(), destination.GetFlags());
    // A hit returns without asking either frame for its depth.
    if (key == cacheKey) {
        return cacheResult;
    }
    const int sourceBits = source.GetBitsPerPixel();
    const int sourceStorage = static_cast<int>(source.GetFlags() & kFrameStorageMask);
    const int destinationBits = destination.GetBitsPerPixel();
    const int destinationStorage = static_cast<int>(destination.GetFlags() & kFrameStorageMask);
    BlitterRoutine found = nullptr;
    // The first registration that matches wins. RegisterBlitter keeps at most one entry for each
    // pair.
    for (int i = 0; i < entries.GetCount(); ++i) {
        const BlitterEntry& e = entries[i];
        if (e.sourceBits == sourceBits && e.sourceStorage == sourceStorage && e.destinationBits == destinationBits &&
            e.destinationStorage == destinationStorage) {
            found = e.routine;
            break;
        }
    }
    // Misses are cached too. A pair with no routine is then answered null without a search until a
    // different pair is looked up.
    cacheKey = key;
    cacheResult = found;
    return found;
}

CPalette& CBlitType::GetPaletteTable() { return *paletteTable; }

bool CBlitType::Save(CFileBuf& buffer) {
    uint8_t bytes[4];
    std::memcpy(bytes, &alpha, sizeof bytes);
    // True only when all four bytes were written.
    return buffer.Write(bytes, sizeof bytes) == sizeof bytes;
}

bool CBlitType::Load(CFileBuf& buffer) {
    uint8_t bytes[4];
    if (buffer.Read(bytes, sizeof bytes) != sizeof bytes) {
        return false;
    }
    float stored;
    std::memcpy(&stored, bytes, sizeof stored);
    // SetAlpha clamps the stored value, so an out-of-range factor loads clamped and NaN loads as
    // 1.0.
    SetAlpha(stored);
    return true;
}

void CBlitType::RegisterBlitter(int sourceBits, int sourceStorage, int destinationBits, int destinationStorage,
                                BlitterRoutine routine) {
    for (int i = 0; i < entries.GetCount(); ++i) {
        BlitterEntry& e = entries[i];
        if (e.sourceBits == sourceBits && e.sourceStorage == sourceStorage && e.destinationBits == destinationBits &&
            e.destinationStorage == destinationStorage) {
            // The entry is replaced in place, so a pair registered again keeps its position in the
            // search order.
            e.routine = routine;
            return;
        }
    }
    entries.Add({sourceBits, sourceStorage, destinationBits, destinationStorage, routine});
}

void CBlitType::SetAlpha(float value) {
    // The clamp comes first, so the byte lies in 0 to 255 and is a valid index into the step
    // table.
    alpha = ClampBlendFactor(value);
    alphaByte = AlphaByteOf(alpha);
    alphaStep = AlphaStepTable[alphaByte];
}

BlitClipping CBlitType::FindClipping() const {
    // This is checked before pattern, so a scaling type clips as scaled even if it also set
    // pattern clipping.
    if (!IsUnscaled()) {
        return BlitClipping::kScaled;
    }
    return pattern ? BlitClipping::kPattern : BlitClipping::kOneToOne;
}

bool ClipBlitDestination(const CBlitType* type, const CRect& bounds, CRect& source, CRect& destination) {
    if (type != nullptr && type->GetClipping() == BlitClipping::kScaled) {
        return ClipScaledDestination(bounds, source, destination);
    }
    // A null type clips one-to-one here.
    return ClipBlitRects(bounds, source, destination);
}

bool ClipBlitSource(const CBlitType* type, const CRect& sourcePixels, CRect& source, CRect& destination) {
    const BlitClipping clipping = type != nullptr ? type->GetClipping() : BlitClipping::kOneToOne;
    if (clipping == BlitClipping::kPattern) {
        // A pattern source may start outside the frame because it is only a phase, so only
        // emptiness is checked.
        return !source.IsEmpty() && !destination.IsEmpty();
    }
    if (clipping == BlitClipping::kScaled) {
        return ClipScaledSource(sourcePixels, source, destination);
    }
    // ClipBlitRects cuts its third rectangle to the bounds and its second along with it. For that
    // reason source and destination swap places compared with ClipBlitDestination.
    return ClipBlitRects(sourcePixels, destination, source);
}

void DrawWithType(CBlitType& type, CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                  const CRect& destinationRect) {
    // When the type has no routine for the pair, nothing is drawn and no error is reported.
    if (BlitterRoutine routine = type.FindBlitter(source, destination); routine != nullptr) {
        routine(source, sourceRect, destination, destinationRect, type);
    }
}

namespace {

// Owns the objects; they are made in one place so that their order does not depend on the order
// in which translation units are initialised.
struct BlitTypeStore {
    BlitTypeObjects objects{};
    CBlitType* byId[kBlitTypeCount] = {};
    std::unique_ptr<CNamedValueList> list;

    BlitTypeStore() {
        // The step table must be ready before any SetAlpha, whichever code asks first.
        if (AlphaStepTable[128] == 0) {
            BuildAlphaTables();
        }
        list = std::make_unique<CNamedValueList>();
        int id = 0;
        // Gives ids in call order and adds a name only where one is given. List positions and ids
        // therefore differ: "Normal Scale" is id 6 but the fifth name added.
        const auto keep = [&](auto* object, const char* name) {
            byId[id] = object;
            if (name != nullptr) {
                list->Add(CString(name), id);
            }
            ++id;
            return object;
        };
        // This creation order fixes each object's id, which is the value that named list entries
        // store. Reordering these lines changes what stored ids mean.
        objects.blendAmplifyLight = keep(new CBlendAmplifyLightBlit(), "Blend Amplify Light");
        objects.blitAsShadow = keep(new CBlitAsShadowBlit(), "Blit As Shadow");
        // Two separate objects of one class, each with its own table, registrations and factor.
        objects.blendBlackBias = keep(new CPaletteBlendBlit(), "Blend Black Bias");
        objects.blendTestLight = keep(new CPaletteBlendBlit(), "Blend Test Light");
        objects.filteredScale = keep(new CFilteredScaleBlit(), nullptr);
        objects.defaultBlit = keep(new CDefaultBlit(), nullptr);
        objects.normalScale = keep(new CNormalScaleBlit(), "Normal Scale");
        objects.screenBrightness = keep(new CScreenBrightnessBlit(), nullptr);
        objects.screenBrighten = keep(new CScreenBrightenBlit(), nullptr);
        objects.screenDarken = keep(new CScreenDarkenBlit(), nullptr);
        objects.screenBrightenAlt = keep(new CScreenBrightenBlitAlt(), nullptr);
        objects.screenDarkenAlt = keep(new CScreenDarkenBlitAlt(), nullptr);
        objects.tile = keep(new CTileBlit(), nullptr);
        objects.textureWrap = keep(new CTextureWrapBlit(), nullptr);
        objects.textureWrapX = keep(new CTextureWrapXBlit(), nullptr);
        objects.textureWrapY = keep(new CTextureWrapYBlit(), nullptr);
        // This is the seventeenth object. keep writes byId[id] without a bound check, so adding an
        // object needs kBlitTypeCount raised to match.
        objects.transparentMask = keep(new CTransparentMaskBlit(), "Transparent Mask");
    }

    BlitTypeStore(const BlitTypeStore&) = delete;
    BlitTypeStore& operator=(const BlitTypeStore&) = delete;

    ~BlitTypeStore() {
        // The name list goes first, then the objects are deleted in reverse order of creation.
        list.reset();
        for (int i = kBlitTypeCount - 1; i >= 0; --i) {
            delete byId[i];
        }
    }
};

BlitTypeStore& Store() {
    // Built on the first call from any accessor, and destroyed at program exit.
    static BlitTypeStore store;
    return store;
}

}  // namespace

const BlitTypeObjects& GetBlitTypes() { return Store().objects; }

CBlitType* GetBlitTypeById(int id) {
    if (id < 0 || id >= kBlitTypeCount) {
        return nullptr;
    }
    return Store().byId[id];
}

CBlitType& GetDefaultBlit() { return *Store().objects.defaultBlit; }

CNamedValueList& GetBlitTypeList() { return *Store().list; }

CBlitType* GetListedBlitType(int index) {
    CNamedValueList& list = GetBlitTypeList();
    if (index < 0 || index >= list.GetCount()) {
        return nullptr;
    }
    // Turns the list position into the object's id before looking it up.
    return GetBlitTypeById(list.GetValue(index));
}
