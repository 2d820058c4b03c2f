// A writer of demo streams, for the content builder's clips and the tests: bit fields from each
// byte's low bit up, raw fields at byte boundaries, commands with the 4-bit index of a
// twelve-command table. The game itself only reads streams.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace demostream {

struct Encoder {
    std::vector<uint8_t> bytes;
    uint32_t used = 8;  // bits used of the last byte

    Encoder& Bits(uint32_t value, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            if ((value >> i) & 1u) {
                bytes.back() = static_cast<uint8_t>(bytes.back() | (1u << used));
            }
            ++used;
        }
        return *this;
    }
    Encoder& Align() {
        used = 8;
        return *this;
    }
    Encoder& Command(uint32_t index, uint32_t width = 4) { return Align().Bits(index, width); }
    Encoder& Byte(uint8_t value) {
        Align();
        bytes.push_back(value);
        return *this;
    }
    Encoder& Int32(int32_t value) {
        for (int i = 0; i < 4; ++i) {
            Byte(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
        }
        return *this;
    }
    Encoder& Float(float value) {
        int32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return Int32(bits);
    }
    Encoder& Name(const std::string& name) {
        for (char c : name) {
            Byte(static_cast<uint8_t>(c));
        }
        return Byte(0);
    }
    // A point of the program's range: 10 bits per axis, x first.
    Encoder& Point(int x, int y) {
        return Bits(static_cast<uint32_t>(x + 190), 10).Bits(static_cast<uint32_t>(y + 190), 10);
    }
};

}  // namespace demostream
