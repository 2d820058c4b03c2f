// The registry of resource lists by list name: clearing every list's used marks and unloading
// everything at shutdown.
#pragma once

#include <vector>

#include "engine/core/NamedList.h"
#include "engine/core/String.h"

class CResourceList;

class CResourceListRegistry : public CNamedList {
public:
    // The process-wide registry, created on first use.
    static CResourceListRegistry& Get();

    CResourceListRegistry();
    ~CResourceListRegistry() override;

    // Appends a record and returns its index; records are never removed.
    int Register(const char* listName, CResourceList* list);
    // Called by a list that is destroyed: its record stays (indexes do not move) without the list.
    // Harmless once the registry itself is gone at exit.
    static void Forget(const CResourceList* list);

    // Clears the used marks of every list, in registration order.
    void ClearUsedMarks();
    // Unloads every loaded entry of every list, the last registered list first.
    void UnloadAll();

    // The list of record i; null past the count or for a list that no longer exists.
    CResourceList* GetList(int i) const;

    const char* GetName(int i) const override;
    CString GetNameString(int i) const override;
    int FindString(const CString& name, int hint) const override;
    int Find(const char* name, int hint) const override { return GenericFind(name, hint); }
    int GetCount() const override { return static_cast<int>(records.size()); }

private:
    struct Record {
        CString name;
        CResourceList* list;
    };

    std::vector<Record> records;
};
