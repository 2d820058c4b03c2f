// Value and object arrays: resizing with capacity rules, text blocks and binary forms.
#include "engine/object/ArrayProperties.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/FileStream.h"
#include "engine/core/NamedList.h"
#include "engine/core/SmallBlockPool.h"
#include "engine/object/Object.h"
#include "engine/object/ReadDamageMode.h"
#include "engine/object/ScalarProperties.h"
#include "engine/object/TextLines.h"

namespace {

// A text count up to this many elements sizes the array whatever follows (the missing elements
// taking defaults); a larger one only when the rest of the text could hold a line for each, of two
// bytes at least (a name of one character and "=", the last line lacking its end). A few bytes
// cannot make millions of elements, nor as many lines when the object is written back.
constexpr uint32_t kFreeTextCount = 4096;
constexpr uint32_t kMinElementLineBytes = 2;

// Counts up to 4096 always pass; above that the stream must have room for two bytes per element.
// For example, a count of 10000 passes only if the rest of the stream could hold 10000 such lines.
// On refusal the stream is marked damaged, so callers test IsReadDamaged to tell a refused count
// from an accepted one.
bool IsTextCountHeld(CFileStream& stream, uint32_t count) {
    if (count <= kFreeTextCount || IsCountInStream(stream, count, kMinElementLineBytes)) {
        return true;
    }
    MarkReadDamaged(&stream);
    return false;
}

// Both spellings are accepted, ignoring case, by either array kind: value arrays write "Item
// Count" and object arrays write "Array Count".
bool IsCountName(const char* name) {
    return CompareNoCase(name, "Item Count") == 0 || CompareNoCase(name, "Array Count") == 0;
}

// Zero and negative parsed values become 0. A text count such as "-5" therefore empties the array
// instead of turning into a huge unsigned count.
uint32_t NonNegative(int32_t n) { return n > 0 ? static_cast<uint32_t>(n) : 0; }

// The object count the stream's damage mode allows.
uint32_t BoundArrayCount(CFileStream* stream, uint32_t count) {
    // Without a stopping damage mode the count passes through unchanged.
    const CReadDamageMode* mode = StoppingModeOf(stream);
    return mode != nullptr ? mode->BoundArrayCount(count) : count;
}

// One object more from the allowance of the stream's damage mode; false when the read stopped.
bool TakeArrayObject(CFileStream* stream) {
    // Without a stopping damage mode there is no allowance to use up, so every object is taken.
    CReadDamageMode* mode = StoppingModeOf(stream);
    return mode == nullptr || mode->TakeArrayObject();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CArrayPropertyBase

CArrayPropertyBase::CArrayPropertyBase(const char* name, const CArrayFields& arrayFields, uint32_t flags,
                                       CNamedList* names)
    : CPropertyDescriptor(
          name, "", arrayFields.count.offset,
          static_cast<uint32_t>(sizeof(uint32_t) * (arrayFields.capacity.IsPresent() ? 2 : 1) + sizeof(void*)), flags),
      fields(arrayFields),
      elementNames(names) {}

// Without a capacity field the block always holds exactly the counted elements, so the count
// doubles as the capacity.
uint32_t CArrayPropertyBase::GetArrayCapacity(const void* object) const {
    return fields.capacity.IsPresent() ? FieldAt<uint32_t>(object, fields.capacity) : GetArrayCount(object);
}

// The pointer field is copied out with memcpy, so the field at the descriptor's offset need not be
// aligned for a pointer.
void* CArrayPropertyBase::GetArrayData(const void* object) const {
    void* data = nullptr;
    std::memcpy(&data, static_cast<const uint8_t*>(object) + fields.data.offset, sizeof data);
    return data;
}

// The capacity argument is dropped when the object has no capacity field. GetArrayCapacity then
// reports the count instead.
void CArrayPropertyBase::SetArrayFields(void* object, uint32_t count, uint32_t capacity, void* data) const {
    FieldAt<uint32_t>(object, fields.count) = count;
    if (fields.capacity.IsPresent()) {
        FieldAt<uint32_t>(object, fields.capacity) = capacity;
    }
    std::memcpy(static_cast<uint8_t*>(object) + fields.data.offset, &data, sizeof data);
}

// The count must fit a signed 32-bit value, because counts are written with WriteInt32 and printed
// as int. The byte total must stay within kMaxArrayBytes. A zero element size counts as 1, so a
// count is bounded even then. The product cannot overflow 64 bits: at most 2^31 times a 32-bit
// size.
bool CArrayPropertyBase::IsAllowedCount(uint64_t n, uint32_t elementSize) {
    return n <= 0x7FFFFFFFu && n * std::max<uint32_t>(elementSize, 1) <= kMaxArrayBytes;
}

// ---------------------------------------------------------------------------------------------
// CValueArrayProperty

CValueArrayProperty::CValueArrayProperty(const char* name, const CArrayFields& arrayFields, bool pool,
                                         std::unique_ptr<CPropertyDescriptor> elementDescriptor, uint32_t flags,
                                         CNamedList* names)
    : CArrayPropertyBase(name, arrayFields, flags, names),
      element(std::move(elementDescriptor)),
      usePool(pool),
      elementSize(element != nullptr ? element->GetValueSize() : 0) {
    // Kinds that cannot be elements have no element storage; such an array stays empty.
    if (element != nullptr && !element->CanBeArrayElement()) {
        element.reset();
    }
}

// The element descriptor is cloned, so each array property owns its own element descriptor and can
// reset or free it alone.
CValueArrayProperty::CValueArrayProperty(const CValueArrayProperty& other)
    : CArrayPropertyBase(other),
      element(other.element != nullptr ? other.element->Clone() : nullptr),
      usePool(other.usePool),
      elementSize(other.elementSize) {}

// The offset is computed in size_t, so a large index times the element size does not wrap at 32
// bits. Nothing checks i against the capacity; callers keep i below the count.
void* CValueArrayProperty::GetElement(const void* object, uint32_t i) const {
    return static_cast<uint8_t*>(GetArrayData(object)) + static_cast<size_t>(i) * elementSize;
}

// A zero capacity gives no block. Pool blocks are zeroed here; non-pool blocks come from the
// element descriptor's own array allocator. FreeBlock must later use the same path.
void* CValueArrayProperty::AllocateBlock(uint32_t capacity) const {
    if (capacity == 0) {
        return nullptr;
    }
    if (!usePool) {
        return element->AllocateArray(capacity);
    }
    const uint32_t bytes = capacity * elementSize;
    void* block = PoolAlloc(bytes);
    if (block != nullptr) {
        std::memset(block, 0, bytes);
    }
    return block;
}

// The capacity must be the one the block was allocated with, since the pool is given the byte size
// back.
void CValueArrayProperty::FreeBlock(void* block, uint32_t capacity) const {
    if (block == nullptr) {
        return;
    }
    if (usePool) {
        PoolFree(block, capacity * elementSize);
    } else {
        element->FreeArray(block);
    }
}

// Inserts or removes elements at a position, or at the end when the position is negative or past
// the count. Returns false without touching the object when the count or capacity is over the
// limit or a new block cannot be had. An array whose element kind was refused can only be resized
// to zero.
bool CValueArrayProperty::Resize(void* object, uint32_t newCount, int position, bool exact) const {
    if (element == nullptr) {
        return newCount == 0;
    }
    if (!IsAllowedCount(newCount, elementSize)) {
        return false;
    }
    const uint32_t count = GetArrayCount(object);
    const uint32_t capacity = GetArrayCapacity(object);
    auto* data = static_cast<uint8_t*>(GetArrayData(object));
    uint32_t at = (position < 0 || static_cast<uint32_t>(position) > count) ? count : static_cast<uint32_t>(position);

    uint32_t newCapacity = capacity;
    // Capacity rule: an exact request, or no capacity field, sizes the block to the count.
    // Otherwise growth beyond capacity doubles the new count, and a deep shrink trims the block.
    if (!fields.capacity.IsPresent() || exact) {
        newCapacity = newCount;
    } else if (newCount > capacity) {
        // For example, capacity 8 and a new count of 9 give a capacity of 18, so the next 9
        // additions stay in place.
        newCapacity = 2 * newCount;
    } else if (newCount < capacity / 16 && capacity > 20) {
        // For example, capacity 320 and a new count of 19 (below 320/16 = 20) give 19 + 1 = 20. A
        // capacity of 20 or less is never trimmed this way.
        newCapacity = newCount + newCount / 16;
    }
    if (!IsAllowedCount(newCapacity, elementSize)) {
        return false;
    }

    auto slot = [this](uint8_t* block, uint32_t i) { return block + static_cast<size_t>(i) * elementSize; };
    const auto insert = [this](void* storage) {
        element->Construct(storage);
        element->SetDefault(storage);
    };

    // With an unchanged capacity and an existing block (or nothing to store), elements move inside
    // the old block.
    if (newCapacity == capacity && (data != nullptr || newCapacity == 0)) {
        if (newCount < count) {
            const uint32_t removed = count - newCount;
            // The removed run is clamped to end at the old count. For example, count 5, new count
            // 3 and position at the end give an at of 3, so elements 3 and 4 are destroyed.
            at = std::min(at, newCount);
            for (uint32_t i = at; i < at + removed; ++i) {
                element->Destruct(slot(data, i));
            }
            // The elements after the removed run move down over the freed slots, lowest first, so
            // none is overwritten before it has moved.
            for (uint32_t i = at; i < newCount; ++i) {
                element->CopyElement(slot(data, i), slot(data, i + removed));
            }
        } else if (newCount > count) {
            const uint32_t added = newCount - count;
            // Elements move from the top down, so overlapping moves do not clobber unread
            // elements. For example, count 4, at 1 and added 2 move 3→5, 2→4 and 1→3; then slots 1
            // and 2 get defaults.
            for (uint32_t i = count; i-- > at;) {
                element->CopyElement(slot(data, i + added), slot(data, i));
            }
            for (uint32_t i = at; i < at + added; ++i) {
                insert(slot(data, i));
            }
        }
        SetArrayFields(object, newCount, newCapacity, data);
        return true;
    }

    // A failed allocation returns before any element is destroyed or moved, so the object keeps
    // its old contents.
    auto* block = static_cast<uint8_t*>(AllocateBlock(newCapacity));
    if (newCapacity > 0 && block == nullptr) {
        return false;
    }
    // Shrinking into a new block destroys the removed run in the old block, then copies the part
    // before it and the part after it to their new places.
    if (newCount < count) {
        const uint32_t removed = count - newCount;
        at = std::min(at, newCount);
        for (uint32_t i = at; i < at + removed; ++i) {
            element->Destruct(slot(data, i));
        }
        for (uint32_t i = 0; i < at; ++i) {
            element->CopyElement(slot(block, i), slot(data, i));
        }
        for (uint32_t i = at; i < newCount; ++i) {
            element->CopyElement(slot(block, i), slot(data, i + removed));
        }
    } else {
        // This branch also serves an unchanged count whose block is replaced, for example an exact
        // resize. Then added is 0 and only copies happen.
        const uint32_t added = newCount - count;
        for (uint32_t i = 0; i < at; ++i) {
            element->CopyElement(slot(block, i), slot(data, i));
        }
        for (uint32_t i = at; i < count; ++i) {
            element->CopyElement(slot(block, i + added), slot(data, i));
        }
        for (uint32_t i = at; i < at + added; ++i) {
            insert(slot(block, i));
        }
    }
    // The old block is released only after every element was copied out, using the capacity it was
    // allocated with.
    FreeBlock(data, capacity);
    SetArrayFields(object, newCount, newCapacity, block);
    return true;
}

// The fields are set to empty without freeing anything, since the storage holds no array yet.
void CValueArrayProperty::Construct(void* object) const { SetArrayFields(object, 0, 0, nullptr); }

// Only an array with an element descriptor can own a block, since Resize refuses any nonzero count
// otherwise.
void CValueArrayProperty::Destruct(void* object) const {
    const uint32_t count = GetArrayCount(object);
    void* data = GetArrayData(object);
    if (element != nullptr) {
        for (uint32_t i = 0; i < count; ++i) {
            element->Destruct(GetElement(object, i));
        }
        FreeBlock(data, GetArrayCapacity(object));
    }
    SetArrayFields(object, 0, 0, nullptr);
}

// The array is emptied first. A named array then holds one default element per name, so every name
// has its slot.
void CValueArrayProperty::SetDefault(void* object) const {
    Resize(object, 0);
    if (elementNames != nullptr) {
        Resize(object, NonNegative(elementNames->GetCount()));
    }
}

// The source descriptor is taken to be a value array property. The destination is emptied first,
// so a failed resize or a refused element kind on either side leaves it empty rather than
// half-copied.
void CValueArrayProperty::CopyValue(void* destination, const void* source,
                                    const CPropertyDescriptor& sourceDescriptor) const {
    const auto& from = static_cast<const CValueArrayProperty&>(sourceDescriptor);
    Resize(destination, 0);
    if (element == nullptr || from.element == nullptr) {
        return;
    }
    const uint32_t count = from.GetArrayCount(source);
    if (!Resize(destination, count)) {
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        element->CopyValue(GetElement(destination, i), from.GetElement(source, i), *from.element);
    }
}

// Each element gets the pass in index order. An array without element descriptor has no elements
// to visit.
void CValueArrayProperty::AfterLoad(void* object, bool withResolver) const {
    if (element == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < GetArrayCount(object); ++i) {
        element->AfterLoad(GetElement(object, i), withResolver);
    }
}

void CValueArrayProperty::Preload(void* object) const {
    if (element == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < GetArrayCount(object); ++i) {
        element->Preload(GetElement(object, i));
    }
}

// The one-line text form is only the count. FromText without a stream reads it back as a resize.
void CValueArrayProperty::ToText(const void* object, CString* text) const {
    text->Format("%d", static_cast<int>(GetArrayCount(object)));
}

// Without a stream, the text is a count. With a stream, a block of name=value lines is read. A
// named array is not emptied first, so named elements absent from the text keep their values.
bool CValueArrayProperty::FromText(void* object, const char* text, CFileStream* stream) const {
    if (stream == nullptr) {
        return Resize(object, NonNegative(ParseInt32(text)));
    }
    if (element == nullptr) {
        return SkipValueBlock(*stream);
    }
    if (elementNames == nullptr) {
        Resize(object, 0);
    }

    // A missing opening only fails when it left the stream damaged; otherwise the array is simply
    // left as is.
    if (!ReadBlockOpening(*stream)) {
        return !IsReadDamaged(stream);
    }
    char line[kTextLineSize];
    int64_t depth = 0;
    uint32_t expected = 0;
    uint32_t next = 0;
    while (const char* read = ReadTrimmedLine(*stream, line, sizeof line)) {
        if (read[0] == '{') {
            // A block no element opens is passed over. Where the reads stop at damage it is damage:
            // the rest of an object a "}" too many closed early would pass for the array's lines.
            if (StoppingModeOf(stream) != nullptr) {
                MarkReadDamaged(stream);
                return false;
            }
            ++depth;
            continue;
        }
        // A "}" at depth 0 closes the array. Deeper ones close the blocks that were being passed
        // over.
        if (read[0] == '}') {
            if (depth == 0) {
                return true;
            }
            --depth;
            continue;
        }
        CNameValueLine pair(read);
        if (!pair.IsValid()) {
            continue;
        }
        // A count line resizes at once. Element lines then fill slots from 0 through next.
        if (IsCountName(pair.Name())) {
            expected = NonNegative(ParseInt32(pair.Value()));
            // A count the text cannot hold is refused like one beyond the limit.
            if (IsTextCountHeld(*stream, expected)) {
                Resize(object, expected);
            } else if (IsReadDamaged(stream)) {
                return false;
            }
            continue;
        }
        if (elementNames != nullptr) {
            const int index = elementNames->Find(pair.Name(), -1);
            // Names that are not in the list, or whose index is at or past the count, are ignored.
            // Their value is still not read, so nothing more is consumed for them.
            if (index >= 0 && static_cast<uint32_t>(index) < GetArrayCount(object)) {
                element->FromText(GetElement(object, static_cast<uint32_t>(index)), pair.Value(), stream);
            }
            if (IsReadDamaged(stream)) {
                return false;
            }
            continue;
        }
        if (!element->HasName(pair.Name())) {
            continue;
        }
        // Lines beyond the stated count grow the array by one each. For example, "Item Count=2"
        // followed by three element lines grows it to 3 at the third. Without any count line,
        // expected stays 0 and every element line appends.
        if (expected < next + 1) {
            Resize(object, GetArrayCount(object) + 1);
        }
        // If the growth failed, next is past the count, so the value is skipped but still counted.
        if (next < GetArrayCount(object)) {
            element->FromText(GetElement(object, next), pair.Value(), stream);
        }
        if (IsReadDamaged(stream)) {
            return false;
        }
        ++next;
    }
    // The text ended before the closing brace; the result rests on how EndBlockAtEndOfText treats
    // an end inside a block.
    return EndBlockAtEndOfText(*stream);
}

// Unnamed arrays write the count line and label each element with the element's own name, which
// FromText matches through HasName. Named arrays label elements by their name and need no count.
void CValueArrayProperty::WriteText(const void* object, CFileStream& stream) const {
    const uint32_t count = element != nullptr ? GetArrayCount(object) : 0;
    stream.WriteLine("Array");
    stream.WriteLine("{");
    if (elementNames == nullptr) {
        CString line;
        line.Format("%s=%d", "Item Count", static_cast<int>(count));
        stream.WriteLine(line);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const char* name =
            elementNames != nullptr ? elementNames->GetName(static_cast<int>(i)) : element->GetName().GetText();
        stream.WriteText(name != nullptr ? name : "");
        stream.WriteText("=");
        element->WriteText(GetElement(object, i), stream);
    }
    stream.WriteLine("}");
}

// Binary form: a 32-bit count, then for each element its name string when the array is named, then
// the element's binary form.
void CValueArrayProperty::WriteBinary(const void* object, CFileStream& stream) const {
    const uint32_t count = element != nullptr ? GetArrayCount(object) : 0;
    stream.WriteInt32(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (elementNames != nullptr) {
            const char* name = elementNames->GetName(static_cast<int>(i));
            stream.WriteString(name != nullptr ? name : "");
        }
        element->WriteBinary(GetElement(object, i), stream);
    }
}

// The array is emptied before the count is read, so any failure leaves it empty or partly filled,
// never holding the old contents.
bool CValueArrayProperty::ReadBinary(void* object, CFileStream& stream) const {
    Resize(object, 0);
    int32_t stored = -1;
    stream.ReadInt32(stored);
    if (stored == 0) {
        return true;
    }
    if (element == nullptr) {
        return false;
    }
    if (elementNames != nullptr) {
        // Each named element needs at least 4 bytes, so a count the rest of the stream cannot hold
        // is refused before anything is allocated.
        if (!IsCountInStream(stream, stored, 4)) {
            return false;
        }
        // The array is sized exactly to the name list, and stored elements are placed by name. An
        // unknown name fails the whole read, since the bytes after it could not be placed.
        if (!Resize(object, NonNegative(elementNames->GetCount()), -1, true)) {
            return false;
        }
        for (int32_t k = 0; k < stored; ++k) {
            CString name;
            if (!stream.ReadString(&name)) {
                return false;
            }
            const int index = elementNames->Find(name.GetText(), -1);
            if (index < 0 || static_cast<uint32_t>(index) >= GetArrayCount(object)) {
                return false;
            }
            if (!element->ReadBinary(GetElement(object, static_cast<uint32_t>(index)), stream)) {
                return false;
            }
        }
        return true;
    }
    // Unnamed elements need at least a byte each, so the count is checked against the stream
    // before resizing.
    if (!IsCountInStream(stream, stored, 1) || !Resize(object, static_cast<uint32_t>(stored))) {
        return false;
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(stored); ++i) {
        if (!element->ReadBinary(GetElement(object, i), stream)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// CObjectArrayProperty

CObjectArrayProperty::CObjectArrayProperty(const char* name, const CArrayFields& arrayFields,
                                           CClassDescriptor* descriptor, uint32_t flags, CNamedList* names)
    : CArrayPropertyBase(name, arrayFields, flags, names), elementClass(descriptor) {}

// The class descriptor finds the element, since the object size comes from the class rather than
// from this property.
CObject* CObjectArrayProperty::GetElement(const void* object, uint32_t i) const {
    return elementClass->ElementOf(static_cast<CObject*>(GetArrayData(object)), i);
}

// The block goes back through the class descriptor's DeleteArray, and the fields are then reset to
// empty.
void CObjectArrayProperty::DeleteBlock(void* object) const {
    if (void* data = GetArrayData(object)) {
        elementClass->DeleteArray(static_cast<CObject*>(data));
    }
    SetArrayFields(object, 0, 0, nullptr);
}

// The old contents are discarded, not copied. The new block is created first, so a failure leaves
// the old array untouched. Count and capacity both become n.
bool CObjectArrayProperty::Recreate(void* object, uint32_t n) const {
    if (!IsAllowedCount(n, elementClass->GetObjectSize())) {
        return false;
    }
    CObject* block = n > 0 ? elementClass->CreateArray(n, 0, -1) : nullptr;
    if (n > 0 && block == nullptr) {
        return false;
    }
    DeleteBlock(object);
    SetArrayFields(object, n, n, block);
    return true;
}

// Object arrays never trim a block: with a capacity field, growth doubles the new count and
// shrinking keeps the capacity. For example, capacity 10 and a new count of 3 keep capacity 10.
// Contents move by CopyPropertiesFrom, and new slots get ResetProperties.
bool CObjectArrayProperty::Resize(void* object, uint32_t newCount, int position) const {
    const uint32_t objectSize = elementClass->GetObjectSize();
    if (!IsAllowedCount(newCount, objectSize)) {
        return false;
    }
    const uint32_t count = GetArrayCount(object);
    const uint32_t capacity = GetArrayCapacity(object);
    auto* data = static_cast<CObject*>(GetArrayData(object));
    uint32_t at = (position < 0 || static_cast<uint32_t>(position) > count) ? count : static_cast<uint32_t>(position);
    uint32_t newCapacity = newCount;
    if (fields.capacity.IsPresent()) {
        newCapacity = newCount > capacity ? 2 * newCount : capacity;
    }
    if (!IsAllowedCount(newCapacity, objectSize)) {
        return false;
    }

    const auto item = [this](CObject* block, uint32_t i) { return elementClass->ElementOf(block, i); };
    CObject* block = data;
    // A new block is made when the capacity changes or when no block exists yet. A failure returns
    // before anything moves.
    if (newCapacity != capacity || (data == nullptr && newCapacity > 0)) {
        block = newCapacity > 0 ? elementClass->CreateArray(newCapacity, 0, -1) : nullptr;
        if (newCapacity > 0 && block == nullptr) {
            return false;
        }
    }
    if (newCount < count) {
        const uint32_t removed = count - newCount;
        at = std::min(at, newCount);
        // Inside the same block the part before the removed run is already in place; only a new
        // block needs it copied.
        if (block != data) {
            for (uint32_t i = 0; i < at; ++i) {
                item(block, i)->CopyPropertiesFrom(*item(data, i));
            }
        }
        for (uint32_t i = at; i < newCount; ++i) {
            item(block, i)->CopyPropertiesFrom(*item(data, i + removed));
        }
    } else if (newCount > count || block != data) {
        const uint32_t added = newCount - count;
        // Top-down copying keeps overlapping moves inside one block from overwriting unread
        // elements, as in the value array.
        for (uint32_t i = count; i-- > at;) {
            item(block, i + added)->CopyPropertiesFrom(*item(data, i));
        }
        if (block != data) {
            for (uint32_t i = 0; i < at; ++i) {
                item(block, i)->CopyPropertiesFrom(*item(data, i));
            }
        }
        for (uint32_t i = at; i < at + added; ++i) {
            item(block, i)->ResetProperties();
        }
    }
    // The old block is deleted only after its elements were copied into the new one.
    if (block != data && data != nullptr) {
        elementClass->DeleteArray(data);
    }
    SetArrayFields(object, newCount, newCapacity, block);
    return true;
}

void CObjectArrayProperty::Construct(void* object) const { SetArrayFields(object, 0, 0, nullptr); }

void CObjectArrayProperty::Destruct(void* object) const { DeleteBlock(object); }

// The block is deleted first. A named array then gets one freshly created element per name.
void CObjectArrayProperty::SetDefault(void* object) const {
    DeleteBlock(object);
    if (elementNames != nullptr) {
        Resize(object, NonNegative(elementNames->GetCount()));
    }
}

// The source descriptor is taken to be an object array property. Emptying first means a failed
// resize leaves the destination empty.
void CObjectArrayProperty::CopyValue(void* destination, const void* source,
                                     const CPropertyDescriptor& sourceDescriptor) const {
    const auto& from = static_cast<const CObjectArrayProperty&>(sourceDescriptor);
    Resize(destination, 0);
    const uint32_t count = from.GetArrayCount(source);
    if (!Resize(destination, count)) {
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        GetElement(destination, i)->CopyPropertiesFrom(*from.GetElement(source, i));
    }
}

// With a resolver, each element gets its own CNullReferenceResolver that lives only for that
// element's call.
void CObjectArrayProperty::AfterLoad(void* object, bool withResolver) const {
    for (uint32_t i = 0; i < GetArrayCount(object); ++i) {
        if (withResolver) {
            CNullReferenceResolver resolver;
            GetElement(object, i)->OnAfterLoad(&resolver);
        } else {
            GetElement(object, i)->OnAfterLoad(nullptr);
        }
    }
}

void CObjectArrayProperty::Preload(void* object) const {
    for (uint32_t i = 0; i < GetArrayCount(object); ++i) {
        GetElement(object, i)->PreloadReferencedResources();
    }
}

void CObjectArrayProperty::ToText(const void* object, CString* text) const {
    text->Format("%d", static_cast<int>(GetArrayCount(object)));
}

// An expected count of -1 means no count has been seen, and each object line appends an element. A
// named array starts with its names' count and places objects by name. An unnamed array is emptied
// first.
bool CObjectArrayProperty::FromText(void* object, const char* text, CFileStream* stream) const {
    if (stream == nullptr) {
        return Resize(object, NonNegative(ParseInt32(text)));
    }
    int64_t expected = -1;
    uint32_t next = 0;
    if (elementNames == nullptr) {
        DeleteBlock(object);
    } else {
        expected = elementNames->GetCount();
    }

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
        if (IsCountName(pair.Name())) {
            // The stated count is bounded by the stream's damage mode. next restarts, so later
            // lines fill from index 0.
            const uint32_t n = BoundArrayCount(stream, NonNegative(ParseInt32(pair.Value())));
            expected = n;
            next = 0;
            // Only when the size differs is the block recreated, with exactly n fresh objects. If
            // that is refused, expected falls back to the current count, so extra lines go to
            // temporaries.
            if (elementNames == nullptr && (n != GetArrayCount(object) || n != GetArrayCapacity(object))) {
                if (!IsTextCountHeld(*stream, n) || !Recreate(object, n)) {
                    expected = GetArrayCount(object);
                }
                if (IsReadDamaged(stream)) {
                    return false;
                }
            }
            continue;
        }
        // Each object line uses one object of the damage mode's allowance. Once that is spent the
        // read stops.
        if (!TakeArrayObject(stream)) {
            return false;
        }
        CObject* target = nullptr;
        if (expected < 0) {
            if (Resize(object, GetArrayCount(object) + 1)) {
                target = GetElement(object, GetArrayCount(object) - 1);
            }
        } else if (elementNames != nullptr) {
            const int index = elementNames->Find(pair.Name(), -1);
            if (index >= 0 && static_cast<uint32_t>(index) < GetArrayCount(object)) {
                target = GetElement(object, static_cast<uint32_t>(index));
            }
        } else if (next < GetArrayCount(object)) {
            target = GetElement(object, next);
        }
        // Objects with no place in the array are read into a temporary one, so the block is consumed.
        CObject* temporary = target == nullptr ? elementClass->CreateInstance(0, -1) : nullptr;
        if (target == nullptr) {
            target = temporary;
        }
        if (target != nullptr) {
            (void)target->ReadFromStream(*stream);
        } else {
            SkipValueBlock(*stream);
        }
        delete temporary;
        if (IsReadDamaged(stream)) {
            return false;
        }
        // Only counted or named reads move next; appended objects use the growing count instead.
        if (expected >= 0) {
            ++next;
        }
    }
    return EndBlockAtEndOfText(*stream);
}

// The count line is always written, named or not. Unnamed elements are labelled "Array Item",
// which FromText does not check.
void CObjectArrayProperty::WriteText(const void* object, CFileStream& stream) const {
    const uint32_t count = GetArrayCount(object);
    stream.WriteLine("Array");
    stream.WriteLine("{");
    CString line;
    line.Format("Array Count=%u", count);
    stream.WriteLine(line);
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = elementNames != nullptr ? elementNames->GetName(static_cast<int>(i)) : "Array Item";
        stream.WriteText(name != nullptr ? name : "");
        stream.WriteText("=");
        GetElement(object, i)->WriteText(stream);
    }
    stream.WriteLine("}");
}

void CObjectArrayProperty::WriteBinary(const void* object, CFileStream& stream) const {
    const uint32_t count = GetArrayCount(object);
    stream.WriteInt32(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (elementNames != nullptr) {
            const char* name = elementNames->GetName(static_cast<int>(i));
            stream.WriteString(name != nullptr ? name : "");
        }
        GetElement(object, i)->WriteBinary(stream);
    }
}

// Nothing is read into the array until the count passes the size check. An unnamed array is
// recreated at the stored count; a named one at its names' count, with every element reset.
bool CObjectArrayProperty::ReadBinary(void* object, CFileStream& stream) const {
    int32_t stored = -1;
    stream.ReadInt32(stored);
    // Every object takes at least its marker and version; a named one its name's length too.
    if (!IsCountInStream(stream, stored, elementNames != nullptr ? 12 : 8)) {
        return false;
    }
    if (elementNames == nullptr) {
        if (!Recreate(object, static_cast<uint32_t>(stored))) {
            return false;
        }
        for (uint32_t i = 0; i < static_cast<uint32_t>(stored); ++i) {
            if (!GetElement(object, i)->ReadBinary(stream)) {
                return false;
            }
        }
        return true;
    }
    if (!Recreate(object, NonNegative(elementNames->GetCount()))) {
        return false;
    }
    for (uint32_t i = 0; i < GetArrayCount(object); ++i) {
        GetElement(object, i)->ResetProperties();
    }
    // Stored objects are placed by name. An unknown name fails the read, because its object's
    // bytes cannot be skipped here.
    for (int32_t k = 0; k < stored; ++k) {
        CString name;
        if (!stream.ReadString(&name)) {
            return false;
        }
        const int index = elementNames->Find(name.GetText(), -1);
        if (index < 0 || static_cast<uint32_t>(index) >= GetArrayCount(object)) {
            return false;
        }
        if (!GetElement(object, static_cast<uint32_t>(index))->ReadBinary(stream)) {
            return false;
        }
    }
    return true;
}
