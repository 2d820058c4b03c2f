// Little-endian byte access for file formats: n-byte values and the 16/32-bit shorthands.
#pragma once

#include <cstdint>

namespace le {

// Builds the value from the lowest byte up, byte i landing at bit 8*i, so bytes {0x34, 0x12} with
// n 2 give 0x1234; n must be at most 8 for the shifts to stay inside 64 bits.
constexpr uint64_t Get(const uint8_t* bytes, int n) {
    uint64_t value = 0;
    for (int i = 0; i < n; ++i) {
        value |= uint64_t{bytes[i]} << (8 * i);
    }
    return value;
}

// Writes the n lowest bytes of value, lowest first, and drops the rest, so 0x12345 with n 2 writes
// 0x45 then 0x23.
constexpr void Put(uint8_t* bytes, uint64_t value, int n) {
    for (int i = 0; i < n; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

constexpr uint16_t Get16(const uint8_t* bytes) { return static_cast<uint16_t>(Get(bytes, 2)); }
constexpr uint32_t Get32(const uint8_t* bytes) { return static_cast<uint32_t>(Get(bytes, 4)); }
constexpr void Put16(uint8_t* bytes, uint32_t value) { Put(bytes, value, 2); }
constexpr void Put32(uint8_t* bytes, uint32_t value) { Put(bytes, value, 4); }

}  // namespace le
