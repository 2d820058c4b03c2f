// Property lists: the extension lists of the classes and the list that owns every extension property.
#include "engine/object/PropertyList.h"

#include "engine/object/PropertyDescriptor.h"

// Keeps property descriptors in a pointer array and offers lookups by index, name and alternate
// name for the CNamedList interface. Only an owning list deletes its descriptors. Each non-owning
// list also registers what it is given with one process-wide owning list that is never destroyed.
// A descriptor shared by several class lists is therefore deleted once at most, and stays valid
// while class descriptors point at it.
CPropertyList::~CPropertyList() {
    if (!owning) {
        return;
    }
    // Deletes from the last entry down, with the count read once at the start.
    for (int i = GetCount() - 1; i >= 0; --i) {
        delete GetAt(i);
    }
}

CPropertyList& CPropertyList::GetOwningList() {
    // Never destroyed: class descriptors, which outlive every object, point at its properties.
    static CPropertyList* list = new CPropertyList(true);
    return *list;
}

const char* CPropertyList::GetName(int i) const {
    if (i < 0 || i >= GetCount()) {
        return nullptr;
    }
    return GetAt(i)->GetName().GetText();
}

CString CPropertyList::GetNameString(int i) const {
    if (i < 0 || i >= GetCount()) {
        return CString();
    }
    return GetAt(i)->GetName();
}

int CPropertyList::FindString(const CString& name, int hint) const {
    // A correct hint costs one comparison. Otherwise there is a linear case-insensitive scan, and
    // then the base class's file-name lookup.
    if (hint >= 0 && hint < GetCount() && GetAt(hint)->GetName().CompareNoCase(name) == 0) {
        return hint;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (GetAt(i)->GetName().CompareNoCase(name) == 0) {
            return i;
        }
    }
    return FindByFileNameString(name);
}

int CPropertyList::Find(const char* name, int hint) const { return GenericFind(name, hint); }

bool CPropertyList::Contains(const CPropertyDescriptor* property) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (GetAt(i) == property) {
            return true;
        }
    }
    return false;
}

void CPropertyList::Add(CPropertyDescriptor* property) {
    if (property == nullptr) {
        return;
    }
    properties.Append(property);
    if (!owning) {
        CPropertyList& owner = GetOwningList();
        // The Contains scan keeps a descriptor added to several class lists from entering the
        // owning list twice, which would have it deleted twice.
        if (!owner.Contains(property)) {
            owner.properties.Append(property);
        }
    }
}

CPropertyDescriptor* CPropertyList::FindProperty(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    const int index = Find(name, -1);
    if (index >= 0) {
        return GetAt(index);
    }
    // Alternate names are searched only after the name lookup fails, in list order, so the first
    // matching alternate wins.
    for (int i = 0; i < GetCount(); ++i) {
        const CString& alternate = GetAt(i)->GetAlternateName();
        if (alternate.IsNotEmpty() && alternate.CompareTextNoCase(name) == 0) {
            return GetAt(i);
        }
    }
    return nullptr;
}
