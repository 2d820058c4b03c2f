// JPEG planes: decoded from memory and from a stream into a frame, drawn and read back, saved again
// and decoded once more.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/jpeg/JpegCodec.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void FuzzJpegPlane(const uint8_t* data, size_t size) {
    int width = 0;
    int height = 0;
    (void)DecodeJPEGMemory(data, size, &width, &height);

    CFileStream stream;
    if (!stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite)) {
        return;
    }
    if (size > 0) {
        stream.Write(data, static_cast<uint32_t>(size));
    }
    (void)stream.Seek(0);
    CFrame frame;
    if (!frame.LoadJPEG(stream)) {
        return;
    }
    fuzz::ExerciseFrame(frame);
    CFileStream out;
    if (!out.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite) || !frame.SaveJPEG(out, 75) ||
        !out.Seek(0)) {
        return;
    }
    CFrame again;
    (void)again.LoadJPEG(out);
}

std::string Encoded(int width, int height, bool color, int quality) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rgb.push_back(static_cast<uint8_t>(x * 255 / width));
            rgb.push_back(static_cast<uint8_t>(y * 255 / height));
            rgb.push_back(static_cast<uint8_t>((x ^ y) * 16));
        }
    }
    CFileStream stream;
    if (!stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite) ||
        !EncodeJPEG(stream, rgb.data(), width, height, color, quality) || !stream.Seek(0)) {
        return {};
    }
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

std::vector<std::string> JpegPlaneSeeds() {
    const std::string small = Encoded(16, 8, true, 75);
    return {small, Encoded(33, 17, true, 95), Encoded(8, 8, false, 50), small.substr(0, small.size() / 2)};
}

}  // namespace

CAROMBLE_FUZZ_TARGET("jpeg-plane", FuzzJpegPlane, JpegPlaneSeeds);
