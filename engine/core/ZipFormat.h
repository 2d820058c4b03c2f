// The zip structures the archive code and the packaging tools read and write: signatures, sizes and
// the byte offsets of every field they use (little-endian, counted from the structure's signature).
#pragma once

#include <cstdint>

constexpr uint32_t kZipLocalHeaderSignature = 0x04034B50;    // P K 3 4
constexpr uint32_t kZipCentralHeaderSignature = 0x02014B50;  // P K 1 2
constexpr uint32_t kZipEndRecordSignature = 0x06054B50;      // P K 5 6
constexpr uint32_t kZipOwnEndRecordSignature = 0x06055651;   // Q V 5 6: our own end-record variant
constexpr uint32_t kZipSignatureSize = 4;
constexpr bool IsZipEndSignature(uint32_t signature) {
    return signature == kZipEndRecordSignature || signature == kZipOwnEndRecordSignature;
}
constexpr uint32_t kZipLocalHeaderSize = 30;
constexpr uint32_t kZipCentralHeaderSize = 46;
constexpr uint32_t kZipEndRecordSize = 22;

// What the writers put into the version fields: "needs 1.0" (stored entries) and "made by 4.2".
constexpr uint16_t kZipVersionNeeded = 10;
constexpr uint16_t kZipVersionMadeBy = 0x2A;

namespace zip_local {
constexpr uint32_t kVersionNeeded = 4;
constexpr uint32_t kFlags = 6;
constexpr uint32_t kMethod = 8;
constexpr uint32_t kTime = 10;
constexpr uint32_t kDate = 12;
constexpr uint32_t kCrc = 14;
constexpr uint32_t kCompressedSize = 18;
constexpr uint32_t kSize = 22;
constexpr uint32_t kNameLength = 26;
constexpr uint32_t kExtraLength = 28;
}  // namespace zip_local

namespace zip_central {
constexpr uint32_t kVersionMadeBy = 4;
constexpr uint32_t kVersionNeeded = 6;
constexpr uint32_t kFlags = 8;
constexpr uint32_t kMethod = 10;
constexpr uint32_t kTime = 12;
constexpr uint32_t kDate = 14;
constexpr uint32_t kCrc = 16;
constexpr uint32_t kCompressedSize = 20;
constexpr uint32_t kSize = 24;
constexpr uint32_t kNameLength = 28;
constexpr uint32_t kExtraLength = 30;
constexpr uint32_t kCommentLength = 32;
constexpr uint32_t kLocalOffset = 42;
}  // namespace zip_central

namespace zip_end {
constexpr uint32_t kDiskNumber = 4;
constexpr uint32_t kDirectoryDisk = 6;
constexpr uint32_t kDiskEntries = 8;
constexpr uint32_t kEntries = 10;
constexpr uint32_t kDirectorySize = 12;
constexpr uint32_t kDirectoryOffset = 16;
constexpr uint32_t kCommentLength = 20;
}  // namespace zip_end
