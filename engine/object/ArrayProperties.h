// Array property kinds: variable-length arrays of values (any element kind) and of objects, held
// in three fields of the owner: count, capacity (optional) and a pointer to the element block.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/object/PropertyDescriptor.h"

class CClassDescriptor;
class CNamedList;

// The largest element block an array takes, so that counts read from data cannot exhaust memory.
constexpr uint64_t kMaxArrayBytes = uint64_t{64} << 20;

// The three fields of an array, as the owner declares them.
struct CArrayFields {
    TField<uint32_t> count;
    TField<uint32_t> capacity;  // NoField<uint32_t>() when the owner keeps none
    TField<void*> data;
};

class CArrayPropertyBase : public CPropertyDescriptor {
public:
    bool IsSimpleValue() const override { return false; }
    bool CanBeArrayElement() const override { return false; }
    uint32_t GetArrayCount(const void* object) const { return FieldAt<uint32_t>(object, fields.count); }
    uint32_t GetArrayCapacity(const void* object) const;
    void* GetArrayData(const void* object) const;
    const CNamedList* GetElementNames() const { return elementNames; }

protected:
    CArrayPropertyBase(const char* name, const CArrayFields& fields, uint32_t flags, CNamedList* elementNames);
    CArrayPropertyBase(const CArrayPropertyBase&) = default;

    template <typename T>
    T& FieldAt(void* object, TField<uint32_t> field) const {
        return *reinterpret_cast<T*>(static_cast<uint8_t*>(object) + field.offset);
    }
    template <typename T>
    const T& FieldAt(const void* object, TField<uint32_t> field) const {
        return *reinterpret_cast<const T*>(static_cast<const uint8_t*>(object) + field.offset);
    }
    void SetArrayFields(void* object, uint32_t count, uint32_t capacity, void* data) const;
    // Whether n elements of the given size may be allocated.
    static bool IsAllowedCount(uint64_t n, uint32_t elementSize);

    CArrayFields fields;
    CNamedList* elementNames;  // not owned; fixes the length and names each element
};

// An array of values of one element kind (the element descriptor addresses offset 0 of each element).
class CValueArrayProperty : public CArrayPropertyBase {
public:
    CValueArrayProperty(const char* name, const CArrayFields& fields, bool usePool,
                        std::unique_ptr<CPropertyDescriptor> element, uint32_t flags, CNamedList* elementNames);
    CValueArrayProperty(const CValueArrayProperty& other);

    CPropertyDescriptor* Clone() const override { return new CValueArrayProperty(*this); }
    void CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const override;
    void Construct(void* object) const override;
    void Destruct(void* object) const override;
    void SetDefault(void* object) const override;
    void AfterLoad(void* object, bool withResolver) const override;
    void ToText(const void* object, CString* text) const override;
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    void WriteText(const void* object, CFileStream& stream) const override;
    void WriteBinary(const void* object, CFileStream& stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;
    void Preload(void* object) const override;

    // Inserts (at position, -1 for the end) or removes elements; inserted ones get their default.
    // False, with the array unchanged, when the block for the new count cannot be had.
    bool Resize(void* object, uint32_t newCount, int position = -1, bool exact = false) const;
    void* GetElement(const void* object, uint32_t i) const;
    const CPropertyDescriptor* GetElementDescriptor() const { return element.get(); }

private:
    void* AllocateBlock(uint32_t capacity) const;
    void FreeBlock(void* block, uint32_t capacity) const;

    std::unique_ptr<CPropertyDescriptor> element;
    bool usePool;
    uint32_t elementSize;
};

// An array of objects of one class, made by the class's array factory.
class CObjectArrayProperty : public CArrayPropertyBase {
public:
    CObjectArrayProperty(const char* name, const CArrayFields& fields, CClassDescriptor* elementClass, uint32_t flags,
                         CNamedList* elementNames);

    CPropertyDescriptor* Clone() const override { return new CObjectArrayProperty(*this); }
    void CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const override;
    void Construct(void* object) const override;
    void Destruct(void* object) const override;
    void SetDefault(void* object) const override;
    void AfterLoad(void* object, bool withResolver) const override;
    void ToText(const void* object, CString* text) const override;
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    void WriteText(const void* object, CFileStream& stream) const override;
    void WriteBinary(const void* object, CFileStream& stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;
    void Preload(void* object) const override;

    bool Resize(void* object, uint32_t newCount, int position = -1) const;
    CObject* GetElement(const void* object, uint32_t i) const;
    CClassDescriptor* GetElementClass() const { return elementClass; }

private:
    CObjectArrayProperty(const CObjectArrayProperty&) = default;
    // Replaces the block by n new objects (count and capacity n); false when it cannot be had.
    bool Recreate(void* object, uint32_t n) const;
    void DeleteBlock(void* object) const;

    CClassDescriptor* elementClass;
};
