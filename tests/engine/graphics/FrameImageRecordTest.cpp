// Image records and ".Frame" files: plane coding, the choice between the two forms, bounds on
// what a record may claim, and the offsets of a source file.
#include <gtest/gtest.h>
#include <memory>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/LittleEndian.h"
#include "engine/graphics/Frame.h"
#include "tests/support/TestEnvironment.h"

namespace {

// A memory stream open for reading and writing; Bytes copies out the stream's GetSize() bytes from
// the attached buffer.
struct MemoryStream {
    MemoryStream() { stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead); }
    std::vector<uint8_t> Bytes() {
        const auto* memory = static_cast<const CMemoryFileBuf*>(stream.GetBuffer());
        return {memory->GetData(), memory->GetData() + stream.GetSize()};
    }
    CFileStream stream;
};

// Every channel varies with the index so deltas have work to do; every third pixel has alpha 0,
// and 255 - i wraps once i passes 255.
void MakePicture(CFrame& frame, int width, int height) {
    frame.Create(width, height, 32);
    for (int i = 0; i < width * height; ++i) {
        uint8_t* p = frame.GetPixels() + 4 * i;
        p[0] = static_cast<uint8_t>(i * 7);
        p[1] = static_cast<uint8_t>(i * 13 + 1);
        p[2] = static_cast<uint8_t>(i * 29 + 2);
        p[3] = static_cast<uint8_t>(i % 3 == 0 ? 0 : 255 - i);
    }
}

// A lossless record with the given sides and plane bytes.
std::vector<uint8_t> LosslessRecord(uint32_t width, uint32_t height, const std::vector<uint8_t>& planes) {
    // Lays out a lossless record by hand: form byte 1, the compressed plane bytes, then width and
    // height; the sides need not match the planes, which is what the bounds test wants.
    MemoryStream m;
    m.stream.WriteByte(1);
    EXPECT_TRUE(WriteCompressedBlock(m.stream, planes.data(), static_cast<uint32_t>(planes.size()), 9));
    m.stream.WriteInt32(width);
    m.stream.WriteInt32(height);
    return m.Bytes();
}

// Writes the bytes first, then seeks to 0 so the read starts at the form byte.
bool ReadRecord(CFrame& frame, const std::vector<uint8_t>& bytes) {
    MemoryStream m;
    m.stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    m.stream.Seek(0);
    return frame.ReadImageRecord(m.stream);
}

TEST(FrameImageRecordTest, LosslessRoundTripKeepsEveryByte) {
    CFrame picture;
    MakePicture(picture, 37, 11);
    MemoryStream m;
    ASSERT_TRUE(CFrame::WriteImageRecord(picture, m.stream, 65, true));
    const std::vector<uint8_t> bytes = m.Bytes();
    // Form byte 1 marks the lossless record, as LosslessRecord writes it.
    EXPECT_EQ(bytes[0], 1);

    CFrame read;
    ASSERT_TRUE(ReadRecord(read, bytes));
    EXPECT_EQ(read.GetBitsPerPixel(), 32);
    EXPECT_EQ(read.GetWidth(), 37);
    EXPECT_EQ(read.GetHeight(), 11);
    EXPECT_EQ(read.GetPitch(), 37);
    // A byte-for-byte match, alpha-0 pixels included.
    EXPECT_EQ(std::memcmp(read.GetPixels(), picture.GetPixels(), 37 * 11 * 4), 0);
}

TEST(FrameImageRecordTest, PlanesAreDeltaCodedEachOnItsOwn) {
    CFrame picture;
    picture.Create(3, 1, 32);
    const uint8_t reds[] = {10, 5, 250};
    for (int i = 0; i < 3; ++i) {
        picture.GetPixels()[4 * i + 2] = reds[i];
        picture.GetPixels()[4 * i + 3] = 255;
    }
    MemoryStream m;
    ASSERT_TRUE(CFrame::EncodeImageRecord(picture, m.stream, 65, 1));
    // Skips the form byte so the compressed plane block is read next.
    m.stream.Seek(1);
    uint32_t size = 0;
    uint8_t* planes = ReadCompressedBlock(m.stream, &size);
    ASSERT_NE(planes, nullptr);
    // 12 bytes: 4 planes of 3 pixels each.
    ASSERT_EQ(size, 12u);
    // Red plane first: 10, then 5 - 10 = 251 and 250 - 5 = 245 modulo 256; the two untouched
    // planes are zero, and the alpha plane is 255 followed by deltas of 0.
    const uint8_t expected[] = {10, 251, 245, 0, 0, 0, 0, 0, 0, 255, 0, 0};
    EXPECT_EQ(std::memcmp(planes, expected, 12), 0);
    // The plane buffer is released with std::free.
    std::free(planes);
}

TEST(FrameImageRecordTest, OnePixelRecord) {
    CFrame picture;
    MakePicture(picture, 1, 1);
    // Alpha 77 must come back exactly along with the three colour bytes.
    picture.GetPixels()[3] = 77;
    MemoryStream m;
    ASSERT_TRUE(CFrame::WriteImageRecord(picture, m.stream, 65, false));
    CFrame read;
    ASSERT_TRUE(ReadRecord(read, m.Bytes()));
    EXPECT_EQ(std::memcmp(read.GetPixels(), picture.GetPixels(), 4), 0);
}

TEST(FrameImageRecordTest, WriterRefusesFramesThatAreNotPlainThirtyTwoBit) {
    CFrame sixteen;
    sixteen.Create(4, 4, 16);
    MemoryStream m;
    EXPECT_FALSE(CFrame::WriteImageRecord(sixteen, m.stream, 65, true));
}

TEST(FrameImageRecordTest, RecordsThatDoNotFitTheirPictureAreRefused) {
    struct Case {
        uint32_t width;
        uint32_t height;
        size_t planeBytes;
    };
    // A 3 x 2 picture needs 24 plane bytes, so both 23 and 28 are refused; a side of 65536 is
    // refused even when no bytes are needed, and even when the plane count matches.
    const Case cases[] = {
        {3, 2, 4 * 6 - 1},  // planes one byte short
        {3, 2, 4 * 6 + 4},  // planes longer than the picture
        {65536, 0, 0},      // wider than a frame can be
        {0, 65536, 0},      // taller
        {65536, 1, 65536 * 4},
    };
    for (const Case& c : cases) {
        CFrame frame;
        EXPECT_FALSE(ReadRecord(frame, LosslessRecord(c.width, c.height, std::vector<uint8_t>(c.planeBytes, 1))))
            << c.width << " x " << c.height;
        // A refused record leaves the frame without pixels.
        EXPECT_EQ(frame.GetPixels(), nullptr);
    }
    CFrame empty;
    // A 0 x 0 record with no plane bytes is accepted.
    EXPECT_TRUE(ReadRecord(empty, LosslessRecord(0, 0, {})));
}

TEST(FrameImageRecordTest, TruncatedAndLossyRecordsWithoutColourFailCleanly) {
    CFrame picture;
    MakePicture(picture, 8, 8);
    MemoryStream m;
    ASSERT_TRUE(CFrame::WriteImageRecord(picture, m.stream, 65, true));
    const std::vector<uint8_t> bytes = m.Bytes();
    // Cuts at nothing, the form byte alone, part way into the block, and one byte short of the
    // whole.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{5}, bytes.size() - 1}) {
        CFrame frame;
        EXPECT_FALSE(ReadRecord(frame, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut))) << cut;
    }
    // A lossy record whose length runs past the data.
    std::vector<uint8_t> lossy = {0, 0xFF, 0xFF, 0, 0};
    CFrame frame;
    EXPECT_FALSE(ReadRecord(frame, lossy));
}

TEST(FrameImageRecordTest, SourceFileOffsetsBecomeTheFramesOffsets) {
    CFrame picture;
    MakePicture(picture, 40, 50);
    MemoryStream m;
    // The two 32-bit values ahead of the record become the offsets of the loaded frame.
    m.stream.WriteInt32(-16);
    m.stream.WriteInt32(-32);
    ASSERT_TRUE(CFrame::WriteImageRecord(picture, m.stream, 65, true));
    const std::vector<uint8_t> bytes = m.Bytes();
    testenv::WriteFile("Cache/Sprites/Ball.Frame", std::string(bytes.begin(), bytes.end()));

    CFrame frame;
    ASSERT_TRUE(frame.LoadSourceFrame("Sprites", "Ball"));
    CRect bounds;
    frame.GetBounds(&bounds);
    // Right and bottom are offset plus size: -16 + 40 = 24 and -32 + 50 = 18.
    EXPECT_EQ(bounds, CRect(-16, -32, 24, 18));
    EXPECT_FALSE(frame.LoadSourceFrame("Sprites", "Missing"));
}

}  // namespace

namespace {

// A textured picture: it packs far smaller as a JPEG than as lossless planes.
void MakeTexture(CFrame& frame, int width, int height) {
    // A fixed seed makes the grain repeatable; each step yields a grain of -15 to 15 added to
    // gentle gradients, clamped to a byte, and the first 4 columns are transparent.
    frame.Create(width, height, 32);
    uint32_t seed = 12345;
    for (int i = 0; i < width * height; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int grain = static_cast<int>((seed >> 16) % 31u) - 15;
        uint8_t* p = frame.GetPixels() + 4 * i;
        p[0] = static_cast<uint8_t>(std::clamp(100 + (i % width) / 2 + grain, 0, 255));
        p[1] = static_cast<uint8_t>(std::clamp(80 + (i / width) / 2 + grain, 0, 255));
        p[2] = static_cast<uint8_t>(std::clamp(150 + grain, 0, 255));
        p[3] = static_cast<uint8_t>(i % width < 4 ? 0 : 255);
    }
}

TEST(FrameImageRecordTest, LossyRecordIsChosenWhenClearlySmallerAndReadsBackClose) {
    CFrame picture;
    MakeTexture(picture, 96, 64);
    MemoryStream m;
    ASSERT_TRUE(CFrame::WriteImageRecord(picture, m.stream, 90, false));
    const std::vector<uint8_t> bytes = m.Bytes();
    // Form byte 0 marks the record chosen as lossy.
    ASSERT_EQ(bytes[0], 0);
    // The length covers itself and the JPEG stream, which starts with its SOI marker.
    const uint32_t length = le::Get32(bytes.data() + 1);
    EXPECT_EQ(bytes[5], 0xFF);
    EXPECT_EQ(bytes[6], 0xD8);
    // The length is less than the whole record, since width and height come after the lossy data.
    EXPECT_LT(length, bytes.size());

    CFrame read;
    ASSERT_TRUE(ReadRecord(read, bytes));
    ASSERT_EQ(read.GetWidth(), 96);
    int worst = 0;
    for (int i = 0; i < 96 * 64; ++i) {
        // Transparent pixels keep no colour: the JPEG holds the picture as drawn.
        for (int c = 0; c < 3 && picture.GetPixels()[4 * i + 3] != 0; ++c) {
            worst = std::max(worst, std::abs(read.GetPixels()[4 * i + c] - picture.GetPixels()[4 * i + c]));
        }
        EXPECT_EQ(read.GetPixels()[4 * i + 3], picture.GetPixels()[4 * i + 3]);  // alpha is exact
    }
    // Colours differ by less than 64 on any opaque pixel.
    EXPECT_LT(worst, 64);

    MemoryStream exact;
    ASSERT_TRUE(CFrame::WriteImageRecord(picture, exact.stream, 90, true));
    // The same picture written with true gets form byte 1.
    EXPECT_EQ(exact.Bytes()[0], 1);
}

TEST(FrameImageRecordTest, FailedJpegKeepsTheLosslessRecord) {
    CFrame empty;
    empty.Create(0, 0, 32);
    MemoryStream lossy;
    // An empty picture cannot be encoded in the form selected by 0, so WriteImageRecord keeps the
    // lossless record instead.
    EXPECT_FALSE(CFrame::EncodeImageRecord(empty, lossy.stream, 65, 0));
    MemoryStream chosen;
    EXPECT_TRUE(CFrame::WriteImageRecord(empty, chosen.stream, 65, false));
    EXPECT_EQ(chosen.Bytes()[0], 1);
}

}  // namespace
