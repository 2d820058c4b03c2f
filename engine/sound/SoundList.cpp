// The global sound list: the files below "Sounds", one deferred voice each.
#include "engine/sound/SoundList.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/FileSearch.h"
#include "engine/core/ResourceFolderTree.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundNames.h"
#include "engine/sound/SoundVoice.h"

namespace {

// The extension argument from its first "." on, without that "."; null for none.
const char* SearchExtension(const char* extension) {
    // Examples: "*.wav" and "wav" both give "wav", while "." gives null.
    if (extension == nullptr) {
        return nullptr;
    }
    const char* dot = std::strchr(extension, '.');
    const char* text = dot != nullptr ? dot + 1 : extension;
    return text[0] != 0 ? text : nullptr;
}

}  // namespace

CSoundListEntry::~CSoundListEntry() {
    if (voice != nullptr) {
        // The voice goes back to the manager instead of being deleted here.
        GetSoundManager().DestroyVoice(std::move(voice));
    }
}

CSoundList& GetSoundList() {
    static CSoundList list;
    return list;
}

namespace {
// Built at static initialisation, after the sound manager that its voices use.
[[maybe_unused]] CSoundList& soundListAtStart = GetSoundList();
}  // namespace

// The base starts with no entries. LoadInto supplies the entry table later.
CSoundList::CSoundList() : CResourceList(nullptr, nullptr) {
    // The manager must outlive the list, whose voices it releases at exit.
    (void)GetSoundManager();
}

CSoundList::~CSoundList() { DestroyEntries(); }

CSoundListEntry* CSoundList::EntryAt(int i) const {
    // Returns null for an index out of range or a table that has been cleared.
    return i >= 0 && i < count && entries != nullptr ? &entries[static_cast<size_t>(i)] : nullptr;
}

CSoundVoice* CSoundList::GetVoice(int i) const {
    const CSoundListEntry* entry = EntryAt(i);
    return entry != nullptr ? entry->voice.get() : nullptr;
}

const CSoundListEntry* CSoundList::GetSoundEntry(int i) const { return EntryAt(i); }

void CSoundList::DestroyEntries() {
    std::unique_ptr<CSoundListEntry[]> old = std::move(entries);
    // The base is set to an empty view and the folder tree is dropped before the old table is
    // freed, so neither points into freed entries.
    Set(true, sizeof(CSoundListEntry), 0, nullptr, nullptr);
    SetFolderTree(std::unique_ptr<CTreeSource>());
    old.reset();  // each entry destroys its voice
}

int CSoundList::Load(const char* registryName, const char* folder, const char* extension, const char* secondExtension) {
    return GetSoundList().LoadInto(registryName, folder, extension, secondExtension);
}

int CSoundList::LoadInto(const char* registryName, const char* listFolder, const char* extension,
                         const char* secondExtension) {
    folder = listFolder != nullptr ? listFolder : "";
    RegisterOnce(registryName != nullptr ? registryName : kListName);
    folderWithSeparator = folder;
    folderWithSeparator += "/";
    // The old entries and their voices are destroyed before the search, including when the folder
    // is the same.
    DestroyEntries();

    CFileSearchSpec spec;
    spec.SetFolder(folderWithSeparator.GetText());
    for (const char* each : {SearchExtension(extension), SearchExtension(secondExtension)}) {
        if (each != nullptr) {
            spec.AddExtension(each);
        }
    }
    spec.SetRecursive(kSearchSkipDashFolders);
    std::vector<std::string> names = ListNames(spec, 0);
    // Names that begin with the folder prefix, matched without regard to case, lose it. Names left
    // empty are dropped.
    const size_t prefix = std::strlen(folderWithSeparator.GetText());
    for (std::string& name : names) {
        if (name.size() >= prefix &&
            CompareNoCaseN(name.c_str(), folderWithSeparator.GetText(), static_cast<uint32_t>(prefix)) == 0) {
            name.erase(0, prefix);
        }
    }
    std::erase_if(names, [](const std::string& name) { return name.empty(); });
    // Names are sorted without regard to case. Find looks a name up first by BinarySearch over
    // this order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return CompareNoCase(a.c_str(), b.c_str()) < 0;
    });

    const size_t n = names.size();
    // The table has one entry more than there are names, but only n are given to the base as the
    // count.
    auto table = std::make_unique<CSoundListEntry[]>(n + 1);
    for (size_t i = 0; i < n; ++i) {
        CSoundListEntry& entry = table[i];
        // Names longer than kNameSize - 1 bytes are cut to that length.
        const size_t length = std::min<size_t>(names[i].size(), CSoundListEntry::kNameSize - 1);
        std::memcpy(entry.name, names[i].data(), length);
        // Every entry gets its own voice loaded from folder/name. A load that fails still leaves
        // the entry with that voice.
        entry.voice = GetSoundManager().CreateVoice();
        CString path = folder;
        path += "/";
        path += entry.name;
        (void)entry.voice->LoadFromFile(path.GetText(), false, true, 0);
    }
    entries = std::move(table);
    Set(true, sizeof(CSoundListEntry), static_cast<int>(n), entries.get(), nullptr);
    SetFolderTree(std::make_unique<CResourceFolderTree>(this));
    return static_cast<int>(n);
}

// An empty list gives -1. Otherwise the lookup tries the exact name, then the name with the other
// sound extension through the base Find, then the file name alone.
int CSoundList::Find(const char* name, int hint) const {
    if (name == nullptr || count == 0) {
        return -1;
    }
    const int found = BinarySearch(name, hint);
    if (found >= 0) {
        return found;
    }
    const std::string other = SwapSoundExtension(name);
    if (!other.empty()) {
        const int swapped = CResourceList::Find(other.c_str(), hint);
        if (swapped >= 0) {
            return swapped;
        }
    }
    return FindByFileName(name);
}

int CSoundList::FindString(const CString& name, int hint) const {
    if (name.IsWide()) {
        return CResourceList::FindString(name, hint);  // narrows, then comes back here
    }
    return Find(name.GetText(), hint);
}

bool CSoundList::IsLoaded(int i) const {
    const CSoundVoice* voice = GetVoice(i);
    return voice != nullptr && voice->IsLoaded();
}

// The memory size is the voice's data size, or 0 for an index without a voice.
uint32_t CSoundList::GetObjectMemorySize(int i) {
    const CSoundVoice* voice = GetVoice(i);
    return voice != nullptr ? static_cast<uint32_t>(voice->GetDataSize()) : 0;
}

// Marking an entry used also reloads its voice and records the index in it.
void CSoundList::MarkUsed(int i) {
    CSoundListEntry* entry = EntryAt(i);
    if (entry == nullptr) {
        return;
    }
    if (entry->voice != nullptr) {
        entry->voice->Reload(true);
        entry->voice->SetSoundIndex(i);
    }
    entry->used = 1;
}

void CSoundList::MarkUsedWithoutLoading(int i) {
    if (CSoundListEntry* entry = EntryAt(i)) {
        entry->used = 1;
    }
}

void CSoundList::Clear() { DestroyEntries(); }

void CSoundList::ClearUsedMarks() {
    for (int i = 0; i < count; ++i) {
        entries[static_cast<size_t>(i)].used = 0;
    }
}

bool CSoundList::IsUsed(int i) const {
    const CSoundListEntry* entry = EntryAt(i);
    return entry != nullptr && entry->used != 0;
}

void CSoundList::EnsureLoaded(int i) {
    if (CSoundVoice* voice = GetVoice(i)) {
        voice->Reload(true);
    }
}

// Only a loaded voice is replaced. The new voice is loaded as LoadInto loads one, and the used and
// keep marks are cleared.
void CSoundList::Unload(int i) {
    CSoundListEntry* entry = EntryAt(i);
    if (entry == nullptr || entry->voice == nullptr || !entry->voice->IsLoaded()) {
        return;
    }
    entry->used = 0;
    entry->keep = 0;
    GetSoundManager().DestroyVoice(std::move(entry->voice));
    entry->voice = GetSoundManager().CreateVoice();
    CString path;
    GetEntryPath(i, &path);
    (void)entry->voice->LoadFromFile(path.GetText(), false, true, 0);
}

uint8_t CSoundList::GetUserByte(int i) const {
    const CSoundListEntry* entry = EntryAt(i);
    return entry != nullptr ? entry->keep : 0;
}

void CSoundList::SetUserByte(int i, uint8_t value) {
    if (CSoundListEntry* entry = EntryAt(i)) {
        entry->keep = value;
    }
}

// Without a valid entry, the path is only the folder followed by "/".
void CSoundList::GetEntryPath(int i, CString* path) const {
    *path = folder;
    *path += "/";
    if (const CSoundListEntry* entry = EntryAt(i)) {
        *path += entry->name;
    }
}

void CSoundList::PerformAction(int i) {
    if (i >= 0 && i < count) {
        (void)PlayEntry(i);
    }
}

CSoundVoice* CSoundList::PlayEntry(int i) {
    CSoundVoice* voice = GetVoice(i);
    if (voice == nullptr) {
        return nullptr;
    }
    // The voice is told its list index before it plays, overlapping any playing copy.
    voice->SetSoundIndex(i);
    voice->Play(CSoundVoice::kPlayOverlap);
    return voice;
}

CSoundVoice* CSoundList::PlaySound(const char* name) {
    CSoundList& list = GetSoundList();
    if (list.count == 0) {
        return nullptr;
    }
    const int i = list.Find(name, -1);
    // The unsigned compare rejects -1 and any index past the end in one test, because -1 becomes
    // the largest uint32_t.
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(list.count)) {
        return nullptr;
    }
    return list.PlayEntry(i);
}

CSoundVoice* CSoundList::PlayByIndex(int i) {
    CSoundList& list = GetSoundList();
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(list.count)) {
        return nullptr;
    }
    return list.PlayEntry(i);
}

// An unknown name gives a -1 index, GetVoice returns null for it, and the result is null.
// Otherwise a new manager voice shares the list voice's sound through DuplicateFrom.
std::unique_ptr<CSoundVoice> CSoundList::CreateVoice(const char* name) {
    CSoundList& list = GetSoundList();
    const int i = list.Find(name, -1);
    CSoundVoice* source = list.GetVoice(i);
    if (source == nullptr) {
        return nullptr;
    }
    source->SetSoundIndex(i);
    std::unique_ptr<CSoundVoice> voice = GetSoundManager().CreateVoice();
    (void)voice->DuplicateFrom(source);  // a still-deferred source is duplicated at the first play
    return voice;
}

// The entry is loaded and marked used, and its keep byte is set to 1.
void CSoundList::LoadSound(const char* name) {
    CSoundList& list = GetSoundList();
    const int i = list.Find(name, -1);
    if (i >= 0) {
        list.MarkUsed(i);
        list.SetUserByte(i, 1);
    }
}

void CSoundList::ReloadAll() {
    CSoundList& list = GetSoundList();
    for (int i = 0; i < list.count; ++i) {
        list.EnsureLoaded(i);
    }
}

CSoundVoice* PlaySoundByName(const char* name) {
    const int i = GetSoundList().Find(name, -1);
    // Index 0 is refused along with -1, so the first entry of the list never plays through these
    // two functions.
    if (i == 0 || i == -1) {
        return nullptr;
    }
    return CSoundList::PlayByIndex(i);
}

void PlaySoundByIndex(int i) {
    if (i == 0 || i == -1) {
        return;
    }
    (void)CSoundList::PlayByIndex(i);
}
