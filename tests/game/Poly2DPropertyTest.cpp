// The outline property: the "x, y" text form, the "POLY2D" binary record, defaults, copies and the
// bounded read of hostile counts.
#include "game/Poly2DProperty.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/object/ClassRegistration.h"
#include "engine/object/Object.h"
#include "engine/object/ObjectFile.h"

// A class with an outline that has a default and one that has none.
class CPolyHolder : public CObject {
    // Holds two outlines: outline registers the 32 x 18 rectangle as its default, and extra
    // registers no default.
    CAROMBLE_OBJECT_CLASS(CPolyHolder)
public:
    // The properties are constructed with the object and destructed with it.
    CPolyHolder() { ConstructOwnProperties(); }
    ~CPolyHolder() override { DestructOwnProperties(); }

    CPoly2D outline;
    CPoly2D extra;
};

namespace {

const CPoly2D& DefaultOutline() {
    // The four corners plus Close give 5 points, which is the count the tests expect of this
    // default.
    static const CPoly2D outline = [] {
        CPoly2D polygon;
        polygon.InsertPoint(0, 0, -1);
        polygon.InsertPoint(32, 0, -1);
        polygon.InsertPoint(32, 18, -1);
        polygon.InsertPoint(0, 18, -1);
        polygon.Close();
        return polygon;
    }();
    return outline;
}

}  // namespace

CAROMBLE_REGISTER_CLASS(CPolyHolder, CObject, 1.0f)
void CPolyHolder::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // "Collision Polygon" gets DefaultOutline as its default, and "Extra" gets none.
    d->AddProperty(
        std::make_unique<CPoly2DProperty>("Collision Polygon", FieldOf(&CPolyHolder::outline), 0, &DefaultOutline()));
    d->AddProperty(std::make_unique<CPoly2DProperty>("Extra", FieldOf(&CPolyHolder::extra), 0, nullptr));
}

namespace {

const CPoly2DProperty& Property(const char* name) {
    // The cast relies on the name being one of the two registered properties.
    return static_cast<const CPoly2DProperty&>(*CPolyHolder::GetStaticClassDescriptor()->FindProperty(name));
}

std::unique_ptr<CFileStream> WriteStream() {
    auto stream = std::make_unique<CFileStream>();
    (void)stream->Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite);
    return stream;
}

std::string Content(CFileStream& stream) {
    // The size is read first; after seeking back to 0, the string is trimmed to the bytes actually
    // read.
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    (void)stream.Seek(0);
    bytes.resize(stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
    return bytes;
}

std::unique_ptr<CFileStream> ReadStream(const std::string& bytes) {
    // The bytes are copied into a malloc'd buffer for the memory file buffer to read from.
    auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
    std::memcpy(copy, bytes.data(), bytes.size());
    auto stream = std::make_unique<CFileStream>();
    (void)stream->Attach(std::make_unique<CMemoryFileBuf>(copy, static_cast<uint32_t>(bytes.size())), kOpenRead);
    return stream;
}

std::string TextOf(const CPolyHolder& holder, const char* name) {
    auto stream = WriteStream();
    Property(name).WriteText(&holder, *stream);
    return Content(*stream);
}

std::string BinaryOf(const CPolyHolder& holder, const char* name) {
    auto stream = WriteStream();
    Property(name).WriteBinary(&holder, *stream);
    return Content(*stream);
}

std::string SquareText() { return "0, 0, 10, 0, 10, 10, 0, 10, 0, 0"; }

TEST(Poly2DPropertyTest, TextFormWritesAndReadsPairs) {
    CPolyHolder holder;
    ASSERT_TRUE(Property("Collision Polygon").FromText(&holder, SquareText().c_str(), nullptr));
    // Reading text into the outline replaced its 5 default points with the square's 5 points.
    EXPECT_EQ(holder.outline.GetCount(), 5u);  // the default was replaced
    EXPECT_EQ(TextOf(holder, "Collision Polygon"), SquareText() + "\r\n");

    CPolyHolder other;
    // Text that was written reads back to the same text.
    ASSERT_TRUE(Property("Collision Polygon").FromText(&other, TextOf(holder, "Collision Polygon").c_str(), nullptr));
    EXPECT_EQ(TextOf(other, "Collision Polygon"), TextOf(holder, "Collision Polygon"));

    EXPECT_EQ(TextOf(holder, "Extra"), "\r\n");  // empty writes nothing after the "="
    ASSERT_TRUE(Property("Extra").FromText(&holder, "1.5, -2", nullptr));
    // Since Extra has no default, each FromText appends its pairs: 2 points and then 2 more.
    ASSERT_TRUE(Property("Extra").FromText(&holder, "3, 4", nullptr));  // no default: added
    EXPECT_EQ(TextOf(holder, "Extra"), "1.5, -2, 3, 4\r\n");

    CPolyHolder exponent;
    // The call succeeds, yet text with an exponent adds no point at all.
    ASSERT_TRUE(Property("Extra").FromText(&exponent, "1e3, 2", nullptr));
    EXPECT_EQ(exponent.extra.GetCount(), 0u);
    // "7, 8" gives one point, and the trailing text adds none.
    ASSERT_TRUE(Property("Extra").FromText(&exponent, "7, 8, junk", nullptr));
    EXPECT_EQ(exponent.extra.GetCount(), 1u);
}

TEST(Poly2DPropertyTest, DefaultsAndCopies) {
    CPolyHolder holder;
    Property("Collision Polygon").SetDefault(&holder);
    Property("Extra").SetDefault(&holder);
    // Only the outline receives the 32 x 18 default; extra stays empty.
    EXPECT_EQ(holder.outline.GetCount(), 5u);
    EXPECT_EQ(holder.outline.GetBounds(), CRect(0, 0, 32, 18));
    EXPECT_EQ(holder.extra.GetCount(), 0u);

    CPolyHolder copy;
    holder.extra.InsertPoint(3, 3, -1);
    Property("Extra").CopyValue(&copy, &holder, Property("Extra"));
    EXPECT_EQ(copy.extra.GetCount(), 1u);
    // An outline is not treated as a simple value.
    EXPECT_FALSE(Property("Extra").IsSimpleValue());
}

TEST(Poly2DPropertyTest, BinaryRecordOfTheSquare) {
    CPolyHolder holder;
    ASSERT_TRUE(Property("Extra").FromText(&holder, SquareText().c_str(), nullptr));
    const std::string bytes = BinaryOf(holder, "Extra");
    // The record is a 12-byte header plus 5 points of two 4-byte floats each: 12 + 5 * 8 = 52
    // bytes.
    ASSERT_EQ(bytes.size(), 52u);
    // The header is the "POLY2D" tag with its zero byte, a version byte of 7 and a 4-byte
    // little-endian count of 5.
    EXPECT_EQ(bytes.substr(0, 12), std::string("POLY2D\0\x07\x05\0\0\0", 12));
    float second[2];
    // The second point starts at 12 + 8 = 20.
    std::memcpy(second, bytes.data() + 20, 8);
    EXPECT_EQ(second[0], 10.0f);
    EXPECT_EQ(second[1], 0.0f);

    CPolyHolder back;
    ASSERT_TRUE(Property("Extra").ReadBinary(&back, *ReadStream(bytes)));
    EXPECT_EQ(back.extra.GetCount(), 5u);
    EXPECT_EQ(back.extra.GetBounds(), CRect(0, 0, 10, 10));
    // Edge 1 runs from (10, 0) to (10, 10), and its normal is (1, 0).
    EXPECT_EQ(back.extra.GetEdge(1).normal, CVector2D(1, 0));

    // A count of 2 with two zero points reads as one edge, with normal (0, 1) and length 0.
    std::string two(bytes.substr(0, 8) + std::string("\x02\0\0\0", 4) + std::string(16, '\0'));
    ASSERT_TRUE(Property("Extra").ReadBinary(&back, *ReadStream(two)));
    ASSERT_EQ(back.extra.GetEdgeCount(), 1u);
    EXPECT_EQ(back.extra.GetEdge(0).normal, CVector2D(0, 1));
    EXPECT_EQ(back.extra.GetEdge(0).length, 0.0f);
}

TEST(Poly2DPropertyTest, BadRecordsFailAndLeaveNoPoints) {
    CPolyHolder holder;
    ASSERT_TRUE(Property("Extra").FromText(&holder, SquareText().c_str(), nullptr));
    const std::string good = BinaryOf(holder, "Extra");
    // Each bad copy changes one part of the good record: the version, the tag, or the count's top
    // byte. Others cut the record short, keep only 10 header bytes, or set the largest count.
    std::string version = good;
    version[7] = 6;
    std::string tag = good;
    tag[6] = 'x';
    std::string huge = good;
    huge[11] = '\x7f';  // a count far beyond the bytes present
    std::string short1 = good.substr(0, 51);
    std::string header = good.substr(0, 10);
    std::string maxCount = good.substr(0, 8) + std::string("\xff\xff\xff\xff", 4) + std::string(8, '\0');
    for (const std::string* bad : {&version, &tag, &huge, &short1, &header, &maxCount}) {
        CPolyHolder target;
        // Each target starts with a point, so an empty result shows that a failed read clears the
        // outline.
        target.extra.InsertPoint(1, 1, -1);
        EXPECT_FALSE(Property("Extra").ReadBinary(&target, *ReadStream(*bad)));
        EXPECT_EQ(target.extra.GetCount(), 0u);
    }
}

TEST(Poly2DPropertyTest, WholeObjectsRoundTripInBothForms) {
    CPolyHolder holder;
    // ResetProperties gives the outline its default, so the round trip also checks the default's 5
    // points.
    holder.ResetProperties();
    holder.extra.InsertPoint(1.25f, 2, -1);
    holder.extra.InsertPoint(-3, 4, -1);
    for (bool binary : {false, true}) {
        auto out = WriteStream();
        if (binary) {
            holder.WriteBinary(*out);
        } else {
            holder.WriteText(*out);
        }
        CPolyHolder back;
        auto in = ReadStream(Content(*out));
        ASSERT_TRUE(binary ? back.ReadBinary(*in) : back.ReadText(*in)) << binary;
        EXPECT_EQ(TextOf(back, "Extra"), "1.25, 2, -3, 4\r\n");
        // Both the text form and the binary form bring back the default outline along with extra's
        // two points.
        EXPECT_EQ(back.outline.GetCount(), 5u);
        EXPECT_EQ(back.outline.GetBounds(), CRect(0, 0, 32, 18));
    }
}

}  // namespace
