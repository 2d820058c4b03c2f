// String property kinds: engine strings (plain and localised) and heap C texts.
#pragma once

#include <cstdint>

#include "engine/core/GrowArray.h"
#include "engine/object/PropertyDescriptor.h"

// A CString field. Setters are used only when values are copied.
class CStringProperty : public CPropertyDescriptor {
public:
    using Setter = TSetter<const CString&>;

    CStringProperty(const char* name, TField<CString> field, uint32_t flags, const char* defaultText, Setter setter);

    CPropertyDescriptor* Clone() const override { return new CStringProperty(*this); }
    void CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const override;
    void Construct(void* object) const override;
    void Destruct(void* object) const override;
    bool IsSelfConstructing() const override { return true; }
    void SetDefault(void* object) const override;
    void ToText(const void* object, CString* text) const override;
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    void WriteBinary(const void* object, CFileStream& stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;

    void SetDefaultString(const CString& text) { defaultText = text; }
    void SetDefaultText(const char* text) { defaultText = text; }
    const CString& GetDefault() const { return defaultText; }

protected:
    CStringProperty(const char* name, uint32_t offset, uint32_t size, uint32_t flags, const char* defaultText,
                    Setter setter);
    CStringProperty(const CStringProperty&) = default;
    // Runs after the text changed; the localised kind translates it.
    virtual void OnTextChanged(void* object) const {}

    CString defaultText;
    Setter setter;
};

// Two strings: the text as stored in files (first), then its translation for display (second), which
// follows every change. Files keep the untranslated text.
class CStringPropertyLocalized : public CStringProperty {
public:
    CStringPropertyLocalized(const char* name, TField<CStringPair> field, uint32_t flags, const char* defaultText,
                             Setter setter);

    CPropertyDescriptor* Clone() const override { return new CStringPropertyLocalized(*this); }
    void Construct(void* object) const override;
    void Destruct(void* object) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;

protected:
    CStringPropertyLocalized(const CStringPropertyLocalized&) = default;
    void OnTextChanged(void* object) const override;
};

// A pointer to a heap C text (malloc), null allowed.
class CCStringProperty : public CPropertyDescriptor {
public:
    using Setter = TSetter<const char*>;

    CCStringProperty(const char* name, TField<char*> field, uint32_t flags, const char* defaultText, Setter setter);

    CPropertyDescriptor* Clone() const override { return new CCStringProperty(*this); }
    void CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const override;
    void Construct(void* object) const override;
    void Destruct(void* object) const override;
    void SetDefault(void* object) const override;
    void ToText(const void* object, CString* text) const override;
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    void WriteBinary(const void* object, CFileStream& stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;

protected:
    CCStringProperty(const CCStringProperty&) = default;
    void Assign(void* object, const char* text) const;

    const char* defaultText;
    Setter setter;
};
