// Frame cache files and the frame loader: a frame is read from its per-depth cache while that is
// current, otherwise built from its ".Frame" source through the load steps and cached again.
#include <memory>

#include "engine/graphics/FrameCache.h"

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/core/FileUtilities.h"
#include "engine/core/String.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/ScreenFrame.h"

namespace {

bool g_frameCompression = true;
uint32_t g_cacheWrites = 0;

constexpr uint8_t kCacheMarker = '1';

int TargetDepthOf(const CFrameLoadStep* steps) {
    return steps != nullptr ? steps->GetTargetDepth() : GetScreenBitDepth();
}

// The record goes to memory first, then replaces the cache file whole (written beside and renamed),
// so a cache is never left half written and is stamped only once it holds the frame.
bool WriteCacheFile(CFrame& frame, const char* path, uint32_t openFlags) {
    CFileStream memory;
    memory.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    frame.WriteCacheRecord(memory);
    const auto size = static_cast<uint32_t>(memory.GetSize());
    const uint8_t* bytes = static_cast<CMemoryFileBuf*>(memory.GetBuffer())->GetData();
    if (!ReplaceDataFile(path, bytes, size, openFlags | kOpenCreateFolders)) {
        return false;
    }
    ++g_cacheWrites;
    return true;
}

}  // namespace

void SetFrameCompression(bool on) { g_frameCompression = on; }
bool GetFrameCompression() { return g_frameCompression; }
uint32_t GetFrameCacheWriteCount() { return g_cacheWrites; }

const char* GetFrameCacheExtension() {
    if (g_frameCompression) {
        return "FRAME";
    }
    switch (GetScreenBitDepth()) {
        case 8: return "frm";
        case 16: return "frm16";
        case 24: return "frm24";
        case 32: return "frm32";
        default: return nullptr;
    }
}

bool CFrame::GetCachePath(CString* path, const char* folder, const char* name, const CFrameLoadStep* steps,
                          bool inCacheFolder) {
    CString base;
    if (inCacheFolder) {
        base.Format("%s/%s", GetCacheFolderName(), folder);
    } else {
        base = folder;
    }
    const int depth = TargetDepthOf(steps);
    switch (depth) {
        case 8: path->Format("%s/%s.frm", base.GetText(), name); break;
        case 16: path->Format(g_frameCompression ? "%s/-%s.frm16" : "%s/%s.frm16", base.GetText(), name); break;
        case 24: path->SetCompanionPath(base.GetText(), name, ".frm24"); break;
        case 32: path->SetCompanionPath(base.GetText(), name, ".frm32"); break;
        default: path->Empty(); break;
    }
    return depth != 32;
}

bool CFrame::LoadFrame(const char* folder, const char* name, CFrameLoadStep* steps, bool inCacheFolder,
                       uint32_t openFlags) {
    DropPalette();
    FreeStorage();
    CString cache;
    (void)GetCachePath(&cache, folder, name, steps, inCacheFolder);
    CString source;
    source.Format("%s/%s/%s.Frame", GetCacheFolderName(), folder, name);
    const uint64_t sourceTime = GetDataFileTime(source.GetText(), 0, kFileTimeLastWrite);
    const bool stale = g_frameCompression && sourceTime != GetDataFileTime(cache.GetText(), 0, kFileTimeLastWrite);

    if (!stale && cache.IsNotEmpty()) {
        CFileStream stream;
        if (stream.Open(cache.GetText(), openFlags | kOpenRead)) {
            uint8_t marker = 0;
            const bool hasMarker = stream.Read(&marker, 1) == 1;
            if (hasMarker && marker != kCacheMarker) {
                // A cache of another version is not ours to replace.
                return false;
            }
            if (hasMarker && stream.Seek(0) && ReadCacheRecord(stream)) {
                return true;
            }
            // A damaged cache is rebuilt from its source, like a stale one.
            DropPalette();
            FreeStorage();
        }
    }

    const bool loaded = LoadSourceFrame(folder, name);
    if (!loaded) {
        return false;
    }
    const int depth = TargetDepthOf(steps);
    CFrameLoadStep chain(kStepHead);
    const bool dither = steps != nullptr && steps->Dithers();
    chain.AddStep(dither ? kStepConvertDepthDithered : kStepConvertDepth);
    if (auto* convert = dynamic_cast<CFrameConvertDepthStep*>(chain.FindStep(kStepConvertDepth))) {
        convert->SetDepth(depth);
    }
    if (steps != nullptr && (steps->HasStep(kStepRunLengthEncode) || steps->HasStep(kStepRunLengthLayered))) {
        chain.AddStep(kStepRunLengthEncode);
    }
    chain.ApplyAll(*this);
    if (cache.IsNotEmpty() && WriteCacheFile(*this, cache.GetText(), openFlags)) {
        SetDataFileTime(cache.GetText(), sourceTime, 0, kSetLastWriteTime);
    }
    return true;
}
