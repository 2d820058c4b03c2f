/*
 * Checks the binary form of objects: a 4-byte marker, a 4-byte version, then the properties in
 * order as little-endian integers and length-prefixed strings. It covers round trips of every
 * property kind, refusal of a wrong marker or version, bounds on stored counts and lengths, fatal
 * exits on unknown names, and clamping of stored values to their ranges. Helpers build the
 * expected bytes by hand and read them back through StreamOver, reporting how far each read got.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "engine/core/TextHelpers.h"
#include "engine/object/ObjectFile.h"
#include "tests/engine/object/TestClasses.h"

namespace {

// Lays out the value least significant byte first, so 258 gives the bytes 02 01 00 00.
std::string Int32Bytes(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// A string is a 32-bit length followed by its characters, with no terminator: "x" is 01 00 00 00
// and then 'x'.
std::string StringBytes(const std::string& text) { return Int32Bytes(static_cast<uint32_t>(text.size())) + text; }

// The optional position is the stream offset after the read, which shows how many bytes the reader
// took even when it fails.
bool ReadBinaryFrom(CObject& object, const std::string& bytes, int32_t* position = nullptr) {
    auto stream = StreamOver(bytes);
    const bool read = object.ReadBinary(*stream);
    if (position != nullptr)
        *position = stream->Tell();
    return read;
}

TEST(ObjectBinaryTest, FormIsMarkerVersionAndEveryProperty) {
    CTestPair pair;
    pair.first = 258;
    pair.second = -1;
    // After the marker and version come CTestPair's three properties: a zero for the first, then
    // 258, then -1 as FF FF FF FF.
    const std::string expected = std::string("\x00\x00\xD8\x41", 4) + std::string("\x00\x00\x10\x42", 4) +
                                 Int32Bytes(0) + Int32Bytes(258) + Int32Bytes(0xFFFFFFFFu);
    EXPECT_EQ(WriteObjectBinary(pair), expected);

    CTestPair copy;
    ASSERT_TRUE(ReadBinaryFrom(copy, expected));
    EXPECT_EQ(copy.first, 258);
    EXPECT_EQ(copy.second, -1);
}

TEST(ObjectBinaryTest, EveryKindRoundTrips) {
    CTestDerived object;
    object.ResetProperties();
    object.speed = 9;
    object.flags = 1;
    object.position = {-5, 6};
    object.scale = {0.5f, -2.25f};
    object.yPosition = 77;
    object.fraction = 0.75f;
    object.startTime = -1234567890123;
    object.colour = 2;
    object.title.first = "Title";
    object.label = DuplicateText("label");
    object.child = new CTestDerived;
    object.child->ResetProperties();
    object.child->name = "inner";
    object.part.size = 12;
    const CClassDescriptor* d = CTestDerived::GetStaticClassDescriptor();
    // Arrays are sized through their property descriptors before their elements are set, so the
    // writer sees counts of 3, 2 and 2.
    ASSERT_TRUE(static_cast<const CValueArrayProperty*>(d->FindProperty("Values"))->Resize(&object, 3));
    object.values[1] = -9;
    ASSERT_TRUE(static_cast<const CValueArrayProperty*>(d->FindProperty("Words"))->Resize(&object, 2));
    object.words[1] = "second";
    ASSERT_TRUE(static_cast<const CObjectArrayProperty*>(d->FindProperty("Parts"))->Resize(&object, 2));
    object.parts[1].size = 44;
    *static_cast<int32_t*>(object.CreateDynamicValue(TestBonusProperty())) = 5;

    const std::string bytes = WriteObjectBinary(object);
    CTestDerived copy;
    int32_t position = 0;
    ASSERT_TRUE(ReadBinaryFrom(copy, bytes, &position));
    // The reader must consume exactly the bytes written, and comparing the text forms then checks
    // every property at once.
    EXPECT_EQ(position, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(WriteObjectText(copy), WriteObjectText(object));
    EXPECT_EQ(copy.startTime, -1234567890123);
    // After the read, title.second holds the text that was stored from title.first.
    EXPECT_EQ(copy.title.second, "Title");
}

TEST(ObjectBinaryTest, VersionAndMarkerMustMatch) {
    CTestPair pair;
    const std::string bytes = WriteObjectBinary(pair);
    CTestUnrelated other;  // a different combined version
    // CTestUnrelated expects its own combined version, so it refuses CTestPair's bytes.
    EXPECT_FALSE(ReadBinaryFrom(other, bytes));

    std::string changed = bytes;
    changed[4] = 1;  // version 36.000004
    // Byte 4 is the lowest byte of the version, and even this tiny change is refused.
    EXPECT_FALSE(ReadBinaryFrom(pair, changed));

    // The older marker carries an id: marker, id and version are consumed, then the read fails.
    const std::string old = std::string("\x00\x00\xC0\x41", 4) + Int32Bytes(99) + bytes.substr(4);
    int32_t position = 0;
    EXPECT_FALSE(ReadBinaryFrom(pair, old, &position));
    // The 12 bytes are the older marker, its id and the version.
    EXPECT_EQ(position, 12);

    // An empty stream has no marker, so the read fails.
    EXPECT_FALSE(ReadBinaryFrom(pair, ""));
}

TEST(ObjectBinaryTest, StoredCountsAndLengthsAreBounded) {
    // The first 8 bytes are the marker and version of a CTestDerived; each case supplies only the
    // dynamic-property section that follows them.
    const std::string header = WriteObjectBinary(*std::make_unique<CTestDerived>()).substr(0, 8);
    struct Case {
        const char* what;
        std::string dynamicProperties;
    };
    const Case cases[] = {
        {"extension count beyond the data", Int32Bytes(0x7FFFFFFF)},
        {"negative extension count", Int32Bytes(0xFFFFFFFFu)},
        {"extension name longer than the data", Int32Bytes(1) + Int32Bytes(5000) + "Bonus"},
        {"extension name of 1000 characters", Int32Bytes(1) + StringBytes(std::string(1000, 'B')) + Int32Bytes(1)},
        {"unknown extension", Int32Bytes(1) + StringBytes("Malus") + Int32Bytes(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTestDerived object;
        // Each malformed section must make the read return false instead of reading past the data
        // or accepting an unknown extension.
        EXPECT_FALSE(ReadBinaryFrom(object, header + c.dynamicProperties));
    }

    CTestDerived valid;
    valid.ResetProperties();
    std::string bytes = WriteObjectBinary(valid);
    // Values is the first array: its count follows the fixed part; a count beyond the data fails.
    const std::string emptyArrays = Int32Bytes(0) + Int32Bytes(0) + Int32Bytes(0);
    // A reset object ends with three zero counts, one each for Values, Words and Parts, so the
    // prefix is everything before them.
    ASSERT_EQ(bytes.substr(bytes.size() - 12), emptyArrays);
    const std::string prefix = bytes.substr(0, bytes.size() - 12);
    CTestDerived object;
    EXPECT_FALSE(ReadBinaryFrom(object, prefix + Int32Bytes(0x40000000u) + Int32Bytes(0) + Int32Bytes(0)));
    // The failed read leaves Values empty rather than partly sized.
    EXPECT_EQ(object.valueCount, 0u);
    // Words claims 2 entries, but the second length, 70000, runs past the end of the data.
    EXPECT_FALSE(ReadBinaryFrom(object, prefix + Int32Bytes(0) + Int32Bytes(2) + StringBytes("x") + Int32Bytes(70000)));
    // Parts claims 0x10000000 entries with no data behind them.
    EXPECT_FALSE(ReadBinaryFrom(object, prefix + Int32Bytes(0) + Int32Bytes(0) + Int32Bytes(0x10000000u)));
    // Well-formed counts read back correctly: one value 8, one word "x" and no parts.
    EXPECT_TRUE(ReadBinaryFrom(
        object, prefix + Int32Bytes(1) + Int32Bytes(8) + Int32Bytes(1) + StringBytes("x") + Int32Bytes(0)));
    EXPECT_EQ(object.values[0], 8);
    EXPECT_EQ(object.words[0], "x");
}

TEST(ObjectBinaryDeathTest, UnknownNamesInBinaryDataAreFatal) {
    CTestDerived object;
    object.ResetProperties();
    std::string bytes = WriteObjectBinary(object);
    const std::string green = StringBytes("Green");
    const size_t at = bytes.find(green);
    ASSERT_NE(at, std::string::npos);
    // Putting "Purple" in place of the stored name "Green" leaves a name the reader cannot find,
    // and it exits with code 255 and an error quoting the name.
    const std::string purple = bytes.substr(0, at) + StringBytes("Purple") + bytes.substr(at + green.size());
    EXPECT_EXIT((void)ReadBinaryFrom(object, purple), ::testing::ExitedWithCode(255),
                "Fatal Not Found Error: .*\"Purple\"");

    const std::string noChild = StringBytes("") + std::string("\x00\x00\xD8\x41", 4);
    const size_t child = bytes.find(noChild);
    ASSERT_NE(child, std::string::npos);
    // Only the 4-byte empty length is replaced, so the marker that followed it stays behind
    // "CNowhere"; that unknown class name ends the process with the same message as creating an
    // unknown class.
    const std::string unknown = bytes.substr(0, child) + StringBytes("CNowhere") + bytes.substr(child + 4);
    EXPECT_EXIT((void)ReadBinaryFrom(object, unknown), ::testing::ExitedWithCode(255), "FATAL ERROR!");
}

}  // namespace

TEST(ObjectBinaryTest, StoredValuesAreHeldInTheirRangesAsTextIs) {
    CTestDerived object;
    object.ResetProperties();
    // Values outside their ranges are clamped on the binary read: speed 99 becomes 10, the flag 7
    // becomes 1 and fraction 7.5 becomes 1.0, while yPosition at the range's own maximum is kept.
    object.speed = 99;               // range 0 to 10
    object.enabled = 7;              // a flag
    object.fraction = 7.5f;          // range 0 to 1
    object.yPosition = 0xFFFFFFFFu;  // the listed "Center", the range's own maximum
    const std::string bytes = WriteObjectBinary(object);

    CTestDerived copy;
    ASSERT_TRUE(ReadBinaryFrom(copy, bytes));
    EXPECT_EQ(copy.speed, 10);
    EXPECT_EQ(copy.enabled, 1);
    EXPECT_EQ(copy.fraction, 1.0f);
    EXPECT_EQ(copy.yPosition, 0xFFFFFFFFu);

    // The text form reads the same values from what the writer made of the originals.
    CTestDerived fromText;
    auto text = StreamOver(WriteObjectText(object));
    ASSERT_TRUE(fromText.ReadText(*text));
    // Reading the text form gives the same clamped values, so both paths apply the same limits.
    EXPECT_EQ(fromText.speed, copy.speed);
    EXPECT_EQ(fromText.enabled, copy.enabled);
    EXPECT_EQ(fromText.fraction, copy.fraction);

    // A NaN fraction read from binary ends up as 0.0, not as NaN and not as the 1.0 already in
    // copy.
    object.fraction = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(ReadBinaryFrom(copy, WriteObjectBinary(object)));
    EXPECT_EQ(copy.fraction, 0.0f);
}
