// Fixtures of the installer wrapper's tests and fuzz seeds: BMP files of every accepted shape,
// little-endian patching and archive files written by the ZipLite writer.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/jpeg/JpegCodec.h"
#include "platform/FileSystem.h"
#include "platform/TestSwitches.h"
#include "tests/engine/core/ZipTestBuilder.h"
#include "tools/make-wrapper/ZipLiteWriter.h"
#include "wrapper/ZipLiteArchive.h"

namespace wrappertest {

using ziptest::Put16;
using ziptest::Put32;
inline void Patch32(std::string& bytes, size_t at, uint32_t value) { ziptest::Put32At(bytes, at, value); }
inline uint32_t Read32(const std::string& bytes, size_t at) { return ziptest::Get32(bytes, at); }

// The offset of the named entry's directory record in a whole archive; 0 when there is none.
inline size_t RecordOf(const std::string& bytes, const std::string& name) {
    size_t at = Read32(bytes, bytes.size() - 4);
    for (uint32_t i = 0; i < Read32(bytes, bytes.size() - 8); ++i) {
        if (bytes.compare(at + 12, name.size() + 1, name.c_str(), name.size() + 1) == 0) {
            return at;
        }
        at += Read32(bytes, at);
    }
    return 0;
}

// Inverts count bytes of the named entry's data, from the given byte on.
inline void FlipData(std::string& bytes, const std::string& name, size_t from, size_t count) {
    const size_t data = Read32(bytes, RecordOf(bytes, name) + 4) + 4;
    for (size_t i = 0; i < count; ++i) {
        bytes[data + from + i] = static_cast<char>(bytes[data + from + i] ^ 0xFF);
    }
}

struct BmpShape {
    int width = 2;
    int height = 2;  // negative: rows top down
    uint32_t bits = 24;
    uint32_t colorsUsed = 0;
    uint32_t tableEntries = 0;  // colour table entries written
    uint32_t compression = 0;
    bool fileHeader = true;
    bool core = false;  // a 12-byte header with 3-byte colour entries
};

// Colour table entry i: blue i, green 2i, red 3i (modulo 256).
inline uint32_t TableColor(uint32_t i) { return ((3 * i & 0xFF) << 16) | ((2 * i & 0xFF) << 8) | (i & 0xFF); }

// A BMP of the shape whose stored rows hold `rows` (already padded, bottom-up unless the height is
// negative).
inline std::string MakeBmp(const BmpShape& shape, const std::string& rows) {
    std::string header;
    if (shape.core) {
        Put32(header, 12);
        Put16(header, static_cast<uint32_t>(shape.width));
        Put16(header, static_cast<uint32_t>(shape.height));
        Put16(header, 1);
        Put16(header, shape.bits);
    } else {
        Put32(header, 40);
        Put32(header, static_cast<uint32_t>(shape.width));
        Put32(header, static_cast<uint32_t>(shape.height));
        Put16(header, 1);
        Put16(header, shape.bits);
        Put32(header, shape.compression);
        Put32(header, static_cast<uint32_t>(rows.size()));
        Put32(header, 2835);
        Put32(header, 2835);
        Put32(header, shape.colorsUsed);
        Put32(header, 0);
    }
    std::string table;
    for (uint32_t i = 0; i < shape.tableEntries; ++i) {
        const uint32_t color = TableColor(i);
        table += static_cast<char>(color & 0xFF);
        table += static_cast<char>((color >> 8) & 0xFF);
        table += static_cast<char>((color >> 16) & 0xFF);
        if (!shape.core) {
            table += '\0';
        }
    }
    std::string out;
    if (shape.fileHeader) {
        out = "BM";
        Put32(out, static_cast<uint32_t>(14 + header.size() + table.size() + rows.size()));
        Put32(out, 0);
        Put32(out, static_cast<uint32_t>(14 + header.size() + table.size()));
    }
    return out + header + table + rows;
}

// A 24-bit picture, stored bottom-up, whose pixel (x, y) is 0xRRGGBB = (x, y, x + y).
inline std::string MakeGradientBmp(int width, int height) {
    std::string rows;
    const int stride = (width * 3 + 3) / 4 * 4;
    for (int stored = 0; stored < height; ++stored) {
        const int y = height - 1 - stored;
        std::string row;
        for (int x = 0; x < width; ++x) {
            row += static_cast<char>((x + y) & 0xFF);
            row += static_cast<char>(y & 0xFF);
            row += static_cast<char>(x & 0xFF);
        }
        row.resize(static_cast<size_t>(stride), '\0');
        rows += row;
    }
    BmpShape shape;
    shape.width = width;
    shape.height = height;
    return MakeBmp(shape, rows);
}

inline uint32_t GradientPixel(int x, int y) {
    return (static_cast<uint32_t>(x & 0xFF) << 16) | (static_cast<uint32_t>(y & 0xFF) << 8) |
           static_cast<uint32_t>((x + y) & 0xFF);
}

// A colour JPEG of one colour (red 200, green 100, blue 50); empty when it cannot be made.
inline std::string EncodedJpeg(int width, int height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 200;
        rgb[i + 1] = 100;
        rgb[i + 2] = 50;
    }
    CFileStream stream;
    if (!stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite) ||
        !EncodeJPEG(stream, rgb.data(), width, height, true, 95)) {
        return "";
    }
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    (void)stream.Seek(0);
    stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// One way a call on the package fails, as the tests ask the platform for it (FailFileCallForTests).
struct CallFailure {
    platform::FileCall call;
    int error;               // 0: a read that answers no bytes, as at an end the file does not have
    const char* name;        // for a test's name and trace
    const char* testSwitch;  // the wrapper program's switch that asks for it
    // What the archive keeps as its read error once it met the failure.
    int ReadError() const { return error != 0 ? error : CZipLiteArchive::kReadCutShort; }
};
// Named in a test's output by its name.
inline void PrintTo(const CallFailure& failure, std::ostream* out) { *out << failure.name; }
inline constexpr CallFailure kCallFailures[] = {
    {platform::FileCall::Open, EIO, "Open", "CAROMBLE_FAILED_OPEN"},
    {platform::FileCall::Size, EIO, "Size", "CAROMBLE_FAILED_SIZE"},
    {platform::FileCall::Seek, EIO, "Seek", "CAROMBLE_FAILED_SEEK"},
    {platform::FileCall::Read, EIO, "Read", "CAROMBLE_FAILED_READ"},
    {platform::FileCall::Read, 0, "EndedRead", "CAROMBLE_ENDED_READ"},
};

// The failure asked of the platform for the life of the object.
class ScopedCallFailure {
public:
    ScopedCallFailure(const std::string& path, const CallFailure& failure, int64_t ordinal) {
        platform::FailFileCallForTests(path, failure.call, ordinal, failure.error);
    }
    ~ScopedCallFailure() { platform::FailFileCallForTests("", platform::FileCall::Open, 0, 0); }
    ScopedCallFailure(const ScopedCallFailure&) = delete;
    ScopedCallFailure& operator=(const ScopedCallFailure&) = delete;
};

// Runs the step on the archive at the path, opened afresh, once for each call of the failure's kind on
// the file that the opening and the step make, that call failing the failure's way (as on a scratched
// disc: the later calls answer), and calls check after each with the call's ordinal. The number of such
// calls; -1 when the file does not open without a failure.
inline int SweepFailedCalls(const std::string& path, const CallFailure& failure,
                            const std::function<void(CZipLiteArchive&)>& step,
                            const std::function<void(CZipLiteArchive&, int)>& check) {
    for (int ordinal = 1;; ++ordinal) {
        const ScopedCallFailure failing(path, failure, ordinal);
        CZipLiteArchive archive;
        if (!archive.Open(path.c_str()) && archive.GetReadError() == 0) {
            return -1;
        }
        step(archive);
        if (platform::IsFileCallFailurePendingForTests()) {
            return ordinal - 1;
        }
        check(archive, ordinal);
    }
}

inline std::string Settings(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

}  // namespace wrappertest
