/*
 * Tests the platform clock. DriveClock fixes the frequency and the counter so that ReadCounter,
 * TickCount and sleeps follow only AdvanceCounter and SetCounter. ReleaseClock returns to the real
 * counter. TickCount is the counter times 1000 divided by the frequency, kept to 32 bits. The
 * fixture releases the clock after each test so a driven clock does not carry into the next one.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { platform::ReleaseClock(); }
};

TEST_F(ClockTest, DrivenCounterMovesOnlyByHand) {
    platform::DriveClock(1000, 5000);
    EXPECT_TRUE(platform::IsClockDriven());
    EXPECT_EQ(platform::CounterFrequency(), 1000u);
    EXPECT_EQ(platform::ReadCounter(), 5000u);
    EXPECT_EQ(platform::TickCount(), 5000u);
    // A sleep does not move a driven counter.
    platform::SleepMilliseconds(2);
    EXPECT_EQ(platform::ReadCounter(), 5000u);

    platform::AdvanceCounter(250);
    EXPECT_EQ(platform::ReadCounter(), 5250u);
    EXPECT_EQ(platform::TickCount(), 5250u);
    platform::SetCounter(7);
    EXPECT_EQ(platform::ReadCounter(), 7u);
    EXPECT_EQ(platform::TickCount(), 7u);
}

TEST_F(ClockTest, DrivenTickFollowsTheCounterAtAnyFrequency) {
    struct Case {
        uint64_t frequency;
        uint64_t counter;
    };
    // The first case gives 59*1000/60 = 983.33, truncated to 983; the second gives 1016; the third
    // gives 3000. The last two overflow a 64-bit product.
    const Case cases[] = {
        {60, 59}, {60, 61}, {3'579'545, 3'579'545 * 3 + 1}, {10'000'000, 1ull << 62}, {1'000'000'000, ~0ull},
    };
    for (const Case& c : cases) {
        platform::DriveClock(c.frequency, c.counter);
        // The multiply is done in 128 bits, and the cast keeps only the low 32 bits, so the
        // expected tick wraps as TickCount's does.
        const auto expected = static_cast<uint32_t>(static_cast<unsigned __int128>(c.counter) * 1000 / c.frequency);
        EXPECT_EQ(platform::TickCount(), expected) << c.frequency << " " << c.counter;
    }
}

TEST_F(ClockTest, ReleasedClockRunsOnTheRealCounter) {
    platform::DriveClock(1000, 1);
    platform::ReleaseClock();
    EXPECT_FALSE(platform::IsClockDriven());
    const uint64_t frequency = platform::CounterFrequency();
    // At least 1000 counts per second, so one millisecond is resolvable.
    ASSERT_GE(frequency, 1000u);
    const uint64_t before = platform::ReadCounter();
    const uint32_t tickBefore = platform::TickCount();
    platform::SleepMilliseconds(10);
    const uint64_t after = platform::ReadCounter();
    EXPECT_GE(after - before, frequency / 100);
    // The difference is taken in 32 bits so a tick count that wraps during the sleep still gives
    // the elapsed time.
    EXPECT_GE(static_cast<uint32_t>(platform::TickCount() - tickBefore), 10u);
}

TEST_F(ClockTest, PreciseWaitLastsItsTimeOnTheRealClockAndNoneOnADrivenOne) {
    platform::ReleaseClock();
    const uint64_t frequency = platform::CounterFrequency();
    const uint64_t before = platform::ReadCounter();
    platform::WaitPrecisely(0.015);
    EXPECT_GE(platform::ReadCounter() - before, frequency * 15 / 1000);

    const uint64_t start = platform::ReadCounter();
    // Zero and negative waits return immediately.
    platform::WaitPrecisely(0.0);
    platform::WaitPrecisely(-1.0);
    platform::DriveClock(1000, 5);
    platform::WaitPrecisely(3600.0);  // returns at once: time stands still until the test moves it
    EXPECT_EQ(platform::ReadCounter(), 5u);
    platform::ReleaseClock();
    // All the waits since start together used less than one second of real counter.
    EXPECT_LT(platform::ReadCounter() - start, frequency);
}

}  // namespace
