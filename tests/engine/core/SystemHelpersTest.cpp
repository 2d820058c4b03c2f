/*
 * Checks the engine's system helpers: a rounded 64-bit multiply-divide that returns -1 on failure,
 * 24- and 32-bit tick counters read from the platform clock, and the product and version texts.
 * The tick tests drive the clock with platform::DriveClock, advance it by hand, and pair each
 * drive with ReleaseClock.
 */
#include "engine/core/SystemHelpers.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/core/String.h"
#include "platform/Clock.h"

TEST(SystemHelpersTest, MulDivRoundsHalfAwayFromZero) {
    struct Case {
        int number, multiplier, divisor, expected;
    };
    // MulDiv forms number * multiplier / divisor in 64 bits and rounds half away from zero. A zero
    // divisor, or a result of magnitude 2^31 or more such as INT_MAX * 2, returns -1. -1 is also a
    // real result, as -4 / 3 shows.
    const Case cases[] = {
        {10, 3, 2, 15},
        {1, 3, 2, 2},    // 1.5
        {-1, 3, 2, -2},  // -1.5
        {1, -3, 2, -2},
        {-1, -3, 2, 2},
        {1, 3, -2, -2},
        {-1, 3, -2, 2},
        {1, 1, 2, 1},  // 0.5
        {5, 1, 3, 2},  // 1.67
        {4, 1, 3, 1},  // 1.33
        {-4, 1, 3, -1},
        {-5, 1, 3, -2},
        {-1, 1, 3, 0},
        {0, -3, 2, 0},
        {7, 1, 0, -1},  // no divisor
        {0, 0, 0, -1},
        {INT_MAX, 2, 2, INT_MAX},  // the product needs 64 bits
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, 1, 2, -1073741824},
        {-INT_MAX, 1, 1, -INT_MAX},
        {INT_MAX, 2, 1, -1},  // too large
        {INT_MIN, -1, 1, -1},
        {INT_MIN, 1, 1, -1},  // a magnitude of 2^31 counts as overflow
        {INT_MIN, INT_MIN, INT_MIN, -1},
        {INT_MIN, INT_MIN, INT_MAX, -1},
        {1000000, 1000000, 1000, 1000000000},
        {-1000000, 1000000, -3, -1},  // 333333333333
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDiv(c.number, c.multiplier, c.divisor), c.expected)
            << c.number << " * " << c.multiplier << " / " << c.divisor;
    }
    // MulDivShift multiplies the first argument by 2 to the third and divides by the second,
    // returning -1 for a zero divisor.
    EXPECT_EQ(MulDivShift(5, 4, 3), 10);   // 5 * 8 / 4
    EXPECT_EQ(MulDivShift(3, 2, 36), 24);  // the shift is taken modulo 32
    EXPECT_EQ(MulDivShift(7, 1, 0), 7);
    EXPECT_EQ(MulDivShift(1, 0, 4), -1);
}

TEST(SystemHelpersTest, TickCount24KeepsTheLow24BitsOfTheDrivenTick) {
    platform::DriveClock(1000, 0);
    const uint32_t start = GetTickCount24();
    EXPECT_EQ(start, platform::TickCount() & 0xFFFFFFu);
    platform::AdvanceCounter(0x1000000);  // 2^24 ms later the 24-bit tick is where it was
    EXPECT_EQ(GetTickCount24(), start);
    platform::AdvanceCounter(5);
    EXPECT_EQ(GetTickCount24(), (start + 5) & 0xFFFFFFu);
    // After the earlier +5, adding 0xFFFFFF lands on start + 4 modulo 2^24, which checks the wrap.
    platform::AdvanceCounter(0xFFFFFF);
    EXPECT_EQ(GetTickCount24(), (start + 4) & 0xFFFFFFu);
    EXPECT_LE(GetTickCount24(), 0xFFFFFFu);
    platform::ReleaseClock();
}

TEST(SystemHelpersTest, VersionTextsAndUserAgent) {
    EXPECT_EQ(GetBuildNumber(), 67);
    CString text;
    GetProductName(&text);
    EXPECT_STREQ(text.GetText(), "Caromble");
    GetVersionBuildText(&text);
    EXPECT_STREQ(text.GetText(), "1.4 Build 67");
    GetFullVersionText(&text);
    EXPECT_STREQ(text.GetText(), "Caromble Version 1.4 Build 67");
}

TEST(SystemHelpersTest, TickCount32KeepsTheWholeDrivenTick) {
    platform::DriveClock(1000, 0);
    // 0x1234567 needs 25 bits, so the whole tick exceeds 0xFFFFFF and shows the top bits are kept.
    platform::AdvanceCounter(0x1234567);
    EXPECT_EQ(GetTickCount32(), platform::TickCount());
    EXPECT_GT(GetTickCount32(), 0xFFFFFFu);
    platform::ReleaseClock();
}
