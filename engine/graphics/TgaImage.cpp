// TGA decoding into frames, run-length TGA writing and the header probes.
#include "engine/graphics/TgaImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/blit/BlitType.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/core/LittleEndian.h"
#include "engine/graphics/Frame.h"
#include "platform/MessageBox.h"

namespace {

// TGA image types: 2 is uncompressed true colour, 9 is run-length colour-mapped and 10 is
// run-length true colour; the encoder writes 9 and 10.
constexpr uint8_t kTypeTrueColor = 2;
constexpr uint8_t kTypeMappedRunLength = 9;
constexpr uint8_t kTypeTrueColorRunLength = 10;
// A packet's top bit marks a run; the low seven bits hold the pixel count less one, so one packet
// covers 1 to 128 pixels.
constexpr uint8_t kPacketRun = 0x80;
constexpr int kMaxPacketPixels = 128;
// Probes read 20 bytes, two more than the header, so a file of 18 or 19 bytes fails a probe.
constexpr uint32_t kProbeSize = 20;

// Ends the process with a message naming the file (empty when null) and the row; snprintf cuts a
// long name to fit the 512-byte buffer.
[[noreturn]] void ReportCorruptRow(const char* name, int line) {
    char text[512];
    std::snprintf(text, sizeof text, "The TGA you loaded '%s' is corrupt (line %d).", name != nullptr ? name : "",
                  line);
    platform::FatalExit("FATAL ERROR", text);
}

// One source row (24- or 32-bit, blue, green, red[, alpha]) into a destination row of the depth.
void ConvertRow(const uint8_t* from, int sourceBytes, uint8_t* to, int width, int depth, CPalette& palette) {
    for (int x = 0; x < width; ++x, from += sourceBytes) {
        const uint8_t blue = from[0];
        const uint8_t green = from[1];
        const uint8_t red = from[2];
        switch (depth) {
            case 8:
                // Black is the transparent index; every other colour avoids it.
                to[x] = (red | green | blue) == 0
                            ? 0
                            : static_cast<uint8_t>(palette.FindNearestColor(red, green, blue, 1, 256));
                break;
            case 16: le::Put16(to + 2 * x, static_cast<uint16_t>(RgbTo565(red, green, blue))); break;
            case 24: std::memcpy(to + 3 * x, from, 3); break;
            // At 32 bits the colour bytes are copied. Alpha comes from a 32-bit source; a 24-bit
            // source gets opaque alpha, except pure black, which becomes fully transparent.
            default:
                std::memcpy(to + 4 * x, from, 3);
                to[4 * x + 3] = sourceBytes == 4 ? from[3] : ((red | green | blue) != 0 ? 255 : 0);
                break;
        }
    }
}

// Length of the run of equal pixels (of size bytes) starting at pos, not past width.
int EqualRun(const uint8_t* row, int pos, int width, int bytes) {
    // The count starts at 1 because the pixel at pos is its own run; each later pixel is compared
    // with that first one, not with its neighbour.
    int n = 1;
    while (pos + n < width && std::memcmp(row + (pos + n) * bytes, row + pos * bytes, bytes) == 0) {
        ++n;
    }
    return n;
}

void EncodeRow(const uint8_t* row, int width, int bytes, std::vector<uint8_t>& out) {
    // Runs pay off from three equal indexes, or two equal colours.
    const int minRun = bytes == 1 ? 3 : 2;
    int pos = 0;
    while (pos < width) {
        // limit is one less than the pixels a packet may cover here. It is at most 127 and at most
        // the number of pixels after pos, so at the last pixel it is 0.
        const int limit = std::min(kMaxPacketPixels - 1, width - pos - 1);
        const int run = EqualRun(row, pos, width, bytes);
        int n = 0;
        if (run >= minRun) {
            // A run packet holds the count less one with the run bit, then one pixel. For example,
            // 200 equal pixels at the start of a wide row become a run of 128 and then a run of
            // 72.
            n = std::min(run, limit + 1);
            out.push_back(static_cast<uint8_t>((n - 1) | kPacketRun));
            out.insert(out.end(), row + pos * bytes, row + (pos + 1) * bytes);
        } else {
            // An 8-bit raw packet takes limit pixels without looking for runs, or one pixel when
            // only one is left. Ten indexes without a long run become a packet of 9 and then a
            // packet of 1.
            if (bytes == 1) {
                n = std::max(limit, 1);
            } else {
                // A colour raw packet grows until the next two pixels are equal, leaving them for
                // a run. Pixels A B C C give a raw packet of A and B, then a run of two C.
                n = 1;
                while (n < limit && std::memcmp(row + (pos + n) * bytes, row + (pos + n + 1) * bytes, bytes) != 0) {
                    ++n;
                }
            }
            out.push_back(static_cast<uint8_t>(n - 1));
            out.insert(out.end(), row + pos * bytes, row + (pos + n) * bytes);
        }
        pos += n;
    }
}

void AppendHeader(const CFrame& frame, std::vector<uint8_t>& out) {
    const bool mapped = frame.GetBitsPerPixel() == 8;
    uint8_t header[kTGAHeaderSize] = {};
    // An 8-bit frame becomes a run-length colour-mapped image with 256 entries of 24 bits. The
    // descriptor byte stays 0, meaning rows from bottom to top, the order EncodeTGA writes them.
    header[1] = mapped ? 1 : 0;
    header[2] = mapped ? kTypeMappedRunLength : kTypeTrueColorRunLength;
    le::Put16(header + 5, mapped ? 256 : 0);
    header[7] = mapped ? 24 : 0;
    le::Put16(header + 12, static_cast<uint16_t>(frame.GetWidth()));
    le::Put16(header + 14, static_cast<uint16_t>(frame.GetHeight()));
    header[16] = static_cast<uint8_t>(frame.GetBitsPerPixel());
    // Grown, then copied: GCC's overflow check misreads an insert at the end of a vector just cleared.
    const size_t at = out.size();
    out.resize(at + kTGAHeaderSize);
    std::memcpy(out.data() + at, header, kTGAHeaderSize);
}

void AppendColorMap(CFrame& frame, std::vector<uint8_t>& out) {
    // A frame's own RGB palette with data gives the 768 bytes of 256 three-byte entries; otherwise
    // a grey ramp is written, where entry i is i, i, i.
    const CPalette* palette = frame.HasOwnPalette() ? frame.GetPalette() : nullptr;
    if (palette != nullptr && palette->GetKind() == kPaletteRgb && palette->HasData()) {
        out.insert(out.end(), palette->GetData(), palette->GetData() + 768);
        return;
    }
    for (int i = 0; i < 256; ++i) {
        out.insert(out.end(), 3, static_cast<uint8_t>(i));
    }
}

bool ProbeHeader(const char* path, TGAHeader* header) {
    CFileStream stream;
    if (path == nullptr || !stream.Open(path, kOpenRead)) {
        return false;
    }
    uint8_t bytes[kProbeSize];
    const bool whole = stream.Read(bytes, kProbeSize) == kProbeSize;
    stream.Close();
    return whole && ReadTGAHeader(bytes, header);
}

}  // namespace

bool ReadTGAHeader(std::span<const uint8_t> file, TGAHeader* header) {
    // A short buffer or a null header is refused before anything is copied. Otherwise every field
    // is copied, even when the header is then refused.
    if (file.size() < kTGAHeaderSize || header == nullptr) {
        return false;
    }
    const uint8_t* p = file.data();
    header->idLength = p[0];
    header->colorMapType = p[1];
    header->imageType = p[2];
    header->colorMapFirst = le::Get16(p + 3);
    header->colorMapLength = le::Get16(p + 5);
    header->colorMapEntrySize = p[7];
    header->originX = le::Get16(p + 8);
    header->originY = le::Get16(p + 10);
    header->width = le::Get16(p + 12);
    header->height = le::Get16(p + 14);
    header->pixelDepth = p[16];
    header->descriptor = p[17];
    const bool typeKnown = header->imageType == kTypeTrueColor || header->imageType == kTypeMappedRunLength ||
                           header->imageType == kTypeTrueColorRunLength;
    return header->colorMapType == 0 && typeKnown && (header->pixelDepth == 24 || header->pixelDepth == 32);
}

const uint8_t* DecodeTGARow(uint8_t* row, const uint8_t* packets, const uint8_t* end, int width, int pixelDepth,
                            const char* name, int line) {
    const int bytes = pixelDepth / 8;
    int filled = 0;
    while (filled < width) {
        if (packets >= end) {
            return nullptr;
        }
        const uint8_t packet = *packets++;
        // A packet that would fill past width ends the process, while packets running past end
        // return null for the caller to handle.
        const int count = (packet & 0x7F) + 1;
        if (filled + count > width) {
            ReportCorruptRow(name, line);
        }
        // A run packet carries one pixel, a raw packet carries count pixels. With 24-bit pixels,
        // packet 0x83 reads 3 bytes and fills 4 pixels, while packet 0x03 reads 12 bytes.
        const size_t carried = (packet & kPacketRun) != 0 ? bytes : static_cast<size_t>(count) * bytes;
        if (static_cast<size_t>(end - packets) < carried) {
            return nullptr;
        }
        if ((packet & kPacketRun) != 0) {
            for (int i = 0; i < count; ++i) {
                std::memcpy(row + (filled + i) * bytes, packets, bytes);
            }
        } else {
            std::memcpy(row + filled * bytes, packets, carried);
        }
        packets += carried;
        filled += count;
    }
    return packets;
}

int DecodeTGA(CFrame* frame, std::span<const uint8_t> file, const char* name, CPalette* palette, int depth) {
    TGAHeader header;
    if (frame == nullptr || !ReadTGAHeader(file, &header)) {
        return 0;
    }
    const int width = header.width;
    const int height = header.height;
    const int sourceBytes = header.pixelDepth / 8;
    const size_t rowBytes = static_cast<size_t>(width) * sourceBytes;
    const uint8_t* data = file.data() + kTGAHeaderSize;
    const uint8_t* end = file.data() + file.size();
    const bool runLength = header.imageType == kTypeTrueColorRunLength;
    // Uncompressed data is checked whole before anything changes; packets as they are read.
    if (static_cast<size_t>(end - data) < header.idLength) {
        return 0;
    }
    data += header.idLength;
    // Packets carry at most 128 pixels, so a row needs at least that many packets' bytes.
    const uint64_t packetsPerRow = (static_cast<uint64_t>(width) + kMaxPacketPixels - 1) / kMaxPacketPixels;
    const uint64_t needed =
        runLength ? packetsPerRow * (1 + sourceBytes) * height : static_cast<uint64_t>(rowBytes) * height;
    if (static_cast<uint64_t>(end - data) < needed) {
        return 0;
    }

    // The pitch is in pixels. When it differs from the width, the storage is freed and the layout
    // is set again, and the destination rows lie pitch times the pixel size apart.
    int pitch = frame->SetLayout(width, height, depth);
    if (pitch != width) {
        frame->FreeStorage();
        pitch = frame->SetLayout(width, height, depth);
    }
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32) {
        return 0;
    }
    if (width == 0) {
        return 0;
    }
    if (height != 0 && frame->GetPixels() == nullptr) {
        return 0;
    }
    CPalette& matchPalette = palette != nullptr ? *palette : GetGamePalette();
    std::vector<uint8_t> rowBuffer(runLength ? rowBytes : 0);
    const size_t destRowBytes = static_cast<size_t>(pitch) * (depth / 8);
    // In a bottom-to-top file, row i goes to y = height - 1 - i. That y is also the row a
    // corrupt-packet report names.
    const bool topDown = (header.descriptor & kTGATopToBottom) != 0;
    for (int i = 0; i < height; ++i) {
        const int y = topDown ? i : height - 1 - i;
        const uint8_t* source = data;
        if (runLength) {
            data = DecodeTGARow(rowBuffer.data(), data, end, width, header.pixelDepth, name, y);
            if (data == nullptr) {
                // When the packets run out partway through the image, the frame's storage is freed
                // and the decoder returns 0.
                frame->FreeStorage();
                return 0;
            }
            source = rowBuffer.data();
        } else {
            data += rowBytes;
        }
        ConvertRow(source, sourceBytes, frame->GetPixels() + y * destRowBytes, width, depth, matchPalette);
    }
    frame->BuildRowOffsets(pitch, 1);
    return width;
}

bool EncodeTGA(CFrame* frame, std::vector<uint8_t>* file) {
    if (frame == nullptr || file == nullptr || frame->GetPixels() == nullptr || frame->GetWidth() == 0 ||
        frame->GetHeight() == 0) {
        return false;
    }
    const int bits = frame->GetBitsPerPixel();
    if (bits != 8 && bits != 24 && bits != 32) {
        return false;
    }
    const int width = frame->GetWidth();
    const int height = frame->GetHeight();
    CFrame plain;
    CFrame* rows = frame;
    // A frame with storage flag bits or without row offsets is first copied into a plain frame, so
    // its rows can be read through PixelAddress. The header and colour map still come from the
    // original frame.
    if ((frame->GetFlags() & kFrameStorageBits) != 0 || frame->GetRowOffsets() == nullptr) {
        plain.Create(width, height, bits);
        if (plain.GetPixels() == nullptr) {
            return false;
        }
        plain.DoBlit(frame, CRect(0, 0, width, height), CRect(0, 0, width, height), &GetDefaultBlit());
        rows = &plain;
    }
    // The output is cleared only after every check has passed, so a false return leaves file
    // unchanged.
    file->clear();
    AppendHeader(*frame, *file);
    if (bits == 8) {
        AppendColorMap(*frame, *file);
    }
    for (int y = height - 1; y >= 0; --y) {
        EncodeRow(rows->PixelAddress(0, y), width, bits / 8, *file);
    }
    return true;
}

bool WriteTGA(CFrame* frame, const char* path, uint32_t openFlags) {
    std::vector<uint8_t> file;
    if (path == nullptr || !EncodeTGA(frame, &file)) {
        return false;
    }
    return ReplaceDataFile(path, file.data(), static_cast<uint32_t>(file.size()), openFlags | kOpenCreate | kOpenWrite);
}

bool IsTGARunLength(const char* path) {
    TGAHeader header;
    // Only image type 10 counts, so a run-length colour-mapped file of type 9 answers false.
    return ProbeHeader(path, &header) && header.imageType == kTypeTrueColorRunLength;
}

int GetTGABitsPerPixel(const char* path) {
    TGAHeader header;
    return ProbeHeader(path, &header) ? header.pixelDepth : 0;
}
