// Animation sequences: an ordered list of frames with a rate, their union box, render offsets, load
// flags and the blit type they are drawn with; the ".Sequence" source and per-depth cache files; the
// "Sequences" resource list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/blit/pixel/Rect.h"
#include "engine/object/Object.h"
#include "engine/object/ResourceList.h"

class CBlitType;
class CFileStream;
class CFrame;
class CFrameLoadStep;

// Load flags of a sequence.
enum SequenceFlags : uint32_t {
    kSequenceCenterHotSpot = 0x1,
    kSequenceBlendedWithBlack = 0x2,
    kSequenceCropColor0 = 0x4,
    kSequenceUse8BitAlpha = 0x8,
    kSequenceDither = 0x10,
    kSequenceLossLess = 0x20,
    kSequenceFixedWidth = 0x40,  // a font's "Fixed Width"
};

class CSequence : public CObject {
    CAROMBLE_OBJECT_CLASS(CSequence)

public:
    CSequence();
    ~CSequence() override;

    // CObject
    bool ReadCustomProperties(const char* name, const char* value, CFileStream* stream) override;
    void WriteCustomBinary(CFileStream& stream) override;
    bool ReadCustomBinary(CFileStream& stream) override;
    uint32_t GetMemorySize() override;

    // Loads the cache of the screen's depth; false (sequence empty) when it does not open or read.
    virtual bool Load(const char* folder, const char* name);
    // Moves every frame's picture dx left and dy up of its hotspot; the bounds stay.
    virtual void OffsetFrames(int dx, int dy);
    virtual CFrame* GetFrame(int i) const;
    // The frame of a free-running animation now; every sequence shows the same phase at one moment.
    virtual CFrame* GetFrameAtTime() const;
    // The frame of a playback position from 0 to 1; past either end the last frame.
    virtual CFrame* GetFrameAtPosition(float position) const;
    virtual int GetFrameCount() const { return static_cast<int>(frames.size()); }
    virtual float GetFramesPerSecond() const { return framesPerSecond; }
    // Applies the render offsets once more and recomputes the bounds (each call shifts again).
    virtual void UpdateBounds();
    // Reads "Cache/<folder>/<name>.Sequence" and writes the screen-depth cache from it; false when
    // the file does not open or does not read (then nothing is written).
    virtual bool LoadSourceFile(const char* folder, const char* name);
    virtual bool SaveSourceFile(const char* folder, const char* name, int quality, bool lossless, bool wasRLE);
    // The bytes of the source file SaveSourceFile stores, into any stream (a font puts its three
    // numbers first).
    virtual bool WriteSource(CFileStream& stream, int quality, bool lossless, bool wasRLE);

    // The frame at the tick (milliseconds, low 24 bits): the clock-free form of GetFrameAtTime.
    CFrame* GetFrameAtTick(uint32_t tick) const;

    // The blit type the index names, or null.
    CBlitType* GetBlitType() const;
    // Appends an owned frame (null allowed), centred and cropped first when asked; recomputes the bounds.
    void AddFrame(std::unique_ptr<CFrame> frame, bool crop, bool centre);
    // Deletes every frame and releases the cache block; the bounds stay.
    void Clear();
    // The chain the flags and the blit type ask for, built on the given chain or, without one, on
    // the shared default (reset to 3, 6, 7, 11, 8).
    CFrameLoadStep* BuildLoadSteps(CFrameLoadStep* steps);

    // The load of the resource lists: the cache while current, else the source, cache rebuilt.
    bool LoadWithCache(const char* folder, const char* name, const CFrameLoadStep* steps);
    // Writes the binary form whole to the path (beside, then renamed over).
    bool WriteCache(const char* path);
    // Reads "<folder>/-<name>/Properties.txt", else writes one with the defaults; fatal when neither.
    void ReadOrCreateProperties(const char* folder, const char* name);
    bool WritePackedSource(CFileStream& stream, int quality, bool lossless, bool wasRLE);
    [[nodiscard]] bool ReadPackedSource(CFileStream& stream);

    const CRect& GetSequenceBounds() const { return bounds; }
    uint32_t GetLoadFlags() const { return flags; }
    void SetLoadFlags(uint32_t value) { flags = value; }
    int32_t GetBlitTypeIndex() const { return blitTypeIndex; }
    void SetBlitTypeIndex(int32_t index);
    void SetFramesPerSecond(float rate) { framesPerSecond = rate; }
    int32_t GetRenderOffsetX() const { return renderOffsetX; }
    int32_t GetRenderOffsetY() const { return renderOffsetY; }
    void SetRenderOffsetX(int32_t x);
    void SetRenderOffsetY(int32_t y);
    uint32_t GetQuality() const { return quality; }
    bool HoldsCacheBlock() const { return cacheBlock != nullptr; }

    static constexpr CRect kEmptyBounds{99999, 999999, -999999, -999999};

protected:
    // The sequence's frames in order; entries may be null.
    std::vector<std::unique_ptr<CFrame>>& Frames() { return frames; }
    void RecomputeBounds();
    // Opens the screen-depth cache and reads it in place; shared by the font's load.
    bool LoadCache(const char* folder, const char* name);
    // Writes the cache of the screen's depth after a source read.
    void WriteScreenCache(const char* folder, const char* name);

    struct FreeBlock {
        void operator()(uint8_t* block) const;
    };

    std::vector<std::unique_ptr<CFrame>> frames;
    CRect bounds = kEmptyBounds;
    uint32_t flags = kSequenceCenterHotSpot;
    int32_t blitTypeIndex = -1;
    float framesPerSecond = 15.0f;
    uint32_t frameCount = 0;  // the count the binary form carries
    int32_t renderOffsetX = 0;
    int32_t renderOffsetY = 0;
    uint32_t quality = 65;
    std::unique_ptr<uint8_t, FreeBlock> cacheBlock;
};

// A frame's place in a ".Sequence" file's packed image.
class CFrameInfo : public CObject {
    CAROMBLE_OBJECT_CLASS(CFrameInfo)

public:
    CFrameInfo() { ConstructOwnProperties(); }
    ~CFrameInfo() override { DestructOwnProperties(); }

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

// The header object of a ".Sequence" file.
class CSequenceFrameInfoList : public CObject {
    CAROMBLE_OBJECT_CLASS(CSequenceFrameInfoList)

public:
    CSequenceFrameInfoList() { ConstructOwnProperties(); }
    ~CSequenceFrameInfoList() override { DestructOwnProperties(); }

    // Appends an owned entry (null for an absent frame).
    void Append(CFrameInfo* info);
    uint32_t GetCount() const { return infoCount; }
    CFrameInfo* GetInfo(uint32_t i) const { return i < infoCount ? infos[i] : nullptr; }

    uint8_t wasRLE = 0;
    uint32_t flags = 0;
    uint32_t blitType = 0;
    float framesPerSecond = 0.0f;

private:
    uint32_t infoCount = 0;
    uint32_t infoCapacity = 0;
    CFrameInfo** infos = nullptr;
};

// Cache paths of a sequence: "Cache/<folder>/<name>.seq" for 8 bits, "-<name>.seq16" (".seq16"
// without compression), "-<name>.seq24", "-<name>.seq32"; empty for other depths. The depth is the
// chain's target depth, else the screen's.
void GetSequenceCachePath(CString* path, const char* folder, const char* name, const CFrameLoadStep* steps);
// The extension the sequence and font lists search the cache folder for: "SEQUENCE" while frame
// compression is on, else the cache extension of the screen's depth (null for other depths).
const char* GetSequenceCacheExtension();
// The sequence chain: 3, 6, 7, 11, 8, refilled on every call.
CFrameLoadStep& GetDefaultSequenceLoadSteps();

// The "Sequences" list: sequences by name, loaded through their caches on first use.
class CSequenceResourceList : public CResourceList {
public:
    CSequenceResourceList();
    ~CSequenceResourceList() override;

    CSequence* GetSequence(int i) { return static_cast<CSequence*>(GetByIndex(i)); }
    CSequence* GetSequenceByName(const char* name) { return static_cast<CSequence*>(GetByName(name)); }

    CClassDescriptor* GetItemClass() const override;
    CObject* CreateObject(const char* folder, const char* name, CObject** slot) override;
    // "<folder>/-<name>/Properties.txt".
    void GetEntryPath(int i, CString* path) const override;
    const char* GetFallbackExtension() const override { return GetSequenceCacheExtension(); }
    // Deletes the entries and forgets the step chain, which the next fill takes anew.
    void Clear() override;

private:
    std::unique_ptr<CFrameLoadStep> steps;
};

CSequenceResourceList& GetSequenceList();
// Registers and fills "Sequences" from "Resources"; returns the entry count.
int FillSequenceList();
