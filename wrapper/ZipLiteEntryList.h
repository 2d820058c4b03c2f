// The growable list of entry names and sizes the wrapper fills from its archive.
#pragma once

#include <cstdint>

#include "engine/core/String.h"

struct ZipLiteEntryInfo {
    CString name;
    uint32_t size = 0;
};

// Owns its records. The pointer array lives on the small-block pool.
class CZipLiteEntryList {
public:
    CZipLiteEntryList() = default;
    ~CZipLiteEntryList() { RemoveAll(); }
    CZipLiteEntryList(const CZipLiteEntryList&) = delete;
    CZipLiteEntryList& operator=(const CZipLiteEntryList&) = delete;

    // Appends the record and takes it over.
    void Add(ZipLiteEntryInfo* record);
    void RemoveAt(int index);  // ignored for an index out of range
    void RemoveAll();          // also returns the storage
    int GetCount() const { return count; }
    int GetCapacity() const { return capacity; }
    CString GetName(int index) const;   // empty for an index out of range
    uint32_t GetSize(int index) const;  // 0 for an index out of range

private:
    ZipLiteEntryInfo** items = nullptr;
    int count = 0;
    int capacity = 0;
};
