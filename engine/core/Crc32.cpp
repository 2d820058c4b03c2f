// CRC-32 through zlib's, which is several times faster than a byte-wide table on large entries.
#include "engine/core/Crc32.h"

#include <zlib.h>

uint32_t Crc32Update(uint32_t crc, const void* data, size_t n) {
    if (n == 0) {
        return crc;  // zlib answers 0 for no buffer
    }
    // zlib's function takes and returns the finished value: complement on the way in and out.
    return ~static_cast<uint32_t>(crc32_z(~crc & 0xFFFFFFFFu, static_cast<const Bytef*>(data), n));
}

uint32_t Crc32Of(const void* data, size_t n) { return Crc32Finish(Crc32Update(kCrc32Start, data, n)); }
