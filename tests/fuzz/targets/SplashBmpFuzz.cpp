// The installer wrapper's BMP reader, from a stream position of 0 and of 3 (after other bytes), and
// through an archive entry as the splash loads it.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/wrapper/WrapperTestSupport.h"
#include "wrapper/SplashImages.h"
#include "wrapper/ZipLiteArchive.h"

namespace {

// Puts `skip` filler bytes of 'x' ahead of the input, then seeks past them, so the reader starts
// at a nonzero position. With skip 3 the buffer is "xxx" plus the input, and reading begins at 3.
void ReadFrom(const std::string& bytes, uint32_t skip) {
    // One spare byte keeps the allocation size above zero for empty input with no skip.
    auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size() + skip + 1));
    if (copy == nullptr) {
        return;
    }
    std::memset(copy, 'x', skip);
    std::memcpy(copy + skip, bytes.data(), bytes.size());
    CFileStream stream;
    // The buffer length handed over leaves out the spare byte.
    if (!stream.Attach(std::make_unique<CMemoryFileBuf>(copy, static_cast<uint32_t>(bytes.size() + skip)), kOpenRead)) {
        return;
    }
    (void)stream.Seek(static_cast<int32_t>(skip));
    // Summing the pixels makes every decoded pixel be read.
    if (const auto bitmap = ReadBmpAsBitmap(stream)) {
        uint32_t sum = 0;
        for (const uint32_t pixel : bitmap->pixels) {
            sum += pixel;
        }
        (void)sum;
    }
}

void FuzzSplashBmp(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadFrom(bytes, 0);
    ReadFrom(bytes, 3);
    // The input becomes the only entry, "splash.bmp", of a wrapped archive, so it reaches the
    // reader by the same archive path the splash uses.
    const std::string path =
        fuzz::WriteFile("splash-wrapped.bin", ziplite::BuildWrapped("program", {{"splash.bmp", bytes}}));
    CZipLiteArchive archive;
    if (archive.Open(path.c_str())) {
        (void)LoadSplashBmp(archive, "splash.bmp");
    }
}

std::vector<std::string> SplashBmpSeeds() {
    using wrappertest::BmpShape;
    // A 1-bit row of width 9 needs 2 bytes, padded to 4. Two rows therefore fill the 8 pixel bytes
    // given, and height -2 stores them top-down. The core shape drops the file header.
    BmpShape eight;
    eight.bits = 8;
    eight.tableEntries = 256;
    BmpShape core = eight;
    core.core = true;
    core.fileHeader = false;
    BmpShape one;
    one.bits = 1;
    one.width = 9;
    one.height = -2;
    one.tableEntries = 2;
    BmpShape sixteen;
    sixteen.bits = 16;
    sixteen.colorsUsed = 1;
    sixteen.tableEntries = 1;
    return {
        wrappertest::MakeGradientBmp(5, 3),
        wrappertest::MakeBmp(eight, std::string("\x01\x02\0\0\x03\x04\0\0", 8)),
        wrappertest::MakeBmp(core, std::string("\x05\x06\0\0\x07\x08\0\0", 8)),
        wrappertest::MakeBmp(one, std::string("\xA5\x80\0\0\x5A\x00\0\0", 8)),
        wrappertest::MakeBmp(sixteen, std::string(8, '\x33')),
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("splash-bmp", FuzzSplashBmp, SplashBmpSeeds);
