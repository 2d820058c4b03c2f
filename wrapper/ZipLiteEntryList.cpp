// The entry list: growth by a fifth, at least one more.
#include "wrapper/ZipLiteEntryList.h"

#include <algorithm>
#include <cstring>

#include "engine/core/SmallBlockPool.h"

namespace {

// The pool is handed the byte size both to allocate and to free, so this size must come from the
// same capacity each time.
uint32_t StorageBytes(int capacity) { return static_cast<uint32_t>(capacity) * sizeof(ZipLiteEntryInfo*); }

}  // namespace

// A null record is ignored. Otherwise the list owns the record from here on, even when the growth
// below fails.
void CZipLiteEntryList::Add(ZipLiteEntryInfo* record) {
    if (record == nullptr) {
        return;
    }
    if (count + 1 > capacity) {
        // The capacity grows by a fifth, truncated, and by at least one: 0 becomes 1, 2 becomes 3,
        // and 10 becomes 12.
        const int grown = std::max(count + 1, static_cast<int>(capacity * 1.2));
        auto** larger = static_cast<ZipLiteEntryInfo**>(PoolAlloc(StorageBytes(grown)));
        if (larger == nullptr) {
            // The list has taken the record over, so when no larger array can be had the record is
            // deleted rather than lost.
            delete record;
            return;
        }
        if (count > 0) {
            std::memcpy(larger, items, StorageBytes(count));
        }
        if (items != nullptr) {
            PoolFree(items, StorageBytes(capacity));
        }
        items = larger;
        capacity = grown;
    }
    items[count++] = record;
}

// The record is deleted and the pointers after it are moved down one place, which keeps the order.
void CZipLiteEntryList::RemoveAt(int index) {
    if (index < 0 || index >= count) {
        return;
    }
    delete items[index];
    std::memmove(items + index, items + index + 1, StorageBytes(count - index - 1));
    --count;
}

void CZipLiteEntryList::RemoveAll() {
    // Removing from the end means each memmove moves nothing.
    while (count > 0) {
        RemoveAt(count - 1);
    }
    if (items != nullptr) {
        PoolFree(items, StorageBytes(capacity));
    }
    items = nullptr;
    capacity = 0;
}

CString CZipLiteEntryList::GetName(int index) const {
    return (index >= 0 && index < count) ? items[index]->name : CString();
}

uint32_t CZipLiteEntryList::GetSize(int index) const { return (index >= 0 && index < count) ? items[index]->size : 0; }
