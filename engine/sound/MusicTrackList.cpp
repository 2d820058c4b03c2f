// The music track list.
#include "engine/sound/MusicTrackList.h"

#include <string>

#include "engine/core/WideText.h"
#include "engine/sound/SoundNames.h"

CMusicTrackList& CMusicTrackList::Get() {
    static CMusicTrackList list;
    return list;
}

CMusicTrackList::CMusicTrackList() = default;

CMusicTrackList::~CMusicTrackList() = default;

// Each lookup step falls back to the next one. Example: with only "Theme.wav" in the list,
// "Theme.ogg" fails the exact lookup and is found by the swapped name. The hint goes to both list
// lookups but not to the alias lookup.
int CMusicTrackList::Find(const char* name, int hint) const {
    if (name == nullptr) {
        return -1;
    }
    const int found = CFileNameList::Find(name, hint);
    if (found >= 0) {
        return found;
    }
    const std::string other = SwapSoundExtension(name);
    // An empty swap result is not looked up.
    if (!other.empty()) {
        const int swapped = CFileNameList::Find(other.c_str(), hint);
        if (swapped >= 0) {
            return swapped;
        }
    }
    return aliases.Find(name);
}

int CMusicTrackList::FindString(const CString& name, int hint) const {
    if (!name.IsWide()) {
        return Find(name.GetText(), hint);
    }
    // Track names are narrow: a 16-bit name is looked up by its narrow form, aliases included.
    std::string narrow(name.GetLength(), '\0');
    // Exactly GetLength characters are converted into a buffer of that length. The std::string
    // keeps its own terminator after them.
    WideToNarrowN(narrow.data(), name.GetWideText(), name.GetLength());
    return Find(narrow.c_str(), hint);
}

int CMusicTrackList::Fill(const CFileSearchSpec& spec, int orderMode, CompareRoutine compare, uint32_t openFlags) {
    aliases.Clear();
    return CFileNameList::Fill(spec, orderMode, compare, openFlags);
}

// The target is resolved here, so the alias stores the target's index at this moment, not its
// name.
void CMusicTrackList::AddAlias(const char* alias, const char* target) { aliases.Add(alias, FindOrFail(target, -1)); }
