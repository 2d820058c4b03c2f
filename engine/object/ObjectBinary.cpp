// The binary object form: marker 27.0, the combined class version, every property in class order.
#include <bit>

#include "engine/core/FileStream.h"
#include "engine/object/Object.h"
#include "engine/object/PropertyDescriptor.h"
#include "engine/object/TextLines.h"

namespace {
constexpr float kObjectMarker = 27.0f;
constexpr float kOldObjectMarker = 24.0f;  // an older form with an object id behind the marker
}  // namespace

void CObject::WriteBinary(CFileStream& stream) {
    const CClassDescriptor* descriptor = GetClassDescriptor();
    // The marker and the class version are floats stored as their raw 32-bit patterns, so the
    // reader must cast the same bits back to float before comparing them.
    stream.WriteInt32(std::bit_cast<int32_t>(kObjectMarker));
    stream.WriteInt32(std::bit_cast<int32_t>(descriptor->GetVersion()));
    for (uint32_t i = 0; i < descriptor->GetPropertyCount(); ++i) {
        descriptor->GetProperty(i)->WriteBinary(this, stream);
    }
    WriteCustomBinary(stream);
}

bool CObject::ReadBinary(CFileStream& stream) {
    // Owned and embedded properties call back into this method for their objects, so the guard
    // bounds how deep nested objects can recurse before the read gives up.
    const CObjectNestingGuard nesting;
    if (nesting.IsTooDeep()) {
        return false;
    }
    const CClassDescriptor* descriptor = GetClassDescriptor();
    int32_t marker = 0;
    stream.ReadInt32(marker);
    // For this form an object id sits between marker and version; it is read and dropped so the
    // version read below starts at the right bytes.
    if (std::bit_cast<float>(marker) == kOldObjectMarker) {
        int32_t id = 0;
        stream.ReadInt32(id);
    }
    int32_t version = 0;
    stream.ReadInt32(version);
    // Properties carry no names in this form, so any version differing from the class descriptor's
    // is rejected before a single property is read.
    if (std::bit_cast<float>(marker) != kObjectMarker || std::bit_cast<float>(version) != descriptor->GetVersion()) {
        return false;
    }
    for (uint32_t i = 0; i < descriptor->GetPropertyCount(); ++i) {
        if (!descriptor->GetProperty(i)->ReadBinary(this, stream)) {
            return false;
        }
    }
    return ReadCustomBinary(stream);
}
