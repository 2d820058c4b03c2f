// Named lists: entries with a name and an index, found case-insensitively, with the shared search
// algorithms, the "Fatal Not Found Error" report, record and static name tables, the tree-source
// interface that list boxes read, and the name of the file being read (LastFileOpened).
#pragma once

#include <cstdint>

#include "engine/core/String.h"

class CObject;
class CTreeSource;

// The file being read, quoted by error reports as the referring source; readers append ":" and a
// property name while a nested value is read. A function-local object, so it is usable during
// static initialisation.
CString& LastFileOpened();

// Saves LastFileOpened and restores it when the scope ends.
class CLastFileOpenedScope {
public:
    CLastFileOpenedScope() : saved(LastFileOpened()) {}
    // Sets the text for the scope.
    explicit CLastFileOpenedScope(const char* text) : saved(LastFileOpened()) { LastFileOpened() = text; }
    CLastFileOpenedScope(const CLastFileOpenedScope&) = delete;
    CLastFileOpenedScope& operator=(const CLastFileOpenedScope&) = delete;
    ~CLastFileOpenedScope() { LastFileOpened() = saved; }

    // Appends ":" and a property name to the text (a nested value is being read).
    void AppendProperty(const CString& propertyName) {
        LastFileOpened() += ":";
        LastFileOpened() += propertyName;
    }

private:
    CString saved;
};

// The file-name part of a path (what follows its last "/" or "\"); "" for null.
const char* GetFileNamePartOf(const char* path);

// A list of entries addressed by index 0 to count-1. Every search returns an index or -1; the
// fail forms return an index or end the process with the "Fatal Not Found Error" report.
class CNamedList {
public:
    CNamedList() = default;
    CNamedList(const CNamedList&) = delete;
    CNamedList& operator=(const CNamedList&) = delete;
    virtual ~CNamedList();

    virtual const char* GetName(int i) const = 0;
    virtual CString GetNameString(int i) const = 0;
    virtual int FindString(const CString& name, int hint) const = 0;
    virtual int Find(const char* name, int hint) const = 0;
    virtual int FindOrFailString(const CString& name, int hint) const;
    virtual int FindOrFail(const char* name, int hint) const;
    virtual const char* GetListName() const { return nullptr; }
    virtual const char* GetFolderName() const { return nullptr; }
    virtual bool HasObjects() const { return false; }
    // The entry's object; a list of loadable objects loads it on demand.
    virtual CObject* GetObject(int i) { return nullptr; }
    virtual bool IsLoaded(int i) const { return false; }
    virtual bool IsLoading(int i) const { return false; }
    virtual uint32_t GetObjectMemorySize(int i);
    virtual CTreeSource* GetFolderTree() const { return nullptr; }
    virtual void MarkUsed(int i) {}
    virtual void Clear() {}
    // Editable lists append and return the new index; others answer -1.
    virtual int AddNameString(const CString& name) { return -1; }
    virtual int AddName(const char* name) { return -1; }
    virtual void RemoveAt(int i) {}
    virtual void Swap(int i, int j) {}
    virtual int GetCount() const = 0;
    // Whether an entry may be offered for choice; no list here limits it.
    virtual bool IsEntryAvailable(int i) const { return true; }

    // Over names sorted case-insensitively: the hint is probed first (index 0 for a text that
    // begins with "!"), then the halves.
    virtual int BinarySearchString(const CString& name, int hint) const;
    virtual int BinarySearch(const char* name, int hint) const;
    // The binary search, then the file-name search.
    virtual int FindSortedString(const CString& name, int hint) const;
    virtual int FindSorted(const char* name, int hint) const;
    // The first entry whose name's file-name part equals the text's file-name part.
    virtual int FindByFileNameString(const CString& name) const;
    virtual int FindByFileName(const char* name) const;

protected:
    // The find of lists without a sorted table: the hint, every entry in order, then the file-name
    // search.
    int GenericFind(const char* name, int hint) const;

    // Builds the "Fatal Not Found Error" report for the missing item and ends the process.
    [[noreturn]] void FailNotFound(const char* name) const;
};

// The "Fatal Not Found Error" report text for an item missing from a list (exposed for tests).
CString BuildNotFoundReport(const CNamedList& list, const char* name);

// A named list over caller-owned fixed-size records whose first bytes hold a 0-terminated name. The
// array keeps one record with an empty name after the last entry, where scans stop.
class CNamedRecordTable : public CNamedList {
public:
    CNamedRecordTable(bool sorted, uint32_t recordSize, int count, const void* records,
                      const char* const* alternateNames);
    // Re-points the table, for lists that fill and sort their entries later.
    void Set(bool sorted, uint32_t recordSize, int count, const void* records, const char* const* alternateNames);

    const char* GetName(int i) const override;
    CString GetNameString(int i) const override;
    int FindString(const CString& name, int hint) const override;
    int Find(const char* name, int hint) const override;
    int GetCount() const override { return count; }
    CTreeSource* GetFolderTree() const override { return folderTree; }

    bool IsSorted() const { return sorted; }
    const char* GetAlternateName(int i) const;
    void SetFolderTree(CTreeSource* tree) { folderTree = tree; }

protected:
    const char* RecordName(int i) const;

    const uint8_t* records = nullptr;
    const char* const* alternateNames = nullptr;
    uint32_t recordSize = 0;
    CTreeSource* folderTree = nullptr;  // not owned here
    int count = 0;
    bool sorted = false;
};

// One triple of a static name table; the table ends with a triple whose name is null.
struct CStaticNameEntry {
    const char* name;
    const char* alternateName;
    int32_t value;
};

// A named list over a static table of triples. Searched with texts only: the CString search never
// matches.
class CStaticNameTable : public CNamedList {
public:
    explicit CStaticNameTable(const CStaticNameEntry* table);

    const char* GetName(int i) const override;
    CString GetNameString(int i) const override;
    int FindString(const CString& name, int hint) const override { return -1; }
    int Find(const char* name, int hint) const override;
    int GetCount() const override { return count; }

    int32_t GetValue(int i) const { return table[i].value; }

private:
    const CStaticNameEntry* table;
    int count = 0;
};

// Items of a tree source are 32-bit handles.
using TreeItem = int32_t;

// What the toolkit's list boxes read: a tree of items with texts over a named list.
class CTreeSource {
public:
    CTreeSource() = default;
    CTreeSource(const CTreeSource&) = delete;
    CTreeSource& operator=(const CTreeSource&) = delete;
    virtual ~CTreeSource();

    virtual TreeItem GetRoot() const = 0;
    virtual TreeItem GetParent(TreeItem item) const = 0;
    virtual const char* GetItemText(TreeItem item) const = 0;
    virtual int GetChildCount(TreeItem item) const = 0;
    virtual TreeItem GetChild(TreeItem item, int i) const = 0;
    virtual CNamedList* GetList() const = 0;
    virtual bool IsItemAvailable(TreeItem item) const { return true; }
};

// A flat tree over one named list (not owned): the root is -1, entry i is item i.
class CNamedListAdapter : public CTreeSource {
public:
    explicit CNamedListAdapter(CNamedList* list) : list(list) {}

    TreeItem GetRoot() const override { return -1; }
    TreeItem GetParent(TreeItem item) const override { return -1; }
    const char* GetItemText(TreeItem item) const override;
    int GetChildCount(TreeItem item) const override;
    TreeItem GetChild(TreeItem item, int i) const override { return item == -1 ? i : -1; }
    CNamedList* GetList() const override { return list; }
    bool IsItemAvailable(TreeItem item) const override { return list->IsEntryAvailable(item); }

private:
    CNamedList* list;
};
