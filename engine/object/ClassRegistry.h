// The class registry: every class descriptor by name; finds classes and creates objects by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/NamedList.h"

class CClassDescriptor;
class CObject;

class CClassRegistry : public CNamedList {
public:
    // The process-wide registry, created on first use (static initialisers register into it).
    static CClassRegistry& Get();

    CClassRegistry() = default;
    ~CClassRegistry() override;

    const char* GetName(int i) const override;
    CString GetNameString(int i) const override;
    int FindString(const CString& name, int hint) const override;
    int Find(const char* name, int hint) const override;
    int GetCount() const override { return static_cast<int>(classes.size()); }
    // Takes the descriptor out without destroying it.
    void RemoveAt(int i) override;

    // False when a class of that name is registered with an equal or higher combined version.
    bool AddClass(CClassDescriptor* descriptor, void* module);
    // By name, then by alternate name (the last match wins while unsorted); a name that does not
    // begin with "C" is tried once more with "C" in front.
    CClassDescriptor* FindClass(const char* name, int* index = nullptr) const;
    // Never returns for an unknown or abstract class: "FATAL ERROR!" and exit code -1.
    CObject* CreateObject(const char* name, int a, int b) const;
    // Sorts by name once the static initialisers have run, so look-ups become binary searches.
    void SortByName();
    bool IsSorted() const { return sorted; }
    CClassDescriptor* GetClass(int i) const { return classes[static_cast<size_t>(i)]; }

private:
    CClassDescriptor* FindOnce(const char* name, int* index) const;

    std::vector<CClassDescriptor*> classes;
    bool sorted = false;
};

inline CClassRegistry& GetClassRegistry() { return CClassRegistry::Get(); }
