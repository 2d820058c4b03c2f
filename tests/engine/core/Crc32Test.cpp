/*
 * Checks the CRC-32 helpers against the standard check values. A running value started at
 * kCrc32Start, updated piece by piece (an empty piece included) and then finished must match the
 * one-shot result.
 */
#include "engine/core/Crc32.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Crc32Test, StandardCheckValues) {
    EXPECT_EQ(Crc32Of("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32Of("", 0), 0u);
    EXPECT_EQ(Crc32Of("a", 1), 0xE8B7BE43u);
    const char* fox = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(Crc32Of(fox, std::strlen(fox)), 0x414FA339u);
}

TEST(Crc32Test, RunningValueOverPiecesEqualsTheWhole) {
    uint32_t crc = kCrc32Start;
    crc = Crc32Update(crc, "1234", 4);
    crc = Crc32Update(crc, "", 0);
    crc = Crc32Update(crc, "56789", 5);
    EXPECT_EQ(Crc32Finish(crc), 0xCBF43926u);
}
