// The engine's small growable arrays: pointers on the pool, 4-byte values and string pairs on the
// heap, and the name-to-index list behind aliases. Capacity grows by 1.2, at least by one.
#pragma once

#include <cstdint>

#include "engine/core/String.h"

uint32_t NextArrayCapacity(uint32_t count, uint32_t capacity);

// Holds pointers it does not own: neither Clear nor the destructor frees what they point to.
class CPtrArray {
public:
    CPtrArray() = default;
    CPtrArray(const CPtrArray&) = delete;
    CPtrArray& operator=(const CPtrArray&) = delete;
    virtual ~CPtrArray();
    // Keeps the storage and capacity for reuse; only count goes back to 0.
    virtual void Clear() { count = 0; }
    virtual uint32_t Append(void* element);

    uint32_t GetCount() const { return count; }
    uint32_t GetCapacity() const { return capacity; }
    // No range check: i must be below the count.
    void* GetAt(uint32_t i) const { return elements[i]; }
    void SetAt(uint32_t i, void* element) { elements[i] = element; }
    // Growth replaces this block, so the pointer is stale after any insert that grows the array.
    void** GetData() const { return elements; }
    void RemoveAt(uint32_t i);
    void InsertAt(uint32_t i, void* element);

private:
    // A pool block of capacity pointers, freed with exactly that size.
    void** elements = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};

using CCommercialLineArray = CPtrArray;

// A heap array of 32-bit values that only grows. Clear keeps the storage.
class CGrowArray {
public:
    CGrowArray() = default;
    CGrowArray(const CGrowArray&) = delete;
    CGrowArray& operator=(const CGrowArray&) = delete;
    virtual ~CGrowArray();
    virtual void Clear() { count = 0; }
    virtual uint32_t Append(uint32_t value);

    uint32_t GetCount() const { return count; }
    uint32_t GetCapacity() const { return capacity; }
    uint32_t GetAt(uint32_t i) const { return elements[i]; }
    void SetAt(uint32_t i, uint32_t value) { elements[i] = value; }
    uint32_t* GetData() const { return elements; }

private:
    uint32_t* elements = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};

// SubstituteAll replaces every occurrence of first by second.
struct CStringPair {
    CString first;
    CString second;
};

// Raw storage in which only the first count slots hold constructed pairs.
class CStringPairArray {
public:
    CStringPairArray() = default;
    CStringPairArray(const CStringPairArray&) = delete;
    CStringPairArray& operator=(const CStringPairArray&) = delete;
    virtual ~CStringPairArray();
    virtual void Clear();
    virtual uint32_t Append(const CStringPair* pair);

    void Add(const CString& from, const CString& to);
    uint32_t Add(const CStringPair& pair);
    void Reserve(uint32_t n);
    CString SubstituteAll(const CString& text) const;

    uint32_t GetCount() const { return count; }
    uint32_t GetCapacity() const { return capacity; }
    // The reference dangles once an Append or Reserve grows the storage.
    const CStringPair& GetAt(uint32_t i) const { return elements[i]; }

private:
    CStringPair* elements = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};

// Owns its entries: Clear and the destructor delete them.
class CNameIndexList {
public:
    struct Entry {
        CString name;
        int index;
    };

    CNameIndexList() = default;
    CNameIndexList(const CNameIndexList&) = delete;
    CNameIndexList& operator=(const CNameIndexList&) = delete;
    virtual ~CNameIndexList();
    virtual void Clear();
    virtual uint32_t Append(Entry* entry);

    void Add(const char* name, int index);
    int Find(const char* name) const;

    uint32_t GetCount() const { return count; }
    const Entry& GetAt(uint32_t i) const { return *elements[i]; }

private:
    // A heap array of owned entry pointers, of which the first count are live.
    Entry** elements = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};

// Moves the 4-byte element at index from to index to, shifting those between by one place.
void MoveArrayElement(void* base, uint32_t elementSize, uint32_t to, uint32_t from);
