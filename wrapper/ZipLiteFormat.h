// The ZipLite layout appended to the wrapper's program file: entry blocks (a magic, then the bytes
// as stored), directory records (length, data offset, data size, name and NUL) and a 12-byte
// trailer (magic, entry count, directory offset). Integers are 32-bit little-endian; offsets count
// from the start of the whole file.
#pragma once

#include <cstdint>

inline constexpr uint32_t kZipLiteEntryMagic = 0x10B3AF52;
inline constexpr uint32_t kZipLiteTrailerMagic = 0xFE03D185;
inline constexpr uint32_t kZipLiteTrailerSize = 12;
inline constexpr uint32_t kZipLiteRecordHeaderSize = 12;
// The shortest record: its header and a one-character name with its NUL.
inline constexpr uint32_t kZipLiteMinRecordSize = kZipLiteRecordHeaderSize + 1;
// Lookups walk the directory from its start, so the count is bounded to keep them cheap.
inline constexpr int32_t kZipLiteMaxEntries = 1024;
// Stream positions are signed 32-bit: the whole file must stay below 2 GiB.
inline constexpr uint64_t kZipLiteMaxFileSize = 0x7FFFFFFF;

namespace ziplite_record {
inline constexpr int kLength = 0;
inline constexpr int kDataOffset = 4;
inline constexpr int kDataSize = 8;
inline constexpr int kName = 12;
}  // namespace ziplite_record

namespace ziplite_trailer {
inline constexpr int kMagic = 0;
inline constexpr int kCount = 4;
inline constexpr int kDirectoryOffset = 8;
}  // namespace ziplite_trailer
