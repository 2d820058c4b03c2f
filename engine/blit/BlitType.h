// Blit types: the per-format routine tables behind every frame-to-frame draw, the blitter lookup
// with its one-entry cache, the blend factor, and the fixed set of blit-type objects.
#pragma once

#include <cstdint>
#include <memory>

class CFileBuf;
class CFrameInterface;
class CNamedValueList;
class CPalette;
class CBlitType;
struct CRect;

// A blitter: draws the source rectangle of the source frame into the destination rectangle (same
// size, already clipped) of the destination frame. Routines trust both rectangles.
using BlitterRoutine = void (*)(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                                const CRect& destinationRect, CBlitType& type);

// Frame flag bits the lookup reads.
inline constexpr uint32_t kFrameDepthMask = 0x1E0;
inline constexpr uint32_t kFrameStorageMask = 0xE;
// Storage kinds: raw pixels, banded run-length (8-bit), opaque-plus-translucent run-length.
inline constexpr int kStoragePlain = 0;
inline constexpr int kStorageBanded = 2;
inline constexpr int kStorageLayered = 4;

// One registration: a (source format, destination format) pair and its routine.
struct BlitterEntry {
    int32_t sourceBits;
    int32_t sourceStorage;
    int32_t destinationBits;
    int32_t destinationStorage;
    BlitterRoutine routine;
};

// Growable array of registrations; capacity grows to max(count + 1, capacity x 1.2).
class CBlitterEntryArray {
public:
    CBlitterEntryArray() = default;
    CBlitterEntryArray(const CBlitterEntryArray&) = delete;
    CBlitterEntryArray& operator=(const CBlitterEntryArray&) = delete;
    virtual ~CBlitterEntryArray();

    // Frees the items; count and capacity become 0.
    virtual void Clear();
    // Appends an entry and returns its index.
    virtual int Add(const BlitterEntry& entry);

    int GetCount() const { return count; }
    int GetCapacity() const { return capacity; }
    BlitterEntry& operator[](int i) { return items[i]; }
    const BlitterEntry& operator[](int i) const { return items[i]; }

private:
    std::unique_ptr<BlitterEntry[]> items;
    int count = 0;
    int capacity = 0;
};

// How a drawing call cuts its two rectangles for a type.
enum class BlitClipping {
    kOneToOne,  // both rectangles lose the same amounts
    kScaled,    // the other rectangle loses the same share of its size (types not IsUnscaled)
    kPattern,   // the source's left and top are a texture phase and its size is the destination's: a
                // destination cut moves the phase, and nothing cuts the source to the frame
};

class CBlitType {
public:
    CBlitType(const CBlitType&) = delete;
    CBlitType& operator=(const CBlitType&) = delete;
    virtual ~CBlitType() = 0;

    // Has no caller; every type answers 0.
    virtual int Reserved(int, int) { return 0; }
    // The routine for drawing source onto destination, or null when this type has none for the
    // pair. The last answer is cached by the pair's format bits.
    virtual BlitterRoutine FindBlitter(CFrameInterface& source, CFrameInterface& destination);
    // The 256 x 256 translation table of the 8-bit table blends (empty for most types).
    virtual CPalette& GetPaletteTable();
    // Writes the blend factor: 4 bytes, IEEE single, little-endian.
    virtual bool Save(CFileBuf& buffer);
    // Reads the blend factor written by Save and recomputes its byte and step; false (nothing
    // changed) when fewer than 4 bytes could be read.
    [[nodiscard]] virtual bool Load(CFileBuf& buffer);
    // False only for the scaling types.
    virtual bool IsUnscaled() const { return true; }

    // FindBlitter's cached answer, without asking the frames: true (and *routine set, maybe null)
    // when the pair of flags words has the format bits of the last pair looked up.
    bool FindCachedBlitter(uint32_t sourceFlags, uint32_t destinationFlags, BlitterRoutine* routine) const {
        if (CacheKey(sourceFlags, destinationFlags) != cacheKey) {
            return false;
        }
        *routine = cacheResult;
        return true;
    }

    // Registers routine for the pair; a pair registered before keeps its place and gets the new
    // routine.
    void RegisterBlitter(int sourceBits, int sourceStorage, int destinationBits, int destinationStorage,
                         BlitterRoutine routine);

    // Sets the blend factor, clamped to 0.0 .. 1.0 (NaN counts as 1.0); alpha byte = alpha x 255
    // rounded to nearest even, alpha step from AlphaStepTable.
    void SetAlpha(float alpha);
    float GetAlpha() const { return alpha; }
    int GetAlphaByte() const { return alphaByte; }
    int GetAlphaStep() const { return alphaStep; }

    const CBlitterEntryArray& GetEntries() const { return entries; }

    BlitClipping GetClipping() const {
        if (clipping < 0) {
            clipping = static_cast<int8_t>(FindClipping());
        }
        return static_cast<BlitClipping>(clipping);
    }

protected:
    CBlitType();
    // For the tiling and texture types, whose routines bound their own reads.
    void SetPatternClipping() {
        pattern = true;
        clipping = -1;
    }

private:
    static uint32_t CacheKey(uint32_t sourceFlags, uint32_t destinationFlags) {
        const uint32_t formatBits = kFrameDepthMask | kFrameStorageMask;
        return (destinationFlags & formatBits) | ((sourceFlags & formatBits) << 16);
    }
    BlitClipping FindClipping() const;

    std::unique_ptr<CPalette> paletteTable;
    CBlitterEntryArray entries;
    float alpha = 1.0f;
    int32_t alphaStep = 0;
    int32_t alphaByte = 255;
    uint32_t cacheKey = 0;
    BlitterRoutine cacheResult = nullptr;
    bool pattern = false;
    mutable int8_t clipping = -1;  // GetClipping's answer once asked (the type's class decides it)
};

// Cuts the destination rectangle to bounds and the source rectangle with it, as the type (null:
// the default type) needs; false when nothing remains.
bool ClipBlitDestination(const CBlitType* type, const CRect& bounds, CRect& source, CRect& destination);
// Cuts the source rectangle to the source's pixels and the destination with it; a pattern type's
// source is left whole. False when nothing remains.
bool ClipBlitSource(const CBlitType* type, const CRect& sourcePixels, CRect& source, CRect& destination);

// Draws through the type's routine for the two frames, when it has one (what CFrame::DoBlit does,
// for routines that draw in parts with another type).
void DrawWithType(CBlitType& type, CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                  const CRect& destinationRect);

// The alpha byte for a blend factor: clamped to 0.0 .. 1.0 (NaN as 1.0), x 255 in single
// precision, rounded to nearest with ties to even.
float ClampBlendFactor(float alpha);
int AlphaByteOf(float alpha);

class CBlendAmplifyLightBlit;
class CBlitAsShadowBlit;
class CPaletteBlendBlit;
class CFilteredScaleBlit;
class CDefaultBlit;
class CNormalScaleBlit;
class CScreenBrightnessBlit;
class CScreenBrightenBlit;
class CScreenDarkenBlit;
class CScreenBrightenBlitAlt;
class CScreenDarkenBlitAlt;
class CTileBlit;
class CTextureWrapBlit;
class CTextureWrapXBlit;
class CTextureWrapYBlit;
class CTransparentMaskBlit;

// The process-wide blit-type objects, created together in this order on first use and destroyed
// at exit.
struct BlitTypeObjects {
    CBlendAmplifyLightBlit* blendAmplifyLight;
    CBlitAsShadowBlit* blitAsShadow;
    CPaletteBlendBlit* blendBlackBias;
    CPaletteBlendBlit* blendTestLight;
    CFilteredScaleBlit* filteredScale;
    CDefaultBlit* defaultBlit;
    CNormalScaleBlit* normalScale;
    CScreenBrightnessBlit* screenBrightness;
    CScreenBrightenBlit* screenBrighten;
    CScreenDarkenBlit* screenDarken;
    CScreenBrightenBlitAlt* screenBrightenAlt;
    CScreenDarkenBlitAlt* screenDarkenAlt;
    CTileBlit* tile;
    CTextureWrapBlit* textureWrap;
    CTextureWrapXBlit* textureWrapX;
    CTextureWrapYBlit* textureWrapY;
    CTransparentMaskBlit* transparentMask;
};

inline constexpr int kBlitTypeCount = 17;

const BlitTypeObjects& GetBlitTypes();
// Object number id (0 to 16) in creation order, or null outside that range.
CBlitType* GetBlitTypeById(int id);
// The blit type of plain drawing: copies and depth conversions, no effect.
CBlitType& GetDefaultBlit();

// The blit types data files can choose by name: "Blend Amplify Light", "Blit As Shadow",
// "Blend Black Bias", "Blend Test Light", "Normal Scale", "Transparent Mask". A blit-type property
// stores the index of its name; each entry's value is the object's id (GetBlitTypeById).
CNamedValueList& GetBlitTypeList();
// The object named by list entry index, or null for an index outside the list.
CBlitType* GetListedBlitType(int index);
