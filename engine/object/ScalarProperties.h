// The plain scalar property kinds: signed integers, booleans, bit flags and integer and float points.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/object/PropertyDescriptor.h"

// Reads a decimal integer as the C library's atoi does on this platform: leading blanks, a sign,
// digits; no number gives 0. Values beyond 32 bits wrap modulo 2^32.
int32_t ParseInt32(const char* text);
int64_t ParseInt64(const char* text);

// A signed 32-bit field with an optional range (none when min equals max).
class CIntProperty : public CPropertyDescriptor {
public:
    using Setter = TSetter<int32_t>;

    CIntProperty(const char* name, TField<int32_t> field, uint32_t flags, int32_t defaultValue, Setter setter,
                 int32_t min, int32_t max);

    // Makes a heap copy through the protected copy constructor and returns it as a raw pointer
    // from new. The copy keeps the range, step, default, setter and the same converter pointer.
    CPropertyDescriptor* Clone() const override { return new CIntProperty(*this); }
    void CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const override;
    void SetDefault(void* object) const override;
    void ToText(const void* object, CString* text) const override;
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    void WriteBinary(const void* object, CFileStream& stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;

    // Reads a value shown in the property's units (through the converter, without range check).
    virtual void SetFromDisplayText(void* object, const char* text) const;

    // Only the pointer is stored; the converter is neither copied nor owned. Clone copies the
    // pointer too, so the converter must outlive this descriptor and every clone of it.
    void SetConverter(const CIntUnitConverter* unitConverter) { converter = unitConverter; }
    const CIntUnitConverter* GetConverter() const { return converter; }
    void SetStep(float value) { step = value; }
    int32_t GetDefault() const { return defaultValue; }
    void SetDefaultValue(int32_t value) { defaultValue = value; }

protected:
    // Protected and defaulted, so copies are made through Clone, or by the copy constructors of
    // derived kinds.
    CIntProperty(const CIntProperty&) = default;
    void Store(void* object, int32_t value) const;
    // The value held inside the range, when there is one.
    int32_t ClampToRange(int32_t value) const;

    int32_t min;
    int32_t max;
    float step = 1.0f;
    int32_t defaultValue;
    Setter setter;
    // Unlike step, it has no initialiser in the class, so its value comes only from the
    // constructors.
    const CIntUnitConverter* converter;
};

// Its constructor adds a units text in front of the field; all other behaviour is inherited.
class CIntPropertyWithUnits : public CIntProperty {
public:
    CIntPropertyWithUnits(const char* name, const char* units, TField<int32_t> field, uint32_t flags,
                          int32_t defaultValue, Setter setter, int32_t min, int32_t max);
    // Each derived kind overrides Clone. Without the override, the inherited one would construct a
    // plain CIntProperty and lose the derived type.
    CPropertyDescriptor* Clone() const override { return new CIntPropertyWithUnits(*this); }

protected:
    CIntPropertyWithUnits(const CIntPropertyWithUnits&) = default;
};

// A second signed 32-bit kind (rectangle edges) with its own converter and the same behaviour.
class CLongProperty : public CIntProperty {
public:
    // Takes the same parameters as CIntProperty, in the same order, and passes them on.
    CLongProperty(const char* name, TField<int32_t> field, uint32_t flags, int32_t defaultValue, Setter setter,
                  int32_t min, int32_t max);
    CPropertyDescriptor* Clone() const override { return new CLongProperty(*this); }

protected:
    CLongProperty(const CLongProperty&) = default;
};

// One byte, 0 or 1.
class CBoolProperty : public CPropertyDescriptor {
public:
    using Setter = TSetter<uint8_t>;

    // The field is one byte, and the default is a byte as well.
    CBoolProperty(const char* name, TField<uint8_t> field, uint32_t flags, uint8_t defaultValue, Setter setter);

    CPropertyDescriptor* Clone() const override { return new CBoolProperty(*this); }
    void CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const override;
    void SetDefault(void* object) const override;
    void ToText(const void* object, CString* text) const override;
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    void WriteBinary(const void* object, CFileStream& stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;

protected:
    CBoolProperty(const CBoolProperty&) = default;

    Setter setter;
    uint8_t defaultValue;
};

// The bits of one mask inside a 32-bit field; several flags may share the field.
class CBitFlagProperty : public CPropertyDescriptor {
public:
    using Setter = TSetter<int32_t>;

    // The field is unsigned 32-bit, while the setter takes a signed 32-bit value. The default is
    // given as a single byte.
    CBitFlagProperty(const char* name, TField<uint32_t> field, uint32_t mask, uint32_t flags, uint8_t defaultBit,
                     Setter setter);

    CPropertyDescriptor* Clone() const override { return new CBitFlagProperty(*this); }
    // A flag is only the mask's bits inside a field that other flags may share, not a field of its
    // own. This kind answers false for every instance.
    bool CanBeArrayElement() const override { return false; }
    void CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const override;
    void SetDefault(void* object) const override;
    void ToText(const void* object, CString* text) const override;
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    void WriteBinary(const void* object, CFileStream& stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;
    // Returns the mask given at construction, unchanged.
    uint32_t GetBitMask() const override { return mask; }

protected:
    CBitFlagProperty(const CBitFlagProperty&) = default;
    void SetBits(void* object, bool on) const;

    uint8_t defaultBit;
    uint32_t mask;
    Setter setter;
};

// Two int32 members make 8 bytes. That is the size IsPairField compares a point field against.
struct CIntPair {
    int32_t x;
    int32_t y;
};

// Two floats make 8 bytes, the size a float point field must match.
struct CFloatPair {
    float x;
    float y;
};

namespace property_detail {
// Only size and trivial copyability are checked, not the member types. A struct of two int32
// passes for CIntPair, while one of three int32 (12 bytes) or one with a user-written copy
// constructor fails the requires clause at compile time.
template <typename T, typename Pair>
constexpr bool IsPairField = sizeof(T) == sizeof(Pair) && std::is_trivially_copyable_v<T>;
}

// What the point kinds share: the pair's storage, default and setter; text and binary forms are their own.
template <typename Pair>
class TPairProperty : public CPropertyDescriptor {
public:
    using Setter = TSetter<const Pair&>;

    void CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const override;
    // Writes the stored default pair through Save, the same path the other writes take.
    void SetDefault(void* object) const override { Save(object, defaultValue); }

protected:
    // Takes a raw offset instead of a TField, so the templated constructors of derived kinds can
    // pass field.offset after their own type check.
    TPairProperty(const char* name, uint32_t offset, uint32_t flags, Pair defaultPair, Setter setterFunction);
    TPairProperty(const TPairProperty&) = default;
    Pair Load(const void* object) const;
    void Save(void* object, const Pair& value) const;

    Pair defaultValue;
    Setter setter;
};

// Declares that these two instantiations are defined in another translation unit. Files that
// include this header therefore do not instantiate the members themselves.
extern template class TPairProperty<CIntPair>;
extern template class TPairProperty<CFloatPair>;

// Two signed 32-bit integers x, y; the field may be any 8-byte point type.
class CIntPointProperty : public TPairProperty<CIntPair> {
public:
    // A null defaultValue pointer gives {0, 0}; otherwise the pair is copied. Construction then
    // moves on to the protected offset constructor.
    template <typename T>
    requires property_detail::IsPairField<T, CIntPair> CIntPointProperty(const char* name, TField<T> field,
                                                                         uint32_t flags, const CIntPair* defaultValue,
                                                                         Setter setter)
        : CIntPointProperty(name, field.offset, flags, defaultValue != nullptr ? *defaultValue : CIntPair{0, 0},
                            setter) {}

    CPropertyDescriptor* Clone() const override { return new CIntPointProperty(*this); }
    void ToText(const void* object, CString* text) const override;
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    void WriteBinary(const void* object, CFileStream& stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;

protected:
    CIntPointProperty(const char* name, uint32_t offset, uint32_t flags, CIntPair defaultValue, Setter setter);
    CIntPointProperty(const CIntPointProperty&) = default;
};

// Takes the default as two separate integers instead of a pointer to a pair.
class CIntPointPropertyXY : public CIntPointProperty {
public:
    // For example, defaultX 3 and defaultY -2 store the default pair {3, -2}.
    template <typename T>
    requires property_detail::IsPairField<T, CIntPair> CIntPointPropertyXY(const char* name, TField<T> field,
                                                                           uint32_t flags, int32_t defaultX,
                                                                           int32_t defaultY, Setter setter)
        : CIntPointProperty(name, field.offset, flags, CIntPair{defaultX, defaultY}, setter) {}
    CPropertyDescriptor* Clone() const override { return new CIntPointPropertyXY(*this); }

protected:
    CIntPointPropertyXY(const CIntPointPropertyXY&) = default;
};

// Two 32-bit floats.
class CFloatPointProperty : public TPairProperty<CFloatPair> {
public:
    // A null defaultValue pointer gives {0.0f, 0.0f}. Fields that are not trivially copyable or
    // not 8 bytes fail the requires clause.
    template <typename T>
    requires property_detail::IsPairField<T, CFloatPair> CFloatPointProperty(const char* name, TField<T> field,
                                                                             uint32_t flags,
                                                                             const CFloatPair* defaultValue,
                                                                             Setter setter)
        : CFloatPointProperty(name, field.offset, flags,
                              defaultValue != nullptr ? *defaultValue : CFloatPair{0.0f, 0.0f}, setter) {}

    CPropertyDescriptor* Clone() const override { return new CFloatPointProperty(*this); }
    void ToText(const void* object, CString* text) const override;
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    void WriteBinary(const void* object, CFileStream& stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;

protected:
    CFloatPointProperty(const char* name, uint32_t offset, uint32_t flags, CFloatPair defaultValue, Setter setter);
    CFloatPointProperty(const CFloatPointProperty&) = default;
};
