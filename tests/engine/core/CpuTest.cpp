/*
 * Checks how a processor signature becomes a class number and that live detection agrees with it.
 * The signature packs stepping, model and family in four-bit fields from bit 0 upward, with two
 * type bits above them. The class is read from the family and model fields only.
 */
#include "engine/core/Cpu.h"

#include <gtest/gtest.h>

TEST(CpuTest, ClassFromSignature) {
    struct Case {
        uint32_t family;
        uint32_t model;
        int cpuClass;
    };
    // Families 1 to 5 give class 1, and families 6 and 15 choose by model. Every other family, 0
    // included, gives 6.
    const Case cases[] = {
        {1, 0, 1},  {3, 9, 1},  {4, 8, 1},   {5, 2, 1}, {5, 15, 1}, {6, 1, 2},  {6, 3, 3},
        {6, 5, 4},  {6, 7, 5},  {6, 0, 6},   {6, 8, 6}, {6, 15, 6}, {15, 0, 8}, {15, 2, 9},
        {15, 1, 7}, {15, 3, 7}, {15, 15, 7}, {0, 0, 6}, {7, 1, 6},  {10, 2, 6}, {14, 5, 6},
    };
    for (const Case& c : cases) {
        for (uint32_t stepping : {0u, 9u}) {
            for (uint32_t type : {0u, 2u}) {
                const uint32_t signature = (type << 12) | (c.family << 8) | (c.model << 4) | stepping;
                EXPECT_EQ(CpuClassFromSignature(signature), c.cpuClass)
                    << "family " << c.family << " model " << c.model;
            }
        }
    }
}

TEST(CpuTest, SignatureIsMaskedAndCached) {
    const uint32_t signature = GetCpuSignature();
    // Only the low 14 bits may be set: the stepping, model, family and type fields laid out as
    // above.
    EXPECT_EQ(signature & ~0x3FFFu, 0u);
    EXPECT_EQ(GetCpuSignature(), signature);
    EXPECT_EQ(GetCpuClass(), CpuClassFromSignature(signature));
    EXPECT_GE(GetCpuClass(), 1);
    EXPECT_LE(GetCpuClass(), 9);
}

TEST(CpuTest, ForcingPlainRoutinesTurnsTheFlagOff) {
    const bool detected = CpuHasMMX();
#if defined(__x86_64__)
    EXPECT_TRUE(detected) << "every x86-64 processor has the packed-integer instructions";
#endif
    // Forcing plain routines hides the packed-integer flag until the setting is cleared again.
    SetForcePlainRoutines(true);
    EXPECT_FALSE(CpuHasMMX());
    SetForcePlainRoutines(false);
    EXPECT_EQ(CpuHasMMX(), detected);
}
