// Outline property kind: text pairs, the binary record, defaults and copies.
#include "game/Poly2DProperty.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "engine/core/FileStream.h"

// The field's offset and sizeof(CPoly2D) go to the base descriptor. The default outline is only
// pointed to.
CPoly2DProperty::CPoly2DProperty(const char* name, TField<CPoly2D> field, uint32_t flags, const CPoly2D* polygon)
    : CPropertyDescriptor(name, "", field.offset, sizeof(CPoly2D), flags), defaultPolygon(polygon) {}

void CPoly2DProperty::CopyValue(void* destination, const void* source,
                                const CPropertyDescriptor& sourceDescriptor) const {
    // sourceDescriptor must really be a CPoly2DProperty, because the static_cast is unchecked. Its
    // own PolygonIn locates the source field.
    PolygonIn(destination).Copy(static_cast<const CPoly2DProperty&>(sourceDescriptor).PolygonIn(source));
}

// This placement-new must be paired with Destruct, which runs the destructor in place.
void CPoly2DProperty::Construct(void* object) const { new (AddressIn(object)) CPoly2D(); }

void CPoly2DProperty::Destruct(void* object) const { PolygonIn(object).~CPoly2D(); }

void CPoly2DProperty::CopyElement(void* destination, void* source) const {
    CPoly2D& from = *static_cast<CPoly2D*>(source);
    // Move-constructs into raw destination storage, then ends the source's lifetime, so the source
    // memory is left unconstructed and must not be destroyed again.
    new (destination) CPoly2D(std::move(from));
    from.~CPoly2D();  // NOLINT(bugprone-use-after-move): the element moves; its old place is destroyed
}

void CPoly2DProperty::SetDefault(void* object) const {
    CPoly2D& polygon = PolygonIn(object);
    // Empty runs first, so a null default leaves an empty outline.
    polygon.Empty();
    if (defaultPolygon != nullptr) {
        polygon.Copy(*defaultPolygon);
    }
}

bool CPoly2DProperty::FromText(void* object, const char* text, CFileStream*) const {
    CPoly2D& polygon = PolygonIn(object);
    if (defaultPolygon != nullptr) {
        polygon.Empty();
    }
    if (text == nullptr) {
        return true;
    }
    const char* p = text;
    // Example "1, 2, 3, 4": reads (1,2), skips past the second comma to " 3, 4", reads (3,4),
    // finds only one more comma and stops. Each pair goes through InsertPoint, so a pair equal to
    // the previous point, or any pair past 25 points, is dropped.
    while (*p != 0) {
        float x = 0.0f, y = 0.0f;
        if (std::sscanf(p, "%f, %f", &x, &y) != 2) {
            break;
        }
        polygon.InsertPoint(x, y, -1);
        const char* first = std::strchr(p, ',');
        if (first == nullptr) {
            break;
        }
        const char* second = std::strchr(first + 1, ',');
        if (second == nullptr) {
            break;
        }
        p = second + 1;
    }
    // A lone pair with an exponent in it reads as no outline.
    if (polygon.GetCount() == 1 && std::strchr(text, 'e') != nullptr) {
        polygon.Empty();
    }
    return true;
}

void CPoly2DProperty::WriteText(const void* object, CFileStream& stream) const {
    const CPoly2D& polygon = PolygonIn(object);
    CString line;
    CString pair;
    for (uint32_t i = 0; i < polygon.GetCount(); ++i) {
        const CVector2D& point = polygon.GetPoint(i);
        // %g keeps six significant digits, so writing and rereading may round values. The ", "
        // between pairs is what FromText skips.
        pair.Format("%g, %g%s", static_cast<double>(point.x), static_cast<double>(point.y),
                    i + 1 < polygon.GetCount() ? ", " : "");
        line += pair;
    }
    stream.WriteLine(line.GetText());
}

void CPoly2DProperty::WriteBinary(const void* object, CFileStream& stream) const {
    PolygonIn(object).WriteBinary(stream);
}

bool CPoly2DProperty::ReadBinary(void* object, CFileStream& stream) const {
    return PolygonIn(object).ReadBinary(stream);
}
