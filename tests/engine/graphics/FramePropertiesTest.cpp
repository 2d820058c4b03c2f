/*
 * Exercises colour and embedded-frame property descriptors through CSwatch, a registered test
 * object whose BuildPropertyList declares an RGBA colour, a colour with alpha switched on, and a 2
 * x 1 frame at 16 bits. Each test fetches a descriptor by name with Property and drives ToText,
 * FromText, WriteText or the binary forms against memory streams made by OpenText, reading output
 * back with Written. Multi-line frame text is read from the stream passed to FromText. The tests
 * check where that stream is left as well as the frame it produced.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/ColorProperty.h"
#include "engine/graphics/EmbeddedFrameProperty.h"
#include "engine/object/ClassRegistration.h"
#include "engine/object/Object.h"

namespace {

class CSwatch : public CObject {
    CAROMBLE_OBJECT_CLASS(CSwatch)

public:
    CSwatch() { ConstructOwnProperties(); }
    ~CSwatch() override { DestructOwnProperties(); }

    CColor tint;
    CColor shade;
    CFrame picture;
};

CAROMBLE_REGISTER_CLASS(CSwatch, CObject, 1.0f)

void CSwatch::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // ResetProperties restores Tint to 10, 20, 30, 255; its text form has three numbers.
    d->AddProperty(std::make_unique<CColorPropertyRGBA>("Tint", FieldOf(&CSwatch::tint), 0, 10, 20, 30, 255, nullptr));
    auto shade = std::make_unique<CColorProperty>("Shade", FieldOf(&CSwatch::shade), 0, nullptr, nullptr);
    // With alpha on, Shade writes and reads a fourth number in text and a fourth byte in binary.
    shade->SetHasAlpha(true);
    d->AddProperty(std::move(shade));
    // ResetProperties creates the frame at 2 x 1 and 16 bits, four pixel bytes.
    d->AddProperty(std::make_unique<CEmbeddedFrameProperty>("Picture", FieldOf(&CSwatch::picture), 0, 2, 1, 16));
}

CPropertyDescriptor* Property(const char* name) { return CSwatch::GetStaticClassDescriptor()->FindProperty(name); }

// A memory stream holding text, positioned at its start.
void OpenText(CFileStream& stream, const std::string& text) {
    // Opened for reading and writing, so a test can write through the stream and read the same
    // bytes back.
    ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
    stream.Write(text.data(), static_cast<uint32_t>(text.size()));
    ASSERT_TRUE(stream.Seek(0));
}

std::string Written(CFileStream& stream) {
    // Reads the whole stream from its start whatever the current position, leaving the position at
    // the end.
    const int32_t size = stream.GetSize();
    std::string text(static_cast<size_t>(size), '\0');
    (void)stream.Seek(0);
    stream.Read(text.data(), static_cast<uint32_t>(size));
    return text;
}

}  // namespace

TEST(FramePropertiesTest, ColorTextForms) {
    CSwatch swatch;
    swatch.ResetProperties();
    EXPECT_EQ(swatch.tint, CColor(10, 20, 30, 255));
    CString text;
    Property("Tint")->ToText(&swatch, &text);
    EXPECT_STREQ(text.GetText(), "10,20,30");

    swatch.shade.Set(1, 2, 3, 4);
    Property("Shade")->ToText(&swatch, &text);
    EXPECT_STREQ(text.GetText(), "1,2,3,4");

    ASSERT_TRUE(Property("Shade")->FromText(&swatch, "10,20,30", nullptr));
    EXPECT_EQ(swatch.shade.GetRed(), 10);
    EXPECT_EQ(swatch.shade.GetGreen(), 20);
    EXPECT_EQ(swatch.shade.GetBlue(), 30);
    EXPECT_EQ(swatch.shade.GetAlpha(), 255);
    EXPECT_EQ(swatch.shade.Get565(), CColor(10, 20, 30, 255).Get565());

    ASSERT_TRUE(Property("Tint")->FromText(&swatch, "200,100,50,7", nullptr));
    EXPECT_EQ(swatch.tint, CColor(200, 100, 50, 255));  // three-number form: the fourth is not read
    // Unparseable text still succeeds and yields opaque black.
    ASSERT_TRUE(Property("Tint")->FromText(&swatch, "junk", nullptr));
    EXPECT_EQ(swatch.tint, CColor(0, 0, 0, 255));
}

TEST(FramePropertiesTest, ColorBinaryForms) {
    CSwatch swatch;
    swatch.tint.Set(1, 2, 3, 4);
    swatch.shade.Set(5, 6, 7, 8);
    CFileStream stream;
    OpenText(stream, "");
    Property("Tint")->WriteBinary(&swatch, stream);
    Property("Shade")->WriteBinary(&swatch, stream);
    const std::string bytes = Written(stream);
    // Tint writes three bytes, blue, green, red; Shade writes the same three and then alpha.
    EXPECT_EQ(bytes, std::string("\x03\x02\x01\x07\x06\x05\x08", 7));
    (void)stream.Seek(0);
    CSwatch other;
    ASSERT_TRUE(Property("Tint")->ReadBinary(&other, stream));
    ASSERT_TRUE(Property("Shade")->ReadBinary(&other, stream));
    // Tint read from three bytes comes back opaque, so its alpha of 4 is lost.
    EXPECT_EQ(other.tint, CColor(1, 2, 3, 255));
    EXPECT_EQ(other.shade, CColor(5, 6, 7, 8));
    EXPECT_FALSE(Property("Shade")->ReadBinary(&other, stream));  // nothing left
}

TEST(FramePropertiesTest, EmbeddedFrameDefaultAndTextForm) {
    CSwatch swatch;
    swatch.ResetProperties();
    ASSERT_EQ(swatch.picture.GetWidth(), 2);
    ASSERT_EQ(swatch.picture.GetHeight(), 1);
    ASSERT_EQ(swatch.picture.GetBitsPerPixel(), 16);
    const uint8_t pixels[4] = {0xAB, 0x01, 0xF0, 0x7C};
    std::memcpy(swatch.picture.GetPixels(), pixels, 4);

    CFileStream stream;
    OpenText(stream, "");
    Property("Picture")->WriteText(&swatch, stream);
    // A header with size and depth, then the rows as uppercase hex between braces, each line
    // ending in CRLF.
    EXPECT_EQ(Written(stream), "CFrame(2,1,16)\r\n{\r\nAB01F07C\r\n}\r\n");
    CString value;
    Property("Picture")->ToText(&swatch, &value);
    // The frame has no one-line text form.
    EXPECT_TRUE(value.IsEmpty());

    CSwatch other;
    CFileStream input;
    // Lowercase digits and leading tabs and spaces are accepted.
    OpenText(input, "{\r\n\t  ab01f07c\r\n}\r\nNext=1\r\n");
    ASSERT_TRUE(Property("Picture")->FromText(&other, "CFrame(2,1,16)", &input));
    ASSERT_EQ(other.picture.GetWidth(), 2);
    EXPECT_EQ(std::memcmp(other.picture.GetPixels(), pixels, 4), 0);
    char line[64];
    // FromText reads through the closing brace, so the next line is the following property.
    ASSERT_TRUE(input.ReadLine(line, sizeof line));
    EXPECT_STREQ(line, "Next=1");
}

TEST(FramePropertiesTest, EmbeddedFrameTextReadsWhatItCan) {
    struct Case {
        const char* value;
        const char* lines;
        int width;
        const char* pixels;
        const char* nextLine;
    };
    const Case cases[] = {
        // A "}" ends the rows early; the rest stay zero.
        {"CFrame(1,3,8)", "{\r\n11\r\n}\r\nNext\r\n", 1, "\x11\x00\x00", "Next"},
        // A short row fills what it has; bad digits stop the row.
        {"CFrame(3,1,8)", "{\r\n1x22\r\n}\r\nNext\r\n", 3, "\x00\x00\x00", "Next"},
        {"CFrame(3,1,8)", "{\r\n0102\r\n}\r\nNext\r\n", 3, "\x01\x02\x00", "Next"},
        // A long row is cut to the row's bytes.
        {"CFrame(1,1,8)", "{\r\n0102030405\r\n}\r\nNext\r\n", 1, "\x01", "Next"},
        // Not a frame value: nothing is read.
        {"Frame(1,1,8)", "Next\r\n", 2, nullptr, "Next"},
        // A refused size: its block is stepped over.
        {"CFrame(70000,1,8)", "{\r\nFF\r\n}\r\nNext\r\n", 2, nullptr, "Next"},
        {"CFrame(4096,4096,8)", "{\r\nFF\r\n}\r\nNext\r\n", 2, nullptr, "Next"},
        {"CFrame(2,2,12)", "{\r\nFF\r\nFF\r\n}\r\nNext\r\n", 2, nullptr, "Next"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CSwatch swatch;
        swatch.ResetProperties();  // 2 x 1 at 16 bits
        CFileStream input;
        OpenText(input, c.lines);
        // Every case returns true, even when the value is refused.
        EXPECT_TRUE(Property("Picture")->FromText(&swatch, c.value, &input));
        // Where nothing is read, the default width of 2 remains.
        EXPECT_EQ(swatch.picture.GetWidth(), c.width);
        if (c.pixels != nullptr) {
            const size_t n = static_cast<size_t>(swatch.picture.GetWidth()) * swatch.picture.GetHeight();
            EXPECT_EQ(std::memcmp(swatch.picture.GetPixels(), c.pixels, n), 0);
        }
        char line[64];
        ASSERT_TRUE(input.ReadLine(line, sizeof line));
        EXPECT_STREQ(line, c.nextLine);
    }
}

TEST(FramePropertiesTest, EmbeddedFramesWiderThanALineBufferRoundTrip) {
    CSwatch swatch;
    swatch.picture.Create(1500, 2, 32);
    // Each row is 1500 * 4 = 6000 bytes, written as 12000 hex digits.
    for (int i = 0; i < 1500 * 2 * 4; ++i) {
        swatch.picture.GetPixels()[i] = static_cast<uint8_t>(i * 7);
    }
    CFileStream stream;
    OpenText(stream, "");
    Property("Picture")->WriteText(&swatch, stream);
    const std::string text = Written(stream);
    const size_t firstLineEnd = text.find("\r\n");
    ASSERT_EQ(text.substr(0, firstLineEnd), "CFrame(1500,2,32)");
    (void)stream.Seek(static_cast<int32_t>(firstLineEnd + 2));
    CSwatch other;
    ASSERT_TRUE(Property("Picture")->FromText(&other, "CFrame(1500,2,32)", &stream));
    EXPECT_EQ(std::memcmp(other.picture.GetPixels(), swatch.picture.GetPixels(), 1500 * 2 * 4), 0);
}

TEST(FramePropertiesTest, CopiesKeepEmbeddedPixels) {
    CSwatch swatch;
    swatch.ResetProperties();
    swatch.picture.GetPixels()[3] = 0x42;
    swatch.picture.SetOffset(-1, 0);
    swatch.tint.Set(9, 8, 7, 255);
    // Clone returns a new object that the caller owns and deletes below.
    CObject* copy = swatch.Clone();
    ASSERT_NE(copy, nullptr);
    CSwatch* cloned = static_cast<CSwatch*>(copy);
    EXPECT_EQ(cloned->tint, swatch.tint);
    ASSERT_NE(cloned->picture.GetPixels(), nullptr);
    EXPECT_EQ(cloned->picture.GetPixels()[3], 0x42);
    // The offset is copied along with the pixels.
    EXPECT_EQ(cloned->picture.GetOffsetX(), -1);
    delete copy;
}

TEST(FramePropertiesTest, EmbeddedFrameBinaryFormIsTheCacheRecord) {
    CSwatch swatch;
    swatch.ResetProperties();
    swatch.picture.GetPixels()[0] = 0x11;
    CFileStream stream;
    OpenText(stream, "");
    Property("Picture")->WriteBinary(&swatch, stream);
    // For this 2 x 1 frame at 16 bits the record comes to 44 bytes.
    EXPECT_EQ(stream.GetSize(), 36 + 4 + 4);
    (void)stream.Seek(0);
    CSwatch other;
    ASSERT_TRUE(Property("Picture")->ReadBinary(&other, stream));
    EXPECT_EQ(other.picture.GetWidth(), 2);
    EXPECT_EQ(other.picture.GetPixels()[0], 0x11);
}
