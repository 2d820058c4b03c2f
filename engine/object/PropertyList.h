// CPropertyList: a named list of property descriptors, owning or not; the extension lists of the
// classes and the one process-wide list that owns every extension property.
#pragma once

#include <cstdint>

#include "engine/core/GrowArray.h"
#include "engine/core/NamedList.h"

class CPropertyDescriptor;

class CPropertyList : public CNamedList {
public:
    explicit CPropertyList(bool owning) : owning(owning) {}
    ~CPropertyList() override;

    const char* GetName(int i) const override;
    CString GetNameString(int i) const override;
    int FindString(const CString& name, int hint) const override;
    int Find(const char* name, int hint) const override;
    int GetCount() const override { return static_cast<int>(properties.GetCount()); }

    // A non-owning list also hands the property to the owning list (once).
    void Add(CPropertyDescriptor* property);
    bool Contains(const CPropertyDescriptor* property) const;
    // By name (case-insensitive), else by alternate name; null when neither matches.
    CPropertyDescriptor* FindProperty(const char* name) const;
    CPropertyDescriptor* GetAt(int i) const {
        return static_cast<CPropertyDescriptor*>(properties.GetAt(static_cast<uint32_t>(i)));
    }

    // The list that owns every extension property.
    static CPropertyList& GetOwningList();

private:
    CPtrArray properties;
    bool owning;
};
