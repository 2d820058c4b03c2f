// The zip CRC-32 (reflected polynomial 0xEDB88320), shared by the file layer and the zip archives.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kCrc32Start = 0xFFFFFFFFu;

// Updates a running value without the start and end steps: begin with kCrc32Start and complement
// the last value (Crc32Finish).
uint32_t Crc32Update(uint32_t crc, const void* data, size_t n);
constexpr uint32_t Crc32Finish(uint32_t crc) { return ~crc; }

// The whole CRC-32 of a block of bytes.
uint32_t Crc32Of(const void* data, size_t n);
