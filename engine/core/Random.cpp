/*
 * CRandom fills a ring of 32-bit words from a seed, which is the tick count unless one is given.
 * Each Next XORs the word at tap into the word at index and steps both positions around the ring.
 * Int, Range and Float each scale one draw. Each accessor hands out its own function-local
 * generator, and CRuntimeRandom is a separate multiply-add generator.
 */
#include "engine/core/Random.h"

#include <cmath>

#include "platform/Clock.h"

namespace {

// This is the next position around the ring, with the last one wrapping to 0, so index and tap
// step without a modulo.
constexpr std::array<uint8_t, CRandom::kStateWords> kNextPosition = [] {
    std::array<uint8_t, CRandom::kStateWords> next{};
    for (int i = 0; i < CRandom::kStateWords; ++i) {
        next[i] = static_cast<uint8_t>(i + 1 < CRandom::kStateWords ? i + 1 : 0);
    }
    return next;
}();

inline uint32_t HighWord(uint64_t value) { return static_cast<uint32_t>(value >> 32); }

}  // namespace

CRandom::CRandom() { Seed(platform::TickCount()); }

CRandom::CRandom(uint32_t initialSeed) { Seed(initialSeed); }

void CRandom::Seed(uint32_t newSeed) {
    seed = newSeed;
    index = 0;
    tap = kTapStart;
    draws = 0;
    seedingState = newSeed;
    // The ring is filled from the last word down. Bits 16 upward of each product become the word,
    // and its low 32 bits carry on as the seeding value.
    for (int word = kStateWords - 1; word >= 0; --word) {
        const uint64_t v = static_cast<uint64_t>(seedingState) * 1103515245u + 12345u;
        state[word] = static_cast<uint32_t>(v >> 16);
        seedingState = static_cast<uint32_t>(v);
    }
    // A diagonal of set bits keeps the words linearly independent, so the register never collapses.
    for (int k = 0; k < 32; ++k) {
        uint32_t& word = state[3 + 7 * k];
        word = (word & (0xFFFFFFFFu >> k)) | (0x80000000u >> k);
    }
}

uint32_t CRandom::Next() {
    const uint32_t r = state[tap] ^ state[index];
    state[index] = r;
    index = kNextPosition[index];
    tap = kNextPosition[tap];
    ++draws;
    return r;
}

uint32_t CRandom::Int(uint32_t n) {
    if (n == 0) {
        return 0;
    }
    // The high word of n*r lies in 0..n-1: n = 6 with r = 0x80000000 gives 3.
    return HighWord(static_cast<uint64_t>(n) * Next());
}

int CRandom::Range(int a, int b) {
    // Unsigned arithmetic: the span and the sum wrap instead of overflowing.
    const uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
    const uint32_t r = Next();
    // For a = INT_MIN and b = INT_MAX the span wraps to 0 and the raw draw is the offset. For a =
    // -2 and b = 2 the span is 5, giving offsets 0..4.
    const uint32_t offset = span == 0 ? r : HighWord(static_cast<uint64_t>(span) * r);
    return static_cast<int>(static_cast<uint32_t>(a) + offset);
}

float CRandom::Float(float a, float b) {
    const uint32_t r = Next();
    const double ad = a;
    const float result = static_cast<float>(ad + (static_cast<double>(b) - ad) * (static_cast<double>(r) * 0x1p-32));
    // Rounding to float can reach b itself; the range stays half-open.
    if (a < b && result >= b) {
        return std::nextafter(b, a);
    }
    return result;
}

CRandom& GameplayRandom() {
    static CRandom generator;
    return generator;
}

CRandom& ShellRandom() {
    static CRandom generator;
    return generator;
}

int CRuntimeRandom::Next() {
    next = next * 214013u + 2531011u;
    return static_cast<int>((next >> 16) & kMax);
}

CRuntimeRandom& RuntimeRandom() {
    static CRuntimeRandom generator;
    return generator;
}
