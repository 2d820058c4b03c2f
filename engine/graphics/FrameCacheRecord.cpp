// The frame cache record: a frame's memory image (header, blocks and row tables) in a stream.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/blit/pixel/RunLengthRows.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"
#include "platform/MessageBox.h"

namespace {

constexpr uint32_t kHeaderSize = 36;
constexpr uint8_t kVersionMarker = '1';
constexpr uint32_t kMaxBlockSize = 4194304;
constexpr int kBlockCount = 5;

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

uint8_t* BlockOf(CFrame& frame, int i) {
    switch (i) {
        case 0: return frame.GetPixels();
        case 1: return frame.GetLayer1Pixels();
        case 2: return frame.GetLayer2Pixels();
        case 3: return frame.GetLayer3Pixels();
        default: return frame.GetLayer4Pixels();
    }
}

int32_t* RowsOf(CFrame& frame, int i) {
    switch (i) {
        case 0: return frame.GetRowOffsets();
        case 1: return frame.GetLayer1RowOffsets();
        case 2: return frame.GetLayer2RowOffsets();
        case 3: return frame.GetLayer3RowOffsets();
        default: return frame.GetLayer4RowOffsets();
    }
}

// Raw pixels are addressed as row y at y x pitch: the rows must say exactly that, with a pitch of at
// least the width, and the block must hold exactly pitch x height pixels.
bool RawRowsFit(const int32_t* rows, int width, int height, int pitch, uint32_t blockSize, int bytesPerPixel) {
    if (pitch < width || int64_t{pitch} * height * bytesPerPixel != int64_t{blockSize})
        return false;
    for (int y = 0; y < height; ++y) {
        if (rows[y] != int64_t{y} * pitch)
            return false;
    }
    return true;
}

// Run-length rows begin after the block's length word, inside the block. A row of an alpha plane
// holds no bytes when its layer row has no pixels, so it may start at the block's end.
bool RowsStartInside(const int32_t* rows, int height, uint32_t blockSize, bool alphaPlane) {
    const int64_t end = int64_t{blockSize} + (alphaPlane ? 1 : 0);
    for (int y = 0; y < height; ++y) {
        if (rows[y] < 4 || rows[y] >= end)
            return false;
    }
    return true;
}

// Every present run-length plane must walk inside its block and cover the width exactly; the
// translucent layer of layered frames is checked together with its alpha plane.
bool PlanesWellFormed(CFrame& frame) {
    const bool layered = (frame.GetFlags() & kFrameStorageBits) == kFrameStorageLayered;
    const int pixelSize = frame.GetBytesPerPixel();
    for (int i = 0; i < kBlockCount; ++i) {
        const RunLengthPlane plane{BlockOf(frame, i), RowsOf(frame, i)};
        if (plane.block == nullptr)
            continue;
        // Layer 3 of a layered frame is layer 4's alpha plane: checked with it, never walked alone.
        if (layered && i == 3)
            continue;
        const RunLengthPlane alpha{frame.GetLayer3Pixels(), frame.GetLayer3RowOffsets()};
        const bool withAlpha = layered && i == 4 && alpha.block != nullptr;
        if (!IsWellFormedRunLengthPlane(plane, frame.GetWidth(), frame.GetHeight(), pixelSize,
                                        withAlpha ? &alpha : nullptr))
            return false;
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
            if (const uint8_t* block = BlockOf(*this, i))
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
        const int32_t* rows = RowsOf(*this, i);
        if (sizes[i] == 0 || BlockOf(*this, i) == nullptr)
            continue;
        stream.Write(BlockOf(*this, i), sizes[i]);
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
    auto fail = [this] {
        FreeStorage();
        return false;
    };
    // Raw pixels need a depth to be addressed by; and a copy of any frame is a raw block of its size,
    // so no record may claim more pixels than a block holds.
    if ((raw && sizes[0] != 0 && GetBitsPerPixel() == 0) ||
        int64_t{width} * height * GetBytesPerPixel() > int64_t{kMaxBlockSize})
        return fail();
    const size_t entries = std::max<size_t>(height, 2);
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
        // A one-row frame's pitch is the block's width in pixels.
        if (raw && height == 1 && GetBytesPerPixel() != 0)
            rows[1] = static_cast<int32_t>(sizes[i] / static_cast<uint32_t>(GetBytesPerPixel()));
        SetBlock(i, block, rows, borrowed);
        if (!rowsRead)
            return fail();
        if (raw ? !RawRowsFit(rows, width, height, rows[1], sizes[i], GetBytesPerPixel())
                : sizes[i] < 4 || GetU32(block) != sizes[i] ||
                      !RowsStartInside(rows, height, sizes[i],
                                       (flags & kFrameStorageBits) == kFrameStorageLayered && i == 3))
            return fail();
    }
    if (!raw && !PlanesWellFormed(*this))
        return fail();
    return true;
}
