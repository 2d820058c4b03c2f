#include "engine/core/FastMath.h"

#include <algorithm>
#include <bit>
#include <cmath>

float SineTable[kSineTableSize];
float CosineTable[kSineTableSize];
float ArctanTable[kArctanTableSize];
uint32_t SqrtMantissaTable[kSqrtMantissaTableSize];

namespace {

constexpr float kLargestFraction = 8388608.0f;  // 2^23: from here on every float is whole
constexpr float kRoundingBias = 12582912.0f;    // 1.5 x 2^23: adding and removing it rounds to nearest

uint32_t TopMantissaBits(long double exact) {
    return (std::bit_cast<uint32_t>(static_cast<float>(exact)) >> 16) & 0x7F;
}

// Arctangent of a ratio in [0, 1] from the table; the ratio times 1000 is a float before rounding.
inline float ArctanOfRatio(float ratio) {
    const float scaled = ratio * 1000.0f;
    // Only a NaN ratio (from infinite inputs) falls outside; keep the read inside the table.
    if (!(scaled >= 0.0f && scaled <= 1000.0f)) {
        return ArctanTable[0];
    }
    // Rounds to nearest, ties to even, as the processor's conversion does.
    return ArctanTable[static_cast<int>((scaled + kRoundingBias) - kRoundingBias)];
}

// A crossing parameter lies on its segment when it has the sign of the denominator and does not
// pass it.
inline bool OutsideSegment(float numerator, float denominator) {
    if (denominator > 0.0f) {
        return numerator < 0.0f || numerator > denominator;
    }
    return numerator > 0.0f || numerator < denominator;
}

}  // namespace

void BuildFastMathTables() {
    // Evaluated in extended precision, then rounded to float.
    for (int i = 0; i < kSineTableSize; ++i) {
        const long double angle = static_cast<long double>(i) * static_cast<long double>(kFastAngleStep);
        SineTable[i] = static_cast<float>(std::sin(angle));
        CosineTable[i] = static_cast<float>(std::cos(angle));
    }
    for (int i = 0; i < kArctanTableSize; ++i) {
        ArctanTable[i] = static_cast<float>(std::atan(static_cast<long double>(i) / 1000.0L));
    }
    for (int k = 0; k < 128; ++k) {
        SqrtMantissaTable[k] = TopMantissaBits(std::sqrt(1.0L + static_cast<long double>(k) / 128.0L));
        SqrtMantissaTable[128 + k] = TopMantissaBits(std::sqrt(2.0L + static_cast<long double>(k) / 64.0L));
    }
}

float FastAtan2(float y, float x) {
    if (y == 0.0f) {
        return x > 0.0f ? 0.0f : kFastPi;
    }
    if (x == 0.0f) {
        return y <= 0.0f ? -kFastHalfPi : kFastHalfPi;
    }
    if (x > 0.0f) {
        if (y > 0.0f) {
            return y < x ? ArctanOfRatio(y / x) : kFastHalfPi - ArctanOfRatio(x / y);
        }
        return x > -y ? -ArctanOfRatio(-y / x) : ArctanOfRatio(x / -y) - kFastHalfPi;
    }
    if (y > 0.0f) {
        return y < -x ? kFastPi - ArctanOfRatio(y / -x) : ArctanOfRatio(-x / y) + kFastHalfPi;
    }
    return -x > -y ? ArctanOfRatio(y / x) - kFastPi : -kFastHalfPi - ArctanOfRatio(x / y);
}

float FloorFloat(float value) {
    if (!(std::fabs(value) < kLargestFraction)) {
        return value;
    }
    return static_cast<float>(FloorToInt(value));
}

float CeilFloat(float value) {
    if (!(std::fabs(value) < kLargestFraction)) {
        return value;
    }
    return static_cast<float>(CeilToInt(value));
}

int BitLength(uint32_t value) { return static_cast<int>(std::bit_width(value)); }

int IntersectSegments(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float* x,
                      float* y, bool boundsTest) {
    const float ax = x2 - x1;
    const float ay = y2 - y1;
    const float bx = x3 - x4;
    const float by = y3 - y4;
    const float cx = x1 - x3;
    const float cy = y1 - y3;

    if (boundsTest) {
        if (std::max(x1, x2) < std::min(x3, x4) || std::max(x3, x4) < std::min(x1, x2)) {
            return kSegmentsApart;
        }
        if (std::max(y1, y2) < std::min(y3, y4) || std::max(y3, y4) < std::min(y1, y2)) {
            return kSegmentsApart;
        }
    }

    const float f = bx * ay - ax * by;
    const float d = by * cx - bx * cy;
    if (boundsTest) {
        if (OutsideSegment(d, f)) {
            return kSegmentsApart;
        }
        const float e = ax * cy - ay * cx;
        if (OutsideSegment(e, f)) {
            return kSegmentsApart;
        }
    }

    if (f > -0.01f && f < 0.01f) {
        return kSegmentsParallel;
    }
    const float inverse = 1.0f / f;
    *x = x1 + inverse * (ax * d);
    *y = y1 + inverse * (ay * d);
    return kSegmentsCross;
}
