/*
 * Checks the frame cache record: WriteCacheRecord lays down a 36-byte header and then each block
 * followed by its row table, and ReadCacheRecord rebuilds the frame, copying the bytes or, when
 * the stream reads in place, borrowing them. OpenBytes puts bytes in a memory stream rewound to 0,
 * RecordOf captures what the writer produces, and Record and RunLength build records by hand so
 * damaged or borderline input can reach the reader. Most refused records leave the frame without
 * pixels. A wrong marker or a short header leaves it as it was, and a block size past the limit
 * ends the process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"

namespace {

// The bytes are written and the stream is rewound to 0 so the reader starts at the marker; with no
// bytes the stream stays empty.
void OpenBytes(CFileStream& stream, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
    if (!bytes.empty()) {
        stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    ASSERT_TRUE(stream.Seek(0));
}

std::vector<uint8_t> RecordOf(CFrame& frame) {
    CFileStream stream;
    EXPECT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
    // The writer's output is then read back whole from position 0.
    EXPECT_TRUE(frame.WriteCacheRecord(stream));
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.GetSize()));
    (void)stream.Seek(0);
    stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// Overwrites four bytes at offset at with v in host byte order.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

}  // namespace

TEST(FrameCacheRecordTest, RawFramesRoundTrip) {
    CFrame frame;
    frame.Create(3, 2, 8);
    for (int i = 0; i < 6; ++i) {
        frame.GetPixels()[i] = static_cast<uint8_t>(i + 1);
    }
    frame.SetOffset(-16, -8);
    const std::vector<uint8_t> bytes = RecordOf(frame);
    // 36 header bytes, the 6 pixels of the 3 x 2 block and a row table of two 4-byte offsets.
    ASSERT_EQ(bytes.size(), 36u + 6 + 8);
    EXPECT_EQ(bytes[0], '1');
    EXPECT_EQ(bytes[1], 8);
    // The offsets are stored negated: -16 becomes 16 at byte 2 and -8 becomes 8 at byte 4.
    EXPECT_EQ(bytes[2], 16);
    EXPECT_EQ(bytes[4], 8);
    // Byte 16 holds layer 0's block size, 3 x 2 = 6, and byte 20 holds layer 1's, 0.
    EXPECT_EQ(bytes[16], 6);
    EXPECT_EQ(bytes[20], 0);

    CFrame other;
    CFileStream stream;
    OpenBytes(stream, bytes);
    ASSERT_TRUE(other.ReadCacheRecord(stream));
    EXPECT_EQ(other.GetOffsetX(), -16);
    EXPECT_EQ(other.GetOffsetY(), -8);
    EXPECT_EQ(other.GetWidth(), 3);
    // Width 3 gives a log2 of 1, rounded down, and 8-bit raw rows have a pitch of 3.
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
        // Each block begins with its own length, 12, and that length counts the length word.
        uint8_t* block = CFrame::AllocateBlock(length);
        std::memcpy(block, &length, 4);
        // Block 0: one fill run of the whole row; layer 3 is a lone alpha plane.
        block[4] = static_cast<uint8_t>(layer == 0 ? 0x04 : 0x33);
        int32_t* rows = CFrame::AllocateRowTable(2);
        // Row 0 starts at 4, just past the length word; with height 1 only this entry goes into
        // the record.
        rows[0] = 4;
        frame.SetBlock(layer, block, rows);
    }
    const std::vector<uint8_t> bytes = RecordOf(frame);
    // Two blocks of 12, each followed by one 4-byte row offset for the single row.
    ASSERT_EQ(bytes.size(), 36u + 2 * (12 + 4));

    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace);
        CFileStream stream;
        OpenBytes(stream, bytes);
        // Read in place, the frame points into the stream's bytes instead of copying them, and
        // IsStorageBorrowed reports this.
        stream.SetReadInPlace(inPlace);
        CFrame other;
        ASSERT_TRUE(other.ReadCacheRecord(stream));
        EXPECT_EQ(other.GetFlags(), frame.GetFlags());
        ASSERT_NE(other.GetLayer3Pixels(), nullptr);
        EXPECT_EQ(other.GetLayer3Pixels()[4], 0x33);
        EXPECT_EQ(other.GetLayer3RowOffsets()[0], 4);
        EXPECT_EQ(other.GetLayer1Pixels(), nullptr);
        EXPECT_EQ(other.IsStorageBorrowed(), inPlace);
        // The memory size is the same whether the blocks are copied or borrowed.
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
    // The good record is 36 + 6 + 8 = 50 bytes, so cutting at 40 ends inside the 6-byte block.
    cases.push_back({"block cut short", std::vector<uint8_t>(good.begin(), good.begin() + 40)});
    cases.push_back({"rows cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    std::vector<uint8_t> badRow = good;
    // Row 1's offset sits at 36 + 6 + 4; at offset 4 a 3-byte row would need bytes 4 to 6 of a
    // 6-byte block.
    PutU32(badRow, 36 + 6 + 4, 4);  // row 1 starts where a whole row no longer fits
    cases.push_back({"row outside the block", badRow});
    std::vector<uint8_t> negativeRow = good;
    // Row 0's offset becomes -1 when read as a signed value.
    PutU32(negativeRow, 36 + 6, 0xFFFFFFFFu);
    cases.push_back({"negative row", negativeRow});
    std::vector<uint8_t> rawLayer = good;
    // Byte 20 is layer 1's size, so the raw frame now claims a second block.
    PutU32(rawLayer, 20, 6);
    cases.push_back({"raw frame with a layer", rawLayer});
    std::vector<uint8_t> noDepth = good;
    // With flags 0, the 8-bit raw pixels have no depth.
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
            // A whole header was read in each of these cases, and each refusal leaves the frame
            // with no pixels and no row offsets, not even the 5 x 5 ones it had.
            EXPECT_EQ(target.GetPixels(), nullptr);
            EXPECT_EQ(target.GetRowOffsets(), nullptr);
        }
    }

    // A wrong marker or a header cut short leaves the frame as it was.
    std::vector<uint8_t> marker = good;
    marker[0] = '2';
    // The 20-byte copy stops inside the block-size fields.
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
    // Byte 28 is layer 3's size; 4194305 is one more than 1024 x 1024 x 4 = 4194304, a size the
    // later cases accept.
    PutU32(bytes, 28, 4194305);
    // The reader exits with code 255 instead of returning, so the read runs in a separate process.
    EXPECT_EXIT(
        {
            CFileStream stream;
            OpenBytes(stream, bytes);
            CFrame target;
            (void)target.ReadCacheRecord(stream);
        },
        ::testing::ExitedWithCode(255), "");
}

namespace {

// One block's bytes, together with the row offsets written after it.
struct StoredBlock {
    std::vector<uint8_t> bytes;
    std::vector<int32_t> rows;
};

// A record as the writer lays it out: the header, then each block with its row table.
std::vector<uint8_t> Record(int bits, int w, int h, uint32_t flags,
                            const std::vector<std::pair<int, StoredBlock>>& blocks) {
    // The header is 36 bytes: marker '1' at 0, bit depth at 1, width and height low byte first at
    // 6 and 8, flags at 12 and, from 16, a 32-bit block size for each of layers 0 to 4.
    std::vector<uint8_t> out(36, 0);
    out[0] = '1';
    out[1] = static_cast<uint8_t>(bits);
    out[6] = static_cast<uint8_t>(w);
    out[7] = static_cast<uint8_t>(w >> 8);
    out[8] = static_cast<uint8_t>(h);
    out[9] = static_cast<uint8_t>(h >> 8);
    PutU32(out, 12, flags);
    // All sizes go into the header before any block, and the blocks then follow in list order,
    // each with its row table; every case lists its layers in ascending order.
    for (const auto& [layer, block] : blocks) {
        PutU32(out, 16 + 4 * static_cast<size_t>(layer), static_cast<uint32_t>(block.bytes.size()));
    }
    for (const auto& [layer, block] : blocks) {
        out.insert(out.end(), block.bytes.begin(), block.bytes.end());
        for (int32_t row : block.rows) {
            out.resize(out.size() + 4);
            PutU32(out, out.size() - 4, static_cast<uint32_t>(row));
        }
    }
    return out;
}

// A run-length block: its length word, then the codes.
StoredBlock RunLength(const std::vector<uint8_t>& codes, std::vector<int32_t> rows) {
    // The length word counts itself, so codes {0x04, 0x11, 0x22} give a block of 7.
    std::vector<uint8_t> bytes(4 + codes.size());
    std::copy(codes.begin(), codes.end(), bytes.begin() + 4);
    PutU32(bytes, 0, static_cast<uint32_t>(bytes.size()));
    return {std::move(bytes), std::move(rows)};
}

bool Reads(const std::vector<uint8_t>& bytes, bool inPlace) {
    CFileStream stream;
    OpenBytes(stream, bytes);
    stream.SetReadInPlace(inPlace);
    CFrame frame;
    const bool read = frame.ReadCacheRecord(stream);
    if (!read) {
        // A refused record leaves no pixels on layer 0 or layer 4.
        EXPECT_EQ(frame.GetPixels(), nullptr);
        EXPECT_EQ(frame.GetLayer4Pixels(), nullptr);
    }
    return read;
}

}  // namespace

TEST(FrameCacheRecordTest, RecordsThatDrawingOrSavingWouldOverrunAreRefused) {
    constexpr uint32_t layered16 = kFrame16Bit | kFrameStorageLayered | kFrameRunLength;
    constexpr uint32_t banded8 = kFrame8Bit | kFrameStorageBanded | kFrameRunLength;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool good;
    };
    // Row offsets count from the block start, so row 0 of a run-length block starts at 4, past the
    // length word; in the two-row case row 1 starts six code bytes later, at 10.
    const std::vector<Case> cases = {
        {"one fill run of the row", Record(16, 4, 1, layered16, {{0, RunLength({0x04, 0x11, 0x22}, {4})}}), true},
        {"a skip, a literal and a fill in two rows",
         Record(8, 4, 2, banded8, {{0, RunLength({0x81, 0x42, 1, 2, 0x01, 3, 0x44, 4, 5, 6, 7}, {4, 10})}}), true},
        {"a translucent layer with its alpha plane",
         Record(16, 4, 1, layered16,
                {{0, RunLength({0x84}, {4})},
                 {3, RunLength({9, 9, 9, 9}, {4})},
                 {4, RunLength({0x44, 1, 2, 3, 4, 5, 6, 7, 8}, {4})}}),
         true},
        {"a fill run longer than its row", Record(16, 4, 1, layered16, {{0, RunLength({0x30, 0x11, 0x22}, {4})}}),
         false},
        {"runs short of the row", Record(8, 4, 1, banded8, {{0, RunLength({0x02, 7}, {4})}}), false},
        {"a literal run past its block", Record(8, 4, 1, banded8, {{0, RunLength({0x44, 1, 2}, {4})}}), false},
        {"a bad band in layer 2",
         Record(8, 4, 1, banded8, {{0, RunLength({0x84}, {4})}, {2, RunLength({0x30, 1}, {4})}}), false},
        {"an alpha plane shorter than its layer",
         Record(16, 4, 1, layered16,
                {{0, RunLength({0x84}, {4})},
                 {3, RunLength({9}, {4})},
                 {4, RunLength({0x44, 1, 2, 3, 4, 5, 6, 7, 8}, {4})}}),
         false},
        {"run-length rows at 32 bits",
         Record(32, 4, 1, kFrame32Bit | kFrameStorageLayered, {{0, RunLength({0x84}, {4})}}), false},
        {"raw rows one pitch apart", Record(8, 2, 2, kFrame8Bit, {{0, {std::vector<uint8_t>(8), {0, 4}}}}), true},
        {"a raw row with a pitch wider than its width",
         Record(16, 3, 1, kFrame16Bit, {{0, {std::vector<uint8_t>(8), {0}}}}), true},
        {"a raw pitch below the width", Record(8, 4, 2, kFrame8Bit, {{0, {std::vector<uint8_t>(8), {0, 2}}}}), false},
        {"raw rows off the pitch", Record(8, 4, 3, kFrame8Bit, {{0, {std::vector<uint8_t>(12), {0, 4, 4}}}}), false},
        {"a raw block shorter than pitch x height",
         Record(8, 2, 2, kFrame8Bit, {{0, {std::vector<uint8_t>(104), {0, 100}}}}), false},
        {"a raw block longer than pitch x height",
         Record(8, 2, 2, kFrame8Bit, {{0, {std::vector<uint8_t>(6), {0, 2}}}}), false},
        {"a one-row block that is no whole number of pixels",
         Record(16, 2, 1, kFrame16Bit, {{0, {std::vector<uint8_t>(5), {0}}}}), false},
        {"a frame without pixels at the block limit", Record(32, 1024, 1024, kFrame32Bit, {}), true},
        {"a frame without pixels past the block limit", Record(32, 46340, 46340, kFrame32Bit, {}), false},
    };
    // A raw block with two rows at {0, 4} has a pitch of 4, which must be at least the width and
    // fill the block as pitch x height: a 2 x 2 frame passes with 8 bytes but fails with 6, and
    // offsets {0, 100} in 104 bytes fail. A single row takes its pitch from the block size, which
    // must hold whole pixels, so 5 bytes at 16 bits fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool inPlace : {false, true}) {
            // Each case must give the same answer whether the reader copies or borrows; a frame
            // without blocks still meets the size limit, which 1024 x 1024 at 4 bytes passes and
            // 46340 x 46340 does not.
            EXPECT_EQ(Reads(c.bytes, inPlace), c.good);
        }
    }
}

TEST(FrameCacheRecordTest, AOneRowFrameKeepsItsPitchThroughTheRecord) {
    CFrame frame;
    frame.SetSize(3, 1);
    frame.SetFlags(kFrame16Bit);
    int32_t* rows = CFrame::AllocateRowTable(2);
    rows[0] = 0;
    rows[1] = 4;
    // The one-row block is 8 bytes, or 4 pixels at 16 bits, wider than the width of 3; with height
    // 1 only rows[0] is written.
    frame.SetBlock(0, CFrame::AllocateBlock(4 * 2), rows);
    const std::vector<uint8_t> bytes = RecordOf(frame);
    ASSERT_EQ(bytes.size(), 36u + 8 + 4);
    CFileStream stream;
    OpenBytes(stream, bytes);
    CFrame other;
    ASSERT_TRUE(other.ReadCacheRecord(stream));
    // The pitch comes back from the block size, 8 / 2 = 4, and writing the frame again gives the
    // same bytes.
    EXPECT_EQ(other.GetPitch(), 4);
    EXPECT_EQ(RecordOf(other), bytes);
}
