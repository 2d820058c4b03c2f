// Object property kinds: an object owned through a pointer, and an object embedded in its owner.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/object/PropertyDescriptor.h"

class CClassDescriptor;

// A pointer to an owned object (null allowed) whose class must derive from the required class. The
// field may be declared as a pointer to any CObject class.
class COwnedObjectProperty : public CPropertyDescriptor {
public:
    using Setter = TSetter<CObject*>;

    COwnedObjectProperty(const char* name, TField<CObject*> field, CClassDescriptor* requiredClass, uint32_t flags,
                         CClassDescriptor* defaultClass, Setter setter, const char* defaultClassName);

    CPropertyDescriptor* Clone() const override { return new COwnedObjectProperty(*this); }
    void CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const override;
    void Construct(void* object) const override;
    void Destruct(void* object) const override;
    void SetDefault(void* object) const override;
    void AfterLoad(void* object, bool withResolver) const override;
    void ToText(const void* object, CString* text) const override;
    // The value is a class name; the object's block follows. A class that cannot be used here ends
    // the process with "Invalid class type".
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    void WriteText(const void* object, CFileStream& stream) const override;
    void WriteBinary(const void* object, CFileStream& stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;
    void Preload(void* object) const override;

    CObject* GetObject(const void* object) const { return LoadPointer<CObject*>(object); }
    CClassDescriptor* GetRequiredClass() const { return requiredClass; }

    // For extension properties of this kind: the object held in an object's value, and setting it
    // (through the setter, else the previous object is deleted).
    CObject* GetDynamicPointer(const CObject* object) const;
    void SetDynamicPointer(CObject* object, CObject* pointer) const;

protected:
    COwnedObjectProperty(const COwnedObjectProperty&) = default;
    // Deletes the held object and stores the new one (or hands it to the setter).
    void Replace(void* object, CObject* pointer) const;
    CClassDescriptor* GetDefaultClass() const;

    CClassDescriptor* requiredClass;
    CClassDescriptor* defaultClass;
    Setter setter;
    const char* defaultClassName;
};

// An object embedded in the owner, which constructs and destroys it.
class CEmbeddedObjectProperty : public CPropertyDescriptor {
public:
    template <typename T>
    requires std::is_base_of_v<CObject, T> CEmbeddedObjectProperty(const char* name, TField<T> field, uint32_t flags)
        : CEmbeddedObjectProperty(name, field.offset, T::GetStaticClassDescriptor(), flags) {}

    CPropertyDescriptor* Clone() const override { return new CEmbeddedObjectProperty(*this); }
    bool IsSimpleValue() const override { return false; }
    bool IsSelfConstructing() const override { return true; }
    // As array elements or extension values: built in place by the class.
    void Construct(void* object) const override;
    void Destruct(void* object) const override;
    bool CanBeArrayElement() const override;
    void CopyElement(void* destination, void* source) const override;
    void CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const override;
    void SetDefault(void* object) const override;
    void AfterLoad(void* object, bool withResolver) const override;
    void ToText(const void* object, CString* text) const override { text->Empty(); }
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    void WriteText(const void* object, CFileStream& stream) const override;
    void WriteBinary(const void* object, CFileStream& stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;
    void Preload(void* object) const override;

    CObject* ObjectIn(void* object) const { return static_cast<CObject*>(AddressIn(object)); }
    const CObject* ObjectIn(const void* object) const { return static_cast<const CObject*>(AddressIn(object)); }
    CClassDescriptor* GetObjectClass() const { return objectClass; }

protected:
    CEmbeddedObjectProperty(const char* name, uint32_t offset, CClassDescriptor* objectClass, uint32_t flags);
    CEmbeddedObjectProperty(const CEmbeddedObjectProperty&) = default;

    CClassDescriptor* objectClass;
};

// An embedded object described by a class other than its declared type.
class CEmbeddedObjectPropertyOfClass : public CEmbeddedObjectProperty {
public:
    template <typename T>
    requires std::is_base_of_v<CObject, T> CEmbeddedObjectPropertyOfClass(const char* name, TField<T> field,
                                                                          CClassDescriptor* objectClass, uint32_t flags)
        : CEmbeddedObjectProperty(name, field.offset, objectClass, flags) {}
    CPropertyDescriptor* Clone() const override { return new CEmbeddedObjectPropertyOfClass(*this); }

protected:
    CEmbeddedObjectPropertyOfClass(const CEmbeddedObjectPropertyOfClass&) = default;
};
