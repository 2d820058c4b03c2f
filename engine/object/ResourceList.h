// Resource lists: named lists of loadable objects that fill themselves from a folder search, load
// each entry's object on first use and keep it until exit; the typed list of a persistent class.
//
// A class stored as object files declares its list in two lines:
//
//   // BrickInfo.h
//   CResourceFolderList<CBrickInfo>& GetBrickInfoList();
//   // BrickInfo.cpp
//   CAROMBLE_RESOURCE_LIST(GetBrickInfoList, CBrickInfo, "Brick", "xxx")
//
// and the game's load step fills it: GetBrickInfoList().Init("Brick Info", "Resources", 0). Lookups:
// GetBrickInfoList().GetItemByName("Bricks/Red") (fatal when missing) or GetItem(i).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GrowArray.h"
#include "engine/core/NamedList.h"
#include "engine/core/String.h"

class CClassDescriptor;
class CFileSearchSpec;
class CObject;

// One entry of a resource list; the name comes first, where the record table reads it.
struct CResourceListEntry {
    // Holds every name the folder listing accepts (127 characters), so no listed name is cut.
    static constexpr uint32_t kNameSize = 128;

    CResourceListEntry() = default;
    CResourceListEntry(const CResourceListEntry&) = delete;
    CResourceListEntry& operator=(const CResourceListEntry&) = delete;
    ~CResourceListEntry();  // deletes the object

    char name[kNameSize] = {};  // the path below the list's folder, without extension
    CObject* object = nullptr;  // owned; null until loaded
    uint8_t userByte = 0;       // kept for the list's users
    uint8_t used = 0;           // marked used since the marks were last cleared
    uint8_t preloaded = 0;      // the object has been asked to load what it refers to
    uint8_t loading = 0;        // the object is being created
};

// The resource list machinery shared by every typed list: entries sorted by name, first-use loading,
// used marks, the folder tree, aliases and the registry index.
class CResourceList : public CNamedRecordTable {
public:
    // The list searches its folder for files with the extension (null: folders whose names begin
    // with "-"); when none are found, the folder of the same name under "Cache" for the fallback
    // extension (null: no fallback search).
    CResourceList(const char* extension, const char* fallbackExtension);
    ~CResourceList() override;

    // Registers the list under its name (once), empties it and fills it from the search of the folder
    // (relative to the data folder). Returns the entry count. Nothing is loaded.
    int Init(const char* listName, const char* folder, uint32_t openFlags);

    // Entry i's object, loaded on first use; null when it failed to load or is being loaded. An index
    // outside the entries reads entry 0.
    CObject* GetByIndex(int i);
    // The object of the named entry; a missing name is the fatal "Fatal Not Found Error" report.
    CObject* GetByName(const char* name);
    // Loads entry i when it has no object and is not loading; returns its object.
    CObject* LoadEntry(int i);

    // Another name for an entry, found after the entry names.
    void AddAlias(const char* alias, int index);

    const CResourceListEntry* GetEntry(int i) const;
    int GetRegistryIndex() const { return registryIndex; }
    const char* GetExtension() const { return extension; }

    // CNamedList
    int FindString(const CString& name, int hint) const override;
    int Find(const char* name, int hint) const override;
    const char* GetListName() const override { return listName.GetText(); }
    const char* GetFolderName() const override { return folder.GetText(); }
    bool HasObjects() const override { return true; }
    CObject* GetObject(int i) override { return GetByIndex(i); }
    bool IsLoaded(int i) const override;
    bool IsLoading(int i) const override;
    // The loaded object's size; an entry is not loaded to answer.
    uint32_t GetObjectMemorySize(int i) override;
    // Marks the entry used, loads it and, the first time since the marks were cleared, has its object
    // load everything it refers to.
    void MarkUsed(int i) override;
    // Deletes every entry with its object.
    void Clear() override;

    // Resource list operations.
    // Takes the tree over; GetFolderTree returns it.
    virtual void SetFolderTree(std::unique_ptr<CTreeSource> tree);
    virtual void ClearUsedMarks();
    virtual bool IsUsed(int i) const;
    virtual void EnsureLoaded(int i);
    // Deletes entry i's object and clears its marks.
    virtual void Unload(int i);
    virtual uint8_t GetUserByte(int i) const;
    virtual void SetUserByte(int i, uint8_t value);
    virtual CClassDescriptor* GetItemClass() const = 0;
    // The file of an entry's object, when the object is of the item class and one of the entries holds it.
    virtual bool GetObjectPath(const CObject* object, CString* path) const;
    // Creates and loads the object of the entry in folder/name; the slot is the entry's object field,
    // which sees the object while it loads.
    virtual CObject* CreateObject(const char* folder, const char* name, CObject** slot) = 0;
    // The list's folder, the entry's name and the extension, joined as a file path.
    virtual void GetEntryPath(int i, CString* path) const = 0;
    // The extension of the search in the cache folder; lists whose cache extension depends on the
    // display override it.
    virtual const char* GetFallbackExtension() const { return fallbackExtension; }

protected:
    // Registers the list under the name the first time; the registry index.
    int RegisterOnce(const char* name);
    // The object-file form of CreateObject and GetEntryPath: folder/name.extension loaded with
    // LoadObjectFromFile (rewritten when its text differs from the writer's form). An object that is
    // not of the item class is refused.
    CObject* LoadObjectFile(const char* objectFolder, const char* name, CObject** slot);
    void BuildEntryPath(int i, CString* path) const;

    // Lists the names the search finds (relative to the data folder) with the bound of the entry names.
    static std::vector<std::string> ListNames(const CFileSearchSpec& spec, uint32_t openFlags);
    // Turns listed names into entry names (searched folder, extension and one leading "-" of the file
    // name removed), sorts them and makes them the entries, then builds the folder tree.
    void SetEntries(std::vector<std::string> names, const char* searchedFolder);

private:
    CResourceListEntry* EntryAt(int i) const;
    // Steps shared by GetByIndex and LoadEntry: nothing while loading, else load when missing.
    CObject* LoadAt(int i);

    std::unique_ptr<CResourceListEntry[]> entries;  // count + 1, the last one empty
    int entryCount = 0;
    CString folder;
    CString listName;
    std::unique_ptr<CTreeSource> ownedTree;
    CNameIndexList aliases;
    int registryIndex = -1;
    const char* extension;
    const char* fallbackExtension;
};

// The typed list of a persistent class stored as object files (".<extension>" in the list's folder).
template <class T>
class CResourceFolderList : public CResourceList {
public:
    CResourceFolderList(const char* extension, const char* fallbackExtension)
        : CResourceList(extension, fallbackExtension) {}

    T* GetItem(int i) { return static_cast<T*>(GetByIndex(i)); }
    T* GetItemByName(const char* name) { return static_cast<T*>(GetByName(name)); }

    CClassDescriptor* GetItemClass() const override { return T::GetStaticClassDescriptor(); }
    CObject* CreateObject(const char* objectFolder, const char* name, CObject** slot) override {
        return LoadObjectFile(objectFolder, name, slot);
    }
    void GetEntryPath(int i, CString* path) const override { BuildEntryPath(i, path); }
};

// Defines the getter of a class's process-wide typed list, built on its first call.
#define CAROMBLE_RESOURCE_LIST(Getter, ClassName, extension, fallbackExtension)           \
    CResourceFolderList<ClassName>& Getter() {                                            \
        static CResourceFolderList<ClassName> resourceList(extension, fallbackExtension); \
        return resourceList;                                                              \
    }
