// CObject: life cycle, reset, copy, clone, description and extension values, all driven by the
// class descriptor; the reference resolvers.
#include "engine/object/Object.h"

#include <algorithm>
#include <cstring>

#include "engine/core/FileStream.h"
#include "engine/core/SmallBlockPool.h"
#include "engine/object/DynamicPropertyStore.h"
#include "engine/object/PropertyDescriptor.h"
#include "engine/object/PropertyList.h"
#include "engine/object/TextLines.h"

// ---------------------------------------------------------------------------------------------
// Registration of CObject and of the class nothing can be

CClassDescriptor* CObject::GetStaticClassDescriptor() {
    // Holds the descriptor once it is set. It starts null, and each call made while it is still
    // null builds a new descriptor.
    static CClassDescriptor* descriptor = nullptr;
    if (descriptor != nullptr) {
        return descriptor;
    }
    // The new descriptor is handed the static's address along with the class name, no parent, the
    // object size and BuildPropertyList.
    return new CClassDescriptor(&descriptor, "CObject", 0.0f, CClassDescriptor::NoParent(),
                                static_cast<uint32_t>(sizeof(CObject)), true, CClassFactories{},
                                &CObject::BuildPropertyList);
}

// This is the only property CObject adds, so it sits at index 0, which the constructor and
// destructor rely on.
void CObject::BuildPropertyList() {
    GetStaticClassDescriptor()->AddProperty(
        std::make_unique<CDynamicPropertiesProperty>("Dynamic Properties", FieldOf(&CObject::dynamicProperties), 1));
}

namespace {
// Runs the registration during static initialization; the bool exists only to make that call.
[[maybe_unused]] const bool registeredCObject = RegisterClassFromGetter(&CObject::GetStaticClassDescriptor);
}  // namespace

// Registered as abstract, so the class has a descriptor but no instances; that descriptor is the
// null resolver's required class.
CAROMBLE_REGISTER_ABSTRACT_CLASS(CClassThatCanNotBeConstructedOrDerivedFrom, CObject, 0.0f)

void CClassThatCanNotBeConstructedOrDerivedFrom::BuildPropertyList() {}

// ---------------------------------------------------------------------------------------------
// Reference resolvers

void CTypedReferenceResolver::Resolve(CObject* object) {
    *target = (object != nullptr && object->IsKindOf(requiredClass)) ? object : nullptr;
}

void CNullReferenceResolver::Resolve(CObject* object) {
    // A resolver built without a target does nothing on Resolve, and its GetTarget returns null.
    if (target == nullptr) {
        return;
    }
    *target = (object != nullptr && object->IsKindOf(GetRequiredClass())) ? object : nullptr;
}

CClassDescriptor* CNullReferenceResolver::GetRequiredClass() const {
    return CClassThatCanNotBeConstructedOrDerivedFrom::GetStaticClassDescriptor();
}

// ---------------------------------------------------------------------------------------------
// Life cycle

CObject::CObject() { GetStaticClassDescriptor()->GetProperty(0)->Construct(this); }

CObject::~CObject() {
    // The store is freed and the pointer nulled before property 0's Destruct runs, so that call
    // sees no store.
    delete dynamicProperties;
    dynamicProperties = nullptr;
    GetStaticClassDescriptor()->GetProperty(0)->Destruct(this);
}

// The size is narrowed to uint32 for the pool. The sized delete below receives the same n, so
// PoolFree gets the size the block was allocated with.
void* CObject::operator new(size_t n) { return PoolAlloc(static_cast<uint32_t>(n)); }

void CObject::operator delete(void* block, size_t n) { PoolFree(block, static_cast<uint32_t>(n)); }

void CObject::ConstructOwnProperties() {
    const CClassDescriptor* descriptor = GetClassDescriptor();
    // Starts at the inherited count because each base class's constructor already handles its own
    // properties. For example, with 3 inherited of 5 in total, only indices 3 and 4 are built
    // here.
    for (uint32_t i = descriptor->GetInheritedCount(); i < descriptor->GetPropertyCount(); ++i) {
        const CPropertyDescriptor* property = descriptor->GetProperty(i);
        // Properties marked self-constructing are skipped here and in DestructOwnProperties alike.
        if (!property->IsSelfConstructing()) {
            property->Construct(this);
        }
    }
}

void CObject::DestructOwnProperties() {
    const CClassDescriptor* descriptor = GetClassDescriptor();
    for (uint32_t i = descriptor->GetInheritedCount(); i < descriptor->GetPropertyCount(); ++i) {
        const CPropertyDescriptor* property = descriptor->GetProperty(i);
        if (!property->IsSelfConstructing()) {
            property->Destruct(this);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Operations over the properties

void CObject::PreloadReferencedResources() {
    const CClassDescriptor* descriptor = GetClassDescriptor();
    for (uint32_t i = 0; i < descriptor->GetPropertyCount(); ++i) {
        descriptor->GetProperty(i)->Preload(this);
    }
}

void CObject::ResetProperties() {
    const CClassDescriptor* descriptor = GetClassDescriptor();
    // Properties are visited in index order, inherited ones first. Enumeration defaults resolve
    // their names against lists here, not at construction.
    for (uint32_t i = 0; i < descriptor->GetPropertyCount(); ++i) {
        descriptor->GetProperty(i)->SetDefault(this);
    }
}

void CObject::CopyPropertiesFrom(const CObject& other) {
    if (&other == this) {
        return;
    }
    const CClassDescriptor* mine = GetClassDescriptor();
    const CClassDescriptor* shared = other.GetClassDescriptor();
    // For example, if this is B derived from A and other is C derived from A, C is unrelated to B,
    // so the walk moves up to A, which B derives from, and stops. If the chain runs out, nothing
    // is copied.
    while (shared != nullptr && !mine->IsDerivedFrom(shared) && !shared->IsDerivedFrom(mine)) {
        shared = shared->GetParent();
    }
    if (shared == nullptr) {
        return;
    }
    // Only the shared class's properties line up by index in both objects. If other's class
    // derives from this one, shared is other's class itself and common is this class's whole
    // count.
    const uint32_t common = std::min(mine->GetPropertyCount(), shared->GetPropertyCount());
    for (uint32_t i = 0; i < common; ++i) {
        // This object's descriptor also serves as the source descriptor, which holds because index
        // i names the same inherited property in both classes.
        mine->GetProperty(i)->CopyValue(this, &other, *mine->GetProperty(i));
    }
    // Properties this class has beyond the shared ones get their defaults, so none are left
    // holding stale values.
    for (uint32_t i = common; i < mine->GetPropertyCount(); ++i) {
        mine->GetProperty(i)->SetDefault(this);
    }
}

uint32_t CObject::GetMemorySize() { return GetClassDescriptor()->GetObjectSize(); }

void CObject::GetDescription(CString* text, const char* remove) {
    if (text == nullptr) {
        return;
    }
    const CClassDescriptor* descriptor = GetClassDescriptor();
    descriptor->GetDisplayName(text, remove);
    *text += " ";
    // At most two flagged properties are shown, each followed by a space. For example, a display
    // name with two flagged texts "Red" and "5" gives "name Red 5 ".
    int shown = 0;
    for (uint32_t i = 0; i < descriptor->GetPropertyCount() && shown < 2; ++i) {
        const CPropertyDescriptor* property = descriptor->GetProperty(i);
        if (property->GetDescriptionFlags() == 0) {
            continue;
        }
        CString value;
        property->ToText(this, &value);
        *text += value;
        *text += " ";
        ++shown;
    }
}

bool CObject::IsKindOf(const CClassDescriptor* descriptor) const {
    return GetClassDescriptor()->IsDerivedFrom(descriptor);
}

CObject* CObject::Clone(int a, int b) const {
    // a and b are passed to CreateInstance unchanged. A null result skips the copy and is returned
    // as is.
    CObject* copy = GetClassDescriptor()->CreateInstance(a, b);
    if (copy != nullptr) {
        copy->CopyPropertiesFrom(*this);
    }
    return copy;
}

bool CObject::ReadCustomProperties(const char* name, const char* value, CFileStream* stream) {
    CPropertyDescriptor* property = GetExtensionList()->FindProperty(name);
    // An empty value or "0" creates no extension value; such a line is handled like an unclaimed
    // one.
    if (property != nullptr && value != nullptr && value[0] != 0 && std::strcmp(value, "0") != 0) {
        return property->FromText(GetOrCreateDynamicValue(property), value, stream);
    }
    // With a stream, any block following the value is skipped and its result returned. Without a
    // stream there is nothing to skip, and the line counts as read.
    return stream == nullptr || SkipValueBlock(*stream);
}

// ---------------------------------------------------------------------------------------------
// Extension values

CPropertyList* CObject::GetExtensionList() const { return GetClassDescriptor()->GetExtensionList(); }

void* CObject::FindDynamicValue(const CPropertyDescriptor* property) const {
    return dynamicProperties != nullptr ? dynamicProperties->Find(property) : nullptr;
}

void* CObject::CreateDynamicValue(const CPropertyDescriptor* property) {
    // The store is created on first need, so objects without extension values carry only a null
    // pointer; GetOrCreateDynamicValue does the same.
    if (dynamicProperties == nullptr) {
        dynamicProperties = new CDynamicPropertyStore;
    }
    return dynamicProperties->Create(this, property);
}

void* CObject::GetOrCreateDynamicValue(const CPropertyDescriptor* property) {
    if (dynamicProperties == nullptr) {
        dynamicProperties = new CDynamicPropertyStore;
    }
    return dynamicProperties->GetOrCreate(this, property);
}

bool CObject::RemoveDynamicValue(const CPropertyDescriptor* property) {
    return dynamicProperties != nullptr && dynamicProperties->Remove(property);
}

bool CObject::HasDynamicValue(const CPropertyDescriptor* property) const {
    return FindDynamicValue(property) != nullptr;
}

uint32_t GetEntryObjectMemorySize(CNamedList& list, int i) {
    // Lists whose entries hold no objects give 0 without calling GetObject.
    if (!list.HasObjects()) {
        return 0;
    }
    CObject* object = list.GetObject(i);
    return object != nullptr ? object->GetMemorySize() : 0;
}
