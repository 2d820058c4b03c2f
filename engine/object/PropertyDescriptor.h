// CPropertyDescriptor: one persistent field of a registered class (name, place, size) and the
// operations its kind provides; typed field references; unit converters for editors.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/core/String.h"

class CFileStream;
class CObject;

// ---------------------------------------------------------------------------------------------
// Field references

namespace property_detail {

template <typename From, typename To>
constexpr bool IsSameSizeInteger = std::is_integral_v<From>&& std::is_integral_v<To> && !std::is_same_v<From, bool> &&
                                   !std::is_same_v<To, bool> && sizeof(From) == sizeof(To);

// Types a kind may read through its own storage type without breaking aliasing or layout: signed and
// unsigned variants of one integer, one-byte flags as bytes, object pointers as CObject pointers
// (CObject is the primary base of every registered class) and any object pointer as a block pointer.
template <typename From, typename To>
constexpr bool IsFieldConvertible() {
    if constexpr (std::is_same_v<From, To>) {
        return true;
    } else if constexpr (IsSameSizeInteger<From, To>) {
        return true;
    } else if constexpr (std::is_same_v<To, uint8_t>) {
        return sizeof(From) == 1 && (std::is_integral_v<From> || std::is_same_v<From, bool>);
    } else if constexpr (std::is_same_v<To, CObject*> && std::is_pointer_v<From>) {
        return std::is_base_of_v<CObject, std::remove_cv_t<std::remove_pointer_t<From>>>;
    } else if constexpr (std::is_same_v<To, void*> && std::is_pointer_v<From>) {
        return true;
    } else {
        return false;
    }
}

}  // namespace property_detail

// Where a value of type T lies: a byte offset from the start of an object, or from the start of a
// value's storage (extension values and array elements sit at offset 0 of their storage).
template <typename T>
struct TField {
    static constexpr uint32_t kAbsent = 0xFFFFFFFFu;

    uint32_t offset = 0;

    constexpr TField() = default;
    constexpr explicit TField(uint32_t at) : offset(at) {}
    template <typename U>
    requires(!std::is_same_v<U, T> && property_detail::IsFieldConvertible<U, T>()) constexpr TField(TField<U> other)
        : offset(other.offset) {}  // NOLINT: conversions are the point

    constexpr bool IsPresent() const { return offset != kAbsent; }
    static constexpr uint32_t Size() { return sizeof(T); }
};

// The field of a member: FieldOf(&CBall::speed). Member pointers to data are plain byte offsets on
// the Itanium C++ ABI that every supported compiler uses, so no object and no offsetof is needed.
template <typename C, typename T>
TField<T> FieldOf(T C::*member) {
    static_assert(sizeof(member) == sizeof(std::ptrdiff_t), "data member pointers must be byte offsets");
    static_assert(std::is_base_of_v<CObject, C>, "properties describe fields of CObject classes");
    const auto offset = std::bit_cast<std::ptrdiff_t>(member);
    if (offset < 0 || static_cast<size_t>(offset) + sizeof(T) > sizeof(C)) {
        std::abort();
    }
    return TField<T>(static_cast<uint32_t>(offset));
}

// A value at the start of its own storage: the elements of value arrays and extension values.
template <typename T>
constexpr TField<T> StorageField() {
    return TField<T>(0);
}

// No field (an array property without a capacity field).
template <typename T>
constexpr TField<T> NoField() {
    return TField<T>(TField<T>::kAbsent);
}

// Setters replace the store of a new value: the class reacts to the change and stores it itself. They
// receive the object (or, for extension values, the value's storage).
template <typename V>
using TSetter = void (*)(void* object, V value);

// A setter that calls a member function of the class: MemberSetter<&CBall::SetSpeed>.
template <auto Method>
struct MemberSetter;
template <typename C, typename R, typename V, R (C::*Method)(V)>
struct MemberSetter<Method> {
    static void Call(void* object, V value) { (static_cast<C*>(static_cast<CObject*>(object))->*Method)(value); }
};

// ---------------------------------------------------------------------------------------------
// Unit converters: from the stored value to the value shown in the property's units and back.

template <typename T>
class TUnitConverter {
public:
    virtual ~TUnitConverter() = default;
    virtual T ToDisplay(T value) const = 0;
    virtual T ToValue(T display) const = 0;
};

using CFloatUnitConverter = TUnitConverter<float>;
using CIntUnitConverter = TUnitConverter<int32_t>;

template <typename T>
class CIdentityUnitConverter : public TUnitConverter<T> {
public:
    T ToDisplay(T value) const override { return value; }
    T ToValue(T display) const override { return display; }
    static const CIdentityUnitConverter& Get() {
        static const CIdentityUnitConverter instance;
        return instance;
    }
};

class CScaleUnitConverter : public CFloatUnitConverter {
public:
    explicit constexpr CScaleUnitConverter(float scale) : factor(scale) {}
    float ToDisplay(float value) const override { return value * factor; }
    float ToValue(float display) const override { return display / factor; }

private:
    float factor;
};

class COffsetUnitConverter : public CIntUnitConverter {
public:
    explicit constexpr COffsetUnitConverter(int32_t offset) : n(offset) {}
    int32_t ToDisplay(int32_t value) const override { return value + n; }
    int32_t ToValue(int32_t display) const override { return display - n; }

private:
    int32_t n;
};

class CReciprocalUnitConverter : public CFloatUnitConverter {
public:
    float ToDisplay(float value) const override { return 1.0f / value; }
    float ToValue(float display) const override { return 1.0f / display; }
};

class CSquareUnitConverter : public CFloatUnitConverter {
public:
    float ToDisplay(float value) const override { return value * value; }
    float ToValue(float display) const override;
};

// Swaps the directions of another converter.
class CInverseUnitConverter : public CFloatUnitConverter {
public:
    explicit constexpr CInverseUnitConverter(const CFloatUnitConverter& converter) : inner(converter) {}
    float ToDisplay(float value) const override { return inner.ToValue(value); }
    float ToValue(float display) const override { return inner.ToDisplay(display); }

private:
    const CFloatUnitConverter& inner;
};

// The shared converters descriptors point at (never owned by them).
const CFloatUnitConverter& DegreesUnitConverter();      // radians shown in degrees (x 57.29578)
const CFloatUnitConverter& PercentUnitConverter();      // x 100
const CFloatUnitConverter& ThousandthsUnitConverter();  // x 1000
const CIntUnitConverter& OneBasedUnitConverter();       // zero-based stored, one-based shown
const CFloatUnitConverter& ReciprocalUnitConverter();
const CFloatUnitConverter& SquareUnitConverter();
const CFloatUnitConverter& SquareRootUnitConverter();  // shows the square root, stores the square

// ---------------------------------------------------------------------------------------------
// CPropertyDescriptor

// Operations take the object (or storage) the field offset is relative to; the readers take the
// stream to read nested lines from, or null when only the value text is at hand.
class CPropertyDescriptor {
public:
    // A name given as "Group/Name" keeps "Name" as the property name and "Group" as its group.
    CPropertyDescriptor(const char* name, const char* units, uint32_t offset, uint32_t valueSize,
                        uint32_t descriptionFlags);
    CPropertyDescriptor& operator=(const CPropertyDescriptor&) = delete;
    virtual ~CPropertyDescriptor();

    // Descriptors live on the small-block pool like the rest of the class machinery.
    static void* operator new(size_t n);
    static void operator delete(void* block, size_t n);

    virtual CPropertyDescriptor* Clone() const = 0;
    virtual bool IsSimpleValue() const { return true; }
    // Copies the value from the source object's field (at the source descriptor's offset).
    virtual void CopyValue(void* destination, const void* source,
                           const CPropertyDescriptor& sourceDescriptor) const = 0;
    // Gives raw storage a valid empty state (extension values, array elements, the raw fields of an
    // object); Destruct releases what the value holds.
    virtual void Construct(void* object) const {}
    virtual void Destruct(void* object) const {}
    // Whether the field's own C++ type constructs and destroys it inside an object (strings, embedded
    // objects): objects then leave it to the compiler, raw storage still uses Construct and Destruct.
    virtual bool IsSelfConstructing() const { return false; }
    virtual void SetDefault(void* object) const = 0;
    virtual void AfterLoad(void* object, bool withResolver) const {}
    virtual void ToText(const void* object, CString* text) const = 0;
    // Compound kinds read their further lines from the stream.
    virtual bool FromText(void* object, const char* text, CFileStream* stream) const = 0;
    virtual bool ShouldWrite(const void* object) const { return true; }
    // The rest of the current line (and any further lines of a compound value).
    virtual void WriteText(const void* object, CFileStream& stream) const;
    virtual void WriteBinary(const void* object, CFileStream& stream) const = 0;
    [[nodiscard]] virtual bool ReadBinary(void* object, CFileStream& stream) const = 0;
    virtual uint32_t GetBitMask() const { return 0; }
    virtual void Preload(void* object) const {}
    virtual uint32_t GetValueSize() const { return valueSize; }

    // Storage of one extension value.
    virtual void* AllocateValue() const;
    virtual void FreeValue(void* storage) const;
    // Raw zeroed storage of n array elements; the arrays construct and destroy the elements.
    virtual bool CanBeArrayElement() const { return true; }
    virtual void* AllocateArray(uint32_t n) const;
    virtual void FreeArray(void* block) const;
    // Moves an element's value into raw storage; the source is raw storage afterwards.
    virtual void CopyElement(void* destination, void* source) const;

    void SetName(const char* text);
    void SetDescription(const char* text) { helpText = text; }
    void SetAlternateName(const char* text) { alternateName = text; }
    void SetUnits(const char* text) { units = text; }
    void SetDescriptionFlags(uint32_t flags) { descriptionFlags = flags; }
    const CString& GetName() const { return name; }
    const CString& GetDescription() const { return helpText; }
    const CString& GetGroup() const { return group; }
    const CString& GetAlternateName() const { return alternateName; }
    const CString& GetUnits() const { return units; }
    uint32_t GetOffset() const { return offset; }
    uint32_t GetDescriptionFlags() const { return descriptionFlags; }
    bool IsExtension() const { return extension; }
    void SetExtension(bool on) { extension = on; }
    // Whether the name or the alternate name is this text (case-insensitive).
    bool HasName(const char* text) const;

    // The object's extension value for this property, kept in the object's store.
    void* FindDynamicValue(const CObject* object) const;
    void* CreateDynamicValue(CObject* object) const;
    void* GetOrCreateDynamicValue(CObject* object) const;
    bool RemoveDynamicValue(CObject* object) const;
    bool HasDynamicValue(const CObject* object) const;

protected:
    CPropertyDescriptor(const CPropertyDescriptor& other);
    void CopyConstruct(const CPropertyDescriptor& other);

    template <typename T>
    T& FieldIn(void* object) const {
        return *reinterpret_cast<T*>(static_cast<uint8_t*>(object) + offset);
    }
    template <typename T>
    const T& FieldIn(const void* object) const {
        return *reinterpret_cast<const T*>(static_cast<const uint8_t*>(object) + offset);
    }
    void* AddressIn(void* object) const { return static_cast<uint8_t*>(object) + offset; }
    const void* AddressIn(const void* object) const { return static_cast<const uint8_t*>(object) + offset; }

    // Pointer fields may be declared with any object type: they are read and written as bytes.
    template <typename P>
    P LoadPointer(const void* object) const {
        P pointer;
        std::memcpy(&pointer, AddressIn(object), sizeof pointer);
        return pointer;
    }
    template <typename P>
    void StorePointer(void* object, P pointer) const {
        std::memcpy(AddressIn(object), &pointer, sizeof pointer);
    }

private:
    CString name;
    CString helpText;
    CString group;
    uint32_t offset;
    uint32_t valueSize;
    uint32_t descriptionFlags;
    CString alternateName;
    CString units;
    bool extension = false;
};
