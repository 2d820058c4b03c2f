// Class registry. Classes register here during static initialisation; the application sorts it once.
#include "engine/object/ClassRegistry.h"

#include <algorithm>
#include <string>

#include "engine/core/LocalizedString.h"
#include "engine/object/ClassDescriptor.h"
#include "engine/object/Object.h"
#include "platform/MessageBox.h"

namespace {
// Both strings are used only by CreateObject, which passes them to platform::FatalExit when a name
// finds no class or finds an abstract one.
CLocalizedString g_corruptCaption("FATAL ERROR!", "Caption of the box shown before the program stops");
CLocalizedString g_corruptText(
    "The executable or data file appears to have become corrupted. Please reinstall the product, or contact the "
    "vendor for assistance.",
    "Shown when a data file names a kind of object the program does not know");
}  // namespace

// The registry is built by the first call, so a registration running from any file's static
// initialiser finds it ready, whatever order the initialisers run in.
CClassRegistry& CClassRegistry::Get() {
    // Never destroyed: objects with static storage may still reach their descriptors at exit.
    static CClassRegistry* registry = new CClassRegistry;
    return *registry;
}

// The registry owns every descriptor still in the list. Descriptors taken out by RemoveAt or
// replaced in AddClass are not deleted here.
CClassRegistry::~CClassRegistry() {
    for (CClassDescriptor* descriptor : classes) {
        delete descriptor;
    }
}

// An index outside 0 to GetCount()-1 gives null instead of reading past the vector.
const char* CClassRegistry::GetName(int i) const {
    if (i < 0 || i >= GetCount()) {
        return nullptr;
    }
    return classes[static_cast<size_t>(i)]->GetName();
}

CString CClassRegistry::GetNameString(int i) const { return CString(GetName(i)); }

// A wide name returns -1 without searching, so only narrow text reaches Find.
int CClassRegistry::FindString(const CString& name, int hint) const {
    if (name.IsWide()) {
        return -1;
    }
    return Find(name.GetText(), hint);
}

int CClassRegistry::Find(const char* name, int hint) const { return GenericFind(name, hint); }

// Erasing keeps the relative order of the rest, so a sorted list stays sorted, but every later
// index shifts down by one.
void CClassRegistry::RemoveAt(int i) {
    if (i < 0 || i >= GetCount()) {
        return;
    }
    // Modules are never given by this program's registrations, so there is nothing to release.
    classes.erase(classes.begin() + i);
}

// With version 1.0 registered, a new 1.0 or 0.5 is refused and returns false, while a 2.0 takes
// out the old entry and is appended. The push at the end can break the name order, so sorted is
// cleared.
bool CClassRegistry::AddClass(CClassDescriptor* descriptor, void* module) {
    if (descriptor == nullptr) {
        return false;
    }
    int index = -1;
    if (const CClassDescriptor* registered = FindClass(descriptor->GetName(), &index)) {
        // An unordered comparison (a NaN) counts as newer.
        if (!(descriptor->GetVersion() <= registered->GetVersion())) {
            RemoveAt(index);
        } else {
            return false;
        }
    }
    descriptor->SetModule(module);
    sorted = false;
    classes.push_back(descriptor);
    return true;
}

// When sorted, the name is found by binary search. Otherwise every entry is scanned without
// stopping, so the last match wins. The alternate-name pass is always linear, and index receives
// -1 when nothing matches.
CClassDescriptor* CClassRegistry::FindOnce(const char* name, int* index) const {
    int found = -1;
    if (sorted) {
        found = BinarySearch(name, -1);
    } else {
        for (int i = 0; i < GetCount(); ++i) {
            if (CompareNoCase(classes[static_cast<size_t>(i)]->GetName(), name) == 0) {
                found = i;
            }
        }
    }
    if (found < 0) {
        for (int i = 0; i < GetCount(); ++i) {
            const char* alternate = classes[static_cast<size_t>(i)]->GetAlternateName();
            if (alternate != nullptr && CompareNoCase(alternate, name) == 0) {
                found = i;
            }
        }
    }
    if (index != nullptr) {
        *index = found;
    }
    return found >= 0 ? classes[static_cast<size_t>(found)] : nullptr;
}

// Index is set to -1 first, so callers also see -1 for a null name. For example, "Ball" is tried,
// then "CBall", but "Cue" is not retried because it already starts with C.
CClassDescriptor* CClassRegistry::FindClass(const char* name, int* index) const {
    if (index != nullptr) {
        *index = -1;
    }
    if (name == nullptr) {
        return nullptr;
    }
    if (CClassDescriptor* found = FindOnce(name, index)) {
        return found;
    }
    if (name[0] == 'C') {
        return nullptr;
    }
    // Any length is retried: names come from files.
    const std::string prefixed = std::string("C") + name;
    return FindOnce(prefixed.c_str(), index);
}

// Nothing after FatalExit handles a null or abstract descriptor, so the code relies on that call
// not returning. The values a and b go unchanged to CreateInstance.
CObject* CClassRegistry::CreateObject(const char* name, int a, int b) const {
    const CClassDescriptor* descriptor = FindClass(name);
    if (descriptor == nullptr || descriptor->IsAbstract()) {
        platform::FatalExit(g_corruptCaption, g_corruptText);
    }
    return descriptor->CreateInstance(a, b);
}

// The stable sort keeps registration order among names that differ only in case. Sorted is set
// even with zero or one class, so later look-ups take the binary path.
void CClassRegistry::SortByName() {
    if (classes.size() > 1) {
        std::stable_sort(classes.begin(), classes.end(), [](const CClassDescriptor* a, const CClassDescriptor* b) {
            return CompareNoCase(a->GetName(), b->GetName()) < 0;
        });
    }
    sorted = true;
}
