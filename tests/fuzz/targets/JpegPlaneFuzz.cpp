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
    // An empty input writes nothing and leaves the stream empty.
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
    // Saved at quality 75 into a fresh stream, rewound and decoded again; any failure there ends
    // the entry.
    if (!out.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite) || !frame.SaveJPEG(out, 75) ||
        !out.Seek(0)) {
        return;
    }
    CFrame again;
    (void)again.LoadJPEG(out);
}

std::vector<std::string> JpegPlaneSeeds() {
    const std::string small = fuzz::EncodedJpeg(16, 8, true, 75);
    // The last seed is the first half of the 16-by-8 image, a cut-off file.
    return {small, fuzz::EncodedJpeg(33, 17, true, 95), fuzz::EncodedJpeg(8, 8, false, 50),
            small.substr(0, small.size() / 2)};
}

}  // namespace

CAROMBLE_FUZZ_TARGET("jpeg-plane", FuzzJpegPlane, JpegPlaneSeeds);
