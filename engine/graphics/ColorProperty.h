// The colour property kind: a CColor field written as "red,green,blue" or "red,green,blue,alpha".
#pragma once

#include <cstdint>

#include "engine/graphics/Color.h"
#include "engine/object/PropertyDescriptor.h"

class CColorProperty : public CPropertyDescriptor {
public:
    using Setter = TSetter<const CColor&>;

    // A null default colour means the default-constructed one.
    CColorProperty(const char* name, TField<CColor> field, uint32_t flags, const CColor* defaultColor, Setter setter);

    CPropertyDescriptor* Clone() const override { return new CColorProperty(*this); }
    void CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const override;
    void Construct(void* object) const override;
    void SetDefault(void* object) const override;
    void ToText(const void* object, CString* text) const override;
    // Sets the colour itself (the setter is for copies); missing numbers count as 0, a missing alpha as 255.
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    // Blue, green, red (and alpha) bytes.
    void WriteBinary(const void* object, CFileStream& stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;
    void* AllocateArray(uint32_t n) const override;

    // Selects the four-number text and four-byte binary forms.
    void SetHasAlpha(bool on) { hasAlpha = on; }
    bool HasAlpha() const { return hasAlpha; }
    const CColor& GetDefault() const { return defaultColor; }
    CColor& ColorIn(void* object) const { return FieldIn<CColor>(object); }
    const CColor& ColorIn(const void* object) const { return FieldIn<CColor>(object); }

protected:
    CColorProperty(const CColorProperty&) = default;

    CColor defaultColor;
    Setter setter;
    bool hasAlpha = false;
};

// A colour property whose default is given as red, green, blue and alpha.
class CColorPropertyRGBA : public CColorProperty {
public:
    CColorPropertyRGBA(const char* name, TField<CColor> field, uint32_t flags, int red, int green, int blue, int alpha,
                       Setter setter);
    CPropertyDescriptor* Clone() const override { return new CColorPropertyRGBA(*this); }

protected:
    CColorPropertyRGBA(const CColorPropertyRGBA&) = default;
};
