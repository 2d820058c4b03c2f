// Frame resource lists: frames handed out by name and loaded through the frame cache on first use,
// with an optional side object file (the name with ".txt") choosing each frame's class and settings.
#pragma once

#include <cstdint>

#include "engine/graphics/FrameLoadStep.h"
#include "engine/object/ResourceList.h"

class CClassDescriptor;
class CFrame;

class CFrameResourceList : public CResourceList {
public:
    explicit CFrameResourceList(CClassDescriptor* itemClass);
    ~CFrameResourceList() override;

    // Adds the chain's steps to the list's load options (types it holds already stay as they are).
    void SetLoadOptions(const CFrameLoadStep& chain);
    // Loads the frame folder/name with the list's load options; the default chain's steps become
    // the options on the first load when none were set.
    CObject* LoadItem(const char* folder, const char* name);
    // Back to no options, as at start-up: a game run later in the same process fixes them again
    // for its own screen depth.
    void ResetLoadOptions();

    CFrame* GetFrame(int i);
    CFrame* GetFrameByName(const char* name);

    CClassDescriptor* GetItemClass() const override;
    CObject* CreateObject(const char* folder, const char* name, CObject** slot) override;
    // The entry's side object file: folder/name.txt.
    void GetEntryPath(int i, CString* path) const override;
    const char* GetFallbackExtension() const override;

    const CFrameLoadStep& GetLoadOptions() const { return loadOptions; }
    CClassDescriptor* GetDeclaredItemClass() const { return itemClass; }

private:
    CFrameLoadStep loadOptions{kStepHead};
    CClassDescriptor* itemClass;
    bool optionsSet = false;
};

// The application's "Frames" list.
CFrameResourceList& GetFrameList();
// Registers and fills "Frames" from "Resources": its TGA files, else the frame sources (or, with
// compression off, the caches) in "Cache/Resources". Returns the entry count.
int FillFrameList();

// Creates the frame folder/name (the class its side object file names, else the given class, else
// CFrame) and loads it; the object is returned whether or not its pixels loaded. A side file naming
// a class that is not a frame, or a screen, is ignored.
CObject* LoadFrameObject(const char* folder, const char* name, CFrameLoadStep* steps, bool inCacheFolder,
                         uint32_t openFlags, CClassDescriptor* itemClass);
