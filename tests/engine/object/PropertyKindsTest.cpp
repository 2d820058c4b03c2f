/*
 * Checks how property descriptors turn text into stored values and back. It covers clamping, named
 * values, bit flags, setters, group names, unit converters, array resizing, owned extension
 * objects and arrays whose elements are named by a list. The helpers look properties up on
 * CTestDerived's class descriptor, so each case uses that class's registered properties. Most
 * tests build their own objects or standalone descriptors and share no state. The one order rule
 * is that BuildFastMathTables must run before the square-root converter is used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/FastMath.h"
#include "engine/core/FileBuf.h"
#include "engine/object/ArrayProperties.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/ScalarProperties.h"
#include "engine/object/StringProperties.h"
#include "tests/engine/object/TestClasses.h"

namespace {

// A missing property throws a runtime_error carrying the name. A misspelled name then fails the
// test with that name instead of dereferencing null.
const CPropertyDescriptor& Property(const char* name) {
    const CPropertyDescriptor* property = CTestDerived::GetStaticClassDescriptor()->FindProperty(name);
    if (property == nullptr) {
        throw std::runtime_error(name);
    }
    return *property;
}

// Copies the CString into a std::string so EXPECT_EQ compares text rather than pointers.
std::string TextOf(const CObject& object, const char* name) {
    CString text;
    Property(name).ToText(&object, &text);
    return text.GetText();
}

// Each case writes its input through FromText and then reads it back with ToText; `shown` is what
// the property keeps. Speed clamps -5 to 0, 99 to 10 and non-numeric text to 0. Enabled turns any
// non-zero number into 1. Colour matches names without regard to case and shows their listed
// spelling.
TEST(PropertyKindsTest, ScalarAndNamedValueTextRules) {
    struct Case {
        const char* property;
        const char* input;
        const char* shown;
    };
    const Case cases[] = {
        {"Speed", "-5", "0"},
        {"Speed", "99", "10"},
        {"Speed", "7", "7"},
        {"Speed", "seven", "0"},
        {"Edge", "99999", "99999"},
        {"Edge", "-3", "-3"},
        {"Enabled", "7", "1"},
        {"Enabled", "0", "0"},
        {"Position", "7,-8", "7,-8"},
        {"Position", "9", "3,4"},
        {"Scale", "1.5,2", "1.500000,2.000000"},
        {"Y Position", "Center", "Center"},
        {"Y Position", "-1", "Center"},
        {"Y Position", "4294967294", "4294967294"},
        {"Y Position", "12", "12"},
        {"Fraction", "Half", "Half"},
        {"Fraction", "2", "1"},
        {"Fraction", "0.125", "0.125"},
        {"Fraction", "-1", "0"},
        {"Start Time", "-12345678901", "-12345678901"},
        {"Colour", "blue", "Blue"},
        {"Colour", "RED", "Red"},
        {"Title", " spaced ", " spaced "},
        {"Label", "tag", "tag"},
        {"Name", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + "=" + c.input);
        // A fresh object reset to defaults for every case keeps each result independent of earlier
        // cases. That is why Position given the lone "9" shows its default 3,4.
        CTestDerived object;
        object.ResetProperties();
        // With a null stream the property reads only the given text.
        Property(c.property).FromText(&object, c.input, nullptr);
        EXPECT_EQ(TextOf(object, c.property), c.shown);
    }
}

// 5 is bits 4 and 1. Solid's mask is 4, so writing "0" to Solid clears only that bit and leaves 1.
// The defaults set Solid and clear Hidden, so a reset leaves exactly 4.
TEST(PropertyKindsTest, BitFlagsShareTheirField) {
    CTestDerived object;
    object.flags = 5;
    EXPECT_EQ(TextOf(object, "Solid"), "1");
    EXPECT_EQ(TextOf(object, "Hidden"), "1");
    Property("Solid").FromText(&object, "0", nullptr);
    EXPECT_EQ(object.flags, 1u);
    object.ResetProperties();
    EXPECT_EQ(object.flags, 4u);
    EXPECT_EQ(Property("Solid").GetBitMask(), 4u);
    EXPECT_FALSE(Property("Solid").CanBeArrayElement());
}

TEST(PropertyKindsTest, UnsignedWithoutUnitsOrNamesKeepsAllBits) {
    uint32_t value = 0;
    // Judging by the setter test, the arguments after the field are default, setter, min and max.
    // A min and max of 0 and 0 give no range, so "-1" wraps to every bit set.
    const CUIntProperty plain("Plain", StorageField<uint32_t>(), 0, 0, nullptr, 0, 0);
    plain.FromText(&value, "-1", nullptr);
    EXPECT_EQ(value, 4294967295u);
    CString text;
    plain.ToText(&value, &text);
    EXPECT_EQ(text, "4294967295");
    EXPECT_EQ(plain.GetMax(), 4294967295u);
    // With units the largest value is one below the full range. Parsing "-1" clamps to 4294967294
    // rather than wrapping.
    const CUIntPropertyWithUnits withUnits("Y", "Pixels", StorageField<uint32_t>(), 0, 0, nullptr, 0, 0);
    EXPECT_EQ(withUnits.GetMax(), 4294967294u);
    withUnits.FromText(&value, "-1", nullptr);
    EXPECT_EQ(value, 4294967294u);  // no name lists 4294967295 here: clamped
}

TEST(PropertyKindsTest, FloatNamesApplyOnlyWithARange) {
    float value = 0.0f;
    // Range 0 to 1. Names are not matched against the text here, so "Half" goes through atof, as
    // the existing comment explains.
    CFloatProperty ranged("Ranged", StorageField<float>(), 0, 0.0f, nullptr, 0.0f, 1.0f, 0.1f);
    ranged.AddValueName(0.5f, "Half");
    ranged.AddValueName(0.0f, "None");
    ranged.FromText(&value, "Half", nullptr);
    EXPECT_EQ(value, 0.0f);  // atof("Half") is 0, a listed value

    // Min and max both 0 mean no range, so 1e6 is stored unclamped.
    CFloatProperty open("Open", StorageField<float>(), 0, 0.0f, nullptr, 0.0f, 0.0f, 0.1f);
    open.AddValueName(0.5f, "Half");
    open.FromText(&value, "Half", nullptr);
    EXPECT_EQ(value, 0.0f);
    open.FromText(&value, "1e6", nullptr);
    EXPECT_EQ(value, 1e6f);

    // Clones keep their own copy of the names.
    std::unique_ptr<CPropertyDescriptor> clone(open.Clone());
    // The name is added after cloning, so the clone should still hold only "Half".
    open.AddValueName(2.0f, "Two");
    EXPECT_EQ(static_cast<CFloatProperty&>(*clone).GetValueNames()->GetCount(), 1);
}

TEST(PropertyKindsTest, SettersReplaceTheStore) {
    struct Holder {
        int32_t value = 0;
        int32_t seen = 0;
    };
    // The field sits at the start of Holder, which is `value`, and the setter writes `seen`.
    // Default 4, range 0 to 10.
    const CIntProperty property(
        "Held", StorageField<int32_t>(), 0, 4, [](void* object, int32_t v) { static_cast<Holder*>(object)->seen = v; },
        0, 10);
    Holder holder;
    // 12 is clamped to 10 and handed to the setter, which stands in for the store, so `value`
    // stays 0.
    property.FromText(&holder, "12", nullptr);
    EXPECT_EQ(holder.seen, 10);
    EXPECT_EQ(holder.value, 0);
    property.SetDefault(&holder);
    EXPECT_EQ(holder.value, 4);  // defaults bypass the setter
    property.SetFromDisplayText(&holder, "99");
    EXPECT_EQ(holder.seen, 99);  // display text is not range-checked
}

TEST(PropertyKindsTest, NamesSplitIntoGroupAndName) {
    // The text before the first '/' is the group. "A/B/C" gives group "A" and name "B/C".
    const CIntProperty grouped("Movement/Speed", StorageField<int32_t>(), 0, 0, nullptr, 0, 0);
    EXPECT_EQ(grouped.GetGroup(), "Movement");
    EXPECT_EQ(grouped.GetName(), "Speed");
    const CIntProperty twice("A/B/C", StorageField<int32_t>(), 0, 0, nullptr, 0, 0);
    EXPECT_EQ(twice.GetGroup(), "A");
    EXPECT_EQ(twice.GetName(), "B/C");
}

TEST(PropertyKindsTest, UnitConverters) {
    // Degrees: pi radians show as 180, and 90 becomes pi/2 as a float. Percent multiplies by 100,
    // thousandths divide by 1000, and one-based adds or subtracts 1.
    EXPECT_EQ(DegreesUnitConverter().ToDisplay(3.1415927f), 180.0f);
    EXPECT_EQ(DegreesUnitConverter().ToValue(90.0f), 1.5707964f);
    EXPECT_EQ(PercentUnitConverter().ToDisplay(0.25f), 25.0f);
    EXPECT_EQ(ThousandthsUnitConverter().ToValue(1500.0f), 1.5f);
    EXPECT_EQ(OneBasedUnitConverter().ToDisplay(0), 1);
    EXPECT_EQ(OneBasedUnitConverter().ToValue(1), 0);
    EXPECT_EQ(ReciprocalUnitConverter().ToDisplay(4.0f), 0.25f);
    EXPECT_EQ(SquareUnitConverter().ToDisplay(3.0f), 9.0f);
    // The square-root display reads the fast-math tables, hence the build first and the 0.02
    // tolerance. Its ToValue squares exactly.
    BuildFastMathTables();
    EXPECT_NEAR(SquareRootUnitConverter().ToDisplay(9.0f), 3.0f, 0.02f);
    EXPECT_EQ(SquareRootUnitConverter().ToValue(3.0f), 9.0f);
}

TEST(PropertyKindsTest, ValueArrayCapacityRules) {
    CTestDerived object;
    const auto& values = static_cast<const CValueArrayProperty&>(Property("Values"));
    // From empty, a count of 1 gets a capacity of 2 and a count of 100 gets 200. Shrinking to 12
    // keeps the 200-slot block, while shrinking from 100 to 10 reallocates to exactly 10.
    ASSERT_TRUE(values.Resize(&object, 1));
    EXPECT_EQ(object.valueCapacity, 2u);
    EXPECT_EQ(object.values[0], 7);  // inserted elements get their default
    ASSERT_TRUE(values.Resize(&object, 100));
    EXPECT_EQ(object.valueCapacity, 200u);
    ASSERT_TRUE(values.Resize(&object, 12));
    EXPECT_EQ(object.valueCapacity, 200u);
    ASSERT_TRUE(values.Resize(&object, 100));
    ASSERT_TRUE(values.Resize(&object, 10));
    EXPECT_EQ(object.valueCapacity, 10u);

    for (uint32_t i = 0; i < 10; ++i) {
        object.values[i] = static_cast<int32_t>(i);
    }
    // Growing from 10 to 12 at index 2 inserts two default 7s and shifts the old 2 up to index 4.
    // The block becomes 0,1,7,7,2,...
    ASSERT_TRUE(values.Resize(&object, 12, 2));
    EXPECT_EQ(object.values[1], 1);
    EXPECT_EQ(object.values[2], 7);
    EXPECT_EQ(object.values[3], 7);
    EXPECT_EQ(object.values[4], 2);
    // Shrinking from 12 to 9 at index 0 removes the first three elements 0,1,7. That leaves
    // 7,2,3,...
    ASSERT_TRUE(values.Resize(&object, 9, 0));
    EXPECT_EQ(object.values[0], 7);
    EXPECT_EQ(object.values[1], 2);
    // The failed resize must leave the count at 9.
    EXPECT_FALSE(values.Resize(&object, 0x40000000u));  // beyond the allowed block
    EXPECT_EQ(object.valueCount, 9u);
}

TEST(PropertyKindsTest, StringArraysMoveTheirElements) {
    CTestDerived object;
    const auto& words = static_cast<const CValueArrayProperty&>(Property("Words"));
    ASSERT_TRUE(words.Resize(&object, 3));
    object.words[0] = "zero";
    object.words[1] = "one";
    object.words[2] = "two";
    // Growing from 3 to 5 at index 1 inserts two empty strings and moves "one" and "two" to 3 and
    // 4. Shrinking to 2 at index 1 then removes indexes 1 to 3 and leaves zero,two.
    ASSERT_TRUE(words.Resize(&object, 5, 1));
    EXPECT_EQ(object.words[0], "zero");
    EXPECT_TRUE(object.words[1].IsEmpty());
    EXPECT_EQ(object.words[3], "one");
    EXPECT_EQ(object.words[4], "two");
    ASSERT_TRUE(words.Resize(&object, 2, 1));
    EXPECT_EQ(object.words[1], "two");
}

TEST(PropertyKindsTest, ObjectArraysResizeByCopyingProperties) {
    CTestDerived object;
    const auto& parts = static_cast<const CObjectArrayProperty&>(Property("Parts"));
    // New parts take the default size 3. Inserting at 0 gives 3,10,11, and shrinking to 1 at index
    // 0 drops the first two and leaves 11.
    ASSERT_TRUE(parts.Resize(&object, 2));
    EXPECT_EQ(object.parts[1].size, 3);
    object.parts[0].size = 10;
    object.parts[1].size = 11;
    ASSERT_TRUE(parts.Resize(&object, 3, 0));
    EXPECT_EQ(object.parts[0].size, 3);
    EXPECT_EQ(object.parts[1].size, 10);
    EXPECT_EQ(object.parts[2].size, 11);
    ASSERT_TRUE(parts.Resize(&object, 1, 0));
    EXPECT_EQ(object.parts[0].size, 11);
}

TEST(PropertyKindsTest, ValueArraysOfEmbeddedObjectsConstructInPlace) {
    struct Owner {
        uint32_t count = 0;
        uint32_t capacity = 0;
        CTestPart* data = nullptr;
    };
    const CValueArrayProperty property(
        "Items", CArrayFields{TField<uint32_t>(0), TField<uint32_t>(4), TField<void*>(8)}, false,
        std::make_unique<CEmbeddedObjectProperty>("Item", StorageField<CTestPart>(), 0), 0, nullptr);
    Owner owner;
    ASSERT_TRUE(property.Resize(&owner, 2));
    EXPECT_EQ(owner.data[1].size, 3);
    owner.data[0].size = 10;
    owner.data[1].size = 11;
    // Inserting three at index 1 gives sizes 10,3,3,3,11. The class descriptor check shows that a
    // moved object is still a working CTestPart.
    ASSERT_TRUE(property.Resize(&owner, 5, 1));  // a new block: the objects move
    EXPECT_EQ(owner.data[0].size, 10);
    EXPECT_EQ(owner.data[1].size, 3);
    EXPECT_EQ(owner.data[4].size, 11);
    EXPECT_EQ(owner.data[4].GetClassDescriptor(), CTestPart::GetStaticClassDescriptor());
    // The block gives a count of 1 and one CTestPart with Size=8, which replaces the two-element
    // contents.
    auto stream = StreamOver("{\r\nItem Count=1\r\nItem=CTestPart\r\n{\r\nSize=8\r\n}\r\n}\r\n");
    property.FromText(&owner, "Array", stream.get());
    ASSERT_EQ(owner.count, 1u);
    EXPECT_EQ(owner.data[0].size, 8);
    property.Destruct(&owner);
    EXPECT_EQ(owner.data, nullptr);
}

TEST(PropertyKindsTest, OwnedObjectExtensionValues) {
    // Static, so the property is added to CTestPair's class only once per process even if the test
    // runs again.
    static COwnedObjectProperty* const extra = static_cast<COwnedObjectProperty*>(AddPropertyToClass(
        new COwnedObjectProperty("Extra", StorageField<CObject*>(), CTestPart::GetStaticClassDescriptor(), 0, nullptr,
                                 nullptr, nullptr),
        CTestPair::GetStaticClassDescriptor(), nullptr));
    CTestPair pair;
    EXPECT_EQ(extra->GetDynamicPointer(&pair), nullptr);
    auto* part = new CTestPart;
    extra->SetDynamicPointer(&pair, part);
    EXPECT_EQ(extra->GetDynamicPointer(&pair), part);
    extra->SetDynamicPointer(&pair, new CTestPart);  // the previous object is deleted
    const std::string text = WriteObjectText(pair);
    // The extension object is written in its own "Dynamic Properties" block. Reading it back into
    // `copy` must recreate a CTestPart with the same size.
    EXPECT_NE(text.find("\tDynamic Properties=1\r\n\t{\r\n\tExtra=CTestPart\r\n\t{\r\n\t\tSize=0\r\n\t}\r\n\t}\r\n"),
              std::string::npos);
    CTestPair copy;
    auto stream = StreamOver(text);
    copy.ResetProperties();
    ASSERT_TRUE(copy.ReadText(*stream));
    ASSERT_NE(extra->GetDynamicPointer(&copy), nullptr);
    EXPECT_EQ(static_cast<CTestPart*>(extra->GetDynamicPointer(&copy))->size, 0);
}

TEST(PropertyKindsTest, ArraysNamedByAListHaveItsLength) {
    struct Owner {
        uint32_t count = 0;
        int32_t* data = nullptr;
    };
    CNamedValueList names;
    names.Add("Left", 0);
    names.Add("Right", 0);
    // There is no capacity field. The name list has two entries, so the array has two elements
    // whose default is 1.
    const CValueArrayProperty property(
        "Sides", CArrayFields{TField<uint32_t>(0), NoField<uint32_t>(), TField<void*>(8)}, false,
        std::make_unique<CIntProperty>("Side", StorageField<int32_t>(), 0, 1, nullptr, 0, 0), 0, &names);
    Owner owner;
    // SetDefault sizes the array from the name list: count 2, both elements 1.
    property.SetDefault(&owner);
    EXPECT_EQ(owner.count, 2u);
    // Elements are read by their list name. "Right" sets index 1, and "Middle" is not in the list
    // and is passed over. Reading stops at the closing brace, so "After=1" stays in the stream for
    // the next reader.
    auto stream = StreamOver("{\r\nRight=5\r\nMiddle=9\r\n}\r\nAfter=1\r\n");
    property.FromText(&owner, "Array", stream.get());
    EXPECT_EQ(owner.data[0], 1);
    EXPECT_EQ(owner.data[1], 5);
    char line[64];
    ASSERT_TRUE(stream->ReadLine(line, sizeof line));
    EXPECT_STREQ(line, "After=1");

    CObjectFileStream out;
    out.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite);
    // Each element is written under its list name, including Left's default.
    property.WriteText(&owner, out);
    EXPECT_EQ(ContentOf(out), "Array\r\n{\r\nLeft=1\r\nRight=5\r\n}\r\n");
    property.Destruct(&owner);
}

}  // namespace
