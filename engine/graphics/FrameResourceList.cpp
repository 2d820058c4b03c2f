// Frame resource lists, the "Frames" list and loading a frame object with its side object file.
#include "engine/graphics/FrameResourceList.h"

#include "engine/core/FileUtilities.h"
#include "engine/core/String.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameCache.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/graphics/StandAloneFrame.h"
#include "engine/object/ClassDescriptor.h"
#include "engine/object/ObjectFile.h"

namespace {

// A frame and nothing that owns the display.
bool IsLoadableFrame(const CObject* object) {
    return object != nullptr && object->IsKindOf(CFrame::GetStaticClassDescriptor()) &&
           !object->IsKindOf(CScreenFrame::GetStaticClassDescriptor());
}

}  // namespace

// Entries are looked up by the TGA extension; the declared class is kept only for
// GetDeclaredItemClass, while GetItemClass always reports CFrame.
CFrameResourceList::CFrameResourceList(CClassDescriptor* declaredClass)
    : CResourceList("TGA", nullptr), itemClass(declaredClass) {}

CFrameResourceList::~CFrameResourceList() {
    loadOptions.Clear();
    Clear();
}

// Setting the flag stops LoadItem from merging the default steps in on a later load.
void CFrameResourceList::SetLoadOptions(const CFrameLoadStep& chain) {
    chain.CopyInto(loadOptions);
    optionsSet = true;
}

// With the flag cleared, the next LoadItem copies the default steps into the options again.
void CFrameResourceList::ResetLoadOptions() {
    loadOptions.Clear();
    optionsSet = false;
}

CObject* CFrameResourceList::LoadItem(const char* folder, const char* name) {
    if (!optionsSet) {
        SetLoadOptions(GetDefaultLoadSteps());
    }
    // Each load works on a fresh chain that holds copies of the options' steps, since
    // LoadFrameObject takes the chain as a non-const pointer.
    CFrameLoadStep chain(kStepHead);
    loadOptions.CopyInto(chain);
    // No class is passed, so a frame without a side file is made as CFrame rather than the list's
    // declared class.
    return LoadFrameObject(folder, name, &chain, true, 0, nullptr);
}

CFrame* CFrameResourceList::GetFrame(int i) { return static_cast<CFrame*>(GetByIndex(i)); }

CFrame* CFrameResourceList::GetFrameByName(const char* name) { return static_cast<CFrame*>(GetByName(name)); }

CClassDescriptor* CFrameResourceList::GetItemClass() const { return CFrame::GetStaticClassDescriptor(); }

CObject* CFrameResourceList::CreateObject(const char* folder, const char* name, CObject**) {
    return LoadItem(folder, name);
}

// An index with no entry joins an empty name to the folder before ".txt" is appended.
void CFrameResourceList::GetEntryPath(int i, CString* path) const {
    const CResourceListEntry* entry = GetEntry(i);
    JoinPath(path, GetFolderName(), entry != nullptr ? entry->name : "");
    *path += ".txt";
}

const char* CFrameResourceList::GetFallbackExtension() const { return GetFrameCacheExtension(); }

CFrameResourceList& GetFrameList() {
    static CFrameResourceList list(CStandAloneFrame::GetStaticClassDescriptor());
    return list;
}

int FillFrameList() { return GetFrameList().Init("Frames", "Resources", 0); }

CObject* LoadFrameObject(const char* folder, const char* name, CFrameLoadStep* steps, bool inCacheFolder,
                         uint32_t openFlags, CClassDescriptor* itemClass) {
    CString sidePath;
    JoinPath(&sidePath, folder, name);
    sidePath += ".txt";
    CObject* object = LoadObjectFromFile(sidePath.GetText(), openFlags, true);
    // A side object that is not a loadable frame is deleted, and loading goes on as if there were
    // no side file.
    if (object != nullptr && !IsLoadableFrame(object)) {
        delete object;
        object = nullptr;
    }
    if (object == nullptr) {
        CClassDescriptor* made = itemClass != nullptr ? itemClass : CFrame::GetStaticClassDescriptor();
        object = made->CreateInstance(0, 0);
        // The given class may not be a frame, so it is checked again and CFrame is the fallback.
        if (!IsLoadableFrame(object)) {
            delete object;
            object = CFrame::GetStaticClassDescriptor()->CreateInstance(0, 0);
        }
        // Only freshly made frames are reset; a frame read from its side file keeps the settings
        // it was given there.
        object->ResetProperties();
    }
    (void)static_cast<CFrame*>(object)->LoadFrame(folder, name, steps, inCacheFolder, openFlags);
    return object;
}
