// Owned and embedded object property kinds.
#include "engine/object/ObjectProperties.h"

#include "engine/core/FileStream.h"
#include "engine/core/NamedList.h"
#include "engine/object/ClassRegistry.h"
#include "engine/object/Object.h"
#include "engine/object/ReadDamageMode.h"
#include "engine/object/TextLines.h"

// ---------------------------------------------------------------------------------------------
// COwnedObjectProperty

COwnedObjectProperty::COwnedObjectProperty(const char* name, TField<CObject*> field, CClassDescriptor* required,
                                           uint32_t flags, CClassDescriptor* defaultDescriptor, Setter setterFunction,
                                           const char* defaultName)
    : CPropertyDescriptor(name, "", field.offset, sizeof(CObject*), flags),
      requiredClass(required),
      defaultClass(defaultDescriptor),
      setter(setterFunction),
      defaultClassName(defaultName) {}

// A descriptor given at construction wins; otherwise the name is looked up in the registry on
// every call, and a null or empty name yields no default, so SetDefault stores null.
CClassDescriptor* COwnedObjectProperty::GetDefaultClass() const {
    if (defaultClass != nullptr) {
        return defaultClass;
    }
    if (defaultClassName != nullptr && defaultClassName[0] != 0) {
        return CClassRegistry::Get().FindClass(defaultClassName);
    }
    return nullptr;
}

// With a setter, the setter alone decides what becomes of the old object, and nothing is deleted
// or stored here; without one, the old object is deleted unless it is the very pointer being
// stored, so storing an object over itself does not free it.
void COwnedObjectProperty::Replace(void* object, CObject* pointer) const {
    if (setter != nullptr) {
        setter(object, pointer);
        return;
    }
    CObject* old = GetObject(object);
    if (old != pointer) {
        delete old;
    }
    StorePointer<CObject*>(object, pointer);
}

// Only the slot is nulled; no object exists until SetDefault, a copy or a read puts one there.
void COwnedObjectProperty::Construct(void* object) const { StorePointer<CObject*>(object, nullptr); }

// The slot is cleared after the delete, so a second Destruct on the same storage deletes nothing.
void COwnedObjectProperty::Destruct(void* object) const {
    delete GetObject(object);
    StorePointer<CObject*>(object, nullptr);
}

// When no default class is found or it creates nothing, null is stored, which still frees the
// previous object through Replace.
void COwnedObjectProperty::SetDefault(void* object) const {
    CClassDescriptor* descriptor = GetDefaultClass();
    CObject* created = descriptor != nullptr ? descriptor->CreateInstance(0, -1) : nullptr;
    if (created != nullptr) {
        created->ResetProperties();
    }
    Replace(object, created);
}

// The source descriptor is taken to be an owned-object property too. The destination's old object
// is deleted first; a null source leaves the destination null, otherwise it gets a Clone, so the
// two owners never share one object.
void COwnedObjectProperty::CopyValue(void* destination, const void* source,
                                     const CPropertyDescriptor& sourceDescriptor) const {
    Destruct(destination);
    const CObject* from = static_cast<const COwnedObjectProperty&>(sourceDescriptor).GetObject(source);
    if (from != nullptr) {
        StorePointer<CObject*>(destination, from->Clone(0, -1));
    }
}

// Only the resolver branch gives the held object a typed resolver built on this slot's address and
// the required class; otherwise it loads with no resolver.
void COwnedObjectProperty::AfterLoad(void* object, bool withResolver) const {
    CObject* held = GetObject(object);
    if (held == nullptr) {
        return;
    }
    if (withResolver) {
        CTypedReferenceResolver resolver(static_cast<CObject**>(AddressIn(object)), requiredClass);
        held->OnAfterLoad(&resolver);
    } else {
        held->OnAfterLoad(nullptr);
    }
}

// The text form is only the class name (empty for null); the object's properties appear only
// through WriteText.
void COwnedObjectProperty::ToText(const void* object, CString* text) const {
    const CObject* held = GetObject(object);
    *text = held != nullptr ? held->GetClassDescriptor()->GetName() : "";
}

// A null object writes an empty line after "Name=", which FromText reads back as an empty class
// name and so as null.
void COwnedObjectProperty::WriteText(const void* object, CFileStream& stream) const {
    CObject* held = GetObject(object);
    if (held != nullptr) {
        held->WriteText(stream);
    } else {
        stream.WriteLine("");
    }
}

namespace {

// The report of a class that cannot be the property's object: fatal, or where the reads stop at
// damage, the read stopped (false).
bool FailInvalidClass(CFileStream* stream, const char* format, const char* className, const CString& propertyName,
                      const CClassDescriptor* required) {
    CString text;
    text.Format(format, className, propertyName.GetText(), required != nullptr ? required->GetName() : "CObject",
                LastFileOpened().GetText());
    ReportTextFault(stream, "Invalid class type", text);
    return false;
}

}  // namespace

// An empty value clears the slot; a held object of the same class (case-insensitive) is reused;
// any other class deletes the held one, is checked (known, concrete, derived from the required
// class) and then created.
bool COwnedObjectProperty::FromText(void* object, const char* text, CFileStream* stream) const {
    const char* className = text != nullptr ? text : "";
    CObject* held = GetObject(object);
    if (className[0] == 0) {
        delete held;
        StorePointer<CObject*>(object, nullptr);
        return true;
    }
    if (held == nullptr || CompareNoCase(held->GetClassDescriptor()->GetName(), className) != 0) {
        delete held;
        held = nullptr;
        StorePointer<CObject*>(object, nullptr);
        CClassDescriptor* descriptor = CClassRegistry::Get().FindClass(className);
        if (descriptor == nullptr) {
            // Each failure returns with the slot already nulled, so the owner never keeps the
            // deleted object.
            return FailInvalidClass(stream,
                                    "Tried to use an unknown class \"%s\" for a \"%s\" (%s). Last file opened = \"%s\"",
                                    className, GetName(), requiredClass);
        }
        if (descriptor->IsAbstract()) {
            return FailInvalidClass(
                stream, "Tried to use the abstract class \"%s\" for a \"%s\" (%s). Last file opened = \"%s\"",
                descriptor->GetName(), GetName(), requiredClass);
        }
        if (!descriptor->IsDerivedFrom(requiredClass)) {
            return FailInvalidClass(stream,
                                    "Tried to use a %s for a %s when a %s is expected. Last file opened = \"%s\"",
                                    descriptor->GetName(), GetName(), requiredClass);
        }
        held = descriptor->CreateInstance(0, -1);
        if (held == nullptr) {
            // When the class makes no instance, its block is still passed over so the outer reader
            // stays in step with the lines; without a stream there is nothing to pass over.
            return stream == nullptr || SkipValueBlock(*stream);
        }
        StorePointer<CObject*>(object, held);
    }
    // A reused object is reset too, so properties absent from the text take their defaults instead
    // of keeping earlier values.
    held->OnBeforeLoad();
    held->ResetProperties();
    if (stream == nullptr) {
        return true;
    }
    bool read = false;
    bool readAny = false;
    {
        CLastFileOpenedScope scope;
        scope.AppendProperty(GetName());
        read = held->ReadText(*stream, &readAny);
    }
    // Otherwise a partly read object stays in the slot, gets its AfterLoad and the failure is
    // still returned.
    if (!read && !readAny && StoppingModeOf(stream) != nullptr) {
        // The damage came before any line of the object: its record would be made of defaults alone.
        Destruct(object);
        return false;
    }
    AfterLoad(object, false);
    return read;
}

// The binary value is the class name string, empty for null, followed by the object's own block;
// ReadBinary reads the same two parts in that order.
void COwnedObjectProperty::WriteBinary(const void* object, CFileStream& stream) const {
    CObject* held = GetObject(object);
    stream.WriteString(held != nullptr ? held->GetClassDescriptor()->GetName() : "");
    if (held != nullptr) {
        held->WriteBinary(stream);
    }
}

// The old object is deleted before anything is read, so after a failure the slot is null or holds
// a partly read new object.
bool COwnedObjectProperty::ReadBinary(void* object, CFileStream& stream) const {
    Destruct(object);
    CString className;
    if (!stream.ReadString(&className)) {
        return false;
    }
    if (className.IsEmpty()) {
        return true;
    }
    // The class is not checked against the required class here; whatever the registry creates for
    // the name is stored.
    CObject* created = CClassRegistry::Get().CreateObject(className.GetText(), 0, -1);
    if (created == nullptr) {
        return false;
    }
    StorePointer<CObject*>(object, created);
    return created->ReadBinary(stream);
}

void COwnedObjectProperty::Preload(void* object) const {
    if (CObject* held = GetObject(object)) {
        held->PreloadReferencedResources();
    }
}

// Null both when the object has no value for this property and when its value holds no object.
CObject* COwnedObjectProperty::GetDynamicPointer(const CObject* object) const {
    const void* storage = object->FindDynamicValue(this);
    return storage != nullptr ? GetObject(storage) : nullptr;
}

// The value's storage is created when missing, and Replace then runs the setter on that storage or
// deletes the object it held.
void COwnedObjectProperty::SetDynamicPointer(CObject* object, CObject* pointer) const {
    Replace(object->GetOrCreateDynamicValue(this), pointer);
}

// ---------------------------------------------------------------------------------------------
// CEmbeddedObjectProperty

CEmbeddedObjectProperty::CEmbeddedObjectProperty(const char* name, uint32_t offset, CClassDescriptor* descriptor,
                                                 uint32_t flags)
    : CPropertyDescriptor(name, "", offset, descriptor != nullptr ? descriptor->GetObjectSize() : 0, flags),
      objectClass(descriptor) {}

// An array element is built in place by ConstructAt, which needs a known class that is not
// abstract.
bool CEmbeddedObjectProperty::CanBeArrayElement() const { return objectClass != nullptr && !objectClass->IsAbstract(); }

void CEmbeddedObjectProperty::Construct(void* object) const {
    if (objectClass != nullptr) {
        objectClass->ConstructAt(AddressIn(object));
    }
}

// Only the destructor runs; the memory belongs to the owner or array and is not freed.
void CEmbeddedObjectProperty::Destruct(void* object) const { ObjectIn(object)->~CObject(); }

// This moves the element: the destination is constructed and filled, then the source is destroyed,
// so the source storage must be constructed again before use.
void CEmbeddedObjectProperty::CopyElement(void* destination, void* source) const {
    Construct(destination);
    ObjectIn(destination)->CopyPropertiesFrom(*ObjectIn(source));
    Destruct(source);
}

// Both sides are already constructed objects, so only their properties are copied, with no
// construct or destroy.
void CEmbeddedObjectProperty::CopyValue(void* destination, const void* source,
                                        const CPropertyDescriptor& sourceDescriptor) const {
    ObjectIn(destination)
        ->CopyPropertiesFrom(*static_cast<const CEmbeddedObjectProperty&>(sourceDescriptor).ObjectIn(source));
}

void CEmbeddedObjectProperty::SetDefault(void* object) const { ObjectIn(object)->ResetProperties(); }

void CEmbeddedObjectProperty::AfterLoad(void* object, bool withResolver) const {
    if (withResolver) {
        CNullReferenceResolver resolver;
        ObjectIn(object)->OnAfterLoad(&resolver);
    } else {
        ObjectIn(object)->OnAfterLoad(nullptr);
    }
}

// The text value is ignored; the object's block follows on the stream, and ReadFromStream resets,
// reads and loads it. Without a stream nothing can be read, so the result is false.
bool CEmbeddedObjectProperty::FromText(void* object, const char* text, CFileStream* stream) const {
    return stream != nullptr && ObjectIn(object)->ReadFromStream(*stream);
}

void CEmbeddedObjectProperty::WriteText(const void* object, CFileStream& stream) const {
    // CObject::WriteText is not const, hence the cast on the embedded object.
    const_cast<CObject*>(ObjectIn(object))->WriteText(stream);
}

void CEmbeddedObjectProperty::WriteBinary(const void* object, CFileStream& stream) const {
    const_cast<CObject*>(ObjectIn(object))->WriteBinary(stream);
}

bool CEmbeddedObjectProperty::ReadBinary(void* object, CFileStream& stream) const {
    return ObjectIn(object)->ReadBinary(stream);
}

void CEmbeddedObjectProperty::Preload(void* object) const { ObjectIn(object)->PreloadReferencedResources(); }
