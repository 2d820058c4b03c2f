// Property kinds whose values may be named: unsigned, float and 64-bit numbers with value-name lists,
// and enumerations that store the index of a name in a named list.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/ValueNameList.h"
#include "engine/object/PropertyDescriptor.h"

// Unsigned, float and 64-bit kinds share their rules; V is the field type, L the value-name list.
template <typename V, typename L>
class TNamedNumberProperty : public CPropertyDescriptor {
public:
    using Setter = TSetter<V>;

    CPropertyDescriptor* Clone() const override = 0;
    void CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const override;
    void SetDefault(void* object) const override { FieldIn<V>(object) = defaultValue; }
    // The name of the first pair holding the value, else the number.
    void ToText(const void* object, CString* text) const override;
    // Within a range (min differs from max): a listed value stays, a listed name gives its value,
    // anything else is clamped. Without a range the number is taken unchanged.
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    void WriteBinary(const void* object, CFileStream& stream) const override;
    // The stored number obeys the range as the text form does.
    bool ReadBinary(void* object, CFileStream& stream) const override;

    // Reads a value shown in the property's units, without range check.
    virtual void SetFromDisplayText(void* object, const char* text) const;

    // Appends a value name, creating the list on first use.
    void AddValueName(V value, const char* name);
    const L* GetValueNames() const { return valueNames.get(); }
    void SetConverter(const TUnitConverter<V>* unitConverter) { converter = unitConverter; }
    V GetMin() const { return min; }
    V GetMax() const { return max; }
    V GetDefault() const { return defaultValue; }
    void SetDefaultValue(V value) { defaultValue = value; }

protected:
    TNamedNumberProperty(const char* name, const char* units, uint32_t offset, uint32_t flags, V defaultValue,
                         Setter setter, V min, V max);
    TNamedNumberProperty(const TNamedNumberProperty& other);
    void Store(void* object, V value) const;
    // Within a range: a listed value stays, anything else is clamped (not-a-number to the minimum).
    V ClampToRange(V value) const;
    virtual V Parse(const char* text) const = 0;
    virtual void Format(V value, CString* text) const = 0;

    V min;
    V max;
    float step = 1.0f;
    V defaultValue;
    Setter setter;
    const TUnitConverter<V>* converter;
    std::unique_ptr<L> valueNames;
};

// Unsigned 32-bit; without a range it still keeps one so that value names always apply.
class CUIntProperty : public TNamedNumberProperty<uint32_t, CNamedValueList> {
public:
    CUIntProperty(const char* name, TField<uint32_t> field, uint32_t flags, uint32_t defaultValue, Setter setter,
                  uint32_t min, uint32_t max);
    CPropertyDescriptor* Clone() const override { return new CUIntProperty(*this); }

protected:
    CUIntProperty(const char* name, const char* units, TField<uint32_t> field, uint32_t flags, uint32_t defaultValue,
                  Setter setter, uint32_t min, uint32_t max);
    CUIntProperty(const CUIntProperty&) = default;
    uint32_t Parse(const char* text) const override;
    void Format(uint32_t value, CString* text) const override;
};

// Without a range: 0 to 4294967294, leaving 4294967295 free for a name such as "Center".
class CUIntPropertyWithUnits : public CUIntProperty {
public:
    CUIntPropertyWithUnits(const char* name, const char* units, TField<uint32_t> field, uint32_t flags,
                           uint32_t defaultValue, Setter setter, uint32_t min, uint32_t max);
    CPropertyDescriptor* Clone() const override { return new CUIntPropertyWithUnits(*this); }

protected:
    CUIntPropertyWithUnits(const CUIntPropertyWithUnits&) = default;
};

class CFloatProperty : public TNamedNumberProperty<float, CStringFloatValueList> {
public:
    CFloatProperty(const char* name, TField<float> field, uint32_t flags, float defaultValue, Setter setter, float min,
                   float max, float step);
    CPropertyDescriptor* Clone() const override { return new CFloatProperty(*this); }
    float GetStep() const { return step; }

protected:
    CFloatProperty(const CFloatProperty&) = default;
    float Parse(const char* text) const override;
    void Format(float value, CString* text) const override;
};

class CFloatPropertyWithUnits : public CFloatProperty {
public:
    CFloatPropertyWithUnits(const char* name, const char* units, TField<float> field, uint32_t flags,
                            float defaultValue, Setter setter, float min, float max, float step);
    CPropertyDescriptor* Clone() const override { return new CFloatPropertyWithUnits(*this); }

protected:
    CFloatPropertyWithUnits(const CFloatPropertyWithUnits&) = default;
};

class CInt64Property : public TNamedNumberProperty<int64_t, CStringInt64ValueList> {
public:
    CInt64Property(const char* name, TField<int64_t> field, uint32_t flags, int64_t defaultValue, Setter setter,
                   int64_t min, int64_t max);
    CPropertyDescriptor* Clone() const override { return new CInt64Property(*this); }
    void SetFromDisplayText(void* object, const char* text) const override;

protected:
    CInt64Property(const CInt64Property&) = default;
    int64_t Parse(const char* text) const override;
    void Format(int64_t value, CString* text) const override;
};

// The index of a name in a named list. Defaults name list entries and are resolved only when
// applied (ResetProperties), never at construction: lists load after objects are built.
class CEnumProperty : public CPropertyDescriptor {
public:
    using Setter = TSetter<int32_t>;

    CEnumProperty(const char* name, TField<int32_t> field, uint32_t flags, const char* defaultName, Setter setter);

    void CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const override;
    void SetDefault(void* object) const override;
    void ToText(const void* object, CString* text) const override;
    // A name the list does not hold ends the process with the list's "Fatal Not Found Error" report.
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    void WriteBinary(const void* object, CFileStream& stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;
    // Loads the entry the value names (a resource list loads its object).
    void Preload(void* object) const override;

    virtual CNamedList* GetNameList(const void* object) const = 0;
    const char* GetDefaultName() const { return defaultName; }

    // The referring source that reports name while a default is being applied.
    static const char* DefaultValueSource();

protected:
    CEnumProperty(const CEnumProperty&) = default;

    const char* defaultName;
    Setter setter;
};

// An enumeration over a named list given at construction (not owned).
class CListEnumProperty : public CEnumProperty {
public:
    CListEnumProperty(const char* name, TField<int32_t> field, CNamedList* list, uint32_t flags,
                      const char* defaultName, Setter setter, uint8_t flag);
    CPropertyDescriptor* Clone() const override { return new CListEnumProperty(*this); }
    CNamedList* GetNameList(const void* object) const override { return list; }
    uint8_t GetFlag() const { return flag; }

protected:
    CListEnumProperty(const CListEnumProperty&) = default;

    CNamedList* list;
    uint8_t flag;
};
