// Resource lists: filling from a folder search, first-use loading, marks and unloading.
#include "engine/object/ResourceList.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileSearch.h"
#include "engine/core/FileUtilities.h"
#include "engine/core/ResourceFolderTree.h"
#include "engine/core/WideText.h"
#include "engine/object/Object.h"
#include "engine/object/ObjectFile.h"
#include "engine/object/ResourceListRegistry.h"

namespace {

// Listed names are 0-terminated in slots of this size: 127 characters at most, longer ones are the
// fatal "Illegal file name" report of the listing.
constexpr uint32_t kListSlotSize = 128;

// The offset of the last "/" or "\" plus one: where the file-name part begins.
size_t FileNameStart(const std::string& name) {
    // Builds a table of named entries from a folder search, sorted case-insensitively, and falls
    // back to a cache folder when the search finds nothing. Init registers the list once, clears
    // it, lists file names into fixed slots, turns them into entry names and hands the array to
    // the CNamedRecordTable base, together with a new folder tree. Lookups go through the base
    // table first and then through aliases. LoadAt builds an entry's object on first request,
    // guarded against re-entry and exceptions. Marks, user bytes and Unload work per entry, and
    // Clear deletes every loaded object.
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// "Space/-Nebula.Background" below "Resources/" becomes "Space/Nebula".
std::string MakeEntryName(std::string name, const char* searchedFolder) {
    // The searched-folder prefix is removed only when it matches case-insensitively.
    const size_t folderLength = std::strlen(searchedFolder);
    if (folderLength > 0 && name.size() >= folderLength &&
        CompareNoCaseN(name.c_str(), searchedFolder, static_cast<uint32_t>(folderLength)) == 0) {
        name.erase(0, folderLength);
    }
    const size_t fileStart = FileNameStart(name);
    const size_t dot = name.rfind('.');
    // A dot before the last separator belongs to a folder, so "v1.2/Ship" keeps its name whole.
    if (dot != std::string::npos && dot >= fileStart) {
        name.erase(dot);
    }
    // Only one leading dash of the file-name part goes, so "Space/--Ring" becomes "Space/-Ring".
    if (fileStart < name.size() && name[fileStart] == '-') {
        name.erase(fileStart, 1);
    }
    return name;
}

// The extension with its "." (one is added when the text has none).
void AppendExtension(CString* path, const char* extension) {
    if (extension == nullptr || extension[0] == 0) {
        return;
    }
    // An extension of "txt" and one of ".txt" both append ".txt".
    if (extension[0] != '.') {
        *path += ".";
    }
    *path += extension;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CResourceListEntry

CResourceListEntry::~CResourceListEntry() {
    // The member is cleared before the delete, so code that reads this entry while the object is
    // being destroyed sees no object.
    CObject* owned = object;
    object = nullptr;
    delete owned;
}

static_assert(offsetof(CResourceListEntry, name) == 0, "the record table reads the name at the record's start");

// ---------------------------------------------------------------------------------------------
// CResourceList

CResourceList::CResourceList(const char* searchExtension, const char* cacheExtension)
    : CNamedRecordTable(true, sizeof(CResourceListEntry), 0, nullptr, nullptr),
      extension(searchExtension),
      fallbackExtension(cacheExtension) {}

CResourceList::~CResourceList() {
    // The registry drops this list before its objects are deleted.
    CResourceListRegistry::Forget(this);
    Clear();
}

int CResourceList::RegisterOnce(const char* name) {
    // A null name is stored as empty; the name is replaced on every call, but the registry index
    // from the first call is kept.
    listName = name != nullptr ? name : "";
    // A list filled again keeps its record: the registry holds each list once.
    if (registryIndex < 0) {
        registryIndex = CResourceListRegistry::Get().Register(listName.GetText(), this);
    }
    return registryIndex;
}

int CResourceList::Init(const char* name, const char* listFolder, uint32_t openFlags) {
    RegisterOnce(name);
    // Clear deletes the loaded objects of the old entries before the new search.
    Clear();
    folder = listFolder != nullptr ? listFolder : "";

    CString searchFolder = folder;
    // A slash is added only for a non-empty folder, so an empty folder searches with an empty
    // folder text.
    if (searchFolder.IsNotEmpty()) {
        searchFolder += "/";
    }
    CFileSearchSpec spec;
    // Without a search extension, the list collects folders instead of files.
    if (extension != nullptr) {
        spec.SetFolderAndExtension(searchFolder.GetText(), extension);
    } else {
        spec.SetFoldersOnly(searchFolder.GetText(), true);
    }
    spec.SetRecursive(kSearchSkipDashFolders);
    std::vector<std::string> names = ListNames(spec, openFlags);

    const char* cacheExtension = GetFallbackExtension();
    // The cache folder is searched only when the main search found nothing and a fallback
    // extension exists; searchFolder then holds the cache path, so entry names are cut relative to
    // it.
    if (names.empty() && cacheExtension != nullptr) {
        searchFolder = GetCacheFolderName();
        searchFolder += "/";
        if (folder.IsNotEmpty()) {
            searchFolder += folder;
            searchFolder += "/";
        }
        CFileSearchSpec cacheSpec;
        cacheSpec.SetFolderAndExtension(searchFolder.GetText(), cacheExtension);
        cacheSpec.SetRecursive(kSearchSkipDashFolders);
        names = ListNames(cacheSpec, openFlags);
    }

    SetEntries(std::move(names), searchFolder.GetText());
    // The count is taken after empty names were dropped, so it can be lower than the number of
    // files listed.
    return entryCount;
}

std::vector<std::string> CResourceList::ListNames(const CFileSearchSpec& spec, uint32_t openFlags) {
    std::vector<std::string> names;
    const uint32_t count = CountFiles(spec, openFlags);
    if (count == 0) {
        return names;
    }
    // Counting first sizes the buffer at count plus one slots of 128 zeroed bytes each.
    std::vector<char> slots((static_cast<size_t>(count) + 1) * kListSlotSize, 0);
    const uint32_t listed = ListFiles(spec, slots.data(), kListSlotSize, count, openFlags);
    names.reserve(listed);
    // The loop stops at the smaller of the listed and counted numbers, and strnlen caps each name
    // at 127 characters.
    for (uint32_t i = 0; i < listed && i < count; ++i) {
        const char* slot = slots.data() + static_cast<size_t>(i) * kListSlotSize;
        names.emplace_back(slot, strnlen(slot, kListSlotSize - 1));
    }
    return names;
}

void CResourceList::SetEntries(std::vector<std::string> names, const char* searchedFolder) {
    Clear();
    std::vector<std::string> entryNames;
    entryNames.reserve(names.size());
    for (std::string& name : names) {
        std::string entryName = MakeEntryName(std::move(name), searchedFolder != nullptr ? searchedFolder : "");
        // An empty name would end the table early and can never be asked for.
        if (!entryName.empty()) {
            entryNames.push_back(std::move(entryName));
        }
    }
    // The sort is stable, so names equal apart from case, such as "Ship" and "ship", keep their
    // listed order.
    std::stable_sort(entryNames.begin(), entryNames.end(), [](const std::string& a, const std::string& b) {
        return CompareNoCase(a.c_str(), b.c_str()) < 0;
    });

    const size_t count = entryNames.size();
    // Allocates count plus one entries, so even an empty list has an array; the entry past
    // entryCount is given no name here.
    entries = std::make_unique<CResourceListEntry[]>(count + 1);
    for (size_t i = 0; i < count; ++i) {
        // Longer names are cut to kNameSize - 1 characters and always 0-terminated.
        const size_t length = std::min<size_t>(entryNames[i].size(), CResourceListEntry::kNameSize - 1);
        std::memcpy(entries[i].name, entryNames[i].data(), length);
        entries[i].name[length] = 0;
    }
    entryCount = static_cast<int>(count);
    // The base gets the record size, count and array, and each call makes a fresh folder tree for
    // this list.
    Set(true, sizeof(CResourceListEntry), entryCount, entries.get(), nullptr);
    SetFolderTree(std::make_unique<CResourceFolderTree>(this));
}

void CResourceList::Clear() {
    // The table forgets the entries before their objects go, so nothing finds a dying object.
    std::unique_ptr<CResourceListEntry[]> old = std::move(entries);
    const int oldCount = entryCount;
    entryCount = 0;
    Set(true, sizeof(CResourceListEntry), 0, nullptr, nullptr);
    // Objects go in entry order, as at shutdown.
    for (int i = 0; i < oldCount; ++i) {
        // Each pointer is cleared before its delete, so nothing reached during the delete finds
        // that object.
        CObject* object = old[static_cast<size_t>(i)].object;
        old[static_cast<size_t>(i)].object = nullptr;
        delete object;
    }
    // The array goes only after all its objects were deleted and their pointers nulled, so the
    // entry destructors find nothing left to delete.
    old.reset();
}

CResourceListEntry* CResourceList::EntryAt(int i) const {
    // Returns null for an empty list or an index out of range.
    return entries != nullptr && i >= 0 && i < entryCount ? &entries[static_cast<size_t>(i)] : nullptr;
}

const CResourceListEntry* CResourceList::GetEntry(int i) const { return EntryAt(i); }

CObject* CResourceList::LoadAt(int i) {
    CResourceListEntry* entry = EntryAt(i);
    // An entry that is already loading gives null, which stops a load that reaches its own entry
    // again.
    if (entry == nullptr || entry->loading != 0) {
        return nullptr;
    }
    if (entry->object == nullptr) {
        // A load left by an exception (a fatal report whose hook throws, as under the fuzz targets)
        // leaves the entry empty and loadable again, not marked as loading for good.
        struct LoadingMark {
            CResourceListEntry* entry;
            // Counts the exceptions in flight at the start, so the destructor can tell unwinding
            // from a normal exit, even when the load runs inside another unwinding.
            int exceptions = std::uncaught_exceptions();
            ~LoadingMark() {
                entry->loading = 0;
                if (std::uncaught_exceptions() > exceptions) {
                    // CreateObject may already have written an object through the entry's slot; on
                    // unwinding, that object is deleted.
                    delete entry->object;
                    entry->object = nullptr;
                }
            }
        } mark{entry};
        // Set only after the mark exists, so every exit path clears it.
        entry->loading = 1;
        CString path;
        JoinPath(&path, folder.GetText(), entry->name);
        const char* text = path.GetText();
        const char* fileName = GetFileNamePartOf(text);
        CString folderPart;
        // The folder part is the text before the file-name part minus the one separator just
        // before it, so "Space/Nebula" gives "Space" and "Nebula".
        if (fileName != text) {
            folderPart.SetText(text, static_cast<uint32_t>(fileName - text - 1));
        }
        // CreateObject also gets the entry's slot and may write the object there; the returned
        // pointer is stored again afterwards.
        CObject* object = CreateObject(folderPart.GetText(), fileName, &entry->object);
        entry->object = object;
    }
    return entry->object;
}

CObject* CResourceList::GetByIndex(int i) {
    // An empty list gives null; any out-of-range index, including -1, falls back to entry 0.
    if (entryCount == 0) {
        return nullptr;
    }
    if (i < 0 || i >= entryCount) {
        i = 0;
    }
    return LoadAt(i);
}

// A negative index from FindOrFail becomes entry 0 in GetByIndex.
CObject* CResourceList::GetByName(const char* name) { return GetByIndex(FindOrFail(name, -1)); }

CObject* CResourceList::LoadEntry(int i) { return LoadAt(i); }

void CResourceList::EnsureLoaded(int i) { (void)GetByIndex(i); }

void CResourceList::AddAlias(const char* alias, int index) {
    if (alias != nullptr) {
        aliases.Add(alias, index);
    }
}

int CResourceList::Find(const char* name, int hint) const {
    // The sorted table is tried first and aliases only after it fails. An alias index counts only
    // while it is below the current entry count, because Clear and Init change the entries but
    // never the aliases.
    const int index = CNamedRecordTable::Find(name, hint);
    if (index >= 0 || name == nullptr) {
        return index;
    }
    const int aliased = aliases.Find(name);
    return aliased >= 0 && aliased < entryCount ? aliased : -1;
}

int CResourceList::FindString(const CString& name, int hint) const {
    if (!name.IsWide()) {
        return Find(name.GetText(), hint);
    }
    // Entry names are narrow: a 16-bit name is compared by its narrow form.
    std::string narrow(name.GetLength(), '\0');
    WideToNarrowN(narrow.data(), name.GetWideText(), name.GetLength());
    return Find(narrow.c_str(), hint);
}

bool CResourceList::IsLoaded(int i) const {
    const CResourceListEntry* entry = EntryAt(i);
    return entry != nullptr && entry->object != nullptr;
}

bool CResourceList::IsLoading(int i) const {
    const CResourceListEntry* entry = EntryAt(i);
    return entry != nullptr && entry->loading != 0;
}

uint32_t CResourceList::GetObjectMemorySize(int i) {
    const CResourceListEntry* entry = EntryAt(i);
    // Gives 0 for an entry with no loaded object, without loading it.
    return entry != nullptr && entry->object != nullptr ? entry->object->GetMemorySize() : 0;
}

void CResourceList::MarkUsed(int i) {
    if (entryCount == 0) {
        return;
    }
    // As in GetByIndex, an out-of-range index marks and loads entry 0.
    if (i < 0 || i >= entryCount) {
        i = 0;
    }
    // The used mark is set before the load, so it stays even when the load gives no object.
    entries[static_cast<size_t>(i)].used = 1;
    CObject* object = LoadAt(i);
    CResourceListEntry& entry = entries[static_cast<size_t>(i)];
    if (entry.preloaded == 0) {
        // Marked before the preload, so references that lead back here stop at this entry.
        entry.preloaded = 1;
        if (object != nullptr) {
            object->PreloadReferencedResources();
        }
    }
}

void CResourceList::SetFolderTree(std::unique_ptr<CTreeSource> tree) {
    // The base gets a raw pointer while this list keeps ownership; the old tree is released only
    // after the base points at the new one.
    CNamedRecordTable::SetFolderTree(tree.get());
    ownedTree = std::move(tree);
}

// Clears both marks, so the next MarkUsed of an entry preloads its references again.
void CResourceList::ClearUsedMarks() {
    for (int i = 0; i < entryCount; ++i) {
        entries[static_cast<size_t>(i)].used = 0;
        entries[static_cast<size_t>(i)].preloaded = 0;
    }
}

bool CResourceList::IsUsed(int i) const {
    const CResourceListEntry* entry = EntryAt(i);
    return entry != nullptr && entry->used != 0;
}

void CResourceList::Unload(int i) {
    CResourceListEntry* entry = EntryAt(i);
    if (entry == nullptr || entry->object == nullptr) {
        return;
    }
    CObject* object = entry->object;
    entry->object = nullptr;
    // The user byte and every mark reset with the object, so a later load starts as a fresh entry.
    entry->userByte = 0;
    entry->used = 0;
    entry->preloaded = 0;
    entry->loading = 0;
    delete object;
}

uint8_t CResourceList::GetUserByte(int i) const {
    const CResourceListEntry* entry = EntryAt(i);
    return entry != nullptr ? entry->userByte : 0;
}

void CResourceList::SetUserByte(int i, uint8_t value) {
    if (CResourceListEntry* entry = EntryAt(i)) {
        entry->userByte = value;
    }
}

bool CResourceList::GetObjectPath(const CObject* object, CString* path) const {
    if (object == nullptr || path == nullptr) {
        return false;
    }
    // Objects not of the list's item class are refused before the linear scan for the entry that
    // holds the object.
    const CClassDescriptor* itemClass = GetItemClass();
    if (itemClass == nullptr || !object->IsKindOf(itemClass)) {
        return false;
    }
    for (int i = 0; i < entryCount; ++i) {
        if (entries[static_cast<size_t>(i)].object == object) {
            GetEntryPath(i, path);
            return true;
        }
    }
    return false;
}

void CResourceList::BuildEntryPath(int i, CString* path) const {
    const CResourceListEntry* entry = EntryAt(i);
    // An out-of-range index still gives a path: the folder joined with an empty name, plus the
    // extension.
    JoinPath(path, folder.GetText(), entry != nullptr ? entry->name : "");
    AppendExtension(path, extension);
}

CObject* CResourceList::LoadObjectFile(const char* objectFolder, const char* name, CObject** slot) {
    CString path;
    JoinPath(&path, objectFolder != nullptr ? objectFolder : "", name != nullptr ? name : "");
    AppendExtension(&path, extension);
    CObject* object = LoadObjectFromFile(path.GetText(), 0, true, slot);
    const CClassDescriptor* itemClass = GetItemClass();
    if (object != nullptr && itemClass != nullptr && !object->IsKindOf(itemClass)) {
        // A definition file naming another class would hand callers an object of the wrong type.
        if (slot != nullptr) {
            *slot = nullptr;
        }
        // The slot, when given, was emptied first, so the caller's slot never holds the deleted
        // object and the call returns null.
        delete object;
        return nullptr;
    }
    return object;
}
