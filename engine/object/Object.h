// CObject: the root of every persistent class. Construction, reset, copy, clone, description and
// the text and binary forms all walk the class descriptor's properties; extension values live in a
// per-object store. Also the reference resolvers handed to OnAfterLoad.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/object/ClassDescriptor.h"
#include "engine/object/ClassRegistration.h"
#include "engine/object/ReadDamageMode.h"

class CDynamicPropertyStore;
class CFileStream;
class CPropertyDescriptor;
class CPropertyList;

// Handed to OnAfterLoad to fill an object pointer field with a resolved object.
class CReferenceResolver {
public:
    virtual ~CReferenceResolver() = default;
    virtual void Resolve(CObject* object) = 0;
    virtual CObject* GetTarget() const = 0;
    virtual CClassDescriptor* GetRequiredClass() const = 0;
};

// Stores objects of the required class into the target field, null otherwise.
class CTypedReferenceResolver : public CReferenceResolver {
public:
    CTypedReferenceResolver(CObject** target, CClassDescriptor* requiredClass)
        : target(target), requiredClass(requiredClass) {}
    void Resolve(CObject* object) override;
    CObject* GetTarget() const override { return *target; }
    CClassDescriptor* GetRequiredClass() const override { return requiredClass; }

private:
    CObject** target;
    CClassDescriptor* requiredClass;
};

// Requires a class that nothing can be, so it always stores null.
class CNullReferenceResolver : public CReferenceResolver {
public:
    explicit CNullReferenceResolver(CObject** target = nullptr) : target(target) {}
    void Resolve(CObject* object) override;
    CObject* GetTarget() const override { return target != nullptr ? *target : nullptr; }
    CClassDescriptor* GetRequiredClass() const override;

private:
    CObject** target;
};

class CObject {
public:
    CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
    virtual ~CObject();

    // Single objects live on the small-block pool; arrays of objects on the heap.
    static void* operator new(size_t n);
    static void* operator new(size_t, void* storage) noexcept { return storage; }
    static void operator delete(void* block, size_t n);
    static void operator delete(void*, void*) noexcept {}

    static CClassDescriptor* GetStaticClassDescriptor();
    virtual CClassDescriptor* GetClassDescriptor() const { return GetStaticClassDescriptor(); }
    static void BuildPropertyList();

    // Loads everything the object refers to by name.
    virtual void PreloadReferencedResources();
    virtual void WriteCustomText(CFileStream& stream) {}
    // Every name=value line that no property claims. The base reads extension values and skips any
    // other value with the block that may follow it.
    virtual bool ReadCustomProperties(const char* name, const char* value, CFileStream* stream);
    virtual void WriteCustomBinary(CFileStream& stream) {}
    virtual bool ReadCustomBinary(CFileStream& stream) { return true; }
    virtual void OnBeforeLoad() {}
    virtual void OnAfterLoad(CReferenceResolver* resolver) {}
    // Every property's default, in property order.
    virtual void ResetProperties();
    // The properties the classes share by index are copied; the rest of this object's are reset.
    virtual void CopyPropertiesFrom(const CObject& other);
    virtual uint32_t GetMemorySize();
    // The display name, then the texts of the first two properties with description flags.
    virtual void GetDescription(CString* text, const char* remove);

    bool IsKindOf(const CClassDescriptor* descriptor) const;
    // A new object of the class with this object's properties; null for a class without factory.
    CObject* Clone(int a = 0, int b = -1) const;

    // Extension values.
    void* FindDynamicValue(const CPropertyDescriptor* property) const;
    void* CreateDynamicValue(const CPropertyDescriptor* property);
    void* GetOrCreateDynamicValue(const CPropertyDescriptor* property);
    bool RemoveDynamicValue(const CPropertyDescriptor* property);
    bool HasDynamicValue(const CPropertyDescriptor* property) const;
    CDynamicPropertyStore* GetDynamicPropertyStore() const { return dynamicProperties; }
    CPropertyList* GetExtensionList() const;

    // Text form (a class line and a brace block), binary form (marker, combined version, every
    // property) and file loads.
    void WriteText(CFileStream& stream);
    // False for damage of any kind; readAny tells whether a name=value line of the block was read.
    [[nodiscard]] bool ReadText(CFileStream& stream, bool* readAny = nullptr);
    void WriteBinary(CFileStream& stream);
    [[nodiscard]] bool ReadBinary(CFileStream& stream);
    // False when the file does not open (the object reset) or its block does not read (the object
    // left as far as it was read). With ReadDamage::Stop the read stops at the first damage, and
    // text after the object's block is damage too: a file holds one object.
    [[nodiscard]] bool LoadFromTextFile(const char* path, uint32_t flags, ReadDamage damage = ReadDamage::Report);
    [[nodiscard]] bool ReadFromStream(CFileStream& stream);

protected:
    // Every registered class's constructor calls this in its body and its destructor calls
    // DestructOwnProperties: the class's own properties, seen through the class being built.
    void ConstructOwnProperties();
    void DestructOwnProperties();

private:
    friend class CDynamicPropertiesProperty;

    // The class line and the block of ReadText.
    bool ReadTextBlock(CFileStream& stream, bool* readAny);

    CDynamicPropertyStore* dynamicProperties = nullptr;
};

// Of a named list whose entries hold objects: the entry object's memory size, 0 without one.
uint32_t GetEntryObjectMemorySize(CNamedList& list, int i);

// The class nothing derives from; its descriptor is the null resolver's required class.
class CClassThatCanNotBeConstructedOrDerivedFrom : public CObject {
    CAROMBLE_OBJECT_CLASS(CClassThatCanNotBeConstructedOrDerivedFrom)
};
