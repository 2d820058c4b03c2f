// Named-value property kinds and enumerations.
#include "engine/object/NamedValueProperties.h"

#include <bit>
#include <cinttypes>
#include <cstdlib>

#include "engine/core/FileStream.h"
#include "engine/object/ScalarProperties.h"

// ---------------------------------------------------------------------------------------------
// Shared rules of the numeric kinds

template <typename V, typename L>
TNamedNumberProperty<V, L>::TNamedNumberProperty(const char* name, const char* units, uint32_t offset, uint32_t flags,
                                                 V defaultNumber, Setter setterFunction, V minValue, V maxValue)
    : CPropertyDescriptor(name, units, offset, sizeof(V), flags),
      min(minValue),
      max(maxValue),
      defaultValue(defaultNumber),
      setter(setterFunction),
      converter(&CIdentityUnitConverter<V>::Get()) {}

// Backs each kind's Clone. The value-name list is deep-copied, so a clone owns its own list and
// AddValueName on one never changes the other. The unit converter pointer is shared between the
// two.
template <typename V, typename L>
TNamedNumberProperty<V, L>::TNamedNumberProperty(const TNamedNumberProperty& other)
    : CPropertyDescriptor(other),
      min(other.min),
      max(other.max),
      step(other.step),
      defaultValue(other.defaultValue),
      setter(other.setter),
      converter(other.converter),
      valueNames(other.valueNames != nullptr ? std::make_unique<L>(*other.valueNames) : nullptr) {}

template <typename V, typename L>
void TNamedNumberProperty<V, L>::Store(void* object, V value) const {
    // When a setter is given it receives the value in place of the field; without one the value
    // goes straight to the field at this descriptor's offset. CopyValue and ReadBinary write the
    // field directly and never reach the setter.
    if (setter != nullptr) {
        setter(object, value);
    } else {
        FieldIn<V>(object) = value;
    }
}

template <typename V, typename L>
void TNamedNumberProperty<V, L>::CopyValue(void* destination, const void* source,
                                           const CPropertyDescriptor& sourceDescriptor) const {
    // The source descriptor is cast to this same template type, so callers must pass a descriptor
    // of the same kind. The field is read at the source descriptor's offset and written at this
    // one's.
    FieldIn<V>(destination) = static_cast<const TNamedNumberProperty&>(sourceDescriptor).template FieldIn<V>(source);
}

template <typename V, typename L>
void TNamedNumberProperty<V, L>::AddValueName(V value, const char* name) {
    // The list exists only once a name is added, so every lookup elsewhere first checks valueNames
    // for null.
    if (valueNames == nullptr)
        valueNames = std::make_unique<L>();
    // The value is converted to the list's own value type before it is stored beside the name.
    valueNames->Add(CString(name), static_cast<typename L::ValueType>(value));
}

template <typename V, typename L>
void TNamedNumberProperty<V, L>::ToText(const void* object, CString* text) const {
    const V value = FieldIn<V>(object);
    if (valueNames != nullptr) {
        // A negative index means no pair holds the value. For example, with the pair "Center" and
        // 4294967295, a field of 4294967295 prints as "Center" and any other value falls through
        // to Format.
        const int index = valueNames->FindValue(static_cast<typename L::ValueType>(value));
        if (index >= 0) {
            *text = valueNames->GetNameString(index);
            return;
        }
    }
    Format(value, text);
}

template <typename V, typename L>
V TNamedNumberProperty<V, L>::ClampToRange(V value) const {
    // Equal min and max mean no range, so every value passes. A listed value also passes
    // unchecked, which lets a name's value lie outside the range: 4294967295 against the
    // 4294967294 maximum of CUIntPropertyWithUnits.
    if (min == max ||
        (valueNames != nullptr && valueNames->FindValue(static_cast<typename L::ValueType>(value)) >= 0)) {
        return value;
    }
    // The test value != value is true only for a float NaN, which compares false against both
    // bounds and would otherwise be returned unclamped; for the integer kinds it is always false.
    // With min 0 and max 10: -3 gives 0, 12 gives 10, and NaN gives 0.
    if (value != value || value < min)
        return min;
    return value > max ? max : value;
}

template <typename V, typename L>
bool TNamedNumberProperty<V, L>::FromText(void* object, const char* text, CFileStream*) const {
    V value = Parse(text);
    // Without a range the parsed number is stored as is and no name lookup happens, so a name's
    // text yields its value only when min differs from max.
    if (min != max) {
        const bool listedValue =
            valueNames != nullptr && valueNames->FindValue(static_cast<typename L::ValueType>(value)) >= 0;
        // Names are searched only when the parsed number is not itself a listed value and text is
        // non-null. A negative result means no name matched, and the parsed number is clamped
        // instead.
        const int named = (!listedValue && valueNames != nullptr && text != nullptr) ? valueNames->Find(text, -1) : -1;
        value = named >= 0 ? static_cast<V>(valueNames->GetValue(named)) : ClampToRange(value);
    }
    Store(object, value);
    return true;
}

template <typename V, typename L>
void TNamedNumberProperty<V, L>::SetFromDisplayText(void* object, const char* text) const {
    // The display number is mapped by the converter from the shown units to the stored value.
    // Neither clamping nor name lookup applies here. With the default identity converter the
    // parsed number is stored unchanged.
    Store(object, converter->ToValue(Parse(text)));
}

template <typename V, typename L>
void TNamedNumberProperty<V, L>::WriteBinary(const void* object, CFileStream& stream) const {
    const V value = FieldIn<V>(object);
    // 8-byte kinds are written as a 64-bit integer. 4-byte kinds keep their bit pattern through
    // bit_cast, so a float is stored as its raw bits and a uint32 above 2147483647 appears as a
    // negative int32.
    if constexpr (sizeof(V) == 8) {
        stream.WriteInt64(static_cast<int64_t>(value));
    } else {
        stream.WriteInt32(std::bit_cast<int32_t>(value));
    }
}

template <typename V, typename L>
bool TNamedNumberProperty<V, L>::ReadBinary(void* object, CFileStream& stream) const {
    if constexpr (sizeof(V) == 8) {
        // raw is seeded with the current field value before the read fills it. The result is then
        // clamped like text input, so a stored number outside the range is pulled in unless it is
        // a listed value.
        int64_t raw = static_cast<int64_t>(FieldIn<V>(object));
        stream.ReadInt64(raw);
        FieldIn<V>(object) = ClampToRange(static_cast<V>(raw));
    } else {
        int32_t raw = std::bit_cast<int32_t>(FieldIn<V>(object));
        stream.ReadInt32(raw);
        FieldIn<V>(object) = ClampToRange(std::bit_cast<V>(raw));
    }
    return true;
}

// The member definitions live only in this file, so these three pairings are the only
// instantiations other files can link against.
template class TNamedNumberProperty<uint32_t, CNamedValueList>;
template class TNamedNumberProperty<float, CStringFloatValueList>;
template class TNamedNumberProperty<int64_t, CStringInt64ValueList>;

// ---------------------------------------------------------------------------------------------
// CUIntProperty

CUIntProperty::CUIntProperty(const char* name, TField<uint32_t> field, uint32_t flags, uint32_t defaultNumber,
                             Setter setterFunction, uint32_t minValue, uint32_t maxValue)
    : TNamedNumberProperty(name, "", field.offset, flags, defaultNumber, setterFunction, minValue, maxValue) {
    // A uint property given no range gets the full 0 to 4294967295 range. That way FromText always
    // takes its range branch, and with it name lookup.
    if (min == max) {
        min = 0;
        max = 0xFFFFFFFFu;
    }
}

CUIntProperty::CUIntProperty(const char* name, const char* units, TField<uint32_t> field, uint32_t flags,
                             uint32_t defaultNumber, Setter setterFunction, uint32_t minValue, uint32_t maxValue)
    : TNamedNumberProperty(name, units, field.offset, flags, defaultNumber, setterFunction, minValue, maxValue) {}

CUIntPropertyWithUnits::CUIntPropertyWithUnits(const char* name, const char* units, TField<uint32_t> field,
                                               uint32_t flags, uint32_t defaultNumber, Setter setterFunction,
                                               uint32_t minValue, uint32_t maxValue)
    : CUIntProperty(name, units, field, flags, defaultNumber, setterFunction, minValue, maxValue) {
    // The protected constructor called above leaves an empty range as given, so the no-range case
    // is settled here, one below the full range.
    if (min == max) {
        min = 0;
        max = 0xFFFFFFFEu;
    }
}

uint32_t CUIntProperty::Parse(const char* text) const { return static_cast<uint32_t>(ParseInt32(text)); }

void CUIntProperty::Format(uint32_t value, CString* text) const { text->Format("%u", value); }

// ---------------------------------------------------------------------------------------------
// CFloatProperty

CFloatProperty::CFloatProperty(const char* name, TField<float> field, uint32_t flags, float defaultNumber,
                               Setter setterFunction, float minValue, float maxValue, float stepValue)
    : TNamedNumberProperty(name, "", field.offset, flags, defaultNumber, setterFunction, minValue, maxValue) {
    // The base constructor takes no step, so it is set afterwards; the other kinds keep the
    // default of 1.
    step = stepValue;
}

CFloatPropertyWithUnits::CFloatPropertyWithUnits(const char* name, const char* units, TField<float> field,
                                                 uint32_t flags, float defaultNumber, Setter setterFunction,
                                                 float minValue, float maxValue, float stepValue)
    : CFloatProperty(name, field, flags, defaultNumber, setterFunction, minValue, maxValue, stepValue) {
    // CFloatProperty's constructor hands the base an empty units string, so the units are applied
    // here afterwards.
    SetUnits(units);
}

float CFloatProperty::Parse(const char* text) const {
    // Null text reads as 0, and atof also yields 0 for text that does not start with a number.
    return text != nullptr ? static_cast<float>(std::atof(text)) : 0.0f;
}

// %g picks the shorter of fixed and exponent form, for example "0.5" for 0.5 and "1e-05" for
// 0.00001.
void CFloatProperty::Format(float value, CString* text) const { text->Format("%g", static_cast<double>(value)); }

// ---------------------------------------------------------------------------------------------
// CInt64Property

CInt64Property::CInt64Property(const char* name, TField<int64_t> field, uint32_t flags, int64_t defaultNumber,
                               Setter setterFunction, int64_t minValue, int64_t maxValue)
    : TNamedNumberProperty(name, "", field.offset, flags, defaultNumber, setterFunction, minValue, maxValue) {}

int64_t CInt64Property::Parse(const char* text) const { return ParseInt64(text); }

void CInt64Property::Format(int64_t value, CString* text) const { text->Format("%" PRId64, value); }

void CInt64Property::SetFromDisplayText(void* object, const char* text) const {
    // The display text is read as a double and truncated toward zero before conversion, so
    // fractional text is accepted: "2.9" becomes 2 before the converter maps it.
    const double shown = text != nullptr ? std::atof(text) : 0.0;
    Store(object, converter->ToValue(static_cast<int64_t>(shown)));
}

// ---------------------------------------------------------------------------------------------
// Enumerations

CEnumProperty::CEnumProperty(const char* name, TField<int32_t> field, uint32_t flags, const char* defaultText,
                             Setter setterFunction)
    : CPropertyDescriptor(name, "", field.offset, sizeof(int32_t), flags),
      defaultName(defaultText),
      setter(setterFunction) {}

const char* CEnumProperty::DefaultValueSource() { return "the program itself (a built-in default value)"; }

void CEnumProperty::CopyValue(void* destination, const void* source,
                              const CPropertyDescriptor& sourceDescriptor) const {
    FieldIn<int32_t>(destination) = static_cast<const CEnumProperty&>(sourceDescriptor).FieldIn<int32_t>(source);
}

void CEnumProperty::SetDefault(void* object) const {
    // With no default name the field is set to index 0 directly, bypassing the setter.
    if (defaultName == nullptr) {
        FieldIn<int32_t>(object) = 0;
        return;
    }
    // While the default name is applied, the scope names the built-in source as the referrer, so a
    // name missing from the list is reported against the program rather than a file.
    CLastFileOpenedScope scope(DefaultValueSource());
    (void)FromText(object, defaultName, nullptr);
}

void CEnumProperty::ToText(const void* object, CString* text) const {
    const CNamedList* list = GetNameList(object);
    // A missing list, or an index for which the list gives no name, yields empty text.
    const char* name = list != nullptr ? list->GetName(FieldIn<int32_t>(object)) : nullptr;
    *text = name != nullptr ? name : "";
}

bool CEnumProperty::FromText(void* object, const char* text, CFileStream*) const {
    const CNamedList* list = GetNameList(object);
    // Returning false without a list is this method's only failure path; nothing is stored in that
    // case.
    if (list == nullptr)
        return false;
    const char* name = text != nullptr ? text : "";
    // The scope carries this property's name across both lookups and the store.
    CLastFileOpenedScope scope;
    scope.AppendProperty(GetName());
    int index = list->Find(name, -1);
    // FindOrFail runs only after Find misses, so a name the list holds never reaches the failing
    // lookup.
    if (index < 0)
        index = list->FindOrFail(name, -1);
    // Unlike ReadBinary, text input goes through the setter when one is given.
    if (setter != nullptr) {
        setter(object, index);
    } else {
        FieldIn<int32_t>(object) = index;
    }
    return true;
}

void CEnumProperty::WriteBinary(const void* object, CFileStream& stream) const {
    const CNamedList* list = GetNameList(object);
    // The binary form holds the name rather than the index, so a stored value still means the same
    // entry if the list's order changes. A missing list or name writes an empty string.
    const char* name = list != nullptr ? list->GetName(FieldIn<int32_t>(object)) : nullptr;
    stream.WriteString(name != nullptr ? name : "");
}

bool CEnumProperty::ReadBinary(void* object, CFileStream& stream) const {
    CString name;
    // A failed string read returns before the list is consulted, leaving the field untouched.
    if (!stream.ReadString(&name))
        return false;
    const CNamedList* list = GetNameList(object);
    if (list == nullptr)
        return false;
    // The index is written straight to the field, bypassing the setter that FromText uses.
    FieldIn<int32_t>(object) = list->FindOrFail(name.GetText(), -1);
    return true;
}

void CEnumProperty::Preload(void* object) const {
    CNamedList* list = GetNameList(object);
    const int32_t index = FieldIn<int32_t>(object);
    // Only an index inside the list is loaded. Negative or too-large values, and a missing list,
    // do nothing.
    if (list != nullptr && index >= 0 && index < list->GetCount())
        list->GetObject(index);
}

// The list pointer is kept as given and not owned, so a clone made by Clone shares the same list.
CListEnumProperty::CListEnumProperty(const char* name, TField<int32_t> field, CNamedList* namedList, uint32_t flags,
                                     const char* defaultText, Setter setterFunction, uint8_t flagByte)
    : CEnumProperty(name, field, flags, defaultText, setterFunction), list(namedList), flag(flagByte) {}
