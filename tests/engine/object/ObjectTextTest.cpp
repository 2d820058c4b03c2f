/*
 * Checks the text form that objects are read from and written to. Each object is a class line and
 * a braced block of Name=Value lines, with nested blocks for owned objects, arrays and dynamic
 * properties, plus an optional referenced-object list found by byte offset. ReadText matches lines
 * to properties and passes the unclaimed ones to ReadCustomProperties, which CRecordingObject
 * records. Later tests use a stream that stops at damage: there the first malformed part ends the
 * whole read and marks the stream damaged. Ordinary streams instead skip the bad part and read on,
 * or end the process for the faults the death tests list.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/NamedList.h"
#include "engine/core/TextHelpers.h"
#include "engine/object/ClassRegistration.h"
#include "engine/object/ObjectFile.h"
#include "tests/engine/object/TestClasses.h"

namespace {

// Records the lines that reach ReadCustomProperties, then lets the base skip them.
class CRecordingObject : public CTestBase {
    CAROMBLE_OBJECT_CLASS(CRecordingObject)
public:
    CRecordingObject() { ConstructOwnProperties(); }
    ~CRecordingObject() override { DestructOwnProperties(); }
    bool ReadCustomProperties(const char* name, const char* value, CFileStream* stream) override {
        custom.emplace_back(name, value);
        // Passing the line on lets the base skip any braced block that follows it. Without that,
        // an unclaimed line followed by a brace ends the process, as UnexpectedBraceIsFatal shows.
        return CTestBase::ReadCustomProperties(name, value, stream);
    }
    // Name and value pairs in the order they arrive, exactly as passed, before the base handles
    // them.
    std::vector<std::pair<std::string, std::string>> custom;
};

}  // namespace

// Registered as a subclass of CTestBase. Its empty BuildPropertyList adds nothing, so it reads
// only what CTestBase declares.
CAROMBLE_REGISTER_CLASS(CRecordingObject, CTestBase, 1.0f)
void CRecordingObject::BuildPropertyList() {}

namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// Reads the block into a reset object.
bool ReadInto(CObject& object, const std::string& text) {
    auto stream = StreamOver(text);
    // Resetting first means that only lines present in the text change the object.
    object.ResetProperties();
    return object.ReadText(*stream);
}

// The next line after reading the block, or "<end>".
std::string LineAfterBlock(CObject& object, const std::string& text) {
    // Fails the test if the block itself does not read, so the returned line shows only where
    // reading stopped.
    auto stream = StreamOver(text);
    object.ResetProperties();
    EXPECT_TRUE(object.ReadText(*stream));
    char line[256];
    // ReadLine's result tells whether any line remained after the block.
    return stream->ReadLine(line, sizeof line) ? line : "<end>";
}

// Builds a CTestDerived using each kind of property and compares the writer text byte for byte.
// Lines end in CRLF, owned objects indent one more tab per level, and default-valued child
// properties are still written. Array items and dynamic properties stay at the tab level of their
// Name=Array or count line.
TEST(ObjectTextTest, WriterFormIsExact) {
    CTestDerived object;
    object.ResetProperties();
    object.child = new CTestBase;
    object.child->ResetProperties();
    object.child->speed = 8;
    const auto& values =
        static_cast<const CValueArrayProperty&>(*CTestDerived::GetStaticClassDescriptor()->FindProperty("Values"));
    ASSERT_TRUE(values.Resize(&object, 2));
    object.values[0] = 1;
    object.values[1] = 2;
    const auto& words =
        static_cast<const CValueArrayProperty&>(*CTestDerived::GetStaticClassDescriptor()->FindProperty("Words"));
    ASSERT_TRUE(words.Resize(&object, 1));
    object.words[0] = "a";
    const auto& parts =
        static_cast<const CObjectArrayProperty&>(*CTestDerived::GetStaticClassDescriptor()->FindProperty("Parts"));
    ASSERT_TRUE(parts.Resize(&object, 1));
    object.parts[0].size = 9;
    *static_cast<int32_t*>(object.CreateDynamicValue(TestBonusProperty())) = 12;
    object.label = DuplicateText("tag");

    const std::string expected =
        "CTestDerived\r\n"
        "{\r\n"
        "\tDynamic Properties=1\r\n"
        "\t{\r\n"
        "\tBonus=12\r\n"
        "\t}\r\n"
        "\tSpeed=5\r\n"
        "\tEnabled=1\r\n"
        "\tName=Base\r\n"
        "\tEdge=-1\r\n"
        "\tSolid=1\r\n"
        "\tHidden=0\r\n"
        "\tPosition=3,4\r\n"
        "\tScale=0.000000,0.000000\r\n"
        "\tY Position=Center\r\n"
        "\tFraction=0.25\r\n"
        "\tStart Time=0\r\n"
        "\tColour=Green\r\n"
        "\tTitle=Untitled\r\n"
        "\tLabel=tag\r\n"
        "\tChild=CTestBase\r\n"
        "\t{\r\n"
        "\t\tSpeed=8\r\n"
        "\t\tEnabled=1\r\n"
        "\t\tName=Base\r\n"
        "\t}\r\n"
        "\tPart=CTestPart\r\n"
        "\t{\r\n"
        "\t\tSize=3\r\n"
        "\t}\r\n"
        "\tValues=Array\r\n"
        "\t{\r\n"
        "\tItem Count=2\r\n"
        "\tValue=1\r\n"
        "\tValue=2\r\n"
        "\t}\r\n"
        "\tWords=Array\r\n"
        "\t{\r\n"
        "\tItem Count=1\r\n"
        "\tWord=a\r\n"
        "\t}\r\n"
        "\tParts=Array\r\n"
        "\t{\r\n"
        "\tArray Count=1\r\n"
        "\tArray Item=CTestPart\r\n"
        "\t{\r\n"
        "\t\tSize=9\r\n"
        "\t}\r\n"
        "\t}\r\n"
        "}\r\n";
    EXPECT_EQ(WriteObjectText(object), expected);

    // Reading the writer's form gives the same object back.
    CTestDerived copy;
    // Reading the expected text back and writing it again must reproduce it exactly.
    ASSERT_TRUE(ReadInto(copy, expected));
    EXPECT_EQ(WriteObjectText(copy), expected);
    ASSERT_NE(copy.child, nullptr);
    EXPECT_EQ(copy.child->speed, 8);
    EXPECT_EQ(copy.parts[0].size, 9);
    EXPECT_EQ(*static_cast<int32_t*>(copy.FindDynamicValue(TestBonusProperty())), 12);
}

TEST(ObjectTextTest, ClassLineMustNameTheClassOrABase) {
    struct Case {
        const char* text;
        bool read;
    };
    // A block may have no class line. A class line, with surrounding spaces trimmed, must name the
    // object's class or a base, with or without the leading C; a subclass or an unrelated class
    // fails. Text after a brace, a class line with no block, empty text and a missing closing
    // brace also fail. Blank and whitespace lines inside the block are skipped.
    const Case cases[] = {
        {"{\r\nSpeed=2\r\n}\r\n", true},
        {"CTestDerived\r\n{\r\nSpeed=2\r\n}\r\n", true},
        {"  CTestBase\r\n\t{\r\nSpeed=2\r\n}\r\n", true},
        {"TestBase\r\n{\r\nSpeed=2\r\n}\r\n", true},
        {"CObject\r\n{\r\nSpeed=2\r\n}\r\n", true},
        {"CRecordingObject\r\n{\r\nSpeed=2\r\n}\r\n", false},
        {"CTestUnrelated\r\n{\r\nSpeed=2\r\n}\r\n", false},
        {"CTestDerived\r\n{ x\r\nSpeed=2\r\n}\r\n", false},
        {"CTestDerived\r\n", false},
        {"", false},
        {"{\r\nSpeed=2\r\n", false},
        {"{\r\nSpeed=2\r\n} trailing\r\n", false},
        {"{\r\n\r\n   \t \r\nSpeed=2\r\n\r\n  }\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CTestDerived object;
        EXPECT_EQ(ReadInto(object, c.text), c.read);
        if (c.read) {
            EXPECT_EQ(object.speed, 2);
        }
    }
}

// Unclaimed lines reach ReadCustomProperties split at '=' with spaces kept, so "Speed = 5" does
// not match Speed. A Class:: prefix is dropped, so OldClass::Speed sets speed to 6. Lines without
// '=' are dropped. The braced block after Gone, including its nested block, is skipped before
// Enabled=0 is read.
TEST(ObjectTextTest, UnclaimedLinesReachReadCustomProperties) {
    CRecordingObject object;
    ASSERT_TRUE(ReadInto(object,
                         "CRecordingObject\r\n{\r\n"
                         "Speed = 5\r\n"
                         "OldClass::Speed=6\r\n"
                         "OldName=5\r\n"
                         "no equals sign here\r\n"
                         "Object ID=0x10\r\n"
                         "Gone=CSomething\r\n"
                         "{\r\n"
                         "Inner=CMore\r\n"
                         "{\r\n"
                         "X=1\r\n"
                         "}\r\n"
                         "}\r\n"
                         "Enabled=0\r\n"
                         "}\r\n"));
    EXPECT_EQ(object.speed, 6);
    EXPECT_EQ(object.enabled, 0);
    EXPECT_EQ(object.custom,
              (Lines{{"Speed ", " 5"}, {"OldName", "5"}, {"Object ID", "0x10"}, {"Gone", "CSomething"}}));
}

// Object ID on the block's first line, or right after the list location line, is taken by the
// stream and never reaches ReadCustomProperties. Further down the block it does, as the previous
// test shows.
TEST(ObjectTextTest, ObjectIdOnTheFirstLineIsTheStreamsNotTheObjects) {
    CRecordingObject object;
    ASSERT_TRUE(ReadInto(object, "{\r\nObject ID=0x10\r\nSpeed=3\r\n}\r\n"));
    EXPECT_TRUE(object.custom.empty());
    EXPECT_EQ(object.speed, 3);

    CRecordingObject located;
    ASSERT_TRUE(
        ReadInto(located, "{\r\nReferenced Object List Location=0x00420042\r\nObject ID=16\r\nSpeed=4\r\n}\r\n"));
    EXPECT_TRUE(located.custom.empty());
    EXPECT_EQ(located.speed, 4);
}

// The location line gives the byte offset of the "Referenced Objects" list appended after the
// block. The stream reads a count there, then that many hex ids, 0x10 and 0x11 becoming 16 and 17,
// and the block's own lines still read.
TEST(ObjectTextTest, ReferencedObjectListIsReadAtItsOffset) {
    const std::string block = "{\r\nReferenced Object List Location=0x%08X\r\nSpeed=4\r\n}\r\n";
    const std::string list = "Referenced Objects\r\n{\r\n2\r\n0x00000010\r\n0x00000011\r\n}\r\n";
    const size_t listOffset = block.size() + 4;  // "0x%08X" prints 10 characters for its 6
    CString formatted;
    // The block template is 55 characters, so the list starts at 59, written as 0x0000003B.
    formatted.Format(block.c_str(), static_cast<unsigned>(listOffset));
    const std::string text = std::string(formatted.GetText()) + list;
    // Guards the offset arithmetic: the list must begin exactly where the location says.
    ASSERT_EQ(text.size(), listOffset + list.size());
    auto stream = StreamOver(text);
    CTestBase object;
    object.ResetProperties();
    ASSERT_TRUE(object.ReadText(*stream));
    EXPECT_EQ(object.speed, 4);
    EXPECT_TRUE(stream->GetReferenceTable().IsListRead());
    EXPECT_EQ(stream->GetReferenceTable().GetIds(), (std::vector<int32_t>{16, 17}));

    // An offset past the end reads on after the line.
    CTestBase other;
    EXPECT_EQ(LineAfterBlock(other, "{\r\nReferenced Object List Location=0x7FFF0000\r\nSpeed=3\r\n}\r\nnext\r\n"),
              "next");
    EXPECT_EQ(other.speed, 3);
}

// Bonus=0 and an empty Bonus= create no dynamic value, yet reading goes on. Names match without
// regard to case, so the later bonus=4 replaces 3. Inside a Dynamic Properties block, known
// extensions are stored, unknown pairs go to ReadCustomProperties, and lines without '=' are
// dropped.
TEST(ObjectTextTest, ExtensionValuesFromLinesAndTheirBlock) {
    CTestDerived object;
    EXPECT_EQ(LineAfterBlock(object, "{\r\nBonus=0\r\nBonus=\r\nSpeed=1\r\n}\r\nafter\r\n"), "after");
    EXPECT_FALSE(object.HasDynamicValue(TestBonusProperty()));
    EXPECT_EQ(object.speed, 1);

    ASSERT_TRUE(ReadInto(object, "{\r\nBonus=3\r\nbonus=4\r\n}\r\n"));
    EXPECT_EQ(*static_cast<int32_t*>(object.FindDynamicValue(TestBonusProperty())), 4);

    CRecordingObject recording;
    ASSERT_TRUE(ReadInto(recording,
                         "{\r\nDynamic Properties=2\r\n{\r\nBonus=7\r\nMystery=1\r\nno pair\r\n}\r\nSpeed=2\r\n}\r\n"));
    EXPECT_EQ(*static_cast<int32_t*>(recording.FindDynamicValue(TestBonusProperty())), 7);
    EXPECT_EQ(recording.custom, (Lines{{"Mystery", "1"}}));
    EXPECT_EQ(recording.speed, 2);
}

// An empty Child= leaves the child null and reads on. A class name creates the child, here a
// CTestDerived held through a CTestBase pointer.
TEST(ObjectTextTest, OwnedObjectLines) {
    CTestDerived object;
    ASSERT_TRUE(ReadInto(object, "{\r\nChild=\r\nSpeed=4\r\n}\r\n"));
    EXPECT_EQ(object.child, nullptr);
    EXPECT_EQ(object.speed, 4);

    ASSERT_TRUE(ReadInto(object, "{\r\nChild=CTestDerived\r\n{\r\nSpeed=9\r\n}\r\n}\r\n"));
    CTestBase* first = object.child;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->speed, 9);
    // The same class keeps the object and reads the block into it.
    auto stream = StreamOver("{\r\nChild=ctestderived\r\n{\r\nEnabled=0\r\n}\r\n}\r\n");
    ASSERT_TRUE(object.ReadText(*stream));
    EXPECT_EQ(object.child, first);
    EXPECT_EQ(first->speed, 5);  // reset before its block is read
    EXPECT_EQ(first->enabled, 0);
}

// Without Item Count, each Value line appends one element and unknown lines are skipped. With a
// count, the array is sized first and lines fill it from the front, so count 3 with one line gives
// 4 followed by the element default 7. Object arrays grow by one per Array Item in the same way.
TEST(ObjectTextTest, ValueArraysWithoutCountGrowPerLine) {
    CTestDerived object;
    ASSERT_TRUE(ReadInto(object, "{\r\nValues=Array\r\n{\r\nValue=4\r\nOther=1\r\nValue=5\r\nValue=6\r\n}\r\n}\r\n"));
    ASSERT_EQ(object.valueCount, 3u);
    EXPECT_EQ(object.values[0], 4);
    EXPECT_EQ(object.values[2], 6);

    ASSERT_TRUE(ReadInto(object, "{\r\nValues=Array\r\n{\r\nItem Count=3\r\nValue=4\r\n}\r\n}\r\n"));
    ASSERT_EQ(object.valueCount, 3u);
    EXPECT_EQ(object.values[0], 4);
    EXPECT_EQ(object.values[1], 7);

    ASSERT_TRUE(ReadInto(object,
                         "{\r\nParts=Array\r\n{\r\nArray Item=CTestPart\r\n{\r\nSize=1\r\n}\r\n"
                         "Array Item=CTestPart\r\n{\r\nSize=2\r\n}\r\n}\r\n}\r\n"));
    ASSERT_EQ(object.partCount, 2u);
    EXPECT_EQ(object.parts[1].size, 2);

    // Objects beyond the stated count are read and dropped.
    ASSERT_TRUE(ReadInto(object,
                         "{\r\nParts=Array\r\n{\r\nArray Count=1\r\nArray Item=CTestPart\r\n{\r\nSize=1\r\n}\r\n"
                         "Array Item=CTestPart\r\n{\r\nSize=2\r\n}\r\n}\r\nSpeed=3\r\n}\r\n"));
    ASSERT_EQ(object.partCount, 1u);
    EXPECT_EQ(object.parts[0].size, 1);
    EXPECT_EQ(object.speed, 3);

    // A huge count does not exhaust memory.
    ASSERT_TRUE(
        ReadInto(object, "{\r\nValues=Array\r\n{\r\nItem Count=2000000000\r\nValue=1\r\n}\r\nSpeed=2\r\n}\r\n"));
    // The refused count leaves the array empty, but the rest of the block and the lines after it
    // still read.
    EXPECT_EQ(object.valueCount, 0u);
    EXPECT_EQ(object.speed, 2);
}

TEST(ObjectTextTest, ACountTheRestOfTheTextCannotHoldIsRefused) {
    // A few bytes stating two million elements would make megabytes of defaults, and as many lines
    // when the object is written back: a count above 4096 the rest of the text cannot hold is
    // refused like a count beyond the limit.
    CTestDerived object;
    ASSERT_TRUE(ReadInto(object, "{\r\nValues=Array\r\n{\r\nItem Count=2000000\r\nValue=1\r\n}\r\nSpeed=2\r\n}\r\n"));
    EXPECT_EQ(object.valueCount, 0u);
    EXPECT_EQ(object.speed, 2);
    ASSERT_TRUE(ReadInto(object,
                         "{\r\nParts=Array\r\n{\r\nArray Count=2000000\r\nArray Item=CTestPart\r\n{\r\nSize=1\r\n}\r\n"
                         "}\r\nSpeed=3\r\n}\r\n"));
    EXPECT_EQ(object.partCount, 0u);
    EXPECT_EQ(object.speed, 3);

    // A count the rest could hold, or one of 4096 at most, still sizes the array, the missing
    // elements taking defaults.
    ASSERT_TRUE(ReadInto(object, "{\r\nValues=Array\r\n{\r\nItem Count=5\r\nValue=4\r\n}\r\n}\r\n"));
    ASSERT_EQ(object.valueCount, 5u);
    EXPECT_EQ(object.values[0], 4);
    EXPECT_EQ(object.values[4], 7);
    ASSERT_TRUE(ReadInto(object, "{\r\nValues=Array\r\n{\r\nItem Count=4096\r\nValue=4\r\n}\r\n}\r\n"));
    ASSERT_EQ(object.valueCount, 4096u);
    // At exactly 4096 the count is accepted even though only one line follows.
    EXPECT_EQ(object.values[4095], 7);
    ASSERT_TRUE(ReadInto(object,
                         "{\r\nParts=Array\r\n{\r\nArray Count=3\r\nArray Item=CTestPart\r\n{\r\nSize=5\r\n}\r\n"
                         "}\r\n}\r\n"));
    ASSERT_EQ(object.partCount, 3u);
    EXPECT_EQ(object.parts[0].size, 5);
}

// Five thousand unclosed Child levels make ReadText return false instead of recursing without
// bound.
TEST(ObjectTextTest, EndlessNestingFailsInsteadOfOverflowingTheStack) {
    std::string open;
    std::string close;
    for (int i = 0; i < 5000; ++i) {
        open += "Child=CTestDerived\r\n{\r\n";
        close += "}\r\n";
    }
    CTestDerived object;
    EXPECT_FALSE(ReadInto(object, "{\r\n" + open));
    // Closed properly, the part too deep to read is passed over and the outer blocks read on.
    ASSERT_TRUE(ReadInto(object, "{\r\n" + open + close + "Speed=1\r\n}\r\n"));
    // The outer block still reads Speed=1 and keeps its first child, though the deepest levels
    // were skipped.
    EXPECT_EQ(object.speed, 1);
    ASSERT_NE(object.child, nullptr);
}

// Reads the block into a reset object from a stream whose reads stop at damage.
bool ReadStopping(CObject& object, const std::string& text, uint32_t maxArrayObjects, bool* damaged) {
    auto stream = StreamOver(text);
    // The argument bounds the number of array objects over the whole read, as the bound test below
    // shows.
    stream->StopAtDamage(maxArrayObjects);
    object.ResetProperties();
    const bool read = object.ReadText(*stream);
    *damaged = stream->IsDamaged();
    return read;
}

// A hundred nested children, enough to exceed the accepted depth, placed between Speed=1 and
// Speed=2.
std::string TooDeep() {
    std::string open;
    std::string close;
    for (int i = 0; i < 100; ++i) {
        open += "Child=CTestDerived\r\n{\r\n";
        close += "}\r\n";
    }
    return "{\r\nSpeed=1\r\n" + open + close + "Speed=2\r\n}\r\n";
}

// For each kind of damage, a stopping stream returns false, marks itself damaged and leaves speed
// at 1. For the non-fatal kinds, an ordinary stream treats the bad part as its own reader's
// failure and reads on to Speed=2.
TEST(ObjectTextTest, AStreamThatStopsAtDamageStopsTheWholeReadAtTheFirst) {
    struct Case {
        const char* name;
        std::string text;  // "Speed=2" after the damage must not be read
        bool fatal;        // in the program's own files the fault ends the program
    };
    const Case cases[] = {
        {"stray brace", "{\r\nSpeed=1\r\n{\r\n}\r\nSpeed=2\r\n}\r\n", true},
        {"stray brace in an owned object", "{\r\nSpeed=1\r\nChild=CTestBase\r\n{\r\n{\r\n}\r\n}\r\nSpeed=2\r\n}\r\n",
         true},
        {"stray brace in an array object",
         "{\r\nSpeed=1\r\nParts=Array\r\n{\r\nArray Item=CTestPart\r\n{\r\n{\r\n}\r\n}\r\n}\r\nSpeed=2\r\n}\r\n", true},
        {"unknown class", "{\r\nSpeed=1\r\nChild=CNowhere\r\n{\r\n}\r\nSpeed=2\r\n}\r\n", true},
        {"abstract class", "{\r\nSpeed=1\r\nChild=CTestAbstract\r\n{\r\n}\r\nSpeed=2\r\n}\r\n", true},
        {"unfitting class", "{\r\nSpeed=1\r\nChild=CTestPart\r\n{\r\n}\r\nSpeed=2\r\n}\r\n", true},
        {"block without its brace", "{\r\nSpeed=1\r\nPart=CTestPart\r\nSize=4\r\nSpeed=2\r\n}\r\n", false},
        {"class line without its brace", "{\r\nSpeed=1\r\nPart=CTestPart\r\nCTestPart\r\nSize=4\r\nSpeed=2\r\n}\r\n",
         false},
        {"block of another class", "{\r\nSpeed=1\r\nPart=CTestPart\r\nCTestBase\r\nSpeed=2\r\n}\r\n", false},
        {"closing line with more after the brace",
         "{\r\nSpeed=1\r\nPart=CTestPart\r\n{\r\nSize=4\r\n} x\r\nSpeed=2\r\n}\r\n", false},
        {"array block without its brace",
         "{\r\nSpeed=1\r\nValues=Array\r\nItem Count=1\r\nValue=4\r\n}\r\nSpeed=2\r\n}\r\n", false},
        {"object array block without its brace",
         "{\r\nSpeed=1\r\nParts=Array\r\nArray Item=CTestPart\r\n{\r\nSize=4\r\n}\r\n}\r\nSpeed=2\r\n}\r\n", false},
        {"block no array element opens",
         "{\r\nSpeed=1\r\nValues=Array\r\n{\r\nItem Count=1\r\n{\r\nItem "
         "Count=3\r\n}\r\nValue=4\r\n}\r\nSpeed=2\r\n}\r\n",
         false},
        {"count the text cannot hold",
         "{\r\nSpeed=1\r\nValues=Array\r\n{\r\nItem Count=2000000\r\nValue=1\r\n}\r\nSpeed=2\r\n}\r\n", false},
        {"objects nested too deep", TooDeep(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDerived object;
        bool damaged = false;
        EXPECT_FALSE(ReadStopping(object, c.text, CReadDamageMode::kAnyArrayObjects, &damaged));
        EXPECT_TRUE(damaged);
        EXPECT_EQ(object.speed, 1) << "read up to the damage, nothing after it";
        if (!c.fatal) {
            // Elsewhere the damage is its reader's false alone, and the read goes on.
            EXPECT_TRUE(ReadInto(object, c.text));
            EXPECT_EQ(object.speed, 2);
        }
    }
}

// Under a stopping stream, a final line cut off by the end of the text without a line end is not
// applied, so the name stays Base. An ordinary stream applies Ful and still fails for the missing
// brace.
TEST(ObjectTextTest, AStreamThatStopsAtDamageDoesNotUseALineTheEndOfTheTextCuts) {
    CTestDerived object;
    bool damaged = false;
    EXPECT_FALSE(ReadStopping(object, "{\r\nSpeed=1\r\nName=Ful", CReadDamageMode::kAnyArrayObjects, &damaged));
    EXPECT_TRUE(damaged);
    EXPECT_EQ(object.speed, 1);
    EXPECT_STREQ(object.name.GetText(), "Base");
    // A line that keeps its line end is whole, though the block around it is not.
    EXPECT_FALSE(ReadStopping(object, "{\r\nSpeed=1\r\nName=Full\r\n", CReadDamageMode::kAnyArrayObjects, &damaged));
    EXPECT_TRUE(damaged);
    EXPECT_STREQ(object.name.GetText(), "Full");
    // The closing line needs no line end.
    EXPECT_TRUE(ReadStopping(object, "{\r\nSpeed=1\r\n}", CReadDamageMode::kAnyArrayObjects, &damaged));
    EXPECT_FALSE(damaged);
    // Where the reads report, the cut line is read as it stands.
    EXPECT_FALSE(ReadInto(object, "{\r\nSpeed=1\r\nName=Ful"));
    EXPECT_STREQ(object.name.GetText(), "Ful");
}

// A stopping stream keeps a child only if at least one line of its block was read before the
// damage. Damage or the end of text before that first line leaves child null, while damage after
// Speed=5 keeps a child with speed 5.
TEST(ObjectTextTest, AStreamThatStopsAtDamageMakesNoObjectOfWhichNothingWasRead) {
    const struct {
        const char* name;
        const char* text;
        int childSpeed;  // -1: no child kept
    } cases[] = {
        {"block without its brace", "{\r\nChild=CTestBase\r\nSpeed=5\r\n}\r\n", -1},
        {"damage before the first line", "{\r\nChild=CTestBase\r\n{\r\n{\r\n}\r\n}\r\n", -1},
        {"end of the text before the first line", "{\r\nChild=CTestBase\r\n{\r\n", -1},
        {"damage after a line", "{\r\nChild=CTestBase\r\n{\r\nSpeed=5\r\n{\r\n}\r\n}\r\n", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDerived object;
        bool damaged = false;
        EXPECT_FALSE(ReadStopping(object, c.text, CReadDamageMode::kAnyArrayObjects, &damaged));
        EXPECT_TRUE(damaged);
        if (c.childSpeed < 0) {
            EXPECT_EQ(object.child, nullptr);
        } else {
            ASSERT_NE(object.child, nullptr);
            EXPECT_EQ(object.child->speed, c.childSpeed);
        }
    }
}

// Sound writer text reads back unchanged under a stopping stream, with a bound of 2 exactly
// matching the two parts.
TEST(ObjectTextTest, AStreamThatStopsAtDamageReadsSoundTextAsEveryStreamDoes) {
    CTestDerived source;
    source.ResetProperties();
    source.speed = 3;
    source.child = new CTestBase;
    source.child->ResetProperties();
    const auto& parts =
        static_cast<const CObjectArrayProperty&>(*CTestDerived::GetStaticClassDescriptor()->FindProperty("Parts"));
    ASSERT_TRUE(parts.Resize(&source, 2));
    source.parts[1].size = 6;
    const std::string text = WriteObjectText(source);
    CTestDerived read;
    // Starts true, so a false result must come from the stream.
    bool damaged = true;
    ASSERT_TRUE(ReadStopping(read, text, 2, &damaged));
    EXPECT_FALSE(damaged);
    EXPECT_EQ(WriteObjectText(read), text);
}

// The bound counts Array Item objects across the whole read. A stated count of 60000 is cut to the
// bound of 3 without damage, and the missing elements take defaults. The fourth object overall
// stops the read: one array keeps 3, while two arrays keep 1 in the second.
TEST(ObjectTextTest, AStreamThatStopsAtDamageBoundsTheArrayObjectsOfTheWholeRead) {
    const std::string item = "Array Item=CTestPart\r\n{\r\nSize=4\r\n}\r\n";
    CTestDerived object;
    bool damaged = false;
    // A larger count is taken as the bound; the objects it sizes take their defaults.
    ASSERT_TRUE(ReadStopping(object, "{\r\nParts=Array\r\n{\r\nArray Count=60000\r\n" + item + "}\r\nSpeed=2\r\n}\r\n",
                             3, &damaged));
    EXPECT_FALSE(damaged);
    ASSERT_EQ(object.partCount, 3u);
    EXPECT_EQ(object.parts[0].size, 4);
    EXPECT_EQ(object.speed, 2);
    // One object past the bound, in this array or counted with an earlier one, stops the read.
    const struct {
        const char* name;
        std::string arrays;
        uint32_t kept;
    } cases[] = {
        {"one array", "Parts=Array\r\n{\r\n" + item + item + item + item + "}\r\n", 3},
        {"two arrays", "Parts=Array\r\n{\r\n" + item + item + "}\r\nParts=Array\r\n{\r\n" + item + item + "}\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadStopping(object, "{\r\n" + c.arrays + "Speed=2\r\n}\r\n", 3, &damaged));
        EXPECT_TRUE(damaged);
        EXPECT_EQ(object.partCount, c.kept);
        // Speed=2 after the arrays is never read.
        EXPECT_NE(object.speed, 2);
    }
}

// An extra '{' with no owned property before it ends an ordinary read with exit code 255 and a
// message pointing at ReadCustomProperties.
TEST(ObjectTextDeathTest, UnexpectedBraceIsFatal) {
    CTestBase object;
    EXPECT_EXIT((void)ReadInto(object, "CTestBase\r\n{\r\nSpeed=1\r\n{\r\n}\r\n"), ::testing::ExitedWithCode(255),
                "Fatal Error: Found unexpected '\\{' while parsing class \"CTestBase\"\\.  ReadCustomProperties was "
                "likely overridden without calling through to the base class for unhandled properties\\.");
}

// Unknown, abstract or unfitting classes for an owned property end an ordinary read. The message
// quotes LastFileOpened, with ":Child" appended when the fault is inside a nested Child block.
TEST(ObjectTextDeathTest, UnusableOwnedClassesAreFatal) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"{\r\nChild=CNowhere\r\n{\r\n}\r\n}\r\n",
         "Invalid class type: Tried to use an unknown class \"CNowhere\" for a \"Child\" \\(CTestBase\\)\\. Last file "
         "opened = \"Things/One.txt\""},
        {"{\r\nChild=CTestAbstract\r\n{\r\n}\r\n}\r\n",
         "Invalid class type: Tried to use the abstract class \"CTestAbstract\" for a \"Child\" \\(CTestBase\\)\\."},
        {"{\r\nChild=CTestPart\r\n{\r\n}\r\n}\r\n",
         "Invalid class type: Tried to use a CTestPart for a Child when a CTestBase is expected\\. Last file opened = "
         "\"Things/One.txt\""},
        // Within a nested object the report names the property being read.
        {"{\r\nChild=CTestDerived\r\n{\r\nChild=CNowhere\r\n}\r\n}\r\n", "Last file opened = \"Things/One.txt:Child\""},
    };
    for (const Case& c : cases) {
        CTestDerived object;
        EXPECT_EXIT(
            {
                LastFileOpened() = "Things/One.txt";
                (void)ReadInto(object, c.text);
            },
            ::testing::ExitedWithCode(255), c.message);
    }
}

}  // namespace
