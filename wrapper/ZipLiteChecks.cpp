// The checks entry's reader and writer.
#include "wrapper/ZipLiteChecks.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Crc32.h"
#include "engine/core/LittleEndian.h"
#include "wrapper/ZipLiteFormat.h"

namespace {

// Appends the value as four little-endian bytes, the byte order Read expects through le::Get32.
void Put32(std::string& out, uint32_t value) {
    uint8_t bytes[4];
    le::Put32(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

// Reads the bytes front to back; every read is checked against what is left.
struct Cursor {
    // Points at the next unread byte; left counts the bytes between it and the end of the body.
    const uint8_t* at;
    size_t left;
    bool Get32(uint32_t* value) {
        if (left < 4) {
            return false;
        }
        *value = le::Get32(at);
        at += 4;
        left -= 4;
        return true;
    }
};

}  // namespace

// The members are reset first, and the parsed entries are assigned only at the very end, so any
// early false leaves the checks empty and without a program check.
bool CZipLiteChecks::Read(const uint8_t* data, size_t size) {
    checks.clear();
    hasProgram = false;
    // 12 bytes is the smallest entry: magic, count and the closing CRC-32 with no entries.
    if (data == nullptr || size < kMinBytes || size > kMaxBytes) {
        return false;
    }
    // The last four bytes are the CRC-32 of everything before them; the cursor is given only the
    // body, so it can never read the CRC as data.
    const size_t body = size - 4;
    if (Crc32Of(data, body) != le::Get32(data + body)) {
        return false;
    }
    Cursor cursor{data, body};
    uint32_t magic = 0;
    uint32_t count = 0;
    if (!cursor.Get32(&magic) || (magic != kZipLiteChecksMagic && magic != kZipLiteChecksProgramMagic) ||
        !cursor.Get32(&count)) {
        return false;
    }
    ZipLiteProgramCheck readProgram;
    // Only the program form carries these two fields, between the count and the first entry.
    if (magic == kZipLiteChecksProgramMagic && (!cursor.Get32(&readProgram.size) || !cursor.Get32(&readProgram.crc))) {
        return false;
    }
    // Each entry needs at least 13 bytes (size, CRC-32, length and one name byte, since length 0
    // is refused), so a count that cannot fit is refused before any allocation: 26 bytes left
    // allows at most 2.
    if (count > static_cast<uint32_t>(kZipLiteMaxEntries) || count > cursor.left / 13) {
        return false;
    }
    std::vector<ZipLiteEntryCheck> read(count);
    for (ZipLiteEntryCheck& check : read) {
        uint32_t length = 0;
        if (!cursor.Get32(&check.size) || !cursor.Get32(&check.crc) || !cursor.Get32(&length) || length == 0 ||
            length > kZipLiteChecksMaxName || length > cursor.left) {
            return false;
        }
        check.name.assign(reinterpret_cast<const char*>(cursor.at), length);
        cursor.at += length;
        cursor.left -= length;
        // A NUL inside a name is refused because Find compares against a C string, which would
        // stop at it.
        if (check.name.find('\0') != std::string::npos) {
            return false;
        }
    }
    // Bytes left over after the last entry mean the count and the content disagree.
    if (cursor.left != 0) {
        return false;
    }
    std::vector<const std::string*> names;
    for (const ZipLiteEntryCheck& check : read) {
        names.push_back(&check.name);
    }
    // Sorting pointers to the names finds a duplicate as two equal neighbours without copying the
    // strings.
    std::sort(names.begin(), names.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    if (std::adjacent_find(names.begin(), names.end(),
                           [](const std::string* a, const std::string* b) { return *a == *b; }) != names.end()) {
        return false;
    }
    checks = std::move(read);
    program = readProgram;
    hasProgram = magic == kZipLiteChecksProgramMagic;
    return true;
}

std::string CZipLiteChecks::Write(const std::vector<ZipLiteEntryCheck>& checks, const ZipLiteProgramCheck* program) {
    std::string out;
    Put32(out, program != nullptr ? kZipLiteChecksProgramMagic : kZipLiteChecksMagic);
    Put32(out, static_cast<uint32_t>(checks.size()));
    if (program != nullptr) {
        Put32(out, program->size);
        Put32(out, program->crc);
    }
    for (const ZipLiteEntryCheck& check : checks) {
        Put32(out, check.size);
        Put32(out, check.crc);
        Put32(out, static_cast<uint32_t>(check.name.size()));
        out += check.name;
    }
    // The closing CRC-32 covers every byte from the magic to the last name.
    Put32(out, Crc32Of(out.data(), out.size()));
    return out;
}

// This is a linear search with an exact byte comparison, so case counts.
const ZipLiteEntryCheck* CZipLiteChecks::Find(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    for (const ZipLiteEntryCheck& check : checks) {
        if (check.name == name) {
            return &check;
        }
    }
    return nullptr;
}
