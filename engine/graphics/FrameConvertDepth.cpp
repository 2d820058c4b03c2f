// The convert step: a frame's pixels rewritten in place into the screen's depth, raw or inside
// run-length codes, matching 8-bit targets against the game palette.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/LittleEndian.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/Palette.h"
#include "engine/graphics/RunLengthEncoder.h"

namespace {

// Rewrites a frame's pixels in place into a target depth, as the convert step of the load chain.
// Apply picks ConvertTo8, ConvertTo16 or ConvertTo24 by the step's depth. Each of these sends raw
// frames through RewriteRaw with a per-pixel converter and sends run-length storage block by block
// through RewriteBlock, then records the new depth with SetPixelFormat. Targets of 8 bits take
// their index from NearestGameIndex. 32-bit raw sources may be dithered first when the step's
// dither flag is set.
bool IsRaw(const CFrame& frame) { return (frame.GetFlags() & kFrameStorageBits) == 0; }

uint32_t StorageOf(const CFrame& frame) { return frame.GetFlags() & kFrameStorageBits; }

// Rewrites every raw pixel into the target size, at the same pixel index: the new value of a
// pixel never lands beyond the old bytes of any later pixel, so the rewrite runs in place.
template <typename Convert>
void RewriteRaw(CFrame& frame, int outBytes, Convert convert) {
    const int inBytes = frame.GetBytesPerPixel();
    uint8_t* pixels = frame.GetPixels();
    const int32_t* rows = frame.GetRowOffsets();
    if (pixels == nullptr || rows == nullptr) {
        return;
    }
    uint8_t value[4];
    for (int y = 0; y < frame.GetHeight(); ++y) {
        for (int x = 0; x < frame.GetWidth(); ++x) {
            // rows[y] is a pixel index, not a byte offset, so the same index is scaled by the old
            // size to read and by the new size to write. For example, pixel 5 of a 32-bit frame
            // going to 16 bits is read from bytes 20 to 23 and written to bytes 10 to 11.
            const size_t index = static_cast<size_t>(rows[y]) + static_cast<size_t>(x);
            convert(pixels + index * static_cast<size_t>(inBytes), value);
            std::memcpy(pixels + index * static_cast<size_t>(outBytes), value, static_cast<size_t>(outBytes));
        }
    }
}

// Rewrites one run-length block of 4-byte values: each value becomes outBytes bytes, or, for an
// alpha plane, the codes are dropped and each literal pixel and fill run leaves its alpha byte.
// The row table is updated and the length word set; the block never grows.
template <typename Convert>
void RewriteBlock(CFrame& frame, int layer, int outBytes, bool alphaPlane, Convert convert) {
    uint8_t* block = frame.GetBlock(layer);
    int32_t* rows = frame.GetBlockRowOffsets(layer);
    if (block == nullptr || rows == nullptr) {
        return;
    }
    const uint32_t length = le::Get32(block);
    // The first four bytes are kept for the length word that is set once all rows are rewritten,
    // so every row begins at offset 4 or later.
    std::vector<uint8_t> out(4, 0);
    out.reserve(length);
    uint8_t value[4];
    for (int y = 0; y < frame.GetHeight(); ++y) {
        uint32_t at = static_cast<uint32_t>(rows[y]);
        // The row's old start is taken before its table entry is moved to where the row now begins
        // in the output.
        rows[y] = static_cast<int32_t>(out.size());
        int covered = 0;
        while (covered < frame.GetWidth() && at < length) {
            const uint8_t code = block[at++];
            // A code with the high bit set is a skip run of code & 0x7F pixels and carries no
            // values. It is kept as it is except in an alpha plane, which drops all codes.
            if ((code & 0x80) != 0) {
                covered += code & 0x7F;
                if (!alphaPlane) {
                    out.push_back(code);
                }
                continue;
            }
            // Bit 0x40 marks count literal values; without it one value fills count pixels. For
            // example, 0x05 followed by one 4-byte value covers five pixels and becomes 3 bytes at
            // 16 bits.
            const int count = code & 0x3F;
            const int values = (code & 0x40) != 0 ? count : 1;
            // A run whose values would pass the stored length ends the row, which keeps reads
            // inside the block.
            if (at + 4u * static_cast<uint32_t>(values) > length) {
                break;
            }
            if (!alphaPlane) {
                out.push_back(code);
            }
            for (int i = 0; i < values; ++i, at += 4) {
                // An alpha plane keeps only byte 3 of each value, so convert is never called for
                // it.
                if (alphaPlane) {
                    out.push_back(block[at + 3]);
                } else {
                    convert(block + at, value);
                    out.insert(out.end(), value, value + outBytes);
                }
            }
            covered += count;
        }
    }
    // Because each value shrinks and alpha planes drop their codes, out never exceeds the old
    // length, and the copy back fits the block.
    le::Put32(out.data(), static_cast<uint32_t>(out.size()));
    std::memcpy(block, out.data(), std::min<size_t>(out.size(), length));
}

void To565(const uint8_t* bgra, uint8_t* out) {
    // Values are stored blue, green, red, alpha, so bytes 2, 1 and 0 are passed as red, green and
    // blue.
    le::Put16(out, static_cast<uint16_t>(RgbTo565(bgra[2], bgra[1], bgra[0])));
}

void To24(const uint8_t* bgra, uint8_t* out) { std::memcpy(out, bgra, 3); }

void ToIndex(const uint8_t* bgra, uint8_t* out) {
    out[0] = static_cast<uint8_t>(NearestGameIndex(bgra[2], bgra[1], bgra[0]));
}

// Diffuses the colour error of a raw 32-bit frame whose rows are packed (pitch = width).
void DitherPacked32(CFrame& frame, void (*dither)(uint8_t*, int, int)) {
    // Frames whose pitch differs from their width are converted without dithering.
    if (frame.GetPitch() == frame.GetWidth()) {
        dither(frame.GetPixels(), frame.GetWidth(), frame.GetHeight());
    }
}

}  // namespace

int NearestGameIndex(int red, int green, int blue) {
    // The inverse colour table is preferred over the game palette; when neither has data the index
    // stays 0 and the result becomes 1.
    int index = 0;
    if (InvColorTable15.HasData()) {
        index = InvColorTable15.FindNearestColor(red, green, blue, 1, 256);
    } else if (GetGamePalette().HasData()) {
        index = GetGamePalette().FindNearestColor(red, green, blue, 1, 256);
    }
    // Index 0 is transparent: a visible colour never takes it.
    return index != 0 ? index : 1;
}

CFrameConvertDepthStep::CFrameConvertDepthStep(bool ditherFlag, int targetDepth)
    : CFrameLoadStep(kStepConvertDepth), dither(ditherFlag), depth(targetDepth) {}

// The copy keeps both the dither flag and the target depth.
std::unique_ptr<CFrameLoadStep> CFrameConvertDepthStep::Clone() const {
    return std::make_unique<CFrameConvertDepthStep>(dither, depth);
}

bool CFrameConvertDepthStep::Apply(CFrame& frame, const CRect&) {
    // A frame with no pixels only takes the target depth as its format.
    if (frame.GetPixels() == nullptr) {
        frame.SetPixelFormat(depth);
        return true;
    }
    if (depth == frame.GetBitsPerPixel()) {
        return true;
    }
    switch (depth) {
        case 8: ConvertTo8(frame); break;
        case 16: ConvertTo16(frame); break;
        case 24: ConvertTo24(frame); break;
        // Any other depth, 32 included, leaves the pixels as they are; Apply reports success
        // either way.
        default: break;
    }
    return true;
}

void CFrameConvertDepthStep::ConvertTo8(CFrame& frame) {
    const int bits = frame.GetBitsPerPixel();
    if (IsRaw(frame)) {
        switch (bits) {
            case 16:
                RewriteRaw(frame, 1, [](const uint8_t* p, uint8_t* out) {
                    // A 16-bit value of 0 is transparent and maps to index 0.
                    const uint32_t v = le::Get16(p);
                    if (v == 0) {
                        out[0] = 0;
                        return;
                    }
                    // The 5-6-5 fields are widened to 8 bits by shifting. For example, 0xFFFF
                    // gives red 0xF8, green 0xFC and blue 0xF8.
                    out[0] = static_cast<uint8_t>(NearestGameIndex(static_cast<int>((v >> 8) & 0xF8),
                                                                   static_cast<int>((v >> 3) & 0xFC),
                                                                   static_cast<int>((v & 31) << 3)));
                });
                break;
            case 24:
                RewriteRaw(frame, 1, [](const uint8_t* p, uint8_t* out) {
                    out[0] = static_cast<uint8_t>(NearestGameIndex(p[2], p[1], p[0]));
                });
                break;
            case 32:
                if (dither) {
                    DitherPacked32(frame, DitherToGamePalette);
                }
                // A transparent pixel stays transparent: index 0.
                RewriteRaw(frame, 1, [](const uint8_t* p, uint8_t* out) {
                    out[0] = p[3] == 0 ? 0 : static_cast<uint8_t>(NearestGameIndex(p[2], p[1], p[0]));
                });
                break;
            default: return;
        }
        frame.SetPixelFormat(8);
        return;
    }
    if (StorageOf(frame) != kFrameStorageBanded || bits != 32) {
        return;
    }
    // Only 32-bit banded frames are rewritten here. Absent blocks are skipped inside RewriteBlock.
    for (int layer : {0, 4, 3, 2, 1}) {
        RewriteBlock(frame, layer, 1, false, ToIndex);
    }
    frame.SetPixelFormat(8);
}

void CFrameConvertDepthStep::ConvertTo16(CFrame& frame) {
    const int bits = frame.GetBitsPerPixel();
    if (IsRaw(frame)) {
        if (bits == 24) {
            RewriteRaw(frame, 2, [](const uint8_t* p, uint8_t* out) {
                le::Put16(out, static_cast<uint16_t>(RgbTo565(p[2], p[1], p[0])));
            });
        } else if (bits == 32) {
            if (dither) {
                DitherPacked32(frame, DitherRowsTo565);
            }
            RewriteRaw(frame, 2, [](const uint8_t* p, uint8_t* out) {
                le::Put16(out, p[3] == 0 ? 0 : static_cast<uint16_t>(RgbTo565(p[2], p[1], p[0])));
            });
        } else {
            return;
        }
        frame.SetPixelFormat(16);
        return;
    }
    if (StorageOf(frame) != kFrameStorageLayered || bits != 32) {
        return;
    }
    // Layered frames keep colour in blocks 0 and 4 as 2-byte values. Block 3 is layer 4's alpha
    // plane and becomes one alpha byte per pixel.
    RewriteBlock(frame, 0, 2, false, To565);
    RewriteBlock(frame, 4, 2, false, To565);
    RewriteBlock(frame, 3, 1, true, To565);
    frame.SetPixelFormat(16);
}

void CFrameConvertDepthStep::ConvertTo24(CFrame& frame) {
    if (frame.GetBitsPerPixel() != 32) {
        return;
    }
    if (IsRaw(frame)) {
        bool translucent = false;
        for (int y = 0; y < frame.GetHeight() && !translucent; ++y) {
            const uint8_t* p = frame.PixelAddress(0, y);
            for (int x = 0; p != nullptr && x < frame.GetWidth(); ++x, p += 4) {
                // Any pixel with alpha below 250 counts as translucent. For example, one pixel at
                // 249 keeps the whole frame at 32 bits.
                if (p[3] < 250) {
                    translucent = true;
                    break;
                }
            }
        }
        // Translucent pixels need their alpha: such frames stay 32-bit.
        if (translucent) {
            return;
        }
        RewriteRaw(frame, 3, To24);
        frame.SetPixelFormat(24);
        return;
    }
    if (StorageOf(frame) != kFrameStorageLayered) {
        return;
    }
    // Layered frames are converted whatever their alpha, since block 3 keeps each pixel's alpha
    // byte apart from the 3-byte colour.
    RewriteBlock(frame, 0, 3, false, To24);
    RewriteBlock(frame, 4, 3, false, To24);
    RewriteBlock(frame, 3, 1, true, To24);
    frame.SetPixelFormat(24);
}
