// Table-driven sine, cosine, arctangent and square root, rounding helpers, bit lengths and
// segment intersection for the per-frame geometry.
#pragma once

#include <bit>
#include <climits>
#include <cstdint>

inline constexpr int kSineTableSize = 4001;         // 4000 steps over a full turn, plus the closing entry
inline constexpr int kArctanTableSize = 1001;       // ratios 0 .. 1 in steps of 1/1000
inline constexpr int kSqrtMantissaTableSize = 256;  // odd exponents first, then even exponents

inline constexpr float kFastPi = 3.1415927f;
inline constexpr float kFastHalfPi = 1.5707964f;
inline constexpr float kFastTwoPi = 6.2831855f;
inline constexpr float kFastAngleStep = 0.0015707964f;  // 2 pi / 4000

// Filled by BuildFastMathTables; zero until then.
extern float SineTable[kSineTableSize];
extern float CosineTable[kSineTableSize];
extern float ArctanTable[kArctanTableSize];
// Top 7 mantissa bits (0 .. 127) of sqrt(1 + k/128) for k < 128, of sqrt(2 + (k-128)/64) above.
extern uint32_t SqrtMantissaTable[kSqrtMantissaTableSize];

// Builds every table above; the application calls it once at start-up, before any fast function.
void BuildFastMathTables();

// Table reads, without interpolation, after wrapping the angle into [0, 2 pi].
inline float FastSin(float angle);
inline float FastCos(float angle);
inline void FastSinCos(float angle, float* sine, float* cosine);
// Angle of the vector (x, y) in (-pi, pi]; exact on the axes.
float FastAtan2(float y, float x);
// Square root with a 7-bit mantissa; 0 for 0. Negative arguments give the root of their magnitude.
inline float FastSqrt(float value);

// The largest integer not above / the smallest not below. Values outside the int range and NaN
// give INT_MIN, as the processor's conversion does.
inline int FloorToInt(float value);
inline int CeilToInt(float value);
// Whole numbers as floats; values too large to have a fraction come back unchanged.
float FloorFloat(float value);
float CeilFloat(float value);

// Number of significant bits: 0 for 0, 1 for 1, 8 for 255, 32 for 0x80000000.
int BitLength(uint32_t value);

// Results of IntersectSegments.
inline constexpr int kSegmentsApart = 0;
inline constexpr int kSegmentsCross = 1;
inline constexpr int kSegmentsParallel = 2;

// Intersects the segment (x1, y1)-(x2, y2) with (x3, y3)-(x4, y4). With boundsTest the crossing
// must lie on both segments, otherwise the segments are taken as infinite lines. Writes the
// crossing to x, y only when returning kSegmentsCross.
int IntersectSegments(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float* x,
                      float* y, bool boundsTest);

// Inline bodies: these sit on per-frame paths.

inline int FloorToInt(float value) {
    // Truncation corrected by one gives the same answers as rounding corrected by one.
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) {
        return INT_MIN;
    }
    const int truncated = static_cast<int>(value);
    return static_cast<float>(truncated) > value ? truncated - 1 : truncated;
}

inline int CeilToInt(float value) {
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) {
        return INT_MIN;
    }
    const int truncated = static_cast<int>(value);
    return static_cast<float>(truncated) < value ? truncated + 1 : truncated;
}

namespace fastmath_detail {

// Wraps an angle into [0, 2 pi] the cheap way and gives its sine/cosine table index.
inline int AngleIndex(float angle) {
    constexpr float kInverseTwoPi = 0.15915494f;
    constexpr float kStepsPerRadian = 636.61975f;  // 4000 / 2 pi
    constexpr float kWrapNudge = 0.01f;
    if (angle < 0.0f) {
        const int turns = FloorToInt(angle * -kInverseTwoPi);
        angle += static_cast<float>(turns + 1) * kFastTwoPi;
        if (angle < 0.0f) {
            angle += kWrapNudge;
        }
    } else if (angle >= kFastTwoPi) {
        const int turns = FloorToInt(angle * kInverseTwoPi);
        angle -= static_cast<float>(turns) * kFastTwoPi;
        if (angle >= kFastTwoPi) {
            angle -= kWrapNudge;
        }
        if (angle < 0.0f) {
            angle = 0.0f;
        }
    }
    const int index = FloorToInt(angle * kStepsPerRadian);
    // Huge and non-finite angles do not wrap into range; keep the read inside the table.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kSineTableSize)) {
        return index < 0 ? 0 : kSineTableSize - 1;
    }
    return index;
}

}  // namespace fastmath_detail

inline float FastSin(float angle) { return SineTable[fastmath_detail::AngleIndex(angle)]; }

inline float FastCos(float angle) { return CosineTable[fastmath_detail::AngleIndex(angle)]; }

inline void FastSinCos(float angle, float* sine, float* cosine) {
    const int index = fastmath_detail::AngleIndex(angle);
    *sine = SineTable[index];
    *cosine = CosineTable[index];
}

inline float FastSqrt(float value) {
    if (value == 0.0f) {
        return 0.0f;
    }
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const int exponent = static_cast<int>((bits >> 23) & 0xFF);
    const uint32_t mantissa = (bits >> 16) & 0x7F;
    // An odd biased exponent is an even power of two: the root is sqrt(1.m) times a whole power.
    const uint32_t rootMantissa = SqrtMantissaTable[((exponent & 1) != 0 ? 0 : 128) + mantissa];
    const int rootExponent = ((exponent - 127) >> 1) + 127;
    return std::bit_cast<float>((static_cast<uint32_t>(rootExponent) << 23) | (rootMantissa << 16));
}
