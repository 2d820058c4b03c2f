// Number kinds stored in files in their display units.
#include "engine/object/ConvertedProperties.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/FileStream.h"
#include "engine/object/ScalarProperties.h"

// The converter is a function-local static built on the first call, so it is ready even when first
// reached from another file's static initialiser.
const CFloatUnitConverter& GameDegreesUnitConverter() {
    static const CScaleUnitConverter converter(57.295776f);
    return converter;
}

// A null converter is replaced by the identity one, so textConverter is never null in the other
// methods.
CConvertedFloatProperty::CConvertedFloatProperty(const char* name, const char* units, TField<float> field,
                                                 uint32_t flags, float defaultValue, float min, float max,
                                                 const CFloatUnitConverter* converter)
    : CFloatPropertyWithUnits(name, units, field, flags, defaultValue, nullptr, min, max, 1.0f),
      textConverter(converter != nullptr ? converter : &CIdentityUnitConverter<float>::Get()) {}

void CConvertedFloatProperty::ToText(const void* object, CString* text) const {
    text->Format("%g", static_cast<double>(textConverter->ToDisplay(FieldIn<float>(object))));
}

// Returns true even when the text is refused. Null text parses as 0. A value beyond float range,
// or one that becomes non-finite after ToValue, leaves the field as it was.
bool CConvertedFloatProperty::FromText(void* object, const char* text, CFileStream*) const {
    const double parsed = text != nullptr ? std::atof(text) : 0.0;
    if (!std::isfinite(parsed) || std::fabs(parsed) > std::numeric_limits<float>::max()) {
        return true;
    }
    const float value = textConverter->ToValue(static_cast<float>(parsed));
    if (!std::isfinite(value)) {
        return true;
    }
    Store(object, ClampToRange(value));
    return true;
}

// The raw bits start as the field's current value and are read back as a float. A non-finite
// result keeps the old value, while a finite one is clamped to the range.
bool CConvertedFloatProperty::ReadBinary(void* object, CFileStream& stream) const {
    int32_t raw = std::bit_cast<int32_t>(FieldIn<float>(object));
    stream.ReadInt32(raw);
    const float value = std::bit_cast<float>(raw);
    if (std::isfinite(value)) {
        FieldIn<float>(object) = ClampToRange(value);
    }
    return true;
}

CConvertedUIntProperty::CConvertedUIntProperty(const char* name, TField<uint32_t> field, uint32_t flags,
                                               uint32_t defaultValue, uint32_t min, uint32_t max,
                                               const CIntUnitConverter* converter)
    : CUIntProperty(name, field, flags, defaultValue, nullptr, min, max),
      textConverter(converter != nullptr ? converter : &CIdentityUnitConverter<int32_t>::Get()) {}

// The stored value goes to the converter as signed, and its display value is printed as unsigned.
void CConvertedUIntProperty::ToText(const void* object, CString* text) const {
    const auto value = static_cast<int32_t>(FieldIn<uint32_t>(object));
    text->Format("%u", static_cast<uint32_t>(textConverter->ToDisplay(value)));
}

// A negative converted value, or one below the minimum, stores the minimum. For example, with the
// identity converter and min 0, the text "-5" gives -5 and stores 0. Any other value is clamped to
// the range.
bool CConvertedUIntProperty::FromText(void* object, const char* text, CFileStream*) const {
    // Held well inside 32 bits so that the converter's arithmetic cannot overflow.
    constexpr int32_t kLimit = 0x3FFFFFFF;
    const int32_t shown = std::clamp(ParseInt32(text), -kLimit, kLimit);
    const int64_t value = textConverter->ToValue(shown);
    if (value < 0 || static_cast<uint64_t>(value) < GetMin()) {
        Store(object, GetMin());
    } else {
        Store(object, ClampToRange(static_cast<uint32_t>(value)));
    }
    return true;
}
