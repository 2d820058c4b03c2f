// Extension values of an object and their text and binary forms under "Dynamic Properties".
#include "engine/object/DynamicPropertyStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/FileStream.h"
#include "engine/core/GrowArray.h"
#include "engine/core/SmallBlockPool.h"
#include "engine/object/Object.h"
#include "engine/object/PropertyList.h"
#include "engine/object/ReadDamageMode.h"
#include "engine/object/TextLines.h"

// ---------------------------------------------------------------------------------------------
// CDynamicPropertyStore

CDynamicPropertyStore::~CDynamicPropertyStore() { Clear(); }

// Stores come from the small-block pool. The sized delete passes the same byte count back, which
// PoolFree needs.
void* CDynamicPropertyStore::operator new(size_t n) { return PoolAlloc(static_cast<uint32_t>(n)); }

void CDynamicPropertyStore::operator delete(void* block, size_t n) { PoolFree(block, static_cast<uint32_t>(n)); }

// The array only grows. Entries are two pointers, so memcpy moves them, and the value storages
// they point to stay where they are. The old block is freed with its old capacity's size.
void CDynamicPropertyStore::Reserve(uint32_t n) {
    if (n <= capacity) {
        return;
    }
    auto* bigger = static_cast<Entry*>(PoolAlloc(n * static_cast<uint32_t>(sizeof(Entry))));
    if (count > 0) {
        std::memcpy(bigger, entries, count * sizeof(Entry));
    }
    if (entries != nullptr) {
        PoolFree(entries, capacity * static_cast<uint32_t>(sizeof(Entry)));
    }
    entries = bigger;
    capacity = n;
}

// Nothing here checks for duplicates; Create and GetOrCreate do. The property allocates and
// constructs its value before the entry is recorded.
void* CDynamicPropertyStore::Append(const CPropertyDescriptor* property) {
    if (count == capacity) {
        Reserve(NextArrayCapacity(count, capacity));
    }
    void* storage = property->AllocateValue();
    property->Construct(storage);
    entries[count++] = Entry{property, storage};
    return storage;
}

// Matches on descriptor identity, not on name, in a linear scan.
void* CDynamicPropertyStore::Find(const CPropertyDescriptor* property) const {
    for (uint32_t i = 0; i < count; ++i) {
        if (entries[i].property == property) {
            return entries[i].storage;
        }
    }
    return nullptr;
}

// The owner is not used. A property that already has a storage returns null, so a caller cannot
// get two values for one property.
void* CDynamicPropertyStore::Create(CObject*, const CPropertyDescriptor* property) {
    if (property == nullptr || Find(property) != nullptr) {
        return nullptr;
    }
    return Append(property);
}

void* CDynamicPropertyStore::GetOrCreate(CObject*, const CPropertyDescriptor* property) {
    if (property == nullptr) {
        return nullptr;
    }
    if (void* storage = Find(property)) {
        return storage;
    }
    return Append(property);
}

// The value is destroyed and freed, then the gap is closed with memmove, so entry order is kept.
// Capacity stays as it was, and an unknown property returns false.
bool CDynamicPropertyStore::Remove(const CPropertyDescriptor* property) {
    for (uint32_t i = 0; i < count; ++i) {
        if (entries[i].property != property) {
            continue;
        }
        property->Destruct(entries[i].storage);
        property->FreeValue(entries[i].storage);
        std::memmove(entries + i, entries + i + 1, (count - i - 1) * sizeof(Entry));
        --count;
        return true;
    }
    return false;
}

// The entry block is released as well, so the store goes back to its empty, unallocated state. The
// destructor relies on this.
void CDynamicPropertyStore::Clear() {
    for (uint32_t i = 0; i < count; ++i) {
        entries[i].property->Destruct(entries[i].storage);
        entries[i].property->FreeValue(entries[i].storage);
    }
    if (entries != nullptr) {
        PoolFree(entries, capacity * static_cast<uint32_t>(sizeof(Entry)));
    }
    entries = nullptr;
    count = 0;
    capacity = 0;
}

// Without the self check, Clear would destroy the source first. Reserving the exact count avoids
// growing during the loop. Each value is constructed by Append, then copied with its own
// descriptor as the source descriptor, so the descriptors are shared, not cloned.
void CDynamicPropertyStore::CopyFrom(const CDynamicPropertyStore& other) {
    if (&other == this) {
        return;
    }
    Clear();
    Reserve(other.count);
    for (uint32_t i = 0; i < other.count; ++i) {
        const CPropertyDescriptor* property = other.entries[i].property;
        void* storage = Append(property);
        property->CopyValue(storage, other.entries[i].storage, *property);
    }
}

// Entries are visited in storage order.
void CDynamicPropertyStore::Preload() {
    for (uint32_t i = 0; i < count; ++i) {
        entries[i].property->Preload(entries[i].storage);
    }
}

void CDynamicPropertyStore::AfterLoad(bool withResolver) {
    for (uint32_t i = 0; i < count; ++i) {
        entries[i].property->AfterLoad(entries[i].storage, withResolver);
    }
}

// ---------------------------------------------------------------------------------------------
// CDynamicPropertiesProperty

CDynamicPropertiesProperty::CDynamicPropertiesProperty(const char* name, TField<CDynamicPropertyStore*> field,
                                                       uint32_t flags)
    : CPropertyDescriptor(name, "", field.offset, sizeof(CDynamicPropertyStore*), flags) {}

// Deleting null does nothing, so this is harmless when there is no store. The reference is nulled
// so the caller can write it back.
void CDynamicPropertiesProperty::FreeStore(CDynamicPropertyStore*& store) {
    delete store;
    store = nullptr;
}

// The store starts as null and is created only when a value is read or set.
void CDynamicPropertiesProperty::Construct(void* object) const {
    StorePointer<CDynamicPropertyStore*>(object, nullptr);
}

// The pointer is written back as null, so a second Destruct or a later Construct-free reuse never
// deletes the store twice.
void CDynamicPropertiesProperty::Destruct(void* object) const {
    CDynamicPropertyStore* store = StoreOf(object);
    FreeStore(store);
    StorePointer(object, store);
}

// The default is to have no store at all.
void CDynamicPropertiesProperty::SetDefault(void* object) const { Destruct(object); }

// The destination is emptied first. A source with no store leaves it null, while any other source
// gets a deep copy in a new store. The cast assumes the source descriptor is this same kind.
void CDynamicPropertiesProperty::CopyValue(void* destination, const void* source,
                                           const CPropertyDescriptor& sourceDescriptor) const {
    Destruct(destination);
    const auto* from = static_cast<const CDynamicPropertiesProperty&>(sourceDescriptor).StoreOf(source);
    if (from == nullptr) {
        return;
    }
    auto* store = new CDynamicPropertyStore;
    store->CopyFrom(*from);
    StorePointer(destination, store);
}

// A store with no values is not written.
bool CDynamicPropertiesProperty::ShouldWrite(const void* object) const {
    const CDynamicPropertyStore* store = StoreOf(object);
    return store != nullptr && store->GetCount() > 0;
}

// Only the count appears as text; the values themselves are written by WriteText.
void CDynamicPropertiesProperty::ToText(const void* object, CString* text) const {
    const CDynamicPropertyStore* store = StoreOf(object);
    if (store != nullptr && store->GetCount() > 0) {
        text->Format("%d", static_cast<int>(store->GetCount()));
    } else {
        text->Empty();
    }
}

// Two values give "2", "{", then name=value for each entry, with each value written by its own
// property, then "}". An empty or missing store writes only "0", with no block.
void CDynamicPropertiesProperty::WriteText(const void* object, CFileStream& stream) const {
    const CDynamicPropertyStore* store = StoreOf(object);
    if (store == nullptr || store->GetCount() == 0) {
        stream.WriteLine("0");
        return;
    }
    CString count;
    count.Format("%d", static_cast<int>(store->GetCount()));
    stream.WriteLine(count);
    stream.WriteLine("{");
    for (uint32_t i = 0; i < store->GetCount(); ++i) {
        const CDynamicPropertyStore::Entry& entry = store->GetAt(i);
        stream.WriteText(entry.property->GetName());
        stream.WriteText("=");
        entry.property->WriteText(entry.storage, stream);
    }
    stream.WriteLine("}");
}

// The old store is always dropped. A count of 0 or a missing stream returns false and leaves no
// store. The count does not limit the loop: lines are read until "}". Malformed lines are skipped,
// and unknown names go to ReadCustomProperties. The object pointer is the owning CObject itself.
bool CDynamicPropertiesProperty::FromText(void* object, const char* text, CFileStream* stream) const {
    Destruct(object);
    const int count = std::atoi(text != nullptr ? text : "");
    if (count == 0 || stream == nullptr) {
        return false;
    }
    auto* owner = static_cast<CObject*>(object);
    StorePointer(object, new CDynamicPropertyStore);
    CPropertyList* extensions = owner->GetExtensionList();

    if (!ReadBlockOpening(*stream)) {
        return !IsReadDamaged(stream);
    }
    char line[kTextLineSize];
    while (const char* read = ReadTrimmedLine(*stream, line, sizeof line)) {
        if (read[0] == '}') {
            return true;
        }
        CNameValueLine pair(read);
        if (!pair.IsValid()) {
            continue;
        }
        if (CPropertyDescriptor* property = extensions->FindProperty(pair.Name())) {
            void* storage = owner->GetOrCreateDynamicValue(property);
            property->FromText(storage, pair.Value(), stream);
        } else {
            owner->ReadCustomProperties(pair.Name(), pair.Value(), stream);
        }
        if (IsReadDamaged(stream)) {
            return false;
        }
    }
    return EndBlockAtEndOfText(*stream);
}

// The format is an int32 count, then for each entry its name as a string followed by the value's
// own binary form.
void CDynamicPropertiesProperty::WriteBinary(const void* object, CFileStream& stream) const {
    const CDynamicPropertyStore* store = StoreOf(object);
    const uint32_t count = store != nullptr ? store->GetCount() : 0;
    stream.WriteInt32(count);
    for (uint32_t i = 0; i < count; ++i) {
        const CDynamicPropertyStore::Entry& entry = store->GetAt(i);
        stream.WriteString(entry.property->GetName());
        entry.property->WriteBinary(entry.storage, stream);
    }
}

// A count of 0 succeeds with no store. An unknown name fails the whole read, unlike the text form,
// because no value length is stored, so its bytes cannot be skipped.
bool CDynamicPropertiesProperty::ReadBinary(void* object, CFileStream& stream) const {
    Destruct(object);
    int32_t count = -1;
    stream.ReadInt32(count);
    if (count == 0) {
        return true;
    }
    // Every value takes at least the 4 bytes of its name's length.
    if (!IsCountInStream(stream, count, 4)) {
        return false;
    }
    auto* owner = static_cast<CObject*>(object);
    CPropertyList* extensions = owner->GetExtensionList();
    for (int32_t i = 0; i < count; ++i) {
        CString name;
        if (!stream.ReadString(&name)) {
            return false;
        }
        CPropertyDescriptor* property = extensions->FindProperty(name);
        if (property == nullptr) {
            return false;
        }
        if (!property->ReadBinary(owner->GetOrCreateDynamicValue(property), stream)) {
            return false;
        }
    }
    return true;
}

// Nothing happens when the object has no store.
void CDynamicPropertiesProperty::AfterLoad(void* object, bool withResolver) const {
    if (CDynamicPropertyStore* store = StoreOf(object)) {
        store->AfterLoad(withResolver);
    }
}

// Nothing happens when the object has no store.
void CDynamicPropertiesProperty::Preload(void* object) const {
    if (CDynamicPropertyStore* store = StoreOf(object)) {
        store->Preload();
    }
}
