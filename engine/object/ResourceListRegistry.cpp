// Resource-list registry: the records, marks clearing and shutdown unloading.
#include "engine/object/ResourceListRegistry.h"

#include <string>

#include "engine/core/WideText.h"
#include "engine/object/ResourceList.h"

namespace {

// Lists may outlive the registry at exit (it is built on first use, after the lists that register
// into it); they check this before forgetting themselves.
bool g_registryAlive = false;

}  // namespace

CResourceListRegistry& CResourceListRegistry::Get() {
    static CResourceListRegistry registry;
    return registry;
}

CResourceListRegistry::CResourceListRegistry() { g_registryAlive = true; }

CResourceListRegistry::~CResourceListRegistry() { g_registryAlive = false; }

int CResourceListRegistry::Register(const char* listName, CResourceList* list) {
    records.push_back(Record{CString(listName != nullptr ? listName : ""), list});
    return static_cast<int>(records.size()) - 1;
}

void CResourceListRegistry::Forget(const CResourceList* list) {
    if (!g_registryAlive || list == nullptr) {
        return;
    }
    for (Record& record : Get().records) {
        if (record.list == list) {
            record.list = nullptr;
        }
    }
}

void CResourceListRegistry::ClearUsedMarks() {
    for (const Record& record : records) {
        if (record.list != nullptr) {
            record.list->ClearUsedMarks();
        }
    }
}

void CResourceListRegistry::UnloadAll() {
    for (size_t r = records.size(); r-- > 0;) {
        CResourceList* list = records[r].list;
        if (list == nullptr) {
            continue;
        }
        for (int i = 0; i < list->GetCount(); ++i) {
            if (list->IsLoaded(i)) {
                list->Unload(i);
            }
        }
    }
}

CResourceList* CResourceListRegistry::GetList(int i) const {
    return i >= 0 && i < GetCount() ? records[static_cast<size_t>(i)].list : nullptr;
}

const char* CResourceListRegistry::GetName(int i) const {
    return i >= 0 && i < GetCount() ? records[static_cast<size_t>(i)].name.GetText() : nullptr;
}

CString CResourceListRegistry::GetNameString(int i) const {
    return i >= 0 && i < GetCount() ? records[static_cast<size_t>(i)].name : CString();
}

int CResourceListRegistry::FindString(const CString& name, int hint) const {
    if (!name.IsWide()) {
        return GenericFind(name.GetText(), hint);
    }
    // List names are narrow: a 16-bit name is compared by its narrow form.
    std::string narrow(name.GetLength(), '\0');
    WideToNarrowN(narrow.data(), name.GetWideText(), name.GetLength());
    return GenericFind(narrow.c_str(), hint);
}
