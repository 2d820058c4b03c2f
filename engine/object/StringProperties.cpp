// String property kinds.
#include "engine/object/StringProperties.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#include "engine/core/FileStream.h"
#include "engine/core/LocalizedString.h"
#include "engine/core/TextHelpers.h"

// ---------------------------------------------------------------------------------------------
// CStringProperty

CStringProperty::CStringProperty(const char* name, TField<CString> field, uint32_t flags, const char* text,
                                 Setter setterFunction)
    : CStringProperty(name, field.offset, sizeof(CString), flags, text, setterFunction) {}

// The size is passed in explicitly. This lets the localised kind describe its CStringPair field
// with the same code.
CStringProperty::CStringProperty(const char* name, uint32_t offset, uint32_t size, uint32_t flags, const char* text,
                                 Setter setterFunction)
    : CPropertyDescriptor(name, "", offset, size, flags), defaultText(text), setter(setterFunction) {}

// The field's memory is raw here, so the CString is built in place with placement new.
void CStringProperty::Construct(void* object) const { new (AddressIn(object)) CString(); }

// Runs the destructor explicitly without releasing any memory. It must be paired with exactly one
// Construct.
void CStringProperty::Destruct(void* object) const { FieldIn<CString>(object).~CString(); }

void CStringProperty::CopyValue(void* destination, const void* source,
                                const CPropertyDescriptor& sourceDescriptor) const {
    // static_cast does no check, so sourceDescriptor must really be a string kind. The source
    // field is found by the source descriptor's offset, so source and destination may lie at
    // different offsets.
    const CString& from = static_cast<const CStringProperty&>(sourceDescriptor).FieldIn<CString>(source);
    // When a setter is present it replaces the direct assignment. OnTextChanged still runs after
    // either path, so the localised translation follows copied values.
    if (setter != nullptr) {
        setter(destination, from);
    } else {
        FieldIn<CString>(destination) = from;
    }
    OnTextChanged(destination);
}

void CStringProperty::SetDefault(void* object) const {
    // Assigns directly and never calls the setter.
    FieldIn<CString>(object) = defaultText;
    OnTextChanged(object);
}

void CStringProperty::ToText(const void* object, CString* text) const { *text = FieldIn<CString>(object); }

bool CStringProperty::FromText(void* object, const char* text, CFileStream*) const {
    // A null text becomes an empty string. The call always succeeds.
    FieldIn<CString>(object) = text != nullptr ? text : "";
    OnTextChanged(object);
    return true;
}

void CStringProperty::WriteBinary(const void* object, CFileStream& stream) const {
    stream.WriteString(FieldIn<CString>(object).GetText());
}

bool CStringProperty::ReadBinary(void* object, CFileStream& stream) const {
    // Reads into a temporary, so a failed read leaves the field as it was.
    CString text;
    if (!stream.ReadString(&text)) {
        return false;
    }
    // OnTextChanged is not called here; the localised kind's ReadBinary calls it after this
    // succeeds.
    FieldIn<CString>(object) = text;
    return true;
}

// ---------------------------------------------------------------------------------------------
// CStringPropertyLocalized

CStringPropertyLocalized::CStringPropertyLocalized(const char* name, TField<CStringPair> field, uint32_t flags,
                                                   const char* text, Setter setterFunction)
    : CStringProperty(name, field.offset, sizeof(CStringPair), flags, text, setterFunction) {}

void CStringPropertyLocalized::Construct(void* object) const { new (AddressIn(object)) CStringPair(); }

void CStringPropertyLocalized::Destruct(void* object) const { FieldIn<CStringPair>(object).~CStringPair(); }

// Passes the whole pair to Translate.
void CStringPropertyLocalized::OnTextChanged(void* object) const {
    CLocalizedString::Translate(&FieldIn<CStringPair>(object));
}

bool CStringPropertyLocalized::ReadBinary(void* object, CFileStream& stream) const {
    // On failure it returns before translating, and the field keeps its old contents.
    if (!CStringProperty::ReadBinary(object, stream)) {
        return false;
    }
    OnTextChanged(object);
    return true;
}

// ---------------------------------------------------------------------------------------------
// CCStringProperty

CCStringProperty::CCStringProperty(const char* name, TField<char*> field, uint32_t flags, const char* text,
                                   Setter setterFunction)
    : CPropertyDescriptor(name, "", field.offset, sizeof(char*), flags), defaultText(text), setter(setterFunction) {}

// Starts as null with no allocation. Destruct's free of null does nothing.
void CCStringProperty::Construct(void* object) const { FieldIn<char*>(object) = nullptr; }

void CCStringProperty::Destruct(void* object) const {
    std::free(FieldIn<char*>(object));
    // Nulling the field after free means a second Destruct frees nothing.
    FieldIn<char*>(object) = nullptr;
}

// When a setter exists it takes over completely; this method then neither copies nor frees.
void CCStringProperty::Assign(void* object, const char* text) const {
    if (setter != nullptr) {
        setter(object, text);
        return;
    }
    // The copy is made before the old text is freed. If text is the field's own current string, it
    // is still readable while it is copied.
    char* copy = DuplicateText(text);
    std::free(FieldIn<char*>(object));
    FieldIn<char*>(object) = copy;
}

void CCStringProperty::CopyValue(void* destination, const void* source,
                                 const CPropertyDescriptor& sourceDescriptor) const {
    const char* from = static_cast<const CCStringProperty&>(sourceDescriptor).FieldIn<char*>(source);
    // A null source is copied as "", so the destination receives a duplicated empty text rather
    // than null.
    Assign(destination, from != nullptr ? from : "");
}

void CCStringProperty::SetDefault(void* object) const { Assign(object, defaultText); }

void CCStringProperty::ToText(const void* object, CString* text) const {
    // A null pointer is shown as empty text.
    const char* value = FieldIn<char*>(object);
    *text = value != nullptr ? value : "";
}

bool CCStringProperty::FromText(void* object, const char* text, CFileStream*) const {
    Assign(object, text);
    return true;
}

void CCStringProperty::WriteBinary(const void* object, CFileStream& stream) const {
    const char* value = FieldIn<char*>(object);
    // A null pointer is written as an empty string.
    stream.WriteString(value != nullptr ? value : "");
}

bool CCStringProperty::ReadBinary(void* object, CFileStream& stream) const {
    // The stored length is checked against the stream.
    return stream.ReadAllocString(&FieldIn<char*>(object));
}
