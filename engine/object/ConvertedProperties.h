// Number kinds whose stored text is in the property's display units (degrees for angles stored in
// radians, one-based numbers for zero-based indexes), and that refuse non-finite floats.
#pragma once

#include <cstdint>

#include "engine/object/NamedValueProperties.h"

// The 32-bit factor the game data shows angles with: radians x 57.295776 are degrees.
const CFloatUnitConverter& GameDegreesUnitConverter();

// A float written as converter ToDisplay (value) and read as ToValue (text). A text or binary value
// that is not finite, before or after conversion, leaves the field as it was. The range, when min
// differs from max, applies to the stored value.
class CConvertedFloatProperty : public CFloatPropertyWithUnits {
public:
    CConvertedFloatProperty(const char* name, const char* units, TField<float> field, uint32_t flags,
                            float defaultValue, float min, float max, const CFloatUnitConverter* textConverter);
    CPropertyDescriptor* Clone() const override { return new CConvertedFloatProperty(*this); }
    void ToText(const void* object, CString* text) const override;
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;

protected:
    CConvertedFloatProperty(const CConvertedFloatProperty&) = default;

private:
    const CFloatUnitConverter* textConverter;
};

// An unsigned number written as converter ToDisplay (value) and read as ToValue (text), the text
// taken as signed so that a shown value below the first one clamps to the range's minimum.
class CConvertedUIntProperty : public CUIntProperty {
public:
    CConvertedUIntProperty(const char* name, TField<uint32_t> field, uint32_t flags, uint32_t defaultValue,
                           uint32_t min, uint32_t max, const CIntUnitConverter* textConverter);
    CPropertyDescriptor* Clone() const override { return new CConvertedUIntProperty(*this); }
    void ToText(const void* object, CString* text) const override;
    bool FromText(void* object, const char* text, CFileStream* stream) const override;

protected:
    CConvertedUIntProperty(const CConvertedUIntProperty&) = default;

private:
    const CIntUnitConverter* textConverter;
};
