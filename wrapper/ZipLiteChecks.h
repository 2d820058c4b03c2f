// CZipLiteChecks: the entry that make-wrapper adds to every archive it writes, holding the size and
// CRC-32 of each other entry, so the wrapper can tell a damaged download before it uses an entry.
// Its bytes come with the download: the reader bounds every count and length and takes the entry
// only whole (its own CRC-32 closes it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A name no file in a packed folder can take (it holds a "/") and that no lookup of the wrapper asks
// for; it does not end in ".exe".
inline constexpr const char* kZipLiteChecksEntry = "ZipLite/checks";

// Layout, integers 32-bit little-endian: magic, count, then per entry its size, CRC-32, name length
// and name bytes (no NUL), and last the CRC-32 of every byte before it. The program form adds, after
// the count, the length and CRC-32 of the program part: every byte of the file before the archive.
// The wrapper reads both; make-wrapper writes the program form, and packages it made before carry
// the plain one.
inline constexpr uint32_t kZipLiteChecksMagic = 0x314B435A;         // "ZCK1"
inline constexpr uint32_t kZipLiteChecksProgramMagic = 0x324B435A;  // "ZCK2"
// Entry names are file names: at most 255 bytes.
inline constexpr uint32_t kZipLiteChecksMaxName = 255;

struct ZipLiteEntryCheck {
    std::string name;
    uint32_t size = 0;
    uint32_t crc = 0;
};

// The bytes of the file before the archive: the wrapper program itself.
struct ZipLiteProgramCheck {
    uint32_t size = 0;
    uint32_t crc = 0;
};

class CZipLiteChecks {
public:
    // The smallest checks entry (no entries, the plain form) and the largest: the most entries an
    // archive may hold, each with the longest name, in the program form.
    static constexpr uint32_t kMinBytes = 12;
    static constexpr uint32_t kMaxBytes = 20 + 1024 * (12 + kZipLiteChecksMaxName);

    // False (the checks left empty) for anything but one whole entry with distinct names.
    [[nodiscard]] bool Read(const uint8_t* data, size_t size);
    // The entry's bytes for the checks, in their order: the program form with a program check, the
    // plain form without.
    static std::string Write(const std::vector<ZipLiteEntryCheck>& checks,
                             const ZipLiteProgramCheck* program = nullptr);

    // The check of the entry of exactly that name (case counts: a changed letter is damage); null
    // when there is none.
    const ZipLiteEntryCheck* Find(const char* name) const;
    size_t GetCount() const { return checks.size(); }
    const std::vector<ZipLiteEntryCheck>& GetChecks() const { return checks; }
    // The program part's check; null for the plain form.
    const ZipLiteProgramCheck* GetProgram() const { return hasProgram ? &program : nullptr; }

private:
    std::vector<ZipLiteEntryCheck> checks;
    ZipLiteProgramCheck program;
    bool hasProgram = false;
};
