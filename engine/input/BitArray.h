// A bit set of a fixed number of bits held in 32-bit words.
#pragma once

#include <cstdint>
#include <vector>

class CBitArray {
public:
    explicit CBitArray(uint32_t bitCount = 0) : count(bitCount), words((bitCount + 31) / 32, 0u) {}

    bool IsSet(uint32_t bit) const { return bit < count && (words[bit / 32] & (1u << (bit % 32))) != 0; }
    void Set(uint32_t bit, bool on) {
        if (bit < count) {
            const uint32_t mask = 1u << (bit % 32);
            words[bit / 32] = on ? words[bit / 32] | mask : words[bit / 32] & ~mask;
        }
    }
    void ClearAll() { words.assign(words.size(), 0u); }
    // Takes the other set's bits; both have the same size.
    void Assign(const CBitArray& other) { words = other.words; }
    uint32_t GetCount() const { return count; }

private:
    uint32_t count;
    std::vector<uint32_t> words;
};
