// Number kinds stored in their display units: degrees for radians, one-based indexes, and floats
// that refuse non-finite values.
#include "engine/object/ConvertedProperties.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"

namespace {

// Renders a stored value as display text through the property's ToText, so the checks compare what
// a user would see.
std::string TextOf(const CPropertyDescriptor& property, const void* storage) {
    CString text;
    property.ToText(storage, &text);
    return text.GetText();
}

TEST(ConvertedPropertiesTest, DegreesAreWrittenAndReadWithTheGameFactor) {
    // The default 6.2831855 radians displays as "360", and text degrees are stored as radians, so
    // "90" becomes 1.5707964; with 0.0f in both of the last float arguments, "-180" stays
    // negative.
    const CConvertedFloatProperty angle("Angle", "Deg", StorageField<float>(), 0, 6.2831855f, 0.0f, 0.0f,
                                        &GameDegreesUnitConverter());
    float value = 0.0f;
    angle.SetDefault(&value);
    EXPECT_EQ(TextOf(angle, &value), "360");
    const struct {
        const char* text;
        float stored;
    } cases[] = {{"90", 1.5707964f}, {"359", 6.2657323f}, {"0", 0.0f}, {"-180", -3.1415927f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(angle.FromText(&value, c.text, nullptr));
        EXPECT_EQ(value, c.stored) << c.text;
    }
    // Text that is not a finite float, including "1e39", which is beyond the float range, still
    // reports success but leaves the value as it was.
    for (const char* bad : {"nan", "inf", "-inf", "1e39"}) {
        value = 1.0f;
        ASSERT_TRUE(angle.FromText(&value, bad, nullptr));
        EXPECT_EQ(value, 1.0f) << bad;
    }
}

TEST(ConvertedPropertiesTest, FloatsKeepTheirRangeAndRefuseNonFiniteBinary) {
    const CConvertedFloatProperty speed("Speed", "", StorageField<float>(), 0, 20.0f, 0.0f, 1000000.0f, nullptr);
    float value = 0.0f;
    // Text outside 0 to 1000000 is clamped: "-4" stores 0 and "2e9" stores 1000000.
    ASSERT_TRUE(speed.FromText(&value, "-4", nullptr));
    EXPECT_EQ(value, 0.0f);
    ASSERT_TRUE(speed.FromText(&value, "2e9", nullptr));
    EXPECT_EQ(value, 1000000.0f);
    ASSERT_TRUE(speed.FromText(&value, "12.5", nullptr));
    EXPECT_EQ(TextOf(speed, &value), "12.5");

    // The stream lives in memory and is rewound with Seek(0) before the two 32-bit values are read
    // back.
    CFileStream stream;
    (void)stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    stream.WriteInt32(std::bit_cast<int32_t>(std::numeric_limits<float>::quiet_NaN()));
    stream.WriteInt32(std::bit_cast<int32_t>(7.0f));
    stream.Seek(0);
    // A NaN read from binary is refused without failing the read, so the earlier 12.5 remains; the
    // finite 7 after it is taken.
    ASSERT_TRUE(speed.ReadBinary(&value, stream));
    EXPECT_EQ(value, 12.5f);
    ASSERT_TRUE(speed.ReadBinary(&value, stream));
    EXPECT_EQ(value, 7.0f);
}

TEST(ConvertedPropertiesTest, OneBasedNumbersClampBelowTheFirst) {
    const CConvertedUIntProperty round("Round Number", StorageField<uint32_t>(), 0, 0, 0, 500,
                                       &OneBasedUnitConverter());
    uint32_t value = 9;
    round.SetDefault(&value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(TextOf(round, &value), "1");
    const struct {
        const char* text;
        uint32_t stored;
    } cases[] = {{"1", 0},     {"6", 5},      {"0", 0},           {"-7", 0},
                 {"501", 500}, {"9999", 500}, {"-2147483648", 0}, {"2147483647", 500}};
    for (const auto& c : cases) {
        ASSERT_TRUE(round.FromText(&value, c.text, nullptr));
        EXPECT_EQ(value, c.stored) << c.text;
    }
    value = 5;
    EXPECT_EQ(TextOf(round, &value), "6");
}

}  // namespace
