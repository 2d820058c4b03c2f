// The global sound list ("Sound List"): one voice per sound file below "Sounds", found by name
// with its extension; a ".wav" name also finds the ".ogg" file of the same stem and the other way
// round. Sounds start through PlaySoundByName, PlaySoundByIndex or the list's PlaySound.
//
// The list is process-wide, so its play calls are static and may be written either way:
//   CSoundList::PlaySound("UI/Button Action.wav");   GetSoundList().PlaySound("Player Error.wav");
// Data files store indexes into it (a CListEnumProperty over &GetSoundList()); index 0 is none.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/String.h"
#include "engine/object/ResourceList.h"

class CSoundVoice;
class CDemoStream;

// One sound of the list; the name comes first, where the record table reads it.
struct CSoundListEntry {
    static constexpr uint32_t kNameSize = 256;

    CSoundListEntry() = default;
    CSoundListEntry(const CSoundListEntry&) = delete;
    CSoundListEntry& operator=(const CSoundListEntry&) = delete;
    ~CSoundListEntry();

    char name[kNameSize] = {};  // relative to the list's folder, with extension and sub-folders
    uint8_t used = 0;
    uint8_t keep = 0;
    std::unique_ptr<CSoundVoice> voice;
};

class CSoundList : public CResourceList {
public:
    static constexpr const char* kListName = "Sound List";

    CSoundList();
    ~CSoundList() override;

    // Rebuilds the global list from the folder's files with either extension, every voice
    // deferred; registers it under the registry name. Returns the entry count.
    static int Load(const char* registryName, const char* folder, const char* extension, const char* secondExtension);
    // The voice played with overlap, or null when the name is not in the list.
    static CSoundVoice* PlaySound(const char* name);
    // Entry i (0 included) played with overlap; null out of range.
    static CSoundVoice* PlayByIndex(int i);
    // A new voice of the named sound, independent of the list's own, or null.
    static std::unique_ptr<CSoundVoice> CreateVoice(const char* name);
    // Loads the sound now and keeps it loaded.
    static void LoadSound(const char* name);
    // Loads every sound that is still deferred.
    static void ReloadAll();

    // Entry i's voice, null out of range.
    CSoundVoice* GetVoice(int i) const;
    const CSoundListEntry* GetSoundEntry(int i) const;
    const char* GetFolder() const { return folder.GetText(); }

    // CNamedList / CResourceList
    int Find(const char* name, int hint) const override;
    int FindString(const CString& name, int hint) const override;
    const char* GetListName() const override { return kListName; }
    const char* GetFolderName() const override { return folder.GetText(); }
    bool HasObjects() const override { return false; }
    CObject* GetObject(int) override { return nullptr; }
    bool IsLoaded(int i) const override;
    bool IsLoading(int) const override { return false; }
    uint32_t GetObjectMemorySize(int i) override;
    void MarkUsed(int i) override;
    void Clear() override;
    void ClearUsedMarks() override;
    bool IsUsed(int i) const override;
    void EnsureLoaded(int i) override;
    // A loaded entry goes back to a fresh, deferred voice.
    void Unload(int i) override;
    uint8_t GetUserByte(int i) const override;
    void SetUserByte(int i, uint8_t value) override;
    CClassDescriptor* GetItemClass() const override { return nullptr; }
    CObject* CreateObject(const char*, const char*, CObject**) override { return nullptr; }
    void GetEntryPath(int i, CString* path) const override;

    // The resource list's play action.
    void PerformAction(int i);
    // Sets the used mark without loading.
    void MarkUsedWithoutLoading(int i);

private:
    int LoadInto(const char* registryName, const char* folder, const char* extension, const char* secondExtension);
    CSoundListEntry* EntryAt(int i) const;
    CSoundVoice* PlayEntry(int i);
    void DestroyEntries();

    CString folderWithSeparator;
    std::unique_ptr<CSoundListEntry[]> entries;
    CString folder;
};

// The global sound list.
CSoundList& GetSoundList();

// Plays the named sound; the list's first entry and names it lacks play nothing (null).
CSoundVoice* PlaySoundByName(const char* name);
// Plays a stored sound index; 0 and -1 play nothing.
void PlaySoundByIndex(int i);
