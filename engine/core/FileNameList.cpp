// File-name lists: filling from a search, play orders, shuffling and the path helpers.
#include "engine/core/FileNameList.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

#include "engine/core/FileSearch.h"
#include "engine/core/FileUtilities.h"
#include "engine/core/Random.h"
#include "engine/core/ResourceFolderTree.h"
#include "engine/core/WideText.h"

namespace {

// The buffer that NextPath, GetPathAt and MakePath hand out.
CString& SharedPathBuffer() {
    // One buffer for every list, as a function-local static built on first use.
    static CString buffer;
    return buffer;
}

}  // namespace

// Collects the search's names into the list; the first report of a name wins.
class CFileNameList::Sink : public CFileSearchSink {
public:
    // Writes straight into the list's own record vector, so names appear as the search reports
    // them.
    explicit Sink(std::vector<std::unique_ptr<Record>>* target) : names(target) {}

    uint32_t GetCount() const override { return static_cast<uint32_t>(names->size()); }
    void Add(const char* name, const CFoundFileValue& value) override {
        // The size is narrowed to the 32-bit value the record holds.
        names->push_back(std::make_unique<Record>(Record{CString(name), value.size}));
    }
    bool Contains(const char* name) const override {
        // A case-insensitive linear scan over everything collected so far.
        return std::any_of(names->begin(), names->end(),
                           [name](const auto& record) { return record->name.CompareTextNoCase(name) == 0; });
    }

private:
    std::vector<std::unique_ptr<Record>>* names;
};

CFileNameList::CFileNameList() = default;

CFileNameList::~CFileNameList() = default;

int CFileNameList::Fill(const CFileSearchSpec& spec, int mode, CompareRoutine compare, uint32_t openFlags) {
    // Every piece of state is reset first, so a refill discards the old order, position, current
    // name and folder tree.
    folder = spec.GetFolder();
    orderMode = mode;
    names.clear();
    playOrder.clear();
    position = -1;
    current = -1;
    folderTree.reset();

    // The flag is true only while FindFiles runs.
    filling = true;
    Sink sink(&names);
    FindFiles(&sink, spec, openFlags);
    filling = false;

    const uint32_t folderLength = folder.GetLength();
    for (auto& record : names) {
        // The folder prefix is removed case-insensitively, so with folder "music/" the name
        // "Music/a.ogg" becomes "a.ogg". Names that do not start with the folder stay whole.
        if (folderLength > 0 && record->name.GetLength() >= folderLength &&
            CompareNoCaseN(record->name.GetText(), folder.GetText(), folderLength) == 0) {
            record->name = record->name.Mid(static_cast<int>(folderLength));
        }
    }

    const int count = GetCount();
    playOrder.resize(static_cast<size_t>(count));
    // The play order starts as the search order 0 .. count-1.
    std::iota(playOrder.begin(), playOrder.end(), 0);
    switch (mode) {
        case kOrderShuffled: Shuffle(); break;
        case kOrderByName:
            // A stable sort keeps search order among names that compare equal. The sorted modes
            // leave position at -1, and Next turns that into 0. A null compare keeps search order.
            std::stable_sort(playOrder.begin(), playOrder.end(),
                             [this](int32_t a, int32_t b) { return CompareNoCase(GetName(a), GetName(b)) < 0; });
            break;
        case kOrderByCompare:
            if (compare != nullptr) {
                std::stable_sort(playOrder.begin(), playOrder.end(),
                                 [this, compare](int32_t a, int32_t b) { return compare(GetName(a), GetName(b)) < 0; });
            }
            break;
        default: position = 0; break;
    }

    // Built after the names are final, from this list.
    folderTree = std::make_unique<CResourceFolderTree>(this);
    return count;
}

void CFileNameList::Shuffle() {
    position = 0;
    const uint32_t count = static_cast<uint32_t>(names.size());
    // Swaps each place with a randomly chosen one, and repeats while the first place holds the
    // name just played, so a new pass does not open with a repeat. With fewer than two names there
    // is no retry.
    do {
        playOrder.resize(count);
        std::iota(playOrder.begin(), playOrder.end(), 0);
        for (uint32_t j = 0; j < count; ++j) {
            std::swap(playOrder[j], playOrder[ShellRandom().Int(count)]);
        }
    } while (count >= 2 && playOrder[0] == current);
}

const char* CFileNameList::Next(const char* preferred) {
    if (names.empty()) {
        return nullptr;
    }
    const int places = static_cast<int>(playOrder.size());
    // A position outside the order means a pass has ended or none has begun.
    if (position < 0 || position >= places) {
        if (orderMode == kOrderShuffled) {
            Shuffle();
        } else {
            position = 0;
        }
    }
    if (preferred != nullptr) {
        const int entry = Find(preferred, -1);
        const auto found = std::find(playOrder.begin(), playOrder.end(), entry);
        if (entry >= 0 && found != playOrder.end()) {
            const int place = static_cast<int>(found - playOrder.begin());
            // Moves the preferred entry to the next place to play and keeps the order of the rest.
            // With order [a,b,c,d,e] at position 3, preferring a gives [b,c,a,d,e] at position 2:
            // a plays now and d plays next.
            if (place < position) {
                --position;
                std::rotate(found, found + 1, playOrder.begin() + position + 1);
            } else {
                // An entry not yet played is rotated forward into the next place; an entry Find
                // does not hold (-1) is not in the order, so nothing moves.
                std::rotate(playOrder.begin() + position, found, found + 1);
            }
        }
    }
    current = playOrder[static_cast<size_t>(position)];
    ++position;
    return GetName(current);
}

const char* CFileNameList::GetCurrentName() const { return current >= 0 ? GetName(current) : nullptr; }

const char* CFileNameList::NextPath(const char* preferred) {
    const char* name = Next(preferred);
    return name != nullptr ? MakePath(name) : nullptr;
}

const char* CFileNameList::GetPathAt(int i) const {
    const char* name = GetName(i);
    return name != nullptr ? MakePath(name) : nullptr;
}

const char* CFileNameList::MakePath(const char* name) const {
    CString& buffer = SharedPathBuffer();
    // A null name gives the folder alone.
    JoinPath(&buffer, folder.GetText(), name != nullptr ? name : "");
    return buffer.GetText();
}

uint32_t CFileNameList::GetValueAt(int i) const {
    // An out-of-range index gives 0, just as GetName gives null and GetNameString an empty string.
    return i >= 0 && i < GetCount() ? names[static_cast<size_t>(i)]->value : 0;
}

const char* CFileNameList::GetName(int i) const {
    return i >= 0 && i < GetCount() ? names[static_cast<size_t>(i)]->name.GetText() : nullptr;
}

CString CFileNameList::GetNameString(int i) const {
    return i >= 0 && i < GetCount() ? names[static_cast<size_t>(i)]->name : CString();
}

int CFileNameList::FindString(const CString& name, int hint) const {
    if (!name.IsWide()) {
        return GenericFind(name.GetText(), hint);
    }
    // File names are narrow: a 16-bit name is compared by its narrow form.
    std::string narrow(name.GetLength(), '\0');
    WideToNarrowN(narrow.data(), name.GetWideText(), name.GetLength());
    return GenericFind(narrow.c_str(), hint);
}

// The hint is passed on to GenericFind unchanged.
int CFileNameList::Find(const char* name, int hint) const { return GenericFind(name, hint); }

CTreeSource* CFileNameList::GetFolderTree() const { return folderTree.get(); }
