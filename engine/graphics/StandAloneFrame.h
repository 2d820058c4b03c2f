// Frames that carry their own load settings (stand-alone frames, named by side object files) and
// DIB frames, whose pixels would belong to GDI objects the engine never creates.
#pragma once

#include <cstdint>

#include "engine/graphics/Frame.h"

// Bits of a stand-alone frame's load flags.
enum StandAloneLoadFlags : uint32_t {
    kLoadLossLess = 0x01,
    kLoadRunLengthEncode = 0x02,
    kLoadCropColor0 = 0x04,
    kLoadDoDither = 0x08,
    kLoadRleAllCopy = 0x10,
    kLoadCenterHotSpot = 0x20,
};

class CStandAloneFrame : public CFrame {
    CAROMBLE_OBJECT_CLASS(CStandAloneFrame)

public:
    CStandAloneFrame() { ConstructOwnProperties(); }
    ~CStandAloneFrame() override { DestructOwnProperties(); }

    // Loads with a copy of the given steps (or the default chain) adjusted to the frame's settings:
    // dithered or plain conversion, run-length encoding with or without fill runs, hotspot centring.
    bool LoadFrame(const char* folder, const char* name, CFrameLoadStep* steps, bool inCacheFolder,
                   uint32_t openFlags) override;

    // The chain a load runs: a copy of the given steps (or the default chain) with the frame's
    // conversion, run-length and hotspot settings applied.
    void MakeLoadSteps(const CFrameLoadStep* steps, CFrameLoadStep& chain) const;

    uint32_t GetLoadFlags() const { return loadFlags; }
    uint32_t GetQuality() const { return quality; }

private:
    uint32_t loadFlags = 0;
    uint32_t quality = 0;
};

class CDIBFrame : public CFrame {
    CAROMBLE_OBJECT_CLASS(CDIBFrame)

public:
    CDIBFrame() { ConstructOwnProperties(); }
    ~CDIBFrame() override;

private:
    // Handles of the GDI section and its device context; the engine never makes them.
    intptr_t bitmap = 0;
    intptr_t deviceContext = 0;
};
