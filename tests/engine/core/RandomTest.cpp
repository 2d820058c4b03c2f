/*
 * Pins the behaviour of the engine's random generators. CRandom is checked against reference
 * draws, along with reseeding, seeding from the tick count, and its Int, Range and Float scalings.
 * The two program-wide generators are checked next, then CRuntimeRandom against the C run-time
 * sequence. Draw collects raw Next values so that whole sequences can be compared. Several tests
 * run a raw and a scaled generator from one seed side by side, so each scaled result is checked
 * against its formula applied to the exact raw draw it consumed.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "platform/Clock.h"

namespace {

// Takes count raw values in order, which also moves the generator's draw counter forward by count.
std::vector<uint32_t> Draw(CRandom& generator, int count) {
    std::vector<uint32_t> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(generator.Next());
    }
    return values;
}

// Reference values worked out independently of this code. Draw 147 is the first after the tap
// wraps from word 249 to word 0, draw 250 the first after the position wraps.
struct KnownDraw {
    // Seed passed to the constructor before drawing.
    uint32_t seed;
    // Zero-based index of the checked draw; the test takes draw + 1 values and compares the last
    // one.
    int draw;
    uint32_t value;
};

// Rows cluster on both sides of each wrap point, so an error in either wrap shows at that exact
// draw. Seeds 0 and all-ones cover the two ends of the seed range.
const KnownDraw kKnownDraws[] = {
    {12345, 0, 0x379b2804},
    {12345, 1, 0x2ca56ef7},
    {12345, 4, 0xcdb9bf0f},
    {12345, 146, 0x9644f65a},
    {12345, 147, 0x01a04df2},
    {12345, 148, 0x59286e8e},
    {12345, 249, 0x0c047eb9},
    {12345, 250, 0xa0f6ddf9},
    {12345, 251, 0xce7dfda1},
    {0xFFFFFFFF, 0, 0x46d738e7},
    {0xFFFFFFFF, 1, 0x9aeffd55},
    {0xFFFFFFFF, 147, 0x2e49d747},
    {0xFFFFFFFF, 250, 0xf75dfe7d},
    {1, 0, 0x2ea21c16},
    {1, 2, 0x6cee88ca},
    {0, 0, 0x2ca56ef7},
    {0, 3, 0x4db9bf0f},
};

}  // namespace

TEST(RandomTest, SequenceForFixedSeedMatchesReference) {
    for (const KnownDraw& known : kKnownDraws) {
        CRandom generator(known.seed);
        const std::vector<uint32_t> values = Draw(generator, known.draw + 1);
        EXPECT_EQ(values.back(), known.value) << "seed " << known.seed << " draw " << known.draw;
        // The counter counts every Next since the last seeding, here draw + 1.
        EXPECT_EQ(generator.GetDraws(), static_cast<uint32_t>(known.draw + 1));
        EXPECT_EQ(generator.GetSeed(), known.seed);
    }
}

TEST(RandomTest, ReseedingStartsTheSequenceOver) {
    CRandom generator(777);
    const std::vector<uint32_t> first = Draw(generator, 600);
    // Seed resets both the state and the draw counter. The 600 draws pass both wrap points, so the
    // state after wrapping must be rebuilt as well.
    generator.Seed(777);
    EXPECT_EQ(generator.GetDraws(), 0u);
    EXPECT_EQ(Draw(generator, 600), first);
}

TEST(RandomTest, IndependentGeneratorsDoNotDisturbEachOther) {
    CRandom alone(4242);
    const std::vector<uint32_t> expected = Draw(alone, 500);

    CRandom first(4242);
    CRandom second(4242);
    std::vector<uint32_t> interleaved;
    for (int i = 0; i < 500; ++i) {
        interleaved.push_back(first.Next());
        // The second generator draws twice per round and runs ahead, yet the first still yields
        // the solo sequence, so the two share no state.
        second.Next();
        second.Next();
    }
    EXPECT_EQ(interleaved, expected);
    EXPECT_EQ(second.GetDraws(), 1000u);
}

TEST(RandomTest, GeneratorsSeededInTheSameTickMatch) {
    // The clock is held at one tick so both default constructors read the same seed; ReleaseClock
    // lets it run again before the checks.
    platform::DriveClock(1000, 987654);
    CRandom a;
    CRandom b;
    platform::ReleaseClock();
    EXPECT_EQ(a.GetSeed(), b.GetSeed());
    EXPECT_EQ(Draw(a, 300), Draw(b, 300));
}

TEST(RandomTest, DefaultSeedIsTheTickCount) {
    const uint32_t before = platform::TickCount();
    CRandom generator;
    const uint32_t after = platform::TickCount();
    // Unsigned subtraction keeps this valid even if the tick count wraps between reads: the seed
    // must lie in [before, after].
    EXPECT_LE(generator.GetSeed() - before, after - before);
}

TEST(RandomTest, IntOfZeroDrawsNothing) {
    CRandom generator(5);
    // Int(0) returns 0 without consuming a draw, so the next raw value must still match a fresh
    // twin's first.
    EXPECT_EQ(generator.Int(0), 0u);
    EXPECT_EQ(generator.GetDraws(), 0u);
    CRandom twin(5);
    EXPECT_EQ(generator.Next(), twin.Next());
}

TEST(RandomTest, IntScalesTheRawNumber) {
    CRandom generator(12345);
    const std::vector<uint32_t> expected = {2, 1, 5, 7, 8, 9, 4, 3, 3, 7};
    for (uint32_t value : expected) {
        EXPECT_EQ(generator.Int(10), value);
    }
    const uint32_t bounds[] = {1, 2, 3, 7, 1000, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t n : bounds) {
        CRandom raw(99);
        CRandom scaled(99);
        for (int i = 0; i < 400; ++i) {
            const uint32_t r = raw.Next();
            const uint32_t value = scaled.Int(n);
            ASSERT_LT(value, n);
            // Int(n) is the high 32 bits of n × r, which lies in [0, n) for every n ≥ 1. For
            // example, r = 0x80000000 with n = 10 gives 5.
            ASSERT_EQ(value, static_cast<uint32_t>((static_cast<uint64_t>(n) * r) >> 32));
        }
    }
}

TEST(RandomTest, RangeStaysWithinBothEnds) {
    CRandom generator(12345);
    const std::vector<int> expected = {-3, -4, 1, 3, 3, 5, 0, -2, -2, 2};
    for (int value : expected) {
        // Both ends are included, so -5..5 spans 11 values.
        EXPECT_EQ(generator.Range(-5, 5), value);
    }

    struct Case {
        int a;
        int b;
    };
    // The cases cover a single value, ranges at each end of int, and spans like INT_MIN..0 and
    // -1..INT_MAX where b - a overflows int.
    const Case cases[] = {{5, 5},       {-3, 3},      {0, 1}, {0, 480}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MIN + 2},
                          {INT_MIN, 0}, {-1, INT_MAX}};
    for (const Case& c : cases) {
        CRandom bounded(31337);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int value = bounded.Range(c.a, c.b);
            ASSERT_GE(value, c.a);
            ASSERT_LE(value, c.b);
            seen.insert(value);
        }
        EXPECT_EQ(bounded.GetDraws(), 2000u) << "a range of one value still draws";
        // For spans under 8, the 2000 draws should hit every value; the span is computed in 64
        // bits so the wide cases do not overflow.
        if (static_cast<int64_t>(c.b) - c.a < 8) {
            EXPECT_EQ(seen.size(), static_cast<size_t>(static_cast<int64_t>(c.b) - c.a + 1)) << c.a << ".." << c.b;
        }
    }
}

TEST(RandomTest, FullRangeAddsTheRawNumber) {
    CRandom raw(8);
    CRandom full(8);
    for (int i = 0; i < 300; ++i) {
        const uint32_t r = raw.Next();
        // Over the full int range each raw value is offset by 0x80000000 and taken as int, so r =
        // 0 gives INT_MIN.
        EXPECT_EQ(full.Range(INT_MIN, INT_MAX), static_cast<int>(0x80000000u + r));
    }
}

TEST(RandomTest, FloatIsHalfOpen) {
    struct Case {
        float a;
        float b;
        bool spreads;  // false where rounding leaves a as the only float below b
    };
    const Case cases[] = {{0.0f, 1.0f, true},
                          {-160.0f, -30.0f, true},
                          {40.0f, 480.0f, true},
                          {-0.2617994f, 0.2617994f, true},
                          {1e-30f, 2e-30f, true},
                          {1.0f, std::nextafter(1.0f, 2.0f), false},
                          {-1.0f, std::nextafter(-1.0f, 0.0f), false}};
    for (const Case& c : cases) {
        CRandom generator(2024);
        float low = c.b;
        float high = c.a;
        for (int i = 0; i < 5000; ++i) {
            const float value = generator.Float(c.a, c.b);
            ASSERT_GE(value, c.a);
            ASSERT_LT(value, c.b);
            low = std::min(low, value);
            high = std::max(high, value);
        }
        if (c.spreads) {
            // The lowest and highest draws must each come within 1% of their end of the interval.
            EXPECT_LT(low - c.a, (c.b - c.a) * 0.01f);
            EXPECT_GT(high - c.a, (c.b - c.a) * 0.99f);
        } else {
            EXPECT_EQ(low, c.a);
            EXPECT_EQ(high, c.a);
        }
    }
}

TEST(RandomTest, FloatFollowsTheRawNumber) {
    CRandom raw(77);
    CRandom scaled(77);
    for (int i = 0; i < 300; ++i) {
        // Multiplying by 0x1p-32 turns the raw draw into a fraction in [0, 1); the expected value
        // is computed in double and rounded once to float.
        const double fraction = raw.Next() * 0x1p-32;
        EXPECT_FLOAT_EQ(scaled.Float(-100.0f, 740.0f), static_cast<float>(-100.0 + 840.0 * fraction));
    }
    CRandom empty(3);
    // An empty interval returns its single end but still consumes one draw.
    EXPECT_EQ(empty.Float(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(empty.GetDraws(), 1u);
}

TEST(RandomTest, ProgramGeneratorsAreSeparate) {
    CRandom& gameplay = GameplayRandom();
    CRandom& shell = ShellRandom();
    // The two accessors give distinct objects, and each one returns the same object on every call.
    EXPECT_NE(&gameplay, &shell);
    EXPECT_EQ(&gameplay, &GameplayRandom());

    gameplay.Seed(10);
    shell.Seed(10);
    CRandom reference(10);
    for (int i = 0; i < 50; ++i) {
        // Drawing only from shell must leave gameplay on the reference sequence for seed 10.
        shell.Next();
    }
    EXPECT_EQ(Draw(gameplay, 100), Draw(reference, 100));
    EXPECT_EQ(shell.GetDraws(), 50u);
}

TEST(RandomTest, RuntimeGeneratorMatchesTheCRunTimeSequence) {
    struct Case {
        uint32_t seed;
        std::vector<int> values;
    };
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {34695, {15033, 23839, 11947, 16003, 13686}},
    };
    for (const Case& c : cases) {
        CRuntimeRandom generator(c.seed);
        for (int value : c.values) {
            EXPECT_EQ(generator.Next(), value) << "seed " << c.seed;
        }
    }

    CRuntimeRandom fresh;
    EXPECT_EQ(fresh.Next(), 41) << "an unseeded generator starts from seed 1";

    // RuntimeRandom hands out one shared generator, so seeding it through one call sets what the
    // next call draws.
    RuntimeRandom().Seed(34695);
    EXPECT_EQ(RuntimeRandom().Next(), 15033);
    for (int i = 0; i < 10000; ++i) {
        const int value = RuntimeRandom().Next();
        ASSERT_GE(value, 0);
        // Every value stays within [0, kMax].
        ASSERT_LE(value, CRuntimeRandom::kMax);
    }
}
