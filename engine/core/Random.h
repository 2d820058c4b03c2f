// CRandom, the shift-register random generator (250 words, feedback at word 103), the program's
// two generators, and CRuntimeRandom, the C run-time's congruential generator.
#pragma once

#include <array>
#include <cstdint>

class CRandom {
public:
    static constexpr int kStateWords = 250;
    static constexpr int kTapStart = 103;

    // Seeded from the millisecond tick count.
    CRandom();
    explicit CRandom(uint32_t seed);

    // Starts the generator over from a seed: the same seed gives the same sequence.
    void Seed(uint32_t seed);

    // The next raw 32-bit number.
    uint32_t Next();

    // Uniform in [0, n); 0 for n = 0, without drawing.
    uint32_t Int(uint32_t n);
    // Uniform in [a, b], both ends included; a + a raw number for the full 32-bit range.
    int Range(int a, int b);
    // Uniform in [a, b).
    float Float(float a, float b);

    uint32_t GetSeed() const { return seed; }
    uint32_t GetDraws() const { return draws; }

private:
    uint32_t draws = 0;
    uint32_t seed = 0;
    uint32_t seedingState = 0;
    int index = 0;
    int tap = kTapStart;
    std::array<uint32_t, kStateWords> state{};
};

// The gameplay generator (balls, ship, sparks, power-ups, bricks, particles, plankton, debris) and
// the shell generator (menus, menu balls, commercials, fish, electric bolts). Keeping them apart
// means cosmetic effects never change the gameplay sequence. Each is seeded from the tick count
// on first use.
CRandom& GameplayRandom();
CRandom& ShellRandom();

// The C run-time library's rand(), reproduced so that its sequence is the same on every platform.
class CRuntimeRandom {
public:
    static constexpr uint32_t kDefaultSeed = 1;
    static constexpr int kMax = 0x7FFF;

    explicit CRuntimeRandom(uint32_t seed = kDefaultSeed) : next(seed) {}
    void Seed(uint32_t seed) { next = seed; }
    // 0 .. kMax.
    int Next();

private:
    uint32_t next;
};

// The process-wide run-time generator that the application seeds at start-up.
CRuntimeRandom& RuntimeRandom();
