// Run-length encoders: the row encoder, the block builder, the banded and two-layer 32-bit
// encoders, and the encode step's dispatch by depth.
#include "engine/graphics/RunLengthEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/LittleEndian.h"
#include "engine/graphics/ErrorDiffusionDither.h"
#include "engine/graphics/Frame.h"

namespace {

constexpr uint8_t kSkip = 0x80;
constexpr uint8_t kLiteral = 0x40;
constexpr int kMaxSkip = 127;
constexpr int kMaxRun = 63;
// Passed as the strength to each error-diffusion dither's Init in this file.
constexpr float kDitherStrength = 0.5f;
constexpr uint32_t kBandedFlags = kFrameStorageBanded | kFrameRunLength;
constexpr uint32_t kLayeredFlags = kFrameStorageLayered | kFrameRunLength;

// Shared by every encode in the process; EncodeRunLengthRow reads it once per row, so a change
// applies from the next row on.
int g_fillThreshold = 8;

// One- and two-byte values are transparent only when every byte is zero; for four-byte values only
// the fourth (alpha) byte is looked at, so any colour with alpha 0 counts as transparent.
bool IsTransparent(const uint8_t* value, int valueSize) {
    switch (valueSize) {
        case 1: return value[0] == 0;
        case 2: return value[0] == 0 && value[1] == 0;
        default: return value[3] == 0;
    }
}

// A key per value such that equal keys may share a fill run.
uint32_t EqualityKey(const uint8_t* value, int valueSize, RunLengthEquality equality, int column) {
    switch (equality) {
        // One-byte values key on the byte itself; any other size keys on the first two bytes read
        // little-endian.
        case RunLengthEquality::kSameValue: return valueSize == 1 ? value[0] : le::Get16(value);
        case RunLengthEquality::kSameIndex15:
            // Pixels are stored blue, green, red, so the channels are passed in reverse to get
            // red, green, blue.
            return static_cast<uint32_t>(InvColorTable15.FindNearestColor(value[2], value[1], value[0], 1, 256));
        case RunLengthEquality::kSame565: return RgbTo565(value[2], value[1], value[0]);
        case RunLengthEquality::kSame565AndAlpha:
            // Alpha's top five bits sit above the 16-bit colour, so two pixels share a key only
            // when both their 5-6-5 colour and their alpha >> 3 match.
            return RgbTo565(value[2], value[1], value[0]) | static_cast<uint32_t>(value[3] >> 3) << 16;
        // Mixing in the column makes every key in a row different, so EqualRun always returns 1
        // and the row is written as literals only.
        default: return 0x80000000u | static_cast<uint32_t>(column);
    }
}

// Equal keys from x on, at most cap of them.
int EqualRun(const std::vector<uint32_t>& keys, int x, int cap) {
    // Starts at 1 because the value at x equals itself; the caller keeps x + cap within the row.
    // Keys 5, 5, 5, 7 from x with cap 4 give 3.
    int n = 1;
    while (n < cap && keys[static_cast<size_t>(x) + static_cast<size_t>(n)] == keys[static_cast<size_t>(x)]) {
        ++n;
    }
    return n;
}

// One block: the length word, then every row's codes; rows[i] is row i's offset.
struct EncodedBlock {
    // Both arrays come from CFrame's allocators and are handed to a frame by SetBlock.
    uint8_t* block = nullptr;
    int32_t* rows = nullptr;
};

EncodedBlock EncodeRows(const uint8_t* pixels, size_t pitchBytes, int width, int height, int valueSize,
                        RunLengthEquality equality) {
    // The first four bytes are held for the block's length word, which is only known after every
    // row is written, so row 0 starts at byte offset 4.
    std::vector<uint8_t> codes(4, 0);
    // Reserving the worst case for all rows means appending never has to reallocate.
    codes.reserve(4 + MaxRunLengthRowBytes(width, valueSize) * static_cast<size_t>(height));
    EncodedBlock out;
    // The row table always has at least two entries, even for a frame of zero or one row.
    out.rows = CFrame::AllocateRowTable(static_cast<size_t>(std::max(height, 2)));
    for (int y = 0; y < height; ++y) {
        out.rows[y] = static_cast<int32_t>(codes.size());
        EncodeRunLengthRow(pixels + y * pitchBytes, width, valueSize, equality, codes);
    }
    // The length counts the word itself: one row of 3 code bytes gives 4 + 3 = 7.
    le::Put32(codes.data(), static_cast<uint32_t>(codes.size()));
    out.block = CFrame::AllocateBlock(codes.size());
    std::memcpy(out.block, codes.data(), codes.size());
    return out;
}

// The frame gives up its raw pixels for block 0 of the storage kind; its size and format stay.
void InstallBlock0(CFrame& frame, const EncodedBlock& encoded, uint32_t storageFlags) {
    const int width = frame.GetWidth();
    const int height = frame.GetHeight();
    const int bits = frame.GetBitsPerPixel();
    // Size, depth and the flags outside format and storage are read before the storage is freed,
    // and are set again afterwards.
    const uint32_t kept = frame.GetFlags() & ~static_cast<uint32_t>(kFrameFormatAndStorageMask);
    frame.FreeStorage();
    frame.SetSize(width, height);
    frame.SetFlags(kept | FormatFlagsForBits(bits) | storageFlags);
    frame.SetBlock(0, encoded.block, encoded.rows);
}

// Raw 32-bit pixels of a frame, packed (pitch = width).
std::vector<uint8_t> PackedPixels(const CFrame& frame) {
    // Rows are copied one at a time through PixelAddress because the frame's pitch may be wider
    // than its width.
    const size_t rowBytes = static_cast<size_t>(frame.GetWidth()) * 4;
    std::vector<uint8_t> pixels(rowBytes * frame.GetHeight());
    for (int y = 0; y < frame.GetHeight(); ++y) {
        std::memcpy(pixels.data() + y * rowBytes, frame.PixelAddress(0, y), rowBytes);
    }
    return pixels;
}

// The pixels whose alpha a satisfies low < a <= high; all others become 0.
std::vector<uint8_t> ExtractAlphaBand(const std::vector<uint8_t>& pixels, int low, int high) {
    std::vector<uint8_t> band(pixels.size(), 0);
    // The i + 3 bound keeps a trailing partial pixel from being read.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const int alpha = pixels[i + 3];
        // Bands are half-open, (low, high]; the cap at 255 lets a high of 280 take alpha 255.
        // Alpha 229 falls in (178, 229], alpha 230 in (229, 280].
        if (alpha > low && alpha <= std::min(high, 255)) {
            std::memcpy(&band[i], &pixels[i], 4);
        }
    }
    return band;
}

bool HasVisible32(const std::vector<uint8_t>& pixels) {
    // Only the alpha bytes are checked, starting at the first pixel's fourth byte.
    for (size_t i = 3; i < pixels.size(); i += 4) {
        if (pixels[i] != 0) {
            return true;
        }
    }
    return false;
}

// A raw 24-bit frame as 32 bits: opaque, except black, which becomes transparent.
void MakeThirtyTwoBits(CFrame& frame) {
    const int width = frame.GetWidth();
    const int height = frame.GetHeight();
    // The new pixels are packed 4 bytes each with no padding, so row y starts at pixel y * width.
    uint8_t* pixels = CFrame::AllocateBlock(static_cast<size_t>(width) * height * 4);
    int32_t* rows = CFrame::AllocateRowTable(static_cast<size_t>(std::max(height, 2)));
    // Runs to at least 2 so the second entry of the two-entry minimum table is also written when
    // the height is 1.
    for (int y = 0; y < std::max(height, 2); ++y) {
        rows[y] = y * width;
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = frame.PixelAddress(0, y);
        uint8_t* to = pixels + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, from += 3, to += 4) {
            if ((from[0] | from[1] | from[2]) == 0) {
                continue;
            }
            // Blue, green and red are copied as they are and alpha is set to 255.
            std::memcpy(to, from, 3);
            to[3] = 255;
        }
    }
    const uint32_t kept = frame.GetFlags() & ~static_cast<uint32_t>(kFrameFormatAndStorageMask);
    frame.FreeStorage();
    frame.SetSize(width, height);
    // The format becomes 32-bit with no storage flags, leaving a raw frame that the two 32-bit
    // encoders take as input.
    frame.SetFlags(kept | kFrame32Bit);
    frame.SetBlock(0, pixels, rows);
}

}  // namespace

void SetRunLengthFillThreshold(int threshold) { g_fillThreshold = threshold; }
int GetRunLengthFillThreshold() { return g_fillThreshold; }

size_t MaxRunLengthRowBytes(int width, int valueSize) {
    // The worst case is every pixel its own literal: one control byte plus the value. Width 10 at
    // 4 bytes gives 10 * 5 = 50.
    return static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(1 + valueSize);
}

void EncodeRunLengthRow(const uint8_t* row, int width, int valueSize, RunLengthEquality equality,
                        std::vector<uint8_t>& out) {
    // Keys are worked out once for the whole row so EqualRun only compares integers.
    std::vector<uint32_t> keys(static_cast<size_t>(std::max(width, 0)));
    for (int x = 0; x < width; ++x) {
        keys[static_cast<size_t>(x)] = EqualityKey(row + x * valueSize, valueSize, equality, x);
    }
    const int threshold = g_fillThreshold;
    const auto transparent = [&](int x) { return IsTransparent(row + x * valueSize, valueSize); };
    int x = 0;
    while (x < width) {
        int skip = 0;
        // A skip byte holds at most 127, so 200 transparent pixels become a skip of 127 and then
        // one of 73.
        while (x + skip < width && skip < kMaxSkip && transparent(x + skip)) {
            ++skip;
        }
        if (skip > 0) {
            out.push_back(static_cast<uint8_t>(kSkip | skip));
            x += skip;
            continue;
        }
        int end = x;
        // end marks the close of this opaque stretch; no fill or literal run ever crosses a
        // transparent pixel.
        while (end < width && !transparent(end)) {
            ++end;
        }
        while (x < end) {
            const int fill = EqualRun(keys, x, std::min(end - x, kMaxRun));
            // A fill is written only for more than threshold equal values: with 8, nine equal
            // pixels become the byte 9 and one value, while exactly eight do not become a fill
            // here.
            if (fill > threshold) {
                out.push_back(static_cast<uint8_t>(fill));
                out.insert(out.end(), row + x * valueSize, row + (x + 1) * valueSize);
                x += fill;
                continue;
            }
            // A literal ends before a run long enough to become a fill run of its own.
            int length = 1;
            // With threshold 8 and the pixels A, B, then ten C, the check at the first C finds 8
            // equal keys and stops, giving a literal of 2; the next pass writes a fill of 10.
            while (length < kMaxRun && x + length < end) {
                const int p = x + length;
                if (EqualRun(keys, p, std::min(threshold, end - p)) >= threshold) {
                    break;
                }
                ++length;
            }
            // The control byte is followed by length raw values, copied as they are.
            out.push_back(static_cast<uint8_t>(kLiteral | length));
            out.insert(out.end(), row + x * valueSize, row + (x + length) * valueSize);
            x += length;
        }
    }
}

void DitherToGamePalette(uint8_t* pixels, int width, int height) {
    CErrorDiffusionDither dither;
    // The dither is set up for one row's width and is fed pixels in row order; only the palette
    // entry it chooses is written back.
    dither.Init(width, kDitherStrength, &GetGamePalette(), &InvColorTable15);
    CPalette& palette = GetGamePalette();
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        uint8_t* p = pixels + 4 * i;
        // Channels go in as red, green, blue in 0..1, read from the stored blue-green-red order.
        const int index = dither.DitherToPalette(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f);
        int red = 0;
        int green = 0;
        int blue = 0;
        palette.GetEntry(index, &red, &green, &blue);
        p[0] = static_cast<uint8_t>(blue);
        p[1] = static_cast<uint8_t>(green);
        // The palette colour is written back in blue-green-red order; the alpha byte is left
        // untouched.
        p[2] = static_cast<uint8_t>(red);
    }
}

void DitherRowsTo565(uint8_t* pixels, int width, int height) {
    CErrorDiffusionDither dither;
    dither.Init(width, kDitherStrength, nullptr, nullptr);
    // Truncates onto a grid of steps levels: 0.5 on 31 steps gives trunc(15.5) / 31 = 15 / 31,
    // about 0.484.
    const auto step = [](float c, float steps) { return std::trunc(c * steps) / steps; };
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        uint8_t* p = pixels + 4 * i;
        float red = p[2] / 255.0f;
        float green = p[1] / 255.0f;
        float blue = p[0] / 255.0f;
        dither.PrepareColor(&red, &green, &blue);
        // The colour is snapped again each time DiffuseError returns true.
        do {
            red = step(red, 31.0f);
            green = step(green, 63.0f);
            blue = step(blue, 31.0f);
        } while (dither.DiffuseError(&red, &green, &blue));
        // Scaled back to bytes with rounding: 15 / 31 * 255 = 123.39 becomes 123.
        p[0] = static_cast<uint8_t>(std::lround(blue * 255.0f));
        p[1] = static_cast<uint8_t>(std::lround(green * 255.0f));
        p[2] = static_cast<uint8_t>(std::lround(red * 255.0f));
    }
}

void EncodeBanded(CFrame& frame, bool dither) {
    const int width = frame.GetWidth();
    const int height = frame.GetHeight();
    const size_t pitch = static_cast<size_t>(width) * 4;
    const std::vector<uint8_t> pixels = PackedPixels(frame);
    // Block 0 takes alpha from 230 to 255 and is the only band that is dithered.
    std::vector<uint8_t> opaque = ExtractAlphaBand(pixels, 229, 280);
    if (dither) {
        DitherToGamePalette(opaque.data(), width, height);
    }
    InstallBlock0(frame, EncodeRows(opaque.data(), pitch, width, height, 4, RunLengthEquality::kSameIndex15),
                  kBandedFlags);
    // Fainter bands go to blocks 4 (most opaque) down to 1.
    static constexpr struct {
        int low;
        int high;
        int layer;
    } kBands[] = {{178, 229, 4}, {127, 178, 3}, {76, 127, 2}, {25, 76, 1}};
    for (const auto& band : kBands) {
        const std::vector<uint8_t> layer = ExtractAlphaBand(pixels, band.low, band.high);
        // A band with no visible pixel leaves its block unset.
        if (!HasVisible32(layer)) {
            continue;
        }
        const EncodedBlock encoded = EncodeRows(layer.data(), pitch, width, height, 4, RunLengthEquality::kSameIndex15);
        frame.SetBlock(band.layer, encoded.block, encoded.rows);
    }
}

void EncodeOpaqueAndTranslucent(CFrame& frame, int targetDepth, bool dither) {
    // Other screens draw raw 32-bit frames, translucency and all.
    if (targetDepth != 8 && targetDepth != 16) {
        return;
    }
    const int width = frame.GetWidth();
    const int height = frame.GetHeight();
    const size_t pitch = static_cast<size_t>(width) * 4;
    const std::vector<uint8_t> pixels = PackedPixels(frame);
    // Opaque is alpha above 250, translucent alpha from 6 to 250; alpha 5 or less is dropped. Only
    // the opaque pixels are dithered.
    std::vector<uint8_t> opaque = ExtractAlphaBand(pixels, 250, 255);
    const std::vector<uint8_t> translucent = ExtractAlphaBand(pixels, 5, 250);
    const bool eight = targetDepth == 8;
    if (dither) {
        if (eight) {
            DitherToGamePalette(opaque.data(), width, height);
        } else {
            DitherRowsTo565(opaque.data(), width, height);
        }
    }
    const RunLengthEquality opaqueRule = eight ? RunLengthEquality::kSameIndex15 : RunLengthEquality::kSame565;
    InstallBlock0(frame, EncodeRows(opaque.data(), pitch, width, height, 4, opaqueRule), kLayeredFlags);
    // Without translucent pixels the frame keeps block 0 only.
    if (!HasVisible32(translucent)) {
        return;
    }
    // Block 3 starts as a second copy of the translucent rows; conversion turns it into their alpha plane.
    const RunLengthEquality rule = eight ? RunLengthEquality::kNever : RunLengthEquality::kSame565AndAlpha;
    // The same rows are encoded twice so blocks 3 and 4 each get their own buffer and row table.
    const EncodedBlock layer = EncodeRows(translucent.data(), pitch, width, height, 4, rule);
    const EncodedBlock copy = EncodeRows(translucent.data(), pitch, width, height, 4, rule);
    frame.SetBlock(4, layer.block, layer.rows);
    frame.SetBlock(3, copy.block, copy.rows);
}

bool RunLengthEncodeFrame(CFrame& frame, int variant, int targetDepth, bool dither) {
    // A frame without pixels has nothing to encode.
    if (frame.GetPixels() == nullptr) {
        return true;
    }
    // Any storage flag means the pixels are already encoded or otherwise stored, so the frame is
    // refused.
    if ((frame.GetFlags() & kFrameStorageBits) != 0) {
        return false;
    }
    // The offsets are saved here and set again at the end, because reinstalling storage goes
    // through FreeStorage and SetSize.
    const int offsetX = frame.GetOffsetX();
    const int offsetY = frame.GetOffsetY();
    // The pitch is in pixels; multiplying by the value size gives the row stride in bytes.
    const size_t pitchBytes = static_cast<size_t>(frame.GetPitch()) * frame.GetBytesPerPixel();
    switch (frame.GetBitsPerPixel()) {
        case 8:
        case 16: {
            const int size = frame.GetBytesPerPixel();
            InstallBlock0(frame,
                          EncodeRows(frame.GetPixels(), pitchBytes, frame.GetWidth(), frame.GetHeight(), size,
                                     RunLengthEquality::kSameValue),
                          size == 1 ? kBandedFlags : kLayeredFlags);
            break;
        }
        case 24:
            MakeThirtyTwoBits(frame);
            // A 24-bit frame is banded only for an 8-bit screen under variant 0; otherwise it goes
            // to the opaque-and-translucent encoder, which leaves it raw on 24- and 32-bit
            // screens.
            if (targetDepth == 8 && variant == 0) {
                EncodeBanded(frame, dither);
            } else {
                EncodeOpaqueAndTranslucent(frame, targetDepth, dither);
            }
            break;
        case 32:
            // For 32-bit frames variant 0 bands whatever the target depth.
            if (variant == 0) {
                EncodeBanded(frame, dither);
            } else {
                EncodeOpaqueAndTranslucent(frame, targetDepth, dither);
            }
            break;
        // Other depths are left as they are, yet the call still reports success.
        default: break;
    }
    frame.SetOffset(offsetX, offsetY);
    return true;
}
