// Embedded-frame property kind: default, copy, and the text form of the pixel rows.
#include "engine/graphics/EmbeddedFrameProperty.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/TextHelpers.h"
#include "engine/object/TextLines.h"

namespace {

bool IsRaw(const CFrame& frame) {
    // Raw means pixels and row offsets are both present and no kFrameStorageBits flag is set.
    return frame.GetPixels() != nullptr && frame.GetRowOffsets() != nullptr &&
           (frame.GetFlags() & kFrameStorageBits) == 0;
}

}  // namespace

void CEmbeddedFrameProperty::SetDefault(void* object) const {
    CFrame* frame = FrameIn(object);
    // Default size and depth come from the constructor; the fill uses a default-constructed
    // CColor.
    frame->Create(width, height, bitsPerPixel);
    frame->Fill(CColor());
}

void CEmbeddedFrameProperty::CopyValue(void* destination, const void* source,
                                       const CPropertyDescriptor& sourceDescriptor) const {
    // The source may belong to another descriptor, so that descriptor's own offset finds the
    // source frame.
    const CFrame* from = static_cast<const CEmbeddedFrameProperty&>(sourceDescriptor).FrameIn(source);
    CFrame* to = FrameIn(destination);
    // A frame copied onto itself is left alone.
    if (from == to) {
        return;
    }
    to->CopyFrom(const_cast<CFrame*>(from));
}

void CEmbeddedFrameProperty::WriteText(const void* object, CFileStream& stream) const {
    const CFrame& frame = *FrameIn(object);
    // Only raw pixels have rows to write; any other frame is written as an empty one.
    const bool raw = IsRaw(frame);
    // A frame that is not raw is written as "CFrame(0,0,0)" with an empty pair of braces.
    const int w = raw ? frame.GetWidth() : 0;
    const int h = raw ? frame.GetHeight() : 0;
    const int bits = raw ? frame.GetBitsPerPixel() : 0;
    CString line;
    line.Format("CFrame(%d,%d,%d)", w, h, bits);
    stream.WriteLine(line);
    stream.WriteLine("{");
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Width 10 at 24 bits gives 30 bytes, written as 60 digits plus the terminator.
    const size_t rowBytes = static_cast<size_t>(w) * static_cast<size_t>(bits / 8);
    std::vector<char> text(rowBytes * 2 + 1);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = frame.PixelAddress(0, y);
        for (size_t i = 0; i < rowBytes; ++i) {
            // High nibble first, so byte 0x3C is written as "3C".
            text[2 * i] = kDigits[row[i] >> 4];
            text[2 * i + 1] = kDigits[row[i] & 15];
        }
        text[2 * rowBytes] = 0;
        stream.WriteLine(text.data());
    }
    stream.WriteLine("}");
}

bool CEmbeddedFrameProperty::FromText(void* object, const char* text, CFileStream* stream) const {
    int w = 0, h = 0, bits = 0;
    const bool parsed = text != nullptr && std::strncmp(text, "CFrame(", 7) == 0 &&
                        std::sscanf(text, "CFrame(%d,%d,%d)", &w, &h, &bits) == 3;
    const uint32_t format = FormatFlagsForBits(bits);
    // The product is taken in 64 bits so large sides cannot overflow; 2048 x 2048 at 32 bits is
    // 16777216 bytes, over the limit, so it is refused.
    const bool sized =
        parsed && format != 0 && w >= 0 && h >= 0 && w <= 0xFFFF && h <= 0xFFFF &&
        static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * static_cast<uint64_t>(bits / 8) <= kMaxPixelBytes;
    if (!sized) {
        // The rows that follow belong to this value: step over them so the owner's next lines
        // are read as its own.
        if (parsed && stream != nullptr) {
            return SkipValueBlock(*stream);
        }
        // Text that does not parse reads nothing from the stream and still reports success.
        return true;
    }
    CFrame* frame = FrameIn(object);
    frame->Create(w, h, bits);
    // Without a stream the pixels stay as Create left them.
    if (stream == nullptr) {
        return true;
    }

    const size_t rowBytes = static_cast<size_t>(w) * static_cast<size_t>(bits / 8);
    // Rows of any width fit: two digits per byte plus room for indentation.
    const size_t lineSize = std::max<size_t>(4096, rowBytes * 2 + 1024);
    std::vector<char> line(lineSize);
    const auto size = static_cast<uint32_t>(lineSize);
    // Every failed read returns success, keeping the rows read so far.
    if (!stream->ReadLine(line.data(), size)) {
        return true;  // the "{"
    }
    for (int y = 0; y < h; ++y) {
        if (!stream->ReadLine(line.data(), size)) {
            return true;
        }
        const char* p = line.data();
        while (*p == ' ' || *p == '\t') {
            ++p;
        }
        // The brace ends the rows early and is consumed here, so the trailing read is skipped;
        // remaining rows keep what Create left.
        if (*p == '}') {
            return true;
        }
        uint8_t* row = frame->PixelAddress(0, y);
        for (size_t i = 0; i < rowBytes && row != nullptr; ++i) {
            const int high = HexDigitValue(p[0]);
            // low is -1 whenever high is invalid, so one check covers both digits. A row stops at
            // its first bad pair and its remaining bytes are left unchanged.
            const int low = high >= 0 ? HexDigitValue(p[1]) : -1;
            if (low < 0) {
                break;
            }
            row[i] = static_cast<uint8_t>((high << 4) | low);
            p += 2;
        }
    }
    (void)stream->ReadLine(line.data(), size);  // the "}"
    return true;
}

void CEmbeddedFrameProperty::WriteBinary(const void* object, CFileStream& stream) const {
    (void)const_cast<CFrame*>(FrameIn(object))->WriteCacheRecord(stream);
}

bool CEmbeddedFrameProperty::ReadBinary(void* object, CFileStream& stream) const {
    return FrameIn(object)->ReadCacheRecord(stream);
}
