// CFileNameList: the names a file search finds, handed out in a play order (as found, shuffled or
// sorted); music tracks and demo clips are chosen from such lists.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/NamedList.h"
#include "engine/core/String.h"

class CFileSearchSpec;
class CResourceFolderTree;

class CFileNameList : public CNamedList {
public:
    // Play orders.
    static constexpr int kOrderAsFound = 0;
    static constexpr int kOrderShuffled = 1;
    static constexpr int kOrderByName = 2;
    static constexpr int kOrderByCompare = 3;

    using CompareRoutine = int (*)(const char* a, const char* b);

    CFileNameList();
    ~CFileNameList() override;

    // Fills the list from a search (disk names first, duplicates dropped), names relative to the
    // search's folder; the compare routine orders mode kOrderByCompare. Returns the count.
    int Fill(const CFileSearchSpec& spec, int orderMode, CompareRoutine compare, uint32_t openFlags);

    // The next name in play order (null for an empty list); a preferred name that the list holds is
    // moved up to play next. A finished pass starts over (shuffled again in mode kOrderShuffled).
    const char* Next(const char* preferred);
    // The name most recently handed out, null before the first.
    const char* GetCurrentName() const;
    int GetCurrentIndex() const { return current; }

    // The folder joined with a name, in one shared buffer that the next call of any of the three
    // overwrites.
    const char* NextPath(const char* preferred);
    const char* GetPathAt(int i) const;
    const char* MakePath(const char* name) const;

    const char* GetNameAt(int i) const { return GetName(i); }
    // The value the search handed with name i (the file's size, low 32 bits).
    uint32_t GetValueAt(int i) const;
    const char* GetFolder() const { return folder.GetText(); }
    int GetOrderMode() const { return orderMode; }
    const std::vector<int32_t>& GetPlayOrder() const { return playOrder; }
    bool IsFilling() const { return filling; }

    const char* GetName(int i) const override;
    CString GetNameString(int i) const override;
    int FindString(const CString& name, int hint) const override;
    int Find(const char* name, int hint) const override;
    int GetCount() const override { return static_cast<int>(names.size()); }
    CTreeSource* GetFolderTree() const override;

private:
    struct Record {
        CString name;
        uint32_t value;
    };
    class Sink;

    void Shuffle();

    CString folder;
    std::vector<std::unique_ptr<Record>> names;
    std::vector<int32_t> playOrder;
    int position = -1;
    int current = -1;
    int orderMode = kOrderAsFound;
    std::unique_ptr<CResourceFolderTree> folderTree;
    bool filling = false;
};
