// Growable arrays: pointers on the small-block pool, 4-byte values and string pairs on the heap,
// and the name-to-index list. All grow by a factor of 1.2, at least by one.
#include "engine/core/GrowArray.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "engine/core/SmallBlockPool.h"

uint32_t NextArrayCapacity(uint32_t count, uint32_t capacity) {
    // The 1.2 growth is truncated, so count + 1 is what keeps growth going. Capacity 0 gives
    // max(1, 0) = 1. Capacity 4 holding 4 gives max(5, 4) = 5. Capacity 10 holding 10 gives
    // max(11, 12) = 12.
    const auto grown = static_cast<uint32_t>(static_cast<float>(capacity) * 1.2f);
    return std::max(count + 1, grown);
}

namespace {

// Pointer storage is freed with the size it was allocated with: capacity x pointer size.
uint32_t PointerBytes(uint32_t capacity) { return capacity * static_cast<uint32_t>(sizeof(void*)); }

// Heap storage for trivially copyable elements (values and pointers of the heap arrays).
template <typename T>
void GrowHeap(T*& elements, uint32_t count, uint32_t& capacity, uint32_t newCapacity) {
    // Copies with memcpy, so it suits only trivially copyable T. elements may be null while count
    // is 0.
    T* bigger = new T[newCapacity];
    if (count) {
        std::memcpy(bigger, elements, sizeof(T) * count);
    }
    delete[] elements;
    elements = bigger;
    capacity = newCapacity;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CPtrArray

CPtrArray::~CPtrArray() {
    if (elements) {
        // The block is freed with capacity × pointer size, the same size it was allocated with.
        PoolFree(elements, PointerBytes(capacity));
    }
    elements = nullptr;
    count = 0;
    capacity = 0;
}

uint32_t CPtrArray::Append(void* element) {
    InsertAt(count, element);
    // The element was placed at the old count, so the new index is count - 1.
    return count - 1;
}

void CPtrArray::InsertAt(uint32_t i, void* element) {
    // An index past the end is clamped to count, so the insert becomes an append.
    if (i > count) {
        i = count;
    }
    if (count + 1 > capacity) {
        const uint32_t newCapacity = NextArrayCapacity(count, capacity);
        // The new pool block is filled before the old one is freed.
        auto** bigger = static_cast<void**>(PoolAlloc(PointerBytes(newCapacity)));
        if (count) {
            std::memcpy(bigger, elements, sizeof(void*) * count);
        }
        if (elements) {
            PoolFree(elements, PointerBytes(capacity));
        }
        elements = bigger;
        capacity = newCapacity;
    }
    // Shifts the tail up one place. At i == count it moves zero bytes.
    std::memmove(elements + i + 1, elements + i, sizeof(void*) * (count - i));
    elements[i] = element;
    ++count;
}

void CPtrArray::RemoveAt(uint32_t i) {
    // Out-of-range indexes are ignored. Capacity never shrinks.
    if (i >= count) {
        return;
    }
    std::memmove(elements + i, elements + i + 1, sizeof(void*) * (count - i - 1));
    --count;
}

// ---------------------------------------------------------------------------------------------
// CGrowArray

CGrowArray::~CGrowArray() {
    delete[] elements;
    elements = nullptr;
    count = 0;
    capacity = 0;
}

uint32_t CGrowArray::Append(uint32_t value) {
    if (count + 1 > capacity) {
        GrowHeap(elements, count, capacity, NextArrayCapacity(count, capacity));
    }
    elements[count] = value;
    // Returns the index the value went to, then counts it.
    return count++;
}

// ---------------------------------------------------------------------------------------------
// CStringPairArray

namespace {

// Raw storage only: no CStringPair is constructed until placement new runs on a slot.
CStringPair* AllocatePairs(uint32_t n) { return static_cast<CStringPair*>(::operator new(sizeof(CStringPair) * n)); }

}  // namespace

CStringPairArray::~CStringPairArray() {
    // The pairs are destroyed before their raw storage is released.
    Clear();
    ::operator delete(elements);
    elements = nullptr;
    capacity = 0;
}

void CStringPairArray::Clear() {
    // The pairs are destroyed now: their strings hold pool buffers until then.
    std::destroy_n(elements, count);
    count = 0;
}

void CStringPairArray::Reserve(uint32_t n) {
    // Never shrinks. The new capacity is exactly n.
    if (n <= capacity) {
        return;
    }
    CStringPair* bigger = AllocatePairs(n);
    for (uint32_t i = 0; i < count; ++i) {
        // Each pair is moved into the new block and the old one destroyed before the raw block is
        // freed, so no pair's strings are released twice.
        new (bigger + i) CStringPair(std::move(elements[i]));
        elements[i].~CStringPair();
    }
    ::operator delete(elements);
    elements = bigger;
    capacity = n;
}

uint32_t CStringPairArray::Append(const CStringPair* pair) {
    CStringPair copy(*pair);  // the pair may be one of ours, moved by the growth below
    if (count + 1 > capacity) {
        Reserve(NextArrayCapacity(count, capacity));
    }
    // Constructs the new pair in the first unconstructed slot.
    new (elements + count) CStringPair(std::move(copy));
    return count++;
}

void CStringPairArray::Add(const CString& from, const CString& to) {
    const CStringPair pair{from, to};
    Append(&pair);
}

uint32_t CStringPairArray::Add(const CStringPair& pair) { return Append(&pair); }

CString CStringPairArray::SubstituteAll(const CString& text) const {
    CString result(text);
    // Pairs are applied in order, each over the result of the ones before. A later pair can
    // therefore rewrite what an earlier one inserted: ("a","b") then ("b","c") turns "a" into "c".
    for (uint32_t i = 0; i < count; ++i) {
        if (elements[i].first.IsNotEmpty()) {
            result.ReplaceAll(elements[i].first, elements[i].second, 0);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// CNameIndexList

CNameIndexList::~CNameIndexList() {
    Clear();
    delete[] elements;
    elements = nullptr;
    capacity = 0;
}

void CNameIndexList::Clear() {
    // The list owns its entries: dropped from the last, as the destructor does.
    while (count > 0) {
        delete elements[--count];
    }
}

uint32_t CNameIndexList::Append(Entry* entry) {
    if (count + 1 > capacity) {
        GrowHeap(elements, count, capacity, NextArrayCapacity(count, capacity));
    }
    elements[count] = entry;
    return count++;
}

// The entry is heap-allocated here and owned by the list from then on.
void CNameIndexList::Add(const char* name, int index) { Append(new Entry{CString(name), index}); }

int CNameIndexList::Find(const char* name) const {
    if (!name) {
        return -1;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Matching ignores case, and the first match wins: among duplicate names, the earliest
        // added index is returned.
        if (elements[i]->name.CompareTextNoCase(name) == 0) {
            return elements[i]->index;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------

void MoveArrayElement(void* base, uint32_t elementSize, uint32_t to, uint32_t from) {
    if (to == from || elementSize == 0) {
        return;
    }
    auto* bytes = static_cast<unsigned char*>(base);
    const size_t size = elementSize;
    if (to < from) {
        // rotate works on the bytes, so any element size works. For [A,B,C,D], moving from 3 to 1
        // gives [A,D,B,C].
        std::rotate(bytes + to * size, bytes + from * size, bytes + (from + 1) * size);
    } else {
        // Moving from 0 to 2 rotates [A,B,C] to give [B,C,A,D].
        std::rotate(bytes + from * size, bytes + (from + 1) * size, bytes + (to + 1) * size);
    }
}
