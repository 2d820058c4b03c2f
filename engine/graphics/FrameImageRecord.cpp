// Frame image records: a 32-bit picture packed as four delta-coded planes (lossless) or as a JPEG
// stream with a delta-coded alpha plane (lossy); ".Frame" source files around one record.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/blit/BlitType.h"
#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/core/LittleEndian.h"
#include "engine/graphics/Frame.h"

namespace {

// Compression level passed to WriteCompressedBlock for both the four lossless planes and the lossy
// alpha plane. The two mode values are the first byte of every record; ReadImageRecord treats any
// nonzero byte as lossless.
constexpr int kPlaneLevel = 9;
constexpr uint8_t kModeLossy = 0;
constexpr uint8_t kModeLossless = 1;
// The largest side a frame's 16-bit size fields hold.
constexpr uint32_t kMaxSide = 0xFFFF;

// Walks from the last byte down to the second, so each byte subtracts a predecessor that is still
// unchanged; the first byte stays as it is and the arithmetic wraps modulo 256. Example: 10, 12,
// 15 becomes 10, 2, 3. With n of 0 or 1 nothing changes.
void DeltaEncode(uint8_t* plane, size_t n) {
    for (size_t i = n; i-- > 1;) {
        plane[i] = static_cast<uint8_t>(plane[i] - plane[i - 1]);
    }
}

// Runs forward so that each predecessor is already restored before it is added, which undoes
// DeltaEncode exactly. Example: 10, 2, 3 becomes 10, 12, 15.
void DeltaDecode(uint8_t* plane, size_t n) {
    for (size_t i = 1; i < n; ++i) {
        plane[i] = static_cast<uint8_t>(plane[i] + plane[i - 1]);
    }
}

// HeapBytes holds the blocks returned by ReadCompressedBlock and releases them with std::free.
struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using HeapBytes = std::unique_ptr<uint8_t, FreeDeleter>;

// A growable memory stream for one encoding.
void OpenMemoryStream(CFileStream& stream) {
    // The stream is readable as well as writable. WriteImageRecord copies the finished bytes out
    // of the buffer, and ReadImageRecord seeks back to 0 and decodes from it.
    stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
}

// The pixels of a writer's frame: a raw 32-bit frame whose pitch is its width.
bool IsPlainFrame32(const CFrame& frame) {
    // The encoder addresses pixel i at byte 4*i, so rows must follow each other with no padding. A
    // frame with no pixels passes only when it has zero area.
    return frame.GetBitsPerPixel() == 32 && (frame.GetFlags() & kFrameStorageBits) == 0 &&
           (frame.GetPixels() != nullptr || frame.GetWidth() * frame.GetHeight() == 0) &&
           (frame.GetHeight() == 0 || frame.GetPitch() == frame.GetWidth());
}

}  // namespace

// Lossless record: mode byte, one compressed block of four planes, then width and height as 32-bit
// values. Lossy record: mode byte, a 32-bit length, the JPEG bytes, then a compressed alpha block.
// A frame that is not plain 32-bit returns false before anything is written.
bool CFrame::EncodeImageRecord(CFrame& frame, CFileStream& stream, int quality, int mode) {
    if (!IsPlainFrame32(frame)) {
        return false;
    }
    const size_t n = static_cast<size_t>(frame.GetWidth()) * frame.GetHeight();
    const uint8_t* pixels = frame.GetPixels();
    stream.WriteByte(mode != 0 ? kModeLossless : kModeLossy);
    if (mode != 0) {
        // Plane order is byte 2, byte 1, byte 0, then alpha (byte 3); ReadImageRecord reverses it.
        std::vector<uint8_t> planes(4 * n);
        for (size_t i = 0; i < n; ++i) {
            planes[i] = pixels[4 * i + 2];
            planes[n + i] = pixels[4 * i + 1];
            planes[2 * n + i] = pixels[4 * i];
            planes[3 * n + i] = pixels[4 * i + 3];
        }
        // Each plane is delta-coded on its own, so the first byte of a plane is never predicted
        // from the last byte of the plane before it.
        for (size_t p = 0; p < 4; ++p) {
            DeltaEncode(planes.data() + p * n, n);
        }
        const bool written =
            WriteCompressedBlock(stream, planes.data(), static_cast<uint32_t>(planes.size()), kPlaneLevel);
        // The sides follow the block, and the reader takes them after decompressing it.
        stream.WriteInt32(static_cast<uint32_t>(frame.GetWidth()));
        stream.WriteInt32(static_cast<uint32_t>(frame.GetHeight()));
        return written;
    }
    // A zero placeholder is back-patched with end - start, which counts the 4 length bytes too.
    // Example: 1000 JPEG bytes give a length of 1004.
    const int32_t start = stream.Tell();
    stream.WriteInt32(0u);
    // If the JPEG fails, the record is still completed, but the function returns false.
    const bool colour = frame.SaveJPEG(stream, quality);
    const int32_t end = stream.Tell();
    stream.Seek(start);
    stream.WriteInt32(static_cast<uint32_t>(end - start));
    stream.Seek(end);
    std::vector<uint8_t> alpha(n);
    for (size_t i = 0; i < n; ++i) {
        alpha[i] = pixels[4 * i + 3];
    }
    DeltaEncode(alpha.data(), n);
    const bool written = WriteCompressedBlock(stream, alpha.data(), static_cast<uint32_t>(n), kPlaneLevel);
    return colour && written;
}

bool CFrame::WriteImageRecord(CFrame& frame, CFileStream& out, int quality, bool lossless) {
    CFileStream packed;
    OpenMemoryStream(packed);
    const bool packedOk = EncodeImageRecord(frame, packed, quality, 1);
    CFileStream lossy;
    bool lossyOk = false;
    if (!lossless) {
        OpenMemoryStream(lossy);
        lossyOk = EncodeImageRecord(frame, lossy, quality, 0);
    }
    const auto packedSize = static_cast<uint32_t>(packed.GetSize());
    const auto lossySize = lossyOk ? static_cast<uint32_t>(lossy.GetSize()) : 0u;
    // A lossy record whose JPEG failed is never chosen: the lossless one always decodes.
    const bool useLossless = lossless || !lossyOk || packedSize <= (lossySize * 100u + 20000u) / 95u;
    CFileStream& chosen = useLossless ? packed : lossy;
    // Returns false when the encoding that was chosen failed, for example a non-plain frame.
    if (useLossless ? !packedOk : !lossyOk) {
        return false;
    }
    const auto size = static_cast<uint32_t>(chosen.GetSize());
    // The cast holds because OpenMemoryStream attached a CMemoryFileBuf.
    auto* memory = static_cast<CMemoryFileBuf*>(chosen.GetBuffer());
    return out.Write(memory->GetData(), size) == size;
}

// The current storage and palette are dropped before anything is read, even if the read then
// fails.
bool CFrame::ReadImageRecord(CFileStream& stream) {
    FreeStorage();
    DropPalette();
    uint8_t mode = 0;
    if (stream.Read(&mode, 1) != 1) {
        return false;
    }
    if (mode != kModeLossy) {
        uint32_t size = 0;
        HeapBytes planes(ReadCompressedBlock(stream, &size));
        uint8_t sides[8];
        if (planes == nullptr || stream.Read(sides, 8) != 8) {
            return false;
        }
        const uint32_t w = le::Get32(sides);
        const uint32_t h = le::Get32(sides + 4);
        // The planes must be exactly the picture's: anything else would be read or written outside.
        if (w > kMaxSide || h > kMaxSide || uint64_t{size} != 4ull * w * h) {
            return false;
        }
        const size_t n = size / 4;
        for (size_t p = 0; p < 4; ++p) {
            DeltaDecode(planes.get() + p * n, n);
        }
        // The block is handed to the frame by SetBlock; the planes buffer is freed on return.
        uint8_t* pixels = AllocateBlock(size);
        if (pixels == nullptr) {
            return false;
        }
        const uint8_t* in = planes.get();
        for (size_t i = 0; i < n; ++i) {
            pixels[4 * i] = in[2 * n + i];
            pixels[4 * i + 1] = in[n + i];
            pixels[4 * i + 2] = in[i];
            pixels[4 * i + 3] = in[3 * n + i];
        }
        SetSize(static_cast<int>(w), static_cast<int>(h));
        SetBlock(0, pixels, nullptr);
        BuildRowOffsets(static_cast<int>(w), 1);
        SetPixelFormat(32);
        return true;
    }

    // The length is measured from its own field, matching the writer's end - start.
    const int32_t start = stream.Tell();
    uint32_t length = 0;
    stream.ReadInt32(length);
    const int64_t left = int64_t{stream.GetSize()} - start;
    // A length below 4 would make length - 4 wrap around. A length past the end of the stream
    // cannot be read.
    if (length < 4 || length > left) {
        return false;
    }
    // The JPEG decoder reads to the end of its stream: it gets exactly the record's JPEG bytes.
    std::vector<uint8_t> jpeg(length - 4);
    if (stream.Read(jpeg.data(), length - 4) != length - 4) {
        return false;
    }
    CFileStream jpegStream;
    OpenMemoryStream(jpegStream);
    jpegStream.Write(jpeg.data(), static_cast<uint32_t>(jpeg.size()));
    jpegStream.Seek(0);
    CFrame colour;
    if (!colour.LoadJPEG(jpegStream)) {
        return false;
    }
    // start + length is where the alpha block begins.
    stream.Seek(start + static_cast<int32_t>(length));
    uint32_t size = 0;
    HeapBytes alpha(ReadCompressedBlock(stream, &size));
    const uint64_t n = static_cast<uint64_t>(colour.GetWidth()) * colour.GetHeight();
    // The alpha plane must cover exactly the decoded JPEG's pixels. Width and height come from the
    // JPEG alone.
    if (alpha == nullptr || size != n) {
        return false;
    }
    DeltaDecode(alpha.get(), size);
    // The 24-bit colour frame is blitted into a new 32-bit frame, and then byte 3 of each pixel is
    // overwritten with the decoded alpha.
    Create(colour.GetWidth(), colour.GetHeight(), 32);
    if (GetPixels() == nullptr && n != 0) {
        return false;
    }
    BlitAt(&colour, 0, 0, &GetDefaultBlit());
    uint8_t* pixels = GetPixels();
    for (uint32_t i = 0; i < size; ++i) {
        pixels[4 * i + 3] = alpha.get()[i];
    }
    return true;
}

// A source file is two 32-bit offsets followed by one image record, found at cache folder / folder
// / name.Frame.
bool CFrame::LoadSourceFrame(const char* folder, const char* name) {
    CString path;
    path.Format("%s/%s/%s.Frame", GetCacheFolderName(), folder, name);
    CFileStream stream;
    if (!stream.Open(path.GetText(), kOpenRead)) {
        return false;
    }
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    stream.ReadInt32(offsetX).ReadInt32(offsetY);
    const bool read = ReadImageRecord(stream);
    // The offset is applied even when the record failed to read.
    SetOffset(offsetX, offsetY);
    return read;
}
