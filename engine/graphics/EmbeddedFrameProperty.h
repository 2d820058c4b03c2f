// The embedded-frame property kind: a CFrame inside its owner, written in text as its size and
// depth followed by one line of hexadecimal pixel bytes per row.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/graphics/Frame.h"
#include "engine/object/ObjectProperties.h"

class CEmbeddedFrameProperty : public CEmbeddedObjectProperty {
public:
    // Frames with more pixel bytes than this are refused in text, like oversized cache blocks.
    static constexpr uint32_t kMaxPixelBytes = 4194304;

    template <typename T>
    requires std::is_base_of_v<CFrame, T> CEmbeddedFrameProperty(const char* name, TField<T> field, uint32_t flags,
                                                                 int defaultWidth, int defaultHeight,
                                                                 int defaultBitsPerPixel)
        : CEmbeddedObjectProperty(name, field.offset, T::GetStaticClassDescriptor(), flags),
          width(defaultWidth),
          height(defaultHeight),
          bitsPerPixel(defaultBitsPerPixel) {}

    CPropertyDescriptor* Clone() const override { return new CEmbeddedFrameProperty(*this); }
    // Recreated at the default size and depth, filled with the default colour.
    void SetDefault(void* object) const override;
    // Pixels, offsets and palette.
    void CopyValue(void* destination, const void* source, const CPropertyDescriptor& sourceDescriptor) const override;
    void ToText(const void* object, CString* text) const override { text->Empty(); }
    bool FromText(void* object, const char* text, CFileStream* stream) const override;
    void WriteText(const void* object, CFileStream& stream) const override;
    // The frame's cache record.
    void WriteBinary(const void* object, CFileStream& stream) const override;
    bool ReadBinary(void* object, CFileStream& stream) const override;

    CFrame* FrameIn(void* object) const { return static_cast<CFrame*>(ObjectIn(object)); }
    const CFrame* FrameIn(const void* object) const { return static_cast<const CFrame*>(ObjectIn(object)); }

protected:
    CEmbeddedFrameProperty(const CEmbeddedFrameProperty&) = default;

    int width;
    int height;
    int bitsPerPixel;
};
