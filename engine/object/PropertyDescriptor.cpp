// Property descriptor base: names, storage of extension values and array elements, converters.
#include "engine/object/PropertyDescriptor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/FastMath.h"
#include "engine/core/FileStream.h"
#include "engine/core/SmallBlockPool.h"
#include "engine/object/Object.h"

// Implements the shared unit converters and the CPropertyDescriptor base. Each converter is a
// function-local static, built on its first call and returned by reference, so descriptors can
// point at it without owning it; the square converter's ToValue takes the root through FastSqrt.
// The base splits a "Group/Name" text into group and name, matches names case-insensitively,
// writes values through the virtual ToText, and sizes all value storage by the virtual
// GetValueSize. Extension values are pool blocks, arrays are calloc blocks, and extension-value
// lookups are forwarded to the object.
float CSquareUnitConverter::ToValue(float display) const { return FastSqrt(display); }

const CFloatUnitConverter& DegreesUnitConverter() {
    // The factor is given as a raw bit pattern through std::bit_cast, so the stored float is
    // exactly that pattern.
    static const CScaleUnitConverter converter(std::bit_cast<float>(0x42652EE0u));
    return converter;
}

const CFloatUnitConverter& PercentUnitConverter() {
    // A stored 0.25 shows as 25, and a typed 25 stores 0.25.
    static const CScaleUnitConverter converter(100.0f);
    return converter;
}

const CFloatUnitConverter& ThousandthsUnitConverter() {
    // A stored 0.002 shows as 2, and a typed 2 stores 0.002.
    static const CScaleUnitConverter converter(1000.0f);
    return converter;
}

const CIntUnitConverter& OneBasedUnitConverter() {
    // Stored index 0 shows as 1, and ToValue(1) gives back 0.
    static const COffsetUnitConverter converter(1);
    return converter;
}

const CFloatUnitConverter& ReciprocalUnitConverter() {
    // Both directions take 1/x, so a stored 4 shows as 0.25 and a typed 0.25 stores 4.
    static const CReciprocalUnitConverter converter;
    return converter;
}

const CFloatUnitConverter& SquareUnitConverter() {
    // A stored 3 shows as 9, and a typed 9 stores FastSqrt(9), about 3.
    static const CSquareUnitConverter converter;
    return converter;
}

const CFloatUnitConverter& SquareRootUnitConverter() {
    // Wraps the square converter with its directions swapped, so a stored 9 shows as about 3 and a
    // typed 3 stores 9; it holds a reference to that other static, which the call in the
    // initializer builds first.
    static const CInverseUnitConverter converter(SquareUnitConverter());
    return converter;
}

// ---------------------------------------------------------------------------------------------
// CPropertyDescriptor

CPropertyDescriptor::CPropertyDescriptor(const char* givenName, const char* unitsText, uint32_t fieldOffset,
                                         uint32_t size, uint32_t flags)
    : offset(fieldOffset), valueSize(size), descriptionFlags(flags), units(unitsText) {
    // SetName does the "Group/Name" split, so the group is filled here and not in the initializer
    // list.
    SetName(givenName);
}

CPropertyDescriptor::CPropertyDescriptor(const CPropertyDescriptor& other)
    : offset(other.offset), valueSize(other.valueSize), descriptionFlags(other.descriptionFlags) {
    // CopyConstruct assigns every member, including the strings and the extension flag, so the
    // three numeric fields set above are assigned again with the same values.
    CopyConstruct(other);
}

CPropertyDescriptor::~CPropertyDescriptor() = default;

// Sizes are narrowed to uint32_t for the pool, and sized delete passes the same n back, so the
// block goes back to the pool it came from.
void* CPropertyDescriptor::operator new(size_t n) { return PoolAlloc(static_cast<uint32_t>(n)); }

void CPropertyDescriptor::operator delete(void* block, size_t n) { PoolFree(block, static_cast<uint32_t>(n)); }

// Copies every member, so a copy keeps the group split, alternate name, units and extension flag;
// assignment is deleted, so the copy constructor's call here is how a descriptor gets copied.
void CPropertyDescriptor::CopyConstruct(const CPropertyDescriptor& other) {
    name = other.name;
    helpText = other.helpText;
    group = other.group;
    offset = other.offset;
    valueSize = other.valueSize;
    descriptionFlags = other.descriptionFlags;
    alternateName = other.alternateName;
    units = other.units;
    extension = other.extension;
}

void CPropertyDescriptor::SetName(const char* text) {
    // A null name is treated as empty, which gives an empty name and no group.
    const char* given = text != nullptr ? text : "";
    const char* slash = std::strchr(given, '/');
    if (slash == nullptr) {
        group.Empty();
        name = given;
    } else {
        // Text before the first slash is the group and everything after it is the name, so
        // "Physics/Ball/Speed" gives group "Physics" and name "Ball/Speed".
        group.SetText(given, static_cast<uint32_t>(slash - given));
        name = slash + 1;
    }
}

bool CPropertyDescriptor::HasName(const char* text) const {
    if (text == nullptr) {
        return false;
    }
    // The main name is tried first, and the alternate name only when one is set.
    if (name.CompareTextNoCase(text) == 0) {
        return true;
    }
    return alternateName.IsNotEmpty() && alternateName.CompareTextNoCase(text) == 0;
}

void CPropertyDescriptor::WriteText(const void* object, CFileStream& stream) const {
    CString text;
    // The kind's ToText does the formatting, and the whole text goes out as one line, so a value
    // that needs further lines needs its own override.
    ToText(object, &text);
    stream.WriteLine(text.GetText());
}

void* CPropertyDescriptor::AllocateValue() const {
    // The block is zeroed before any Construct gives it an empty state; FreeValue must see the
    // same GetValueSize to return it to the right pool.
    void* storage = PoolAlloc(GetValueSize());
    std::memset(storage, 0, GetValueSize());
    return storage;
}

void CPropertyDescriptor::FreeValue(void* storage) const { PoolFree(storage, GetValueSize()); }

void* CPropertyDescriptor::AllocateArray(uint32_t n) const {
    const size_t bytes = static_cast<size_t>(n) * GetValueSize();
    // The count is widened to size_t before the multiply; calloc zeroes the elements, and a zero
    // count still asks for one byte rather than zero.
    return std::calloc(bytes > 0 ? bytes : 1, 1);
}

void CPropertyDescriptor::FreeArray(void* block) const { std::free(block); }

void CPropertyDescriptor::CopyElement(void* destination, void* source) const {
    // memmove allows the two ranges to overlap; it is a plain byte move with no destructor or
    // constructor call.
    std::memmove(destination, source, GetValueSize());
}

// These extension-value calls only forward to the object's store, with this descriptor as the key.
void* CPropertyDescriptor::FindDynamicValue(const CObject* object) const { return object->FindDynamicValue(this); }

void* CPropertyDescriptor::CreateDynamicValue(CObject* object) const { return object->CreateDynamicValue(this); }

void* CPropertyDescriptor::GetOrCreateDynamicValue(CObject* object) const {
    return object->GetOrCreateDynamicValue(this);
}

bool CPropertyDescriptor::RemoveDynamicValue(CObject* object) const { return object->RemoveDynamicValue(this); }

bool CPropertyDescriptor::HasDynamicValue(const CObject* object) const { return object->HasDynamicValue(this); }
