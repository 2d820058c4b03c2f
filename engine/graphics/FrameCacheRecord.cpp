// The frame cache record: a frame's memory image (header, blocks and row tables) in a stream.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"
#include "platform/MessageBox.h"

namespace {

constexpr uint32_t kHeaderSize = 36;
constexpr uint8_t kVersionMarker = '1';
constexpr uint32_t kMaxBlockSize = 4194304;

void PutU16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }

uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Every row must start inside its block: raw rows hold a whole row of pixels, run-length rows
// begin after the block's length word. A row of an alpha plane may be empty, even the last.
bool RowsFit(const int32_t* rows, int height, uint32_t blockSize, bool raw, bool alphaPlane, int width,
             int bytesPerPixel) {
    const int64_t end = static_cast<int64_t>(blockSize) + (alphaPlane ? 1 : 0);
    for (int y = 0; y < height; ++y) {
        const int64_t at = rows[y];
        if (raw) {
            if (at < 0 || (at + width) * bytesPerPixel > static_cast<int64_t>(blockSize))
                return false;
        } else if (at < 4 || at >= end) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool CFrame::WriteCacheRecord(CFileStream& stream) {
    uint8_t header[kHeaderSize] = {};
    header[0] = kVersionMarker;
    header[1] = static_cast<uint8_t>(GetBitsPerPixel());
    PutU16(header + 2, static_cast<uint32_t>(-GetOffsetX()));
    PutU16(header + 4, static_cast<uint32_t>(-GetOffsetY()));
    PutU16(header + 6, static_cast<uint32_t>(GetWidth()));
    PutU16(header + 8, static_cast<uint32_t>(GetHeight()));
    PutU32(header + 12, GetFlags());
    uint32_t sizes[kBlockCount] = {};
    if ((GetFlags() & kFrameStorageBits) != 0) {
        for (int i = 0; i < kBlockCount; ++i) {
            if (const uint8_t* block = GetBlock(i))
                sizes[i] = GetU32(block);
        }
    } else if (GetPixels() != nullptr) {
        sizes[0] = static_cast<uint32_t>(GetPitch()) * static_cast<uint32_t>(GetHeight()) *
                   static_cast<uint32_t>(GetBytesPerPixel());
    }
    for (int i = 0; i < kBlockCount; ++i)
        PutU32(header + 16 + 4 * i, sizes[i]);
    stream.Write(header, kHeaderSize);
    for (int i = 0; i < kBlockCount; ++i) {
        const int32_t* rows = GetBlockRowOffsets(i);
        if (sizes[i] == 0 || GetBlock(i) == nullptr)
            continue;
        stream.Write(GetBlock(i), sizes[i]);
        for (int y = 0; y < GetHeight(); ++y)
            stream.WriteInt32(rows != nullptr ? rows[y] : 0);
    }
    return true;
}

bool CFrame::ReadCacheRecord(CFileStream& stream) {
    uint8_t header[kHeaderSize];
    if (stream.Read(header, kHeaderSize) != kHeaderSize || header[0] != kVersionMarker)
        return false;

    FreeStorage();
    SetSize(static_cast<int>(GetU16(header + 6)), static_cast<int>(GetU16(header + 8)));
    SetOffset(-static_cast<int16_t>(GetU16(header + 2)), -static_cast<int16_t>(GetU16(header + 4)));
    flags = GetU32(header + 12);
    uint32_t sizes[kBlockCount];
    for (int i = 0; i < kBlockCount; ++i) {
        sizes[i] = GetU32(header + 16 + 4 * i);
        if (sizes[i] > kMaxBlockSize) {
            platform::FatalExit("Fatal Error loading a frame",
                                "The *.frm file is corrupt, change the FRAME_FILE_VERSION number.");
        }
    }

    const bool raw = (flags & kFrameStorageBits) == 0;
    // Raw pixels need a depth to be addressed by.
    if (raw && sizes[0] != 0 && GetBitsPerPixel() == 0) {
        FreeStorage();
        return false;
    }
    const size_t entries = std::max<size_t>(height, 2);
    auto fail = [this] {
        FreeStorage();
        return false;
    };
    for (int i = 0; i < kBlockCount; ++i) {
        if (sizes[i] == 0)
            continue;
        // Raw frames have block 0 only; run-length blocks begin with their own length.
        if (raw && i != 0)
            return fail();
        uint8_t* block = nullptr;
        bool borrowed = false;
        if (stream.IsReadInPlace()) {
            block = stream.Skip(sizes[i]);
            if (block == nullptr)
                return fail();
            borrowed = true;
        } else {
            block = AllocateBlock(sizes[i]);
            if (block == nullptr)
                return fail();
            if (stream.Read(block, sizes[i]) != sizes[i]) {
                FreeBlock(block);
                return fail();
            }
        }
        // Row tables are always copied: the stored ones may be unaligned and lack the second
        // entry a one-row frame's pitch is read from.
        int32_t* rows = AllocateRowTable(entries);
        if (rows == nullptr) {
            if (!borrowed)
                FreeBlock(block);
            return fail();
        }
        for (size_t y = 0; y < entries; ++y)
            rows[y] = static_cast<int32_t>(y * width);
        std::vector<uint8_t> stored(static_cast<size_t>(height) * 4);
        const auto storedSize = static_cast<uint32_t>(stored.size());
        const bool rowsRead = stream.Read(stored.data(), storedSize) == storedSize;
        for (size_t y = 0; rowsRead && y < height; ++y)
            rows[y] = static_cast<int32_t>(GetU32(stored.data() + 4 * y));
        SetBlock(i, block, rows, borrowed);
        if (!rowsRead)
            return fail();
        if (!raw && (sizes[i] < 4 || GetU32(block) != sizes[i]))
            return fail();
        // Block 3 of a converted layered frame holds alpha bytes only (no codes).
        const bool alphaPlane =
            (flags & kFrameStorageBits) == kFrameStorageLayered && i == 3 && GetBitsPerPixel() != 32;
        if (!RowsFit(rows, height, sizes[i], raw, alphaPlane, width, GetBytesPerPixel()))
            return fail();
    }
    return true;
}
