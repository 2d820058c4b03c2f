// Frame cache records: read (copied and lent from the stream's memory), drawn at every depth,
// copied and written back.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/graphics/Frame.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void FuzzFrameRecord(const uint8_t* data, size_t size) {
    // Each input is read twice, first copied out of the stream, then lent from the stream's own
    // memory.
    for (bool inPlace : {false, true}) {
        auto stream = fuzz::ObjectStreamOver(data, size, inPlace);
        CFrame frame;
        if (frame.ReadCacheRecord(*stream)) {
            fuzz::ExerciseFrame(frame);
        }
    }
}

// The cache record is written to a memory stream, which is rewound and read whole into the
// returned string.
std::string RecordOf(CFrame& frame) {
    CFileStream stream;
    (void)stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite);
    (void)frame.WriteCacheRecord(stream);
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    (void)stream.Seek(0);
    stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// A run-length frame, each row one literal run of the whole width: layered 16- and 24-bit frames
// have block 0 and layer 4 with its alpha plane in layer 3, banded 8-bit ones block 0 and layer 4.
std::string RunLengthRecord(int depth) {
    constexpr int w = 4;
    constexpr int h = 2;
    const bool banded = depth == 8;
    CFrame frame;
    frame.SetSize(w, h);
    frame.SetFlags(FormatFlagsForBits(depth) | (banded ? kFrameStorageBanded : kFrameStorageLayered) | kFrameRunLength);
    const int pixelSize = depth / 8;
    const std::vector<int> layers = banded ? std::vector<int>{0, 4} : std::vector<int>{0, 3, 4};
    for (int layer : layers) {
        const bool alpha = !banded && layer == 3;
        // Colour rows hold one run byte and w pixels, alpha rows only w bytes: at 16 bits a row is
        // 1 + 4 * 2 = 9 bytes, at 8 bits 5, and an alpha row 4.
        const uint32_t rowBytes = alpha ? w : 1 + w * pixelSize;
        // The block is a 4-byte length and then the rows: 4 + 2 * 9 = 22 bytes for a 16-bit colour
        // layer, 12 for an alpha layer.
        const uint32_t length = 4 + h * rowBytes;
        uint8_t* block = CFrame::AllocateBlock(length);
        // Each block begins with its own length in native byte order, so the row offsets below
        // start at 4.
        std::memcpy(block, &length, 4);
        int32_t* rows = CFrame::AllocateRowTable(h);
        for (int y = 0; y < h; ++y) {
            // Row y starts at 4 + y * rowBytes, so at 16 bits the rows sit at 4 and 13.
            rows[y] = static_cast<int32_t>(4 + y * rowBytes);
            uint8_t* row = block + rows[y];
            if (!alpha) {
                *row++ = static_cast<uint8_t>(0x40 | w);
            }
            for (int i = 0; i < (alpha ? w : w * pixelSize); ++i) {
                // The pixel bytes change with both i and y, so the two rows differ.
                row[i] = static_cast<uint8_t>(0x40 + i * 9 + y);
            }
        }
        frame.SetBlock(layer, block, rows);
    }
    return RecordOf(frame);
}

std::vector<std::string> FrameRecordSeeds() {
    std::vector<std::string> seeds;
    for (int depth : {8, 16, 24, 32}) {
        CFrame frame;
        frame.Create(5, 3, depth);
        for (int i = 0; i < frame.GetPitch() * 3 * depth / 8; ++i) {
            frame.GetPixels()[i] = static_cast<uint8_t>(i * 37);
        }
        // A non-zero offset, so the records carry offsets that are not zero.
        frame.SetOffset(-2, -1);
        seeds.push_back(RecordOf(frame));
    }
    for (int depth : {8, 16, 24}) {
        seeds.push_back(RunLengthRecord(depth));
    }
    // Given a size and the 16-bit flag but never built with Create, for a record of a frame
    // without made pixels.
    CFrame empty;
    empty.SetSize(7, 9);
    empty.SetFlags(kFrame16Bit);
    seeds.push_back(RecordOf(empty));
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("frame-record", FuzzFrameRecord, FrameRecordSeeds);
