// Splash pictures. The BMP reader takes an optional "BM" file header, then a 40-byte info header
// or a 12-byte core header, a colour table (4-byte entries, 3-byte after a core header) and the
// pixel rows, at the file header's bits offset when there is one. It reads uncompressed pictures of
// 1, 4, 8 and 24 bits, and of 16 and 32 bits when they carry a colour table; sides run from 1 to
// 4096 (the largest surface the display shows), a negative height stores the rows top down, every
// size is checked against the bytes present, and an index past the colour table reads black.
#include "wrapper/SplashImages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/core/LittleEndian.h"
#include "engine/graphics/jpeg/JpegCodec.h"
#include "wrapper/ZipLiteArchive.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint16_t kBmpType = 0x4D42;  // "BM"

// Takes a 64-bit side so that negating a 32-bit height, even the most negative one, cannot
// overflow before the check; both bounds are inclusive.
bool SideFits(int64_t side) { return side >= 1 && side <= kMaxSplashSide; }

std::unique_ptr<CSplashBitmap> NewBitmap(int width, int height) {
    auto bitmap = std::make_unique<CSplashBitmap>();
    bitmap->width = width;
    bitmap->height = height;
    // Zero-filled, one 32-bit value per pixel, row after row of width values; the product is taken
    // in size_t.
    bitmap->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return bitmap;
}

struct DibHeader {
    int64_t width = 0;
    int64_t height = 0;  // negative: rows top down
    uint32_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    bool core = false;
};

// The number of colour table entries: the used-colour count (as a 16-bit value) when not 0, else
// the full table of 1, 4 and 8 bits, else none.
uint32_t GetDibColorCount(const DibHeader& header) {
    // Only the low 16 bits count, so 0x10002 gives 2 and a table never exceeds 65535 entries.
    const uint32_t used = header.colorsUsed & 0xFFFF;
    if (used != 0) {
        return used;
    }
    switch (header.bitCount) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

// The 14-byte file header when the stream starts with one: its bits offset counts from `start`.
bool ReadBmpFileHeader(CFileStream& stream, int32_t start, bool* present, uint32_t* bitsOffset) {
    // Fewer than 14 bytes, or a first word other than "BM", means there is no file header; the
    // bits offset sits at byte 10.
    uint8_t bytes[kFileHeaderSize];
    *present = stream.Read(bytes, kFileHeaderSize) == kFileHeaderSize && le::Get16(bytes) == kBmpType;
    if (*present) {
        *bitsOffset = le::Get32(bytes + 10);
        return true;
    }
    // Without a file header the stream goes back to start, so those bytes are read again as the
    // DIB header.
    return stream.Seek(start);
}

bool ReadDibHeader(CFileStream& stream, DibHeader* header) {
    uint8_t bytes[kInfoHeaderSize];
    if (stream.Read(bytes, kInfoHeaderSize) != kInfoHeaderSize) {
        return false;
    }
    const uint32_t size = le::Get32(bytes);
    if (size == kCoreHeaderSize) {
        header->core = true;
        // Core sides are unsigned 16-bit values, so a core picture is never top down.
        header->width = le::Get16(bytes + 4);
        header->height = le::Get16(bytes + 6);
        header->bitCount = le::Get16(bytes + 10);
        // All 40 bytes were read even for a core header; stepping back 28 leaves the stream just
        // past the 12-byte header, where the colour table begins.
        return stream.SeekRelative(-static_cast<int32_t>(kInfoHeaderSize - kCoreHeaderSize));
    }
    if (size != kInfoHeaderSize) {
        return false;
    }
    // Read as signed 32-bit values: a negative height means top-down rows, and a negative width
    // fails SideFits.
    header->width = static_cast<int32_t>(le::Get32(bytes + 4));
    header->height = static_cast<int32_t>(le::Get32(bytes + 8));
    header->bitCount = le::Get16(bytes + 14);
    header->compression = le::Get32(bytes + 16);
    header->colorsUsed = le::Get32(bytes + 32);
    return true;
}

bool Supported(const DibHeader& header, uint32_t colorCount) {
    if (header.compression != 0 || !SideFits(header.width) ||
        !SideFits(header.height < 0 ? -header.height : header.height)) {
        return false;
    }
    switch (header.bitCount) {
        case 1:
        case 4:
        case 8:
        case 24: return true;
        // Without a colour table these depths were never shown.
        case 16:
        // A colour table is required for these depths, though ReadPixel reads their pixels
        // directly rather than through it.
        case 32: return colorCount != 0;
        default: return false;
    }
}

bool ReadColorTable(CFileStream& stream, const DibHeader& header, uint32_t count, std::vector<uint32_t>* table) {
    const uint32_t entrySize = header.core ? 3 : 4;
    const int64_t bytes = int64_t{count} * entrySize;
    // The table's size is checked against the bytes left before anything is allocated; 256 entries
    // of 4 bytes need 1024.
    if (bytes > int64_t{stream.GetSize()} - stream.Tell()) {
        return false;
    }
    std::vector<uint8_t> raw(static_cast<size_t>(bytes));
    if (stream.Read(raw.data(), static_cast<uint32_t>(bytes)) != bytes) {
        return false;
    }
    table->resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Entries hold blue, green and red, plus a fourth byte outside a core header that is
        // skipped; they are packed as 0xRRGGBB.
        const uint8_t* entry = raw.data() + size_t{i} * entrySize;
        (*table)[i] = (uint32_t{entry[2]} << 16) | (uint32_t{entry[1]} << 8) | entry[0];
    }
    return true;
}

// Widens a 5-bit channel to 8 bits by repeating its top bits: 31 gives 248|7 = 255 and 16 gives
// 128|4 = 132.
uint32_t Expand5(uint32_t value) { return (value << 3) | (value >> 2); }

uint32_t ReadPixel(const uint8_t* row, int x, uint32_t bits, const std::vector<uint32_t>& table) {
    auto indexed = [&](uint32_t index) { return index < table.size() ? table[index] : 0u; };
    switch (bits) {
        // The leftmost pixel is in a byte's highest bit: x = 9 reads bit 6 of byte 1.
        case 1: return indexed((row[x >> 3] >> (7 - (x & 7))) & 1);
        // An even x takes the high nibble, an odd x the low one.
        case 4: return indexed((row[x >> 1] >> ((x & 1) != 0 ? 0 : 4)) & 0xF);
        case 8: return indexed(row[x]);
        case 16: {
            // Five bits each of red, green and blue from bit 10 down; the top bit is ignored.
            const uint32_t v = le::Get16(row + 2 * x);
            return (Expand5((v >> 10) & 0x1F) << 16) | (Expand5((v >> 5) & 0x1F) << 8) | Expand5(v & 0x1F);
        }
        case 24: return (uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
        // Covers 32 bits: blue, green, red, with the fourth byte skipped.
        default: return (uint32_t{row[4 * x + 2]} << 16) | (uint32_t{row[4 * x + 1]} << 8) | row[4 * x];
    }
}

std::unique_ptr<CSplashBitmap> ReadDibBits(CFileStream& stream, const DibHeader& header,
                                           const std::vector<uint32_t>& table) {
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height < 0 ? -header.height : header.height);
    // Rows are padded to whole 4-byte words: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12
    // bytes.
    const int64_t stride = ((int64_t{header.bitCount} * width + 31) / 32) * 4;
    const int64_t bytes = stride * height;
    if (bytes > int64_t{stream.GetSize()} - stream.Tell()) {
        return nullptr;
    }
    std::vector<uint8_t> bits(static_cast<size_t>(bytes));
    if (stream.Read(bits.data(), static_cast<uint32_t>(bytes)) != bytes) {
        return nullptr;
    }
    auto bitmap = NewBitmap(width, height);
    for (int y = 0; y < height; ++y) {
        // A positive height stores the bottom row first, so output row 0 comes from stored row
        // height - 1.
        const int stored = header.height < 0 ? y : height - 1 - y;
        const uint8_t* row = bits.data() + stored * stride;
        uint32_t* out = bitmap->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            out[x] = ReadPixel(row, x, header.bitCount, table);
        }
    }
    return bitmap;
}

template <typename Decode>
std::unique_ptr<CSplashBitmap> LoadEntry(CZipLiteArchive& archive, const char* name, Decode decode) {
    // The entry is copied whole into memory, and the stream then owns that buffer.
    auto buffer = std::make_unique<CMemoryFileBuf>();
    if (!archive.CopyEntryToMemory(name, *buffer)) {
        return nullptr;
    }
    CFileStream stream;
    if (!stream.Attach(std::move(buffer), kOpenRead)) {
        return nullptr;
    }
    std::unique_ptr<CSplashBitmap> bitmap = decode(stream);
    stream.Close();
    return bitmap;
}

}  // namespace

std::unique_ptr<CSplashBitmap> JpegToDibSection(CFileStream& stream) {
    int width = 0;
    int height = 0;
    const JpegPixels decoded = DecodeJPEG(stream, &width, &height);
    // A decode failure or a side outside 1..kMaxSplashSide gives null.
    if (decoded == nullptr || !SideFits(width) || !SideFits(height)) {
        return nullptr;
    }
    auto bitmap = NewBitmap(width, height);
    const uint8_t* in = decoded.get();
    for (uint32_t& pixel : bitmap->pixels) {
        // Decoded pixels are 3 bytes each, packed with the third byte highest, the same order the
        // BMP path uses.
        pixel = (uint32_t{in[2]} << 16) | (uint32_t{in[1]} << 8) | in[0];
        in += 3;
    }
    return bitmap;
}

std::unique_ptr<CSplashBitmap> ReadBmpAsBitmap(CFileStream& stream) {
    // A negative position means it is unknown and fails; otherwise the bits offset is counted from
    // here.
    const int32_t start = stream.Tell();
    bool hasFileHeader = false;
    uint32_t bitsOffset = 0;
    DibHeader header;
    if (start < 0 || !ReadBmpFileHeader(stream, start, &hasFileHeader, &bitsOffset) ||
        !ReadDibHeader(stream, &header)) {
        return nullptr;
    }
    const uint32_t colorCount = GetDibColorCount(header);
    std::vector<uint32_t> table;
    if (!Supported(header, colorCount) || !ReadColorTable(stream, header, colorCount, &table)) {
        return nullptr;
    }
    if (hasFileHeader) {
        // The offset is added in 64 bits so a huge offset cannot wrap; start 0 with offset 54
        // seeks past a 14-byte and a 40-byte header with no table.
        const int64_t bits = int64_t{start} + bitsOffset;
        if (bits > stream.GetSize() || !stream.Seek(static_cast<int32_t>(bits))) {
            return nullptr;
        }
    }
    // Without a file header the pixel rows are taken to follow the colour table directly.
    return ReadDibBits(stream, header, table);
}

std::unique_ptr<CSplashBitmap> LoadSplashJpeg(CZipLiteArchive& archive, const char* name) {
    // Null when the entry cannot be copied out or does not decode.
    return LoadEntry(archive, name, [](CFileStream& stream) { return JpegToDibSection(stream); });
}

std::unique_ptr<CSplashBitmap> LoadSplashBmp(CZipLiteArchive& archive, const char* name) {
    return LoadEntry(archive, name, [](CFileStream& stream) { return ReadBmpAsBitmap(stream); });
}
