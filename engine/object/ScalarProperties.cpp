// Scalar property kinds: text as the C library prints and parses it, binary little-endian.
#include "engine/object/ScalarProperties.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/FileStream.h"

// Parses as 64-bit and keeps the low 32 bits, so out-of-range text wraps rather than saturating:
// "4294967297" gives 1 and "-1" gives -1. Null gives 0, and so does text that does not start with
// a number, because strtoll then returns 0.
int32_t ParseInt32(const char* text) {
    if (text == nullptr)
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(std::strtoll(text, nullptr, 10)));
}

// Base 10; strtoll saturates at the 64-bit limits on overflow, and null or non-numeric text gives
// 0.
int64_t ParseInt64(const char* text) {
    if (text == nullptr)
        return 0;
    return std::strtoll(text, nullptr, 10);
}

// ---------------------------------------------------------------------------------------------
// CIntProperty, CLongProperty

CIntProperty::CIntProperty(const char* name, TField<int32_t> field, uint32_t flags, int32_t defaultInt,
                           Setter setterFunction, int32_t minValue, int32_t maxValue)
    : CPropertyDescriptor(name, "", field.offset, sizeof(int32_t), flags),
      min(minValue),
      max(maxValue),
      defaultValue(defaultInt),
      setter(setterFunction),
      converter(&CIdentityUnitConverter<int32_t>::Get()) {}

// The base constructor stores "" as the units, so the units are set afterwards.
CIntPropertyWithUnits::CIntPropertyWithUnits(const char* name, const char* units, TField<int32_t> field, uint32_t flags,
                                             int32_t defaultInt, Setter setterFunction, int32_t minValue,
                                             int32_t maxValue)
    : CIntProperty(name, field, flags, defaultInt, setterFunction, minValue, maxValue) {
    SetUnits(units);
}

namespace {
// The long kind keeps a converter object of its own type.
class CLongIdentityConverter : public CIdentityUnitConverter<int32_t> {};
// Adds no members, so it converts as CIdentityUnitConverter<int32_t> does; only its type and
// address differ from the shared instance that Get returns.
const CLongIdentityConverter g_longIdentity;
}  // namespace

CLongProperty::CLongProperty(const char* name, TField<int32_t> field, uint32_t flags, int32_t defaultInt,
                             Setter setterFunction, int32_t minValue, int32_t maxValue)
    : CIntProperty(name, field, flags, defaultInt, setterFunction, minValue, maxValue) {
    // Replaces the shared identity converter that the CIntProperty constructor installed.
    converter = &g_longIdentity;
}

// A setter takes the place of the field write; when there is one, this method never writes the
// field itself.
void CIntProperty::Store(void* object, int32_t value) const {
    if (setter != nullptr) {
        setter(object, value);
    } else {
        FieldIn<int32_t>(object) = value;
    }
}

// The source descriptor is cast without a check, so it must be an int kind. The raw value is
// copied with no setter call and no clamping.
void CIntProperty::CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const {
    FieldIn<int32_t>(destination) = static_cast<const CIntProperty&>(sourceDescriptor).FieldIn<int32_t>(source);
}

// Writes the field directly, bypassing both the setter and the range.
void CIntProperty::SetDefault(void* object) const { FieldIn<int32_t>(object) = defaultValue; }

void CIntProperty::ToText(const void* object, CString* text) const { text->Format("%d", FieldIn<int32_t>(object)); }

// Equal bounds mean no range. With min 0 and max 10, 15 becomes 10 and -3 becomes 0; with min and
// max both 5, 15 stays 15.
int32_t CIntProperty::ClampToRange(int32_t value) const {
    if (min != max) {
        if (value < min)
            value = min;
        if (value > max)
            value = max;
    }
    return value;
}

// Always reports success, even for null or unparsable text, which stores 0 clamped into the range.
bool CIntProperty::FromText(void* object, const char* text, CFileStream*) const {
    Store(object, ClampToRange(ParseInt32(text)));
    return true;
}

// The converter maps the parsed display number to the stored value; the range is not applied on
// this path.
void CIntProperty::SetFromDisplayText(void* object, const char* text) const {
    Store(object, converter->ToValue(ParseInt32(text)));
}

// Four bytes, in the little-endian form the stream writes.
void CIntProperty::WriteBinary(const void* object, CFileStream& stream) const {
    stream.WriteInt32(FieldIn<int32_t>(object));
}

// Stored values obey the range as typed ones do: a damaged or edited file cannot step outside it.
bool CIntProperty::ReadBinary(void* object, CFileStream& stream) const {
    // Reads straight into the field, so the setter is not called for stored values.
    int32_t& field = FieldIn<int32_t>(object);
    stream.ReadInt32(field);
    field = ClampToRange(field);
    return true;
}

// ---------------------------------------------------------------------------------------------
// CBoolProperty

CBoolProperty::CBoolProperty(const char* name, TField<uint8_t> field, uint32_t flags, uint8_t defaultByte,
                             Setter setterFunction)
    : CPropertyDescriptor(name, "", field.offset, sizeof(uint8_t), flags),
      setter(setterFunction),
      defaultValue(defaultByte) {}

// The raw byte is copied, so a source byte other than 0 or 1 passes through unchanged.
void CBoolProperty::CopyValue(void* destination, const void* source,
                              const CPropertyDescriptor& sourceDescriptor) const {
    FieldIn<uint8_t>(destination) = static_cast<const CBoolProperty&>(sourceDescriptor).FieldIn<uint8_t>(source);
}

void CBoolProperty::SetDefault(void* object) const { FieldIn<uint8_t>(object) = defaultValue; }

// Prints the raw byte, normally 0 or 1.
void CBoolProperty::ToText(const void* object, CString* text) const {
    text->Format("%u", static_cast<unsigned>(FieldIn<uint8_t>(object)));
}

bool CBoolProperty::FromText(void* object, const char* text, CFileStream*) const {
    // Any nonzero number becomes 1; "abc" and null parse as 0.
    const uint8_t value = ParseInt32(text) != 0 ? 1 : 0;
    if (setter != nullptr) {
        setter(object, value);
    } else {
        FieldIn<uint8_t>(object) = value;
    }
    return true;
}

void CBoolProperty::WriteBinary(const void* object, CFileStream& stream) const {
    stream.WriteInt8(FieldIn<uint8_t>(object));
}

bool CBoolProperty::ReadBinary(void* object, CFileStream& stream) const {
    uint8_t& field = FieldIn<uint8_t>(object);
    stream.ReadInt8(field);
    // Normalizes any nonzero stored byte to 1, as FromText does.
    field = field != 0 ? 1 : 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// CBitFlagProperty

CBitFlagProperty::CBitFlagProperty(const char* name, TField<uint32_t> field, uint32_t bitMask, uint32_t flags,
                                   uint8_t defaultOn, Setter setterFunction)
    : CPropertyDescriptor(name, "", field.offset, sizeof(uint32_t), flags),
      defaultBit(defaultOn),
      mask(bitMask),
      setter(setterFunction) {}

// Only the mask bits change. For example, word 0x0F with mask 0x04 turned off becomes 0x0B. A mask
// with several bits sets or clears all of them together.
void CBitFlagProperty::SetBits(void* object, bool on) const {
    uint32_t& word = FieldIn<uint32_t>(object);
    word = on ? (word | mask) : (word & ~mask);
}

void CBitFlagProperty::CopyValue(void* destination, const void* source,
                                 const CPropertyDescriptor& sourceDescriptor) const {
    // Tests the source word with this descriptor's mask, not the source descriptor's, and is on
    // when any masked bit is set.
    SetBits(destination,
            (static_cast<const CBitFlagProperty&>(sourceDescriptor).FieldIn<uint32_t>(source) & mask) != 0);
}

void CBitFlagProperty::SetDefault(void* object) const { SetBits(object, defaultBit != 0); }

// Reads as "1" when any bit of the mask is set.
void CBitFlagProperty::ToText(const void* object, CString* text) const {
    *text = (FieldIn<uint32_t>(object) & mask) != 0 ? "1" : "0";
}

// The setter receives 1 or 0 and replaces the SetBits write.
bool CBitFlagProperty::FromText(void* object, const char* text, CFileStream*) const {
    const bool on = ParseInt32(text) != 0;
    if (setter != nullptr) {
        setter(object, on ? 1 : 0);
    } else {
        SetBits(object, on);
    }
    return true;
}

// Each flag takes one byte in binary form, not the whole 32-bit word.
void CBitFlagProperty::WriteBinary(const void* object, CFileStream& stream) const {
    stream.WriteInt8((FieldIn<uint32_t>(object) & mask) != 0 ? 1 : 0);
}

bool CBitFlagProperty::ReadBinary(void* object, CFileStream& stream) const {
    uint8_t byte = 0;
    stream.ReadInt8(byte);
    SetBits(object, byte != 0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// TPairProperty

template <typename Pair>
TPairProperty<Pair>::TPairProperty(const char* name, uint32_t offset, uint32_t flags, Pair defaultPair,
                                   Setter setterFunction)
    : CPropertyDescriptor(name, "", offset, sizeof(Pair), flags), defaultValue(defaultPair), setter(setterFunction) {}

// memcpy reads the pair at the field's offset without needing the object to be aligned for Pair.
template <typename Pair>
Pair TPairProperty<Pair>::Load(const void* object) const {
    Pair value;
    std::memcpy(&value, AddressIn(object), sizeof value);
    return value;
}

template <typename Pair>
void TPairProperty<Pair>::Save(void* object, const Pair& value) const {
    std::memcpy(AddressIn(object), &value, sizeof value);
}

// Unlike the int and bool kinds, a pair copy goes through the setter when there is one.
template <typename Pair>
void TPairProperty<Pair>::CopyValue(void* destination, const void* source,
                                    const CPropertyDescriptor& sourceDescriptor) const {
    const Pair value = static_cast<const TPairProperty&>(sourceDescriptor).Load(source);
    if (setter != nullptr) {
        setter(destination, value);
    } else {
        Save(destination, value);
    }
}

// The member definitions exist only in this file, so the two pair kinds are instantiated here for
// use elsewhere.
template class TPairProperty<CIntPair>;
template class TPairProperty<CFloatPair>;

// ---------------------------------------------------------------------------------------------
// CIntPointProperty

CIntPointProperty::CIntPointProperty(const char* name, uint32_t offset, uint32_t flags, CIntPair defaultPair,
                                     Setter setterFunction)
    : TPairProperty(name, offset, flags, defaultPair, setterFunction) {}

void CIntPointProperty::ToText(const void* object, CString* text) const {
    const CIntPair value = Load(object);
    // Written as "x,y" with no spaces, the form FromText scans back.
    text->Format("%d,%d", value.x, value.y);
}

bool CIntPointProperty::FromText(void* object, const char* text, CFileStream*) const {
    // Zeroed only as a start; it is saved only when both numbers scan.
    CIntPair value{};
    // A pair that does not scan whole leaves the field as it was.
    if (text != nullptr && std::sscanf(text, "%d,%d", &value.x, &value.y) == 2)
        Save(object, value);
    return true;
}

// Writes x then y, four bytes each.
void CIntPointProperty::WriteBinary(const void* object, CFileStream& stream) const {
    const CIntPair value = Load(object);
    stream.WriteInt32(value.x).WriteInt32(value.y);
}

// Starts from the current pair, reads x then y and saves the pair directly, bypassing the setter.
bool CIntPointProperty::ReadBinary(void* object, CFileStream& stream) const {
    CIntPair value = Load(object);
    stream.ReadInt32(value.x).ReadInt32(value.y);
    Save(object, value);
    return true;
}

// ---------------------------------------------------------------------------------------------
// CFloatPointProperty

CFloatPointProperty::CFloatPointProperty(const char* name, uint32_t offset, uint32_t flags, CFloatPair defaultPair,
                                         Setter setterFunction)
    : TPairProperty(name, offset, flags, defaultPair, setterFunction) {}

// %f keeps six decimals, so 1.5 becomes "1.500000", and any finer precision is lost in text form.
void CFloatPointProperty::ToText(const void* object, CString* text) const {
    const CFloatPair value = Load(object);
    text->Format("%f,%f", static_cast<double>(value.x), static_cast<double>(value.y));
}

// As with the int pair, text that does not give two numbers leaves the field unchanged.
bool CFloatPointProperty::FromText(void* object, const char* text, CFileStream*) const {
    CFloatPair value{};
    if (text != nullptr && std::sscanf(text, "%f,%f", &value.x, &value.y) == 2)
        Save(object, value);
    return true;
}

// Each float is written as its 32-bit pattern, so binary round trips are exact.
void CFloatPointProperty::WriteBinary(const void* object, CFileStream& stream) const {
    const CFloatPair value = Load(object);
    stream.WriteInt32(std::bit_cast<int32_t>(value.x)).WriteInt32(std::bit_cast<int32_t>(value.y));
}

bool CFloatPointProperty::ReadBinary(void* object, CFileStream& stream) const {
    // Seeded with the current bit patterns before the read overwrites them, then turned back into
    // floats bit for bit.
    int32_t x = std::bit_cast<int32_t>(Load(object).x);
    int32_t y = std::bit_cast<int32_t>(Load(object).y);
    stream.ReadInt32(x).ReadInt32(y);
    Save(object, CFloatPair{std::bit_cast<float>(x), std::bit_cast<float>(y)});
    return true;
}
