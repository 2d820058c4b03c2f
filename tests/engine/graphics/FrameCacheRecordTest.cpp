#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"

namespace {

void OpenBytes(CFileStream& stream, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(stream.Seek(0));
}

std::vector<uint8_t> RecordOf(CFrame& frame) {
    CFileStream stream;
    EXPECT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
    EXPECT_TRUE(frame.WriteCacheRecord(stream));
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.GetSize()));
    (void)stream.Seek(0);
    stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

}  // namespace

TEST(FrameCacheRecordTest, RawFramesRoundTrip) {
    CFrame frame;
    frame.Create(3, 2, 8);
    for (int i = 0; i < 6; ++i)
        frame.GetPixels()[i] = static_cast<uint8_t>(i + 1);
    frame.SetOffset(-16, -8);
    const std::vector<uint8_t> bytes = RecordOf(frame);
    ASSERT_EQ(bytes.size(), 36u + 6 + 8);
    EXPECT_EQ(bytes[0], '1');
    EXPECT_EQ(bytes[1], 8);
    EXPECT_EQ(bytes[2], 16);
    EXPECT_EQ(bytes[4], 8);
    EXPECT_EQ(bytes[16], 6);
    EXPECT_EQ(bytes[20], 0);

    CFrame other;
    CFileStream stream;
    OpenBytes(stream, bytes);
    ASSERT_TRUE(other.ReadCacheRecord(stream));
    EXPECT_EQ(other.GetOffsetX(), -16);
    EXPECT_EQ(other.GetOffsetY(), -8);
    EXPECT_EQ(other.GetWidth(), 3);
    EXPECT_EQ(other.GetWidthLog2(), 1);
    EXPECT_EQ(other.GetPitch(), 3);
    EXPECT_EQ(std::memcmp(other.GetPixels(), frame.GetPixels(), 6), 0);
}

TEST(FrameCacheRecordTest, RunLengthBlocksRoundTripAndBorrowFromMemoryImages) {
    CFrame frame;
    frame.SetSize(4, 1);
    frame.SetFlags(kFrame16Bit | kFrameStorageLayered | kFrameRunLength);
    for (int layer : {0, 3}) {
        const uint32_t length = 12;
        uint8_t* block = CFrame::AllocateBlock(length);
        std::memcpy(block, &length, 4);
        block[4] = static_cast<uint8_t>(0x30 + layer);
        int32_t* rows = CFrame::AllocateRowTable(2);
        rows[0] = 4;
        frame.SetBlock(layer, block, rows);
    }
    const std::vector<uint8_t> bytes = RecordOf(frame);
    ASSERT_EQ(bytes.size(), 36u + 2 * (12 + 4));

    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace);
        CFileStream stream;
        OpenBytes(stream, bytes);
        stream.SetReadInPlace(inPlace);
        CFrame other;
        ASSERT_TRUE(other.ReadCacheRecord(stream));
        EXPECT_EQ(other.GetFlags(), frame.GetFlags());
        ASSERT_NE(other.GetLayer3Pixels(), nullptr);
        EXPECT_EQ(other.GetLayer3Pixels()[4], 0x33);
        EXPECT_EQ(other.GetLayer3RowOffsets()[0], 4);
        EXPECT_EQ(other.GetLayer1Pixels(), nullptr);
        EXPECT_EQ(other.IsStorageBorrowed(), inPlace);
        EXPECT_EQ(other.GetMemorySize(), frame.GetMemorySize());
        // The destructor leaves borrowed blocks to the stream.
    }
}

TEST(FrameCacheRecordTest, DamagedRecordsFailCleanly) {
    CFrame frame;
    frame.Create(3, 2, 8);
    const std::vector<uint8_t> good = RecordOf(frame);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"block cut short", std::vector<uint8_t>(good.begin(), good.begin() + 40)});
    cases.push_back({"rows cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    std::vector<uint8_t> badRow = good;
    PutU32(badRow, 36 + 6 + 4, 4);  // row 1 starts where a whole row no longer fits
    cases.push_back({"row outside the block", badRow});
    std::vector<uint8_t> negativeRow = good;
    PutU32(negativeRow, 36 + 6, 0xFFFFFFFFu);
    cases.push_back({"negative row", negativeRow});
    std::vector<uint8_t> rawLayer = good;
    PutU32(rawLayer, 20, 6);
    cases.push_back({"raw frame with a layer", rawLayer});
    std::vector<uint8_t> noDepth = good;
    PutU32(noDepth, 12, 0);
    cases.push_back({"raw pixels without a depth", noDepth});
    std::vector<uint8_t> runLength = good;
    PutU32(runLength, 12, kFrame8Bit | kFrameStorageBanded);
    cases.push_back({"run-length block without its length", runLength});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool inPlace : {false, true}) {
            CFileStream stream;
            OpenBytes(stream, c.bytes);
            stream.SetReadInPlace(inPlace);
            CFrame target;
            target.Create(5, 5, 16);
            EXPECT_FALSE(target.ReadCacheRecord(stream));
            EXPECT_EQ(target.GetPixels(), nullptr);
            EXPECT_EQ(target.GetRowOffsets(), nullptr);
        }
    }

    // A wrong marker or a header cut short leaves the frame as it was.
    std::vector<uint8_t> marker = good;
    marker[0] = '2';
    for (const auto& bytes : {marker, std::vector<uint8_t>(good.begin(), good.begin() + 20)}) {
        CFileStream stream;
        OpenBytes(stream, bytes);
        CFrame kept;
        kept.Create(5, 5, 16);
        EXPECT_FALSE(kept.ReadCacheRecord(stream));
        EXPECT_EQ(kept.GetWidth(), 5);
        EXPECT_NE(kept.GetPixels(), nullptr);
    }
}

TEST(FrameCacheRecordDeathTest, OversizedBlocksEndTheProcess) {
    CFrame frame;
    frame.Create(3, 2, 8);
    std::vector<uint8_t> bytes = RecordOf(frame);
    PutU32(bytes, 28, 4194305);
    EXPECT_EXIT(
        {
            CFileStream stream;
            OpenBytes(stream, bytes);
            CFrame target;
            (void)target.ReadCacheRecord(stream);
        },
        ::testing::ExitedWithCode(255), "");
}
