/*
 * Checks the table-driven math helpers against the standard library. The fixture builds the sine,
 * cosine, arctangent and square-root tables before each test that reads them. FastSin and FastCos
 * wrap an angle into one turn and read the entry for its whole step. FastAtan2 reads the
 * arctangent of the smaller-over-larger ratio and places it by quadrant, and FastSqrt combines the
 * root table with the halved exponent. The rounding, bit-length and segment tests run without the
 * fixture.
 */
#include "engine/core/FastMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class FastMathTest : public ::testing::Test {
protected:
    // The tables are rebuilt before every fixture test, so no test relies on another having filled
    // them first.
    void SetUp() override { BuildFastMathTables(); }
};

}  // namespace

TEST_F(FastMathTest, TablesHoldTheirFunctions) {
    EXPECT_EQ(SineTable[0], 0.0f);
    EXPECT_EQ(CosineTable[0], 1.0f);
    EXPECT_EQ(ArctanTable[0], 0.0f);
    EXPECT_EQ(ArctanTable[1000], 0.7853982f);  // pi/4 as a float
    EXPECT_NEAR(SineTable[1000], 1.0f, 1e-7f);
    EXPECT_NEAR(CosineTable[2000], -1.0f, 1e-7f);
    EXPECT_NEAR(SineTable[4000], 0.0f, 1e-6f);
    // Entry i holds the function at i steps of kFastAngleStep, so entry 1000 is pi/2 and entry
    // 2000 is pi.
    for (int i = 0; i < kSineTableSize; ++i) {
        const double angle = i * static_cast<double>(kFastAngleStep);
        ASSERT_NEAR(SineTable[i], std::sin(angle), 1e-7) << i;
        ASSERT_NEAR(CosineTable[i], std::cos(angle), 1e-7) << i;
    }
    // Arctangent entries step the ratio by 1/1000, so entry 500 is atan(0.5) and entry 1000 is
    // atan(1).
    for (int i = 0; i < kArctanTableSize; ++i) {
        ASSERT_NEAR(ArctanTable[i], std::atan(i / 1000.0), 1e-7) << i;
    }
}

TEST_F(FastMathTest, SqrtTableHoldsTopSevenMantissaBits) {
    struct Case {
        int index;
        uint32_t bits;
    };
    // sqrt(1) = 1.0, sqrt(1.5) = 1.2247, sqrt(2) = 1.4142, sqrt(2.25) = 1.5, sqrt(3) = 1.7320
    const Case cases[] = {{0, 0}, {64, 0x1C}, {128, 0x35}, {128 + 16, 0x40}, {128 + 64, 0x5D}};
    // Entries 0 to 127 stand for 1 + i/128 and entries from 128 for 2 + (i - 128)/64. Each stores
    // the root's fraction times 128, truncated: sqrt(2) gives 0.4142 * 128 = 53.02, stored as
    // 0x35.
    for (const Case& c : cases) {
        EXPECT_EQ(SqrtMantissaTable[c.index], c.bits) << c.index;
    }
    // Every entry must fit in seven bits, the width that FastSqrt places in the result's mantissa.
    for (uint32_t bits : SqrtMantissaTable) {
        ASSERT_LT(bits, 128u);
    }
}

TEST_F(FastMathTest, SineAndCosineWorkedValues) {
    EXPECT_EQ(FastSin(0.0f), 0.0f);
    EXPECT_EQ(FastCos(0.0f), 1.0f);
    EXPECT_EQ(FastSin(6.2831855f), 0.0f) << "2 pi wraps to angle 0";
    // 4.712389 divided by the step 2 pi / 4000 gives index 3000.
    EXPECT_EQ(FastCos(-1.5707964f), CosineTable[3000]) << "-pi/2 wraps to 4.712389";
    EXPECT_EQ(FastSin(1.5707964f), SineTable[1000]);
    EXPECT_EQ(FastSin(-0.0f), 0.0f);
    // No interpolation: an angle just short of the next step reads the previous entry.
    EXPECT_EQ(FastSin(kFastAngleStep * 10.5f), SineTable[10]);
}

TEST_F(FastMathTest, SineAndCosineFollowTheLibraryAfterWrapping) {
    for (float angle = -200.0f; angle <= 200.0f; angle += 0.0137f) {
        // One table step (2 pi / 4000) plus the wrap's own float error.
        const double tolerance = 0.0016 + std::fabs(angle) * 2e-7;
        ASSERT_NEAR(FastSin(angle), std::sin(static_cast<double>(angle)), tolerance) << angle;
        ASSERT_NEAR(FastCos(angle), std::cos(static_cast<double>(angle)), tolerance) << angle;
        // FastSinCos must match the separate calls bit for bit, so both paths read the same
        // entries.
        float sine = 0;
        float cosine = 0;
        FastSinCos(angle, &sine, &cosine);
        ASSERT_EQ(sine, FastSin(angle));
        ASSERT_EQ(cosine, FastCos(angle));
    }
}

TEST_F(FastMathTest, ExtremeAnglesStayInsideTheTables) {
    // Huge, infinite and NaN angles, and the floats just below zero and just below 2 pi, must each
    // still give results within [-1, 1].
    const float angles[] = {1e6f,
                            -1e6f,
                            1e10f,
                            -1e10f,
                            3.4e38f,
                            -3.4e38f,
                            kInf,
                            -kInf,
                            kNaN,
                            std::nextafter(0.0f, -1.0f),
                            std::nextafter(kFastTwoPi, 0.0f),
                            -kFastTwoPi,
                            1e-45f};
    for (float angle : angles) {
        const float sine = FastSin(angle);
        const float cosine = FastCos(angle);
        EXPECT_LE(std::fabs(sine), 1.0f) << angle;
        EXPECT_LE(std::fabs(cosine), 1.0f) << angle;
    }
}

TEST_F(FastMathTest, Atan2WorkedValues) {
    const float a = ArctanTable[500];  // atan(0.5)
    struct Case {
        float y;
        float x;
        float expected;
    };
    // The cases trace the quadrant rules. When |y| <= |x| the result is the entry for y/x;
    // otherwise it is pi/2 minus the entry for x/y; either is then placed by the signs. For
    // example, with a = atan(0.5), (2, -1) gives a + pi/2 and (-1, -2) gives a - pi. Both zeros
    // give pi. For (-0.9996, -1), the ratio gives 999.6, which rounds to entry 1000.
    const Case cases[] = {
        {0, 1, 0},
        {0, -1, kFastPi},
        {0, 0, kFastPi},
        {-0.0f, 5, 0},
        {-1, 0, -kFastHalfPi},
        {1, 0, kFastHalfPi},
        {1, 1, ArctanTable[1000]},
        {1, 2, a},
        {2, 1, kFastHalfPi - a},
        {-1, 2, -a},
        {-2, 1, a - kFastHalfPi},
        {-1, 1, -ArctanTable[1000]},
        {1, -2, kFastPi - a},
        {2, -1, a + kFastHalfPi},
        {1, -1, ArctanTable[1000] + kFastHalfPi},
        {-1, -2, a - kFastPi},
        {-2, -1, -kFastHalfPi - a},
        {-1, -1, -kFastHalfPi - ArctanTable[1000]},
        // The ratio times 1000 is rounded to the nearest entry, not truncated.
        {0.0014f, 1, ArctanTable[1]},
        {0.0016f, 1, ArctanTable[2]},
        {-0.9996f, -1, ArctanTable[1000] - kFastPi},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FastAtan2(c.y, c.x), c.expected) << "y " << c.y << " x " << c.x;
    }
}

TEST_F(FastMathTest, Atan2FollowsTheLibrary) {
    for (int degrees = -1799; degrees <= 1800; ++degrees) {
        const double angle = degrees * std::numbers::pi / 1800.0;
        for (double length : {0.001, 1.0, 250.0, 1e6}) {
            const float y = static_cast<float>(std::sin(angle) * length);
            const float x = static_cast<float>(std::cos(angle) * length);
            // Lengths from 0.001 to 1e6 show that only the ratio matters, and every result lies in
            // (-pi, pi].
            const float result = FastAtan2(y, x);
            ASSERT_GT(result, -kFastPi);
            ASSERT_LE(result, kFastPi);
            // Half a table step in the ratio moves the arctangent by at most 0.0005.
            ASSERT_NEAR(result, std::atan2(static_cast<double>(y), static_cast<double>(x)), 6e-4)
                << "y " << y << " x " << x;
        }
    }
}

TEST_F(FastMathTest, Atan2OfNonFiniteInputsStaysInsideTheTable) {
    const float values[] = {kNaN, kInf, -kInf, 1.0f, -1.0f, 3.4e38f, 1e-45f};
    for (float y : values) {
        for (float x : values) {
            // Every pairing of NaN, infinities, extremes and ±1 must stay within pi + 1 of zero.
            const float result = FastAtan2(y, x);
            EXPECT_LE(std::fabs(result), kFastPi + 1.0f) << "y " << y << " x " << x;
        }
    }
}

TEST_F(FastMathTest, SqrtWorkedValues) {
    struct Case {
        float value;
        float expected;
    };
    // Trace of 1e6: it is 1.9073 * 2^19, and the odd exponent turns this into 3.8147 * 2^18. The
    // mantissa is truncated to 3.8125, and sqrt(3.8125) = 1.9526 keeps 121/128. Then 1.9453 * 2^9
    // gives 996.
    const Case cases[] = {{4.0f, 2.0f},   {2.0f, 1.4140625f},  {0.0f, 0.0f},      {-0.0f, 0.0f},
                          {1.0f, 1.0f},   {0.25f, 0.5f},       {9.0f, 3.0f},      {16.0f, 4.0f},
                          {1e6f, 996.0f}, {0.5f, 0.70703125f}, {3.0f, 1.7265625f}};
    for (const Case& c : cases) {
        EXPECT_EQ(FastSqrt(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(std::bit_cast<uint32_t>(FastSqrt(-0.0f)), 0u) << "positive zero";
}

TEST_F(FastMathTest, SqrtHasSevenBitMantissa) {
    // Steps of 1.37% sweep many exponents and mantissas between 1e-20 and 1e20.
    for (float value = 1e-20f; value < 1e20f; value *= 1.0137f) {
        const float root = FastSqrt(value);
        const double exact = std::sqrt(static_cast<double>(value));
        // Truncated input and output mantissas: below the exact root by less than 1/128 + 1/256.
        ASSERT_LE(root, exact * (1 + 1e-7)) << value;
        ASSERT_GE(root, exact * (1 - 1.0 / 128 - 1.0 / 256)) << value;
        // The low 16 of the 23 mantissa bits are clear, leaving only the seven table bits.
        ASSERT_EQ(std::bit_cast<uint32_t>(root) & 0xFFFF, 0u) << value;
    }
}

TEST_F(FastMathTest, SqrtOfUnusualInputsDoesNotFail) {
    const float values[] = {1e-45f, 1e-40f, 3.4e38f, kInf, kNaN, -4.0f};
    for (float value : values) {
        // Denormals, the largest float, infinity, NaN and negative values all give a result
        // without the sign bit.
        const float root = FastSqrt(value);
        EXPECT_FALSE(std::signbit(root)) << value;
    }
    EXPECT_EQ(FastSqrt(-4.0f), 2.0f) << "the root of the magnitude";
}

TEST(FastMathRoundingTest, FloorAndCeil) {
    struct Case {
        float value;
        int floor;
        int ceil;
    };
    // Floor goes toward minus infinity and ceil toward plus infinity, so -0.5 gives -1 and 0, and
    // 1e-30 still ceils to 1. 2147483520 is the largest float below 2^31, so it is still in range.
    const Case cases[] = {
        {-1.5f, -2, -1},
        {2.0f, 2, 2},
        {2.5f, 2, 3},
        {3.5f, 3, 4},
        {-2.5f, -3, -2},
        {-0.5f, -1, 0},
        {0.5f, 0, 1},
        {0.0f, 0, 0},
        {-0.0f, 0, 0},
        {1e-30f, 0, 1},
        {-1e-30f, -1, 0},
        {0.49999997f, 0, 1},
        {-7.0f, -7, -7},
        {8388607.5f, 8388607, 8388608},
        {2147483520.0f, 2147483520, 2147483520},
        {-2147483648.0f, INT_MIN, INT_MIN},
        // Outside the int range and NaN: the processor's out-of-range answer.
        {3e9f, INT_MIN, INT_MIN},
        {-3e9f, INT_MIN, INT_MIN},
        {kInf, INT_MIN, INT_MIN},
        {-kInf, INT_MIN, INT_MIN},
        {kNaN, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloorToInt(c.value), c.floor) << c.value;
        EXPECT_EQ(CeilToInt(c.value), c.ceil) << c.value;
    }
}

TEST(FastMathRoundingTest, FloorAndCeilAsFloats) {
    struct Case {
        float value;
        float floor;
        float ceil;
    };
    // The float versions return values beyond the int range, such as 1e10 and infinity, unchanged,
    // and NaN stays NaN.
    const Case cases[] = {
        {-1.5f, -2.0f, -1.0f},
        {2.0f, 2.0f, 2.0f},
        {0.25f, 0.0f, 1.0f},
        {1e10f, 1e10f, 1e10f},
        {-1e10f, -1e10f, -1e10f},
        {8388608.0f, 8388608.0f, 8388608.0f},
        {-4194303.5f, -4194304.0f, -4194303.0f},
        {kInf, kInf, kInf},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloorFloat(c.value), c.floor) << c.value;
        EXPECT_EQ(CeilFloat(c.value), c.ceil) << c.value;
    }
    EXPECT_TRUE(std::isnan(FloorFloat(kNaN)));
}

TEST(FastMathBitsTest, BitLength) {
    struct Case {
        uint32_t value;
        int bits;
    };
    // BitLength is the position of the highest set bit counted from one, so 512 and 1023 both give
    // 10, and 0 gives 0.
    const Case cases[] = {{0, 0},           {1, 1},    {2, 2},     {3, 2},     {4, 3},
                          {7, 3},           {8, 4},    {15, 4},    {16, 5},    {31, 5},
                          {255, 8},         {512, 10}, {1023, 10}, {1024, 11}, {0x80000000u, 32},
                          {0xFFFFFFFFu, 32}};
    for (const Case& c : cases) {
        EXPECT_EQ(BitLength(c.value), c.bits) << c.value;
    }
}

TEST(FastMathSegmentsTest, IntersectSegments) {
    struct Case {
        const char* what;
        float x1, y1, x2, y2, x3, y3, x4, y4;
        bool boundsTest;
        int result;
        float x;
        float y;
    };
    // With boundsTest, the extents are compared first and the crossing must lie on both segments;
    // otherwise the result is kSegmentsApart. Without boundsTest, the infinite lines are crossed.
    // The y-extents case shows the extent check comes before the parallel check. For "beyond the
    // second", the lines meet at (4, 4), past the end (7, 2) of the second segment.
    const Case cases[] = {
        {"crossing", 0, 0, 10, 0, 5, -5, 5, 5, true, kSegmentsCross, 5, 0},
        {"crossing, lines", 0, 0, 10, 0, 5, -5, 5, 5, false, kSegmentsCross, 5, 0},
        {"crossing, reversed first", 10, 0, 0, 0, 5, -5, 5, 5, true, kSegmentsCross, 5, 0},
        {"crossing, reversed second", 0, 0, 10, 0, 5, 5, 5, -5, true, kSegmentsCross, 5, 0},
        {"touching at an end", 0, 0, 10, 0, 10, -5, 10, 5, true, kSegmentsCross, 10, 0},
        {"parallel lines", 0, 0, 10, 0, 0, 1, 10, 1, false, kSegmentsParallel, 0, 0},
        {"parallel, y extents apart", 0, 0, 10, 0, 0, 1, 10, 1, true, kSegmentsApart, 0, 0},
        {"collinear overlapping", 0, 0, 10, 0, 5, 0, 15, 0, true, kSegmentsParallel, 0, 0},
        {"nearly parallel", 0, 0, 1, 0, 0, 1, 1, 1.001f, false, kSegmentsParallel, 0, 0},
        {"x extents apart", 0, 0, 1, 0, 5, -5, 5, 5, true, kSegmentsApart, 0, 0},
        {"x extents apart, lines", 0, 0, 1, 0, 5, -5, 5, 5, false, kSegmentsCross, 5, 0},
        {"beyond the second", 0, 0, 10, 10, 10, 0, 7, 2, true, kSegmentsApart, 0, 0},
        {"beyond the second, lines", 0, 0, 10, 10, 10, 0, 7, 2, false, kSegmentsCross, 4, 4},
        {"beyond the first", 10, 0, 7, 2, 0, 0, 10, 10, true, kSegmentsApart, 0, 0},
        {"beyond the first, lines", 10, 0, 7, 2, 0, 0, 10, 10, false, kSegmentsCross, 4, 4},
        {"diagonals", 0, 0, 4, 4, 0, 4, 4, 0, true, kSegmentsCross, 2, 2},
    };
    for (const Case& c : cases) {
        // -99 marks the outputs, so the test can see they stay untouched when no crossing is
        // reported.
        float x = -99;
        float y = -99;
        const int result = IntersectSegments(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, &x, &y, c.boundsTest);
        EXPECT_EQ(result, c.result) << c.what;
        if (c.result == kSegmentsCross) {
            EXPECT_NEAR(x, c.x, 1e-5f) << c.what;
            EXPECT_NEAR(y, c.y, 1e-5f) << c.what;
        } else {
            EXPECT_EQ(x, -99) << c.what << ": nothing written";
            EXPECT_EQ(y, -99) << c.what << ": nothing written";
        }
    }
}
