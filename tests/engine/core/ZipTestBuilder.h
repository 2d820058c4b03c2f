// Builds small zip files in memory for the archive tests: stored entries, optional extra fields,
// comments, a compression method, the own end-record signature and offsets counted from a base.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Crc32.h"

namespace ziptest {

// One member of a built archive. Build always writes data as it is and puts data.size() in both
// size fields, so method is only the number recorded in the two headers; for example, method 8
// still stores the raw bytes.
struct Entry {
    Entry(std::string entryName, std::string content, uint16_t compression = 0)
        : name(std::move(entryName)), data(std::move(content)), method(compression) {}

    std::string name;
    std::string data;
    uint16_t method = 0;
    // This is written only in the local header, after the name, while centralExtra and comment go
    // only into the central record, so the two records can be made to differ.
    std::string localExtra;
    std::string centralExtra;
    std::string comment;
    uint16_t date = 0x5A8F;  // 2025-04-15
    uint16_t time = 0x6000;  // 12:00:00
};

struct Options {
    uint32_t endSignature = 0x06054B50;
    std::string archiveComment;
    // Build adds this to every offset it records but writes no bytes for it, so the caller
    // supplies the bytes in front. With base 100, the first local header is recorded at 100 and
    // the central directory at 100 plus the length of all local records.
    uint32_t baseOffset = 0;  // the archive's offsets count from here (an archive appended to a file)
};

// Each of these helpers starts from default Options and changes only the fields it takes.
inline Options WithSignature(uint32_t signature) {
    Options options;
    options.endSignature = signature;
    return options;
}

inline Options WithComment(std::string comment) {
    Options options;
    options.archiveComment = std::move(comment);
    return options;
}

// An archive that will follow base bytes of another file, its offsets counted from that file's start.
inline Options AppendedAt(uint32_t base, uint32_t signature = 0x06054B50) {
    Options options;
    options.baseOffset = base;
    options.endSignature = signature;
    return options;
}

// Writes the low 16 bits low byte first, so 0x1234 becomes 0x34 then 0x12; any higher bits are
// dropped.
inline void Put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Writes the low half first, so the whole value is little-endian: 0x04034B50 comes out as 50 4B 03
// 04.
inline void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Overwrites bytes already in the string, so at + 1 (at + 3 through Put32At) must lie inside it;
// this lets a field of an archive that is already built be changed in place.
inline void Put16At(std::string& bytes, size_t at, uint32_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

inline void Put32At(std::string& bytes, size_t at, uint32_t value) {
    Put16At(bytes, at, value & 0xFFFF);
    Put16At(bytes, at + 2, value >> 16);
}

inline uint32_t Get32(const std::string& bytes, size_t at) {
    // The top byte is widened to uint32_t before the 24-bit shift, so a byte of 0x80 or more does
    // not land in the sign bit of int.
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
           static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

inline uint16_t Get16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// Local headers with their data go into out while the matching central records collect in central.
// After the loop the directory and then the end record are appended, so every offset is known by
// the time it is written.
inline std::string Build(const std::vector<Entry>& entries, const Options& options = {}) {
    std::string out;
    std::string central;
    for (const Entry& entry : entries) {
        // Taken before the header is appended, so it points at where this entry's local header
        // starts.
        const uint32_t offset = options.baseOffset + static_cast<uint32_t>(out.size());
        // The checksum covers data exactly as it is stored, since no compression is applied.
        const uint32_t crc = Crc32Of(entry.data.data(), entry.data.size());
        const auto size = static_cast<uint32_t>(entry.data.size());
        Put32(out, 0x04034B50);
        Put16(out, 10);
        Put16(out, 0);
        Put16(out, entry.method);
        Put16(out, entry.time);
        Put16(out, entry.date);
        Put32(out, crc);
        Put32(out, size);
        Put32(out, size);
        Put16(out, static_cast<uint32_t>(entry.name.size()));
        Put16(out, static_cast<uint32_t>(entry.localExtra.size()));
        out += entry.name + entry.localExtra + entry.data;

        Put32(central, 0x02014B50);
        Put16(central, 20);
        Put16(central, 10);
        Put16(central, 0);
        Put16(central, entry.method);
        Put16(central, entry.time);
        Put16(central, entry.date);
        Put32(central, crc);
        Put32(central, size);
        Put32(central, size);
        Put16(central, static_cast<uint32_t>(entry.name.size()));
        Put16(central, static_cast<uint32_t>(entry.centralExtra.size()));
        Put16(central, static_cast<uint32_t>(entry.comment.size()));
        // Disk number, internal attributes and external attributes, all written as zero.
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central += entry.name + entry.centralExtra + entry.comment;
    }
    // Measured before central is appended, so the directory starts right after the last entry's
    // data.
    const uint32_t centralOffset = options.baseOffset + static_cast<uint32_t>(out.size());
    out += central;
    Put32(out, options.endSignature);
    Put16(out, 0);
    Put16(out, 0);
    // Entries on this disk and entries in total are the same count, because the archive has one
    // disk.
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    // This is the directory's length only; the end record is not counted.
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, static_cast<uint32_t>(options.archiveComment.size()));
    out += options.archiveComment;
    return out;
}

}  // namespace ziptest
