// Frames for the blitter tests: raw frames with known bytes and run-length frames built from
// hand-written rows of codes; and the putting back of a process-wide table a test changed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/blit/BlitType.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Palette.h"

namespace blittest {

using Bytes = std::vector<uint8_t>;

// A raw frame of w x h pixels whose bytes are filled from the pattern (repeated).
inline std::unique_ptr<CFrame> MakeRawFrame(int w, int h, int bits, const Bytes& pattern = {}) {
    auto frame = std::make_unique<CFrame>();
    frame->Create(w, h, bits);
    if (!pattern.empty()) {
        const size_t size = static_cast<size_t>(w) * h * (bits / 8);
        for (size_t i = 0; i < size; ++i) {
            frame->GetPixels()[i] = pattern[i % pattern.size()];
        }
    }
    return frame;
}

inline size_t FrameBytes(const CFrame& frame) {
    return static_cast<size_t>(frame.GetWidth()) * frame.GetHeight() * frame.GetBytesPerPixel();
}

inline Bytes PixelBytes(const CFrame& frame) { return Bytes(frame.GetPixels(), frame.GetPixels() + FrameBytes(frame)); }

// Deterministic pseudo-random bytes.
inline Bytes NoiseBytes(size_t n, uint32_t seed) {
    Bytes bytes(n);
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// A run-length block: the u32 length, then each row's codes; the row table has max(h, 2) entries.
struct Plane {
    uint8_t* block = nullptr;
    int32_t* rows = nullptr;
};

inline Plane MakePlane(const std::vector<Bytes>& rowCodes) {
    size_t length = 4;
    for (const Bytes& row : rowCodes) {
        length += row.size();
    }
    Plane plane;
    plane.block = CFrame::AllocateBlock(length);
    plane.rows = CFrame::AllocateRowTable(std::max<size_t>(rowCodes.size(), 2));
    const auto total = static_cast<uint32_t>(length);
    std::memcpy(plane.block, &total, 4);
    size_t at = 4;
    for (size_t i = 0; i < rowCodes.size(); ++i) {
        plane.rows[i] = static_cast<int32_t>(at);
        if (!rowCodes[i].empty()) {
            std::memcpy(plane.block + at, rowCodes[i].data(), rowCodes[i].size());
        }
        at += rowCodes[i].size();
    }
    return plane;
}

// A run-length frame of w x h with the given planes: layer 0 is block 0, 1 to 4 the layer blocks;
// empty layers stay absent.
inline std::unique_ptr<CFrame> MakeRunLengthFrame(int w, int h, int bits, int storage,
                                                  std::initializer_list<std::pair<int, std::vector<Bytes>>> layers) {
    auto frame = std::make_unique<CFrame>();
    frame->Create(w, h, bits);
    for (const auto& [layer, rows] : layers) {
        const Plane plane = MakePlane(rows);
        frame->SetBlock(layer, plane.block, plane.rows);
    }
    frame->SetFlags(frame->GetFlags() | static_cast<uint32_t>(storage) | kFrameRunLength);
    return frame;
}

// Control bytes.
inline uint8_t Skip(int n) { return static_cast<uint8_t>(0x80 | n); }
inline uint8_t Literal(int n) { return static_cast<uint8_t>(0x40 | n); }
inline uint8_t Fill(int n) { return static_cast<uint8_t>(n); }

}  // namespace blittest

namespace blittest {

// One expected registration: source bits and storage, destination bits and storage, routine.
struct Registration {
    int sourceBits;
    int sourceStorage;
    int destinationBits;
    int destinationStorage;
    BlitterRoutine routine;
};

// The type's entries are exactly the expected ones, in order.
inline ::testing::AssertionResult HasRegistrations(const CBlitType& type, const std::vector<Registration>& expected) {
    const CBlitterEntryArray& entries = type.GetEntries();
    if (entries.GetCount() != static_cast<int>(expected.size())) {
        return ::testing::AssertionFailure() << entries.GetCount() << " entries, expected " << expected.size();
    }
    for (int i = 0; i < entries.GetCount(); ++i) {
        const BlitterEntry& e = entries[i];
        const Registration& r = expected[static_cast<size_t>(i)];
        if (e.sourceBits != r.sourceBits || e.sourceStorage != r.sourceStorage ||
            e.destinationBits != r.destinationBits || e.destinationStorage != r.destinationStorage ||
            e.routine != r.routine) {
            return ::testing::AssertionFailure()
                   << "entry " << i << " is (" << e.sourceBits << ", " << e.sourceStorage << ") -> ("
                   << e.destinationBits << ", " << e.destinationStorage << "), expected (" << r.sourceBits << ", "
                   << r.sourceStorage << ") -> (" << r.destinationBits << ", " << r.destinationStorage
                   << ") or another routine";
        }
    }
    return ::testing::AssertionSuccess();
}

// A frame of the depth and storage bits with no pixels, for lookups only.
inline std::unique_ptr<CFrame> FormatOnly(int bits, int storage) {
    auto frame = std::make_unique<CFrame>();
    frame->SetFlags(FormatFlagsForBits(bits) | static_cast<uint32_t>(storage));
    return frame;
}

inline uint32_t Load16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }

inline void Store16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The 16-bit pixel at (x, y) of a raw frame.
inline uint32_t Pixel16(const CFrame& frame, int x, int y) {
    return Load16(frame.GetPixels() + 2 * (static_cast<size_t>(y) * frame.GetPitch() + x));
}

// Two-byte little-endian values for run-length rows.
inline Bytes Le16(uint32_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The value of pixel (x, y) in a numbered frame, and a w x h 16-bit frame of such pixels.
inline uint32_t Numbered(int x, int y) { return static_cast<uint32_t>(y * 256 + x + 1); }

inline std::unique_ptr<CFrame> Numbered16(int w, int h) {
    auto frame = MakeRawFrame(w, h, 16);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Store16(frame->GetPixels() + 2 * (y * w + x), Numbered(x, y));
        }
    }
    return frame;
}

// v mod n in 0 .. n - 1.
inline int Mod(int v, int n) { return ((v % n) + n) % n; }

// The table as the saved copy holds it, empty when the copy is (copying an empty one changes nothing).
inline void PutBack(CPalette& table, const CPalette& saved) {
    if (saved.HasData()) {
        table.Copy(saved);
    } else {
        table.Free();
    }
}

}  // namespace blittest
