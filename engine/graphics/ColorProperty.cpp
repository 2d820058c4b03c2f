// Colour property kind: text and binary forms of a CColor field.
#include "engine/graphics/ColorProperty.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/core/FileStream.h"

// Describes a CColor field to the property system: text as comma-separated decimals, binary as
// three or four bytes, with defaults and arrays taken from defaultColor. CopyValue reads the
// source through the source descriptor and passes the value to the setter when there is one. The
// text and binary readers instead write the field directly with Set, so what they read is marked
// approximate and has no cached index.
CColorProperty::CColorProperty(const char* name, TField<CColor> field, uint32_t flags, const CColor* color,
                               Setter setterFunction)
    : CPropertyDescriptor(name, "", field.offset, sizeof(CColor), flags),
      defaultColor(color != nullptr ? *color : CColor()),
      setter(setterFunction) {}

CColorPropertyRGBA::CColorPropertyRGBA(const char* name, TField<CColor> field, uint32_t flags, int red, int green,
                                       int blue, int alpha, Setter setterFunction)
    : CColorProperty(name, field, flags, nullptr, setterFunction) {
    // The base is given a null default, so defaultColor is first default-constructed and then
    // replaced here.
    defaultColor = CColor(red, green, blue, alpha);
}

void CColorProperty::Construct(void* object) const { new (AddressIn(object)) CColor(); }

void CColorProperty::CopyValue(void* destination, const void* source,
                               const CPropertyDescriptor& sourceDescriptor) const {
    // The source descriptor is cast to CColorProperty, so it must describe a CColor field.
    const CColor& from = static_cast<const CColorProperty&>(sourceDescriptor).ColorIn(source);
    if (setter != nullptr) {
        setter(destination, from);
    } else {
        ColorIn(destination) = from;
    }
}

void CColorProperty::SetDefault(void* object) const { ColorIn(object) = defaultColor; }

void CColorProperty::ToText(const void* object, CString* text) const {
    const CColor& color = ColorIn(object);
    if (hasAlpha) {
        text->Format("%d,%d,%d,%d", color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha());
    } else {
        text->Format("%d,%d,%d", color.GetRed(), color.GetGreen(), color.GetBlue());
    }
}

bool CColorProperty::FromText(void* object, const char* text, CFileStream*) const {
    int red = 0, green = 0, blue = 0, alpha = 255;
    if (text != nullptr) {
        // sscanf stops at the first number it cannot read, so "10,20" leaves blue 0 and alpha 255.
        // Its count is ignored, and the call reports success even on empty or bad text.
        if (hasAlpha) {
            (void)std::sscanf(text, "%d,%d,%d,%d", &red, &green, &blue, &alpha);
        } else {
            (void)std::sscanf(text, "%d,%d,%d", &red, &green, &blue);
        }
    }
    ColorIn(object).Set(red, green, blue, alpha);
    return true;
}

void CColorProperty::WriteBinary(const void* object, CFileStream& stream) const {
    const CColor& color = ColorIn(object);
    const uint8_t* bytes = color.GetBytes32();
    stream.Write(bytes, hasAlpha ? 4 : 3);
}

bool CColorProperty::ReadBinary(void* object, CFileStream& stream) const {
    uint8_t bytes[4] = {0, 0, 0, 255};
    const uint32_t n = hasAlpha ? 4 : 3;
    // A short read returns false and leaves the field unchanged. In the three-byte form, alpha
    // stays 255.
    if (stream.Read(bytes, n) != n) {
        return false;
    }
    // The bytes arrive blue first, so they are passed to Set in reverse order.
    ColorIn(object).Set(bytes[2], bytes[1], bytes[0], bytes[3]);
    return true;
}

void* CColorProperty::AllocateArray(uint32_t n) const {
    // Each element is copy-constructed from defaultColor, not from the default-constructed colour
    // that Construct uses.
    void* block = CPropertyDescriptor::AllocateArray(n);
    if (block == nullptr) {
        return nullptr;
    }
    auto* colors = static_cast<CColor*>(block);
    for (uint32_t i = 0; i < n; ++i) {
        new (colors + i) CColor(defaultColor);
    }
    return block;
}
