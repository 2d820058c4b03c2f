// The outline property kind: a CPoly2D field inside its owner, written as "x, y" pairs in text and
// as the "POLY2D" record in binary.
#pragma once

#include <cstdint>

#include "engine/object/PropertyDescriptor.h"
#include "game/Poly2D.h"

class CPoly2DProperty : public CPropertyDescriptor {
public:
    // The default outline is shared by the clones and never owned; null means an empty default.
    CPoly2DProperty(const char* name, TField<CPoly2D> field, uint32_t flags, const CPoly2D* defaultPolygon);

    CPropertyDescriptor* Clone() const override { return new CPoly2DProperty(*this); }
    bool IsSimpleValue() const override { return false; }
    void CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const override;
    // Owners construct and destroy their outline; raw storage (arrays, extension values) gets an empty one.
    void Construct(void* object) const override;
    void Destruct(void* object) const override;
    bool IsSelfConstructing() const override { return true; }
    void SetDefault(void* object) const override;
    void ToText(const void* object, CString* text) const override { text->Empty(); }
    // With a default outline the field is replaced, without one the points are added to it.
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    void WriteText(const void* object, CFileStream& stream) const override;
    void WriteBinary(const void* object, CFileStream& stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;
    void CopyElement(void* destination, void* source) const override;

    CPoly2D& PolygonIn(void* object) const { return FieldIn<CPoly2D>(object); }
    const CPoly2D& PolygonIn(const void* object) const { return FieldIn<CPoly2D>(object); }
    const CPoly2D* GetDefault() const { return defaultPolygon; }

protected:
    CPoly2DProperty(const CPoly2DProperty&) = default;

    const CPoly2D* defaultPolygon;
};
