// CDynamicPropertyStore: an object's extension values, one storage per extension property, and
// "Dynamic Properties", the property of CObject that saves them.
#pragma once

#include <cstdint>

#include "engine/object/PropertyDescriptor.h"

class CObject;

// Owns every value storage it lists, but not the descriptors. It is not copyable because those
// storages would be freed twice, so CopyFrom is used instead.
class CDynamicPropertyStore {
public:
    // property identifies the extension and is not owned; storage is owned and freed through that
    // property.
    struct Entry {
        const CPropertyDescriptor* property;
        void* storage;
    };

    CDynamicPropertyStore() = default;
    CDynamicPropertyStore(const CDynamicPropertyStore&) = delete;
    CDynamicPropertyStore& operator=(const CDynamicPropertyStore&) = delete;
    ~CDynamicPropertyStore();

    // Instances live in the small-block pool, so every delete must go through this class's
    // operator delete.
    static void* operator new(size_t n);
    static void operator delete(void* block, size_t n);

    void* Find(const CPropertyDescriptor* property) const;
    // A new constructed storage, or null when the property already has one.
    void* Create(CObject* owner, const CPropertyDescriptor* property);
    // Returns the existing storage if the property has one, otherwise a newly constructed one, so
    // there is at most one value per property.
    void* GetOrCreate(CObject* owner, const CPropertyDescriptor* property);
    bool Remove(const CPropertyDescriptor* property);
    void Clear();
    void CopyFrom(const CDynamicPropertyStore& other);
    void Preload();
    void AfterLoad(bool withResolver);

    uint32_t GetCount() const { return count; }
    uint32_t GetCapacity() const { return capacity; }
    // No bounds check is made, so i must be below GetCount().
    const Entry& GetAt(uint32_t i) const { return entries[i]; }

private:
    void Reserve(uint32_t n);
    void* Append(const CPropertyDescriptor* property);

    // Only the first count of capacity slots hold live entries.
    Entry* entries = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};

// "Dynamic Properties": the store pointer of CObject, written as a count and a block of
// name=value lines of the extension values.
class CDynamicPropertiesProperty : public CPropertyDescriptor {
public:
    // Only the field's offset and the pointer's size are kept, so the store is reached at that
    // offset inside the object.
    CDynamicPropertiesProperty(const char* name, TField<CDynamicPropertyStore*> field, uint32_t flags);

    CPropertyDescriptor* Clone() const override { return new CDynamicPropertiesProperty(*this); }
    bool IsSimpleValue() const override { return false; }
    bool CanBeArrayElement() const override { return false; }
    void CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const override;
    void Construct(void* object) const override;
    void Destruct(void* object) const override;
    void SetDefault(void* object) const override;
    void AfterLoad(void* object, bool withResolver) const override;
    void ToText(const void* object, CString* text) const override;
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    bool ShouldWrite(const void* object) const override;
    void WriteText(const void* object, CFileStream& stream) const override;
    void WriteBinary(const void* object, CFileStream& stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;
    void Preload(void* object) const override;

private:
    // The copy constructor is private and used only by Clone.
    CDynamicPropertiesProperty(const CDynamicPropertiesProperty&) = default;
    // Reads the store pointer at the field offset, and may return null.
    CDynamicPropertyStore* StoreOf(const void* object) const { return LoadPointer<CDynamicPropertyStore*>(object); }
    static void FreeStore(CDynamicPropertyStore*& store);
};
