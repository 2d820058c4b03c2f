// Class descriptors: registration, inherited property clones, the combined version, property and
// extension look-ups.
#include "engine/object/ClassDescriptor.h"

#include "engine/object/ClassRegistry.h"
#include "engine/object/Object.h"
#include "engine/object/PropertyDescriptor.h"
#include "engine/object/PropertyList.h"

namespace {

// Shared by every descriptor: files list properties mostly in declaration order.
int g_propertyHint = 0;

}  // namespace

// Returns a sentinel with every bit set. It is never dereferenced here; the constructor only
// compares against it, to tell a root class apart from a null parent, which means CObject.
CClassDescriptor* CClassDescriptor::NoParent() {
    static CClassDescriptor* const none = reinterpret_cast<CClassDescriptor*>(~uintptr_t{0});
    return none;
}

// The order matters. The parent is resolved first, then this class joins its subclasses, then the
// inherited extensions are copied and the slot is filled. Next the parent's properties are cloned,
// so the first inheritedCount entries mirror the parent and the builder's properties follow them.
// With NoParent, parent keeps its default of null and none of the inheritance steps run.
CClassDescriptor::CClassDescriptor(CClassDescriptor** outSlot, const char* className, float classVersion,
                                   CClassDescriptor* parentClass, uint32_t size, bool isAbstract,
                                   const CClassFactories& classFactories, PropertyBuilder builder)
    : name(className), version(classVersion), extensionList(new CPropertyList(false)), objectSize(size) {
    if (parentClass == nullptr) {
        parent = CObject::GetStaticClassDescriptor();
    } else if (parentClass != NoParent()) {
        parent = parentClass;
    }
    if (parent != nullptr) {
        // Once listed here, extensions added to the parent later also reach this class. Those the
        // parent already has are copied by the loop below; subclasses is still empty, so each goes
        // only into this class's list.
        parent->subclasses.push_back(this);
        CPropertyList* inherited = parent->extensionList;
        for (int i = 0; i < inherited->GetCount(); ++i) {
            AddExtensionPropertyRecursive(inherited->GetAt(i));
        }
    }
    if (outSlot != nullptr) {
        *outSlot = this;
    }
    abstract = isAbstract;
    factories = classFactories;
    if (parent != nullptr) {
        inheritedCount = parent->GetPropertyCount();
        properties.reserve(inheritedCount);
        for (uint32_t i = 0; i < inheritedCount; ++i) {
            properties.emplace_back(parent->properties[i]->Clone());
        }
    }
    if (builder != nullptr) {
        builder();
    }

    // Example: a declared version of 1.0 with 2 own properties gives 1 + 14 = 15; with a parent
    // whose combined version is 10, it becomes 15 + 30 = 45. The parent's value is already
    // combined, so each ancestor counts again, scaled by a further 3.
    const auto own = static_cast<int32_t>(GetPropertyCount() - inheritedCount);
    version = version + static_cast<float>(7 * own);
    if (parent != nullptr) {
        version = static_cast<float>(static_cast<double>(version) + 3.0 * parent->version);
    }
}

// Property descriptors are released by their unique_ptr owners. Only the list object is deleted
// here, not the extension properties it points to.
CClassDescriptor::~CClassDescriptor() { delete extensionList; }

const char* CClassDescriptor::GetName(int i) const {
    if (i < 0 || i >= GetCount()) {
        return nullptr;
    }
    return properties[static_cast<size_t>(i)]->GetName().GetText();
}

CString CClassDescriptor::GetNameString(int i) const {
    if (i < 0 || i >= GetCount()) {
        return CString();
    }
    return properties[static_cast<size_t>(i)]->GetName();
}

// The hint is tried first, then a case-insensitive scan, then FindByFileNameString.
int CClassDescriptor::FindString(const CString& text, int hint) const {
    if (hint >= 0 && hint < GetCount() && GetNameString(hint).CompareNoCase(text) == 0) {
        return hint;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (GetNameString(i).CompareNoCase(text) == 0) {
            return i;
        }
    }
    return FindByFileNameString(text);
}

int CClassDescriptor::Find(const char* text, int hint) const { return GenericFind(text, hint); }

void CClassDescriptor::AppendProperty(std::unique_ptr<CPropertyDescriptor> property) {
    if (property != nullptr) {
        properties.push_back(std::move(property));
    }
}

CPropertyDescriptor* CClassDescriptor::GetLastProperty() const {
    return properties.empty() ? nullptr : properties.back().get();
}

// The index is set to -1 first, so every miss reports -1.
CPropertyDescriptor* CClassDescriptor::FindProperty(const char* text, int* index) const {
    if (index != nullptr) {
        *index = -1;
    }
    const int count = GetCount();
    if (count == 0 || text == nullptr) {
        return nullptr;
    }
    // The hint is shared by all descriptors, so another class with more properties may have left
    // it past this class's count.
    if (g_propertyHint >= count) {
        g_propertyHint = 0;
    }
    CPropertyDescriptor* atHint = properties[static_cast<size_t>(g_propertyHint)].get();
    if (atHint->GetName().CompareTextNoCase(text) == 0) {
        if (index != nullptr) {
            *index = g_propertyHint;
        }
        // Moving past a hit makes the next name, in declaration order, match on the first
        // comparison. A match by alternate name leaves the hint unchanged.
        ++g_propertyHint;
        return atHint;
    }
    for (int i = 0; i < count; ++i) {
        CPropertyDescriptor* property = properties[static_cast<size_t>(i)].get();
        if (property->GetName().CompareTextNoCase(text) == 0) {
            g_propertyHint = i + 1;
            if (index != nullptr) {
                *index = i;
            }
            return property;
        }
    }
    // Alternate names are tried only after every primary name misses, so a primary name always
    // wins over another property's alternate. Empty alternate names are skipped.
    for (int i = 0; i < count; ++i) {
        CPropertyDescriptor* property = properties[static_cast<size_t>(i)].get();
        if (property->GetAlternateName().IsNotEmpty() && property->GetAlternateName().CompareTextNoCase(text) == 0) {
            if (index != nullptr) {
                *index = i;
            }
            return property;
        }
    }
    return nullptr;
}

bool CClassDescriptor::IsDerivedFrom(const CClassDescriptor* other) const {
    // A null class counts as an ancestor of every class, and the walk starts at this class itself.
    if (other == nullptr) {
        return true;
    }
    for (const CClassDescriptor* d = this; d != nullptr; d = d->parent) {
        if (d == other) {
            return true;
        }
    }
    return false;
}

void CClassDescriptor::GetDisplayName(CString* text, const char* remove) const {
    if (text == nullptr) {
        return;
    }
    const char* shown = name != nullptr ? name : "";
    // Example: "CMeshNode" with remove "Node" gives "Mesh"; "Config" stays whole because 'o' is
    // not upper-case. A null name gives an empty text.
    if (shown[0] == 'C' && shown[1] >= 'A' && shown[1] <= 'Z') {
        ++shown;
    }
    *text = shown;
    if (remove != nullptr && remove[0] != 0) {
        text->ReplaceAll(CString(remove), CString());
    }
}

// The same pointer goes into every list, without cloning. Classes created later pick it up through
// their constructor's copy loop.
void CClassDescriptor::AddExtensionPropertyRecursive(CPropertyDescriptor* property) {
    if (property == nullptr) {
        return;
    }
    property->SetExtension(true);
    extensionList->Add(property);
    for (CClassDescriptor* subclass : subclasses) {
        subclass->AddExtensionPropertyRecursive(property);
    }
}

// A missing factory gives null rather than a call.
CObject* CClassDescriptor::CreateInstance(int a, int b) const {
    return factories.createInstance != nullptr ? factories.createInstance(a, b) : nullptr;
}

CObject* CClassDescriptor::CreateArray(uint32_t n, int a, int b) const {
    return factories.createArray != nullptr ? factories.createArray(n, a, b) : nullptr;
}

void CClassDescriptor::DeleteArray(CObject* first) const {
    if (first != nullptr && factories.deleteArray != nullptr) {
        factories.deleteArray(first);
    }
}

CObject* CClassDescriptor::ConstructAt(void* storage) const {
    return factories.constructAt != nullptr ? factories.constructAt(storage) : nullptr;
}

// Address arithmetic by the object size, e.g. i = 3 with size 48 is 144 bytes past first; i must
// be below the count the array was made with.
CObject* CClassDescriptor::ElementOf(CObject* first, uint32_t i) const {
    return reinterpret_cast<CObject*>(reinterpret_cast<uint8_t*>(first) + static_cast<size_t>(i) * objectSize);
}

bool RegisterClassFromGetter(CClassDescriptor* (*getter)()) {
    (void)CClassRegistry::Get().AddClass(getter(), nullptr);
    return true;
}

CPropertyDescriptor* AddPropertyToClass(CPropertyDescriptor* property, CClassDescriptor* descriptor,
                                        const char* helpText) {
    descriptor->AddExtensionPropertyRecursive(property);
    if (helpText != nullptr) {
        // Because every list holds the same pointer, the description set here shows in the class
        // and in all its subclasses.
        property->SetDescription(helpText);
    }
    return property;
}
