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
// and name bytes (no NUL), and last the CRC-32 of every byte before it.
inline constexpr uint32_t kZipLiteChecksMagic = 0x314B435A;  // "ZCK1"
// Entry names are file names: at most 255 bytes.
inline constexpr uint32_t kZipLiteChecksMaxName = 255;

struct ZipLiteEntryCheck {
    std::string name;
    uint32_t size = 0;
    uint32_t crc = 0;
};

class CZipLiteChecks {
public:
    // The largest checks entry: the most entries an archive may hold, each with the longest name.
    static constexpr uint32_t kMaxBytes = 12 + 1024 * (12 + kZipLiteChecksMaxName);

    // False (the checks left empty) for anything but one whole entry with distinct names.
    [[nodiscard]] bool Read(const uint8_t* data, size_t size);
    // The entry's bytes for the checks, in their order.
    static std::string Write(const std::vector<ZipLiteEntryCheck>& checks);

    // The check of the entry of exactly that name (case counts: a changed letter is damage); null
    // when there is none.
    const ZipLiteEntryCheck* Find(const char* name) const;
    size_t GetCount() const { return checks.size(); }
    const std::vector<ZipLiteEntryCheck>& GetChecks() const { return checks; }

private:
    std::vector<ZipLiteEntryCheck> checks;
};
