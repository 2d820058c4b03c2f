// The two 5-6-5 blends on registers of pixels, each lane with its own alpha byte a (levels
// b = a >> 3 for red and blue, g = a >> 2 for green), giving exactly the single-pixel formulas:
// - shifted (the plain set): each channel moves toward the source by (difference x level) shifted
//   right, rounding toward minus infinity;
// - rounded (the accelerated set's four-pixel blocks): the nearest integer to
//   (S x level + D x (max - level)) / max, computed without a division.
// No lane overflows: the shifted products stay within +-3969, the rounded green sum at or below 65016.
#pragma once

#include "engine/blit/pixel/PixelLanes.h"

// Each channel moves toward the source by (difference x level) shifted right, rounding toward minus
// infinity; green takes alpha >> 2 (0..63), red and blue alpha >> 3 (0..31).
constexpr uint32_t BlendShifted(uint32_t destination, uint32_t source, int alpha) {
    const int b = alpha >> 3;
    const int g = alpha >> 2;
    const int rd = static_cast<int>(destination >> 11);
    const int gd = static_cast<int>(destination >> 5) & 63;
    const int bd = static_cast<int>(destination) & 31;
    const int rs = static_cast<int>(source >> 11);
    const int gs = static_cast<int>(source >> 5) & 63;
    const int bs = static_cast<int>(source) & 31;
    const int red = rd + (((rs - rd) * b) >> 5);
    const int green = gd + (((gs - gd) * g) >> 6);
    const int blue = bd + (((bs - bd) * b) >> 5);
    return static_cast<uint32_t>((red << 11) | (green << 5) | blue);
}

// The nearest integer to (S x level + D x (max - level)) / max per channel, computed without a
// division exactly as the 16-bit vector lanes do it.
constexpr int MixRounded5(int source, int destination, int level) {
    const int z = source * level + destination * (31 - level) + 16;
    return (z + (z >> 5)) >> 5;
}

constexpr int MixRounded6(int source, int destination, int level) {
    const int t = 16 * (source * level + destination * (63 - level)) + 512;
    return (t + (t >> 6)) >> 10;
}

constexpr uint32_t BlendRounded(uint32_t destination, uint32_t source, int alpha) {
    const int b = alpha >> 3;
    const int g = alpha >> 2;
    const int red = MixRounded5(static_cast<int>(source >> 11), static_cast<int>(destination >> 11), b);
    const int green = MixRounded6(static_cast<int>(source >> 5) & 63, static_cast<int>(destination >> 5) & 63, g);
    const int blue = MixRounded5(static_cast<int>(source) & 31, static_cast<int>(destination) & 31, b);
    return static_cast<uint32_t>((red << 11) | (green << 5) | blue);
}

// Each channel's signed move is computed in its own place and added to the destination pixel (no
// channel leaves its range, so nothing carries into the next):
// - red: ((diff x b) >> 5) << 11 is the low 16 bits of diff x (b << 6) with bits 0-10 cleared;
// - green: ((diff x g) >> 6) << 5 is (diff x g) >> 1 with bits 0-4 cleared, and (diff x g) >> 1 is
//   the high half of (diff << 6) x (g << 9), diff << 5 being the difference of the fields in place;
// - blue: (diff x b) >> 5.
template <int Bits, typename V = typename VectorOps<Bits>::V>
CAROMBLE_LANES_INLINE V BlendShiftedLanes(V destination, V source, V alpha) {
    using O = VectorOps<Bits>;
    const V b = O::template ShiftRight<3>(alpha);
    const V redLevel = O::template ShiftLeft<6>(b);
    const V greenLevel = O::template ShiftLeft<7>(alpha);  // (alpha >> 2) << 9, bits below 9 cleared next
    const V greenLevel9 = O::And(greenLevel, O::Set(static_cast<short>(0x7E00)));
    const V greenField = O::Set(0x07E0);
    const V mask5 = O::Set(31);
    const V redDiff = O::Sub16(O::template ShiftRight<11>(source), O::template ShiftRight<11>(destination));
    const V red = O::And(O::MulLow16(redDiff, redLevel), O::Set(static_cast<short>(0xF800)));
    const V greenDiff = O::Sub16(O::And(source, greenField), O::And(destination, greenField));
    const V green =
        O::And(O::MulHigh16(O::Add16(greenDiff, greenDiff), greenLevel9), O::Set(static_cast<short>(0xFFE0)));
    const V blueDiff = O::Sub16(O::And(source, mask5), O::And(destination, mask5));
    const V blue = O::template ShiftRightSigned<5>(O::MulLow16(blueDiff, b));
    return O::Add16(O::Add16(destination, red), O::Add16(green, blue));
}

// A 5-bit channel: z = S x b + D x (31 - b) + 16, the channel (z + (z >> 5)) >> 5. (No lambda: it
// would not take the AVX2 target of the routine it is inlined into.)
template <int Bits, typename V = typename VectorOps<Bits>::V>
CAROMBLE_LANES_INLINE V MixRoundedLanes5(V source, V destination, V level, V rest) {
    using O = VectorOps<Bits>;
    const V z = O::Add16(O::Add16(O::MulLow16(source, level), O::MulLow16(destination, rest)), O::Set(16));
    return O::template ShiftRight<5>(O::Add16(z, O::template ShiftRight<5>(z)));
}

template <int Bits, typename V = typename VectorOps<Bits>::V>
CAROMBLE_LANES_INLINE V BlendRoundedLanes(V destination, V source, V alpha) {
    using O = VectorOps<Bits>;
    const V mask5 = O::Set(31);
    const V mask6 = O::Set(63);
    const V b = O::template ShiftRight<3>(alpha);
    const V g = O::template ShiftRight<2>(alpha);
    const V bRest = O::Sub16(mask5, b);
    const V gRest = O::Sub16(mask6, g);
    const V red =
        MixRoundedLanes5<Bits>(O::template ShiftRight<11>(source), O::template ShiftRight<11>(destination), b, bRest);
    const V blue = MixRoundedLanes5<Bits>(O::And(source, mask5), O::And(destination, mask5), b, bRest);
    const V gs = O::And(O::template ShiftRight<5>(source), mask6);
    const V gd = O::And(O::template ShiftRight<5>(destination), mask6);
    const V sum = O::Add16(O::MulLow16(gs, g), O::MulLow16(gd, gRest));
    const V t = O::Add16(O::template ShiftLeft<4>(sum), O::Set(512));
    const V green = O::template ShiftRight<10>(O::Add16(t, O::template ShiftRight<6>(t)));
    return O::Or(O::Or(O::template ShiftLeft<11>(red), O::template ShiftLeft<5>(green)), blue);
}

// A 5-bit channel of the blend below: z = S x level + D x rest + bias, the channel (z + (z >> 5 in
// the rounded lanes)) >> 5.
template <int Bits, typename V = typename VectorOps<Bits>::V>
CAROMBLE_LANES_INLINE V MixLanes5(V source, V destination, V level, V rest, V bias, V rounded) {
    using O = VectorOps<Bits>;
    const V z = O::Add16(O::Add16(O::MulLow16(source, level), O::MulLow16(destination, rest)), bias);
    return O::template ShiftRight<5>(O::Add16(z, O::And(O::template ShiftRight<5>(z), rounded)));
}

// Both blends in one pass, each lane its own: the rounded blend where `rounded` is all ones, the
// shifted one where it is zero. The shifted blend is the same sum over a power of two, D + ((S - D)
// x level) >> k being floor((S x level + D x (2^k - level)) / 2^k), so the lane picks the weight of D
// (max - level or 2^k - level), the rounding bias and the correction term (z >> 5 or nothing). The
// shifted green sum stays at or below 64512.
template <int Bits, typename V = typename VectorOps<Bits>::V>
CAROMBLE_LANES_INLINE V BlendMixedLanes(V destination, V source, V alpha, V rounded) {
    using O = VectorOps<Bits>;
    const V mask5 = O::Set(31);
    const V mask6 = O::Set(63);
    const V b = O::template ShiftRight<3>(alpha);
    const V g = O::template ShiftRight<2>(alpha);
    const V bRest = O::Sub16(O::Add16(O::Set(32), rounded), b);  // rounded lanes hold -1
    const V gRest = O::Sub16(O::Add16(O::Set(64), rounded), g);
    const V bias5 = O::And(rounded, O::Set(16));
    const V red = MixLanes5<Bits>(O::template ShiftRight<11>(source), O::template ShiftRight<11>(destination), b, bRest,
                                  bias5, rounded);
    const V blue = MixLanes5<Bits>(O::And(source, mask5), O::And(destination, mask5), b, bRest, bias5, rounded);
    const V gs = O::And(O::template ShiftRight<5>(source), mask6);
    const V gd = O::And(O::template ShiftRight<5>(destination), mask6);
    const V sum = O::Add16(O::MulLow16(gs, g), O::MulLow16(gd, gRest));
    const V t = O::Add16(O::template ShiftLeft<4>(sum), O::And(rounded, O::Set(512)));
    const V green = O::template ShiftRight<10>(O::Add16(t, O::And(O::template ShiftRight<6>(t), rounded)));
    return O::Or(O::Or(O::template ShiftLeft<11>(red), O::template ShiftLeft<5>(green)), blue);
}

// The accelerated set's split inside one register: lanes 0 .. roundedLanes - 1 rounded, the others
// shifted.
template <int Bits, typename V = typename VectorOps<Bits>::V>
CAROMBLE_LANES_INLINE V BlendSplitLanes(V destination, V source, V alpha, int roundedLanes) {
    using O = VectorOps<Bits>;
    if (roundedLanes >= O::kLanes) {
        return BlendRoundedLanes<Bits>(destination, source, alpha);
    }
    if (roundedLanes <= 0) {
        return BlendShiftedLanes<Bits>(destination, source, alpha);
    }
    return BlendMixedLanes<Bits>(destination, source, alpha, O::FirstLanes(roundedLanes));
}

// Both blends from per-lane words made ahead of time from each lane's source pixel and alpha byte
// (levels b = a >> 3 and g = a >> 2):
// - red and blue: preset S x b (+ 16 where rounded), weight rest5 = 31 - b where rounded, else
//   32 - b; the channel (z + (z >> 5 where rounded)) >> 5 with z = D x rest5 + preset;
// - green: preset 16 x S x g (+ 512 where rounded), weight rest6 = 16 x (63 - g) where rounded, else
//   16 x (64 - g); the channel (t + (t >> 6 where rounded)) >> 10 with t = D x rest6 + preset.
// These are the sums of BlendMixedLanes with the source's share added in advance. A lane with both
// levels 0 and shifted (presets 0, weights 32 and 1024) gives back the destination. Without
// Rounded every lane is shifted and the rounding words are not read.
struct BlendPresetWords {
    uint16_t red;
    uint16_t blue;
    uint16_t rest5;
    uint16_t green;
    uint16_t rest6;
    uint16_t roundedLane;
};

// A lane's words for source pixel `source` at alpha byte `alpha`; (0, 0, false) gives back the
// destination.
constexpr BlendPresetWords MakeBlendPresetWords(uint32_t source, int alpha, bool rounded) {
    const int b = alpha >> 3;
    const int g = alpha >> 2;
    const int round = rounded ? 1 : 0;
    return {static_cast<uint16_t>(static_cast<int>(source >> 11) * b + 16 * round),
            static_cast<uint16_t>(static_cast<int>(source & 31) * b + 16 * round),
            static_cast<uint16_t>(32 - round - b),
            static_cast<uint16_t>(16 * static_cast<int>((source >> 5) & 63) * g + 512 * round),
            static_cast<uint16_t>(16 * (64 - round - g)),
            static_cast<uint16_t>(rounded ? 0xFFFF : 0)};
}

template <int Bits, bool Rounded, typename V = typename VectorOps<Bits>::V>
CAROMBLE_LANES_INLINE V BlendPresetLanes(V destination, V red, V blue, V rest5, V green, V rest6, V roundedLanes) {
    using O = VectorOps<Bits>;
    V zr = O::Add16(O::MulLow16(O::template ShiftRight<11>(destination), rest5), red);
    V zb = O::Add16(O::MulLow16(O::And(destination, O::Set(31)), rest5), blue);
    V t = O::Add16(O::MulLow16(O::And(O::template ShiftRight<5>(destination), O::Set(63)), rest6), green);
    if constexpr (Rounded) {
        zr = O::Add16(zr, O::And(O::template ShiftRight<5>(zr), roundedLanes));
        zb = O::Add16(zb, O::And(O::template ShiftRight<5>(zb), roundedLanes));
        t = O::Add16(t, O::And(O::template ShiftRight<6>(t), roundedLanes));
    }
    // (zr >> 5) << 11 and (t >> 10) << 5 with the bits below the fields cleared.
    const V r = O::And(O::template ShiftLeft<6>(zr), O::Set(static_cast<short>(0xF800)));
    const V g = O::And(O::template ShiftRight<5>(t), O::Set(0x07E0));
    return O::Or(O::Or(r, g), O::template ShiftRight<5>(zb));
}
