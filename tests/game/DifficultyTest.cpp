/*
 * Checks how stored difficulty numbers, Difficulty values and their names map onto each other.
 * Stored 0 to 3 read as Easy, Normal, Hard and Insane, and any larger number reads as Normal.
 * Names must match exactly, and unknown or null text also falls back to Normal.
 */
#include "game/Difficulty.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(DifficultyTest, StoredNumbersReadAsTheirDifficultyAndAnyOtherAsNormal) {
    const struct {
        uint32_t stored;
        Difficulty read;
        const char* name;
    } cases[] = {
        {0, Difficulty::Easy, "Easy"},
        {1, Difficulty::Normal, "Normal"},
        {2, Difficulty::Hard, "Hard"},
        {3, Difficulty::Insane, "Insane"},
        {4, Difficulty::Normal, "Normal"},
        {7, Difficulty::Normal, "Normal"},
        {UINT32_MAX, Difficulty::Normal, "Normal"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DifficultyFromStored(c.stored), c.read) << c.stored;
        EXPECT_STREQ(GetDifficultyName(DifficultyFromStored(c.stored)), c.name) << c.stored;
    }
    // The round trip is checked only below kDifficultyCount, because larger stored numbers
    // collapse to Normal and cannot come back as themselves.
    for (uint32_t stored = 0; stored < kDifficultyCount; ++stored) {
        EXPECT_EQ(StoredDifficulty(DifficultyFromStored(stored)), stored);
    }
}

TEST(DifficultyTest, NamesReadBackAndOtherTextsAsNormal) {
    EXPECT_EQ(DifficultyFromName("Easy"), Difficulty::Easy);
    EXPECT_EQ(DifficultyFromName("Insane"), Difficulty::Insane);
    // Matching is case-sensitive, so lowercase text is not recognized and takes the Normal
    // fallback.
    EXPECT_EQ(DifficultyFromName("easy"), Difficulty::Normal);
    EXPECT_EQ(DifficultyFromName("Nightmare"), Difficulty::Normal);
    // A null pointer is accepted and treated like unknown text.
    EXPECT_EQ(DifficultyFromName(nullptr), Difficulty::Normal);
}
