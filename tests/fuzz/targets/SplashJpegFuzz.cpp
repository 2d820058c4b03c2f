// The installer wrapper's JPEG splash: an archive entry decoded as the splash loads it, its
// pixels read.
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/wrapper/WrapperTestSupport.h"
#include "wrapper/SplashImages.h"
#include "wrapper/ZipLiteArchive.h"

namespace {

// The input is the only archive entry, "splash.jpg"; if the archive fails to open, the run ends.
void FuzzSplashJpeg(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path =
        fuzz::WriteFile("splash-wrapped.bin", ziplite::BuildWrapped("program", {{"splash.jpg", bytes}}));
    CZipLiteArchive archive;
    if (!archive.Open(path.c_str())) {
        return;
    }
    // Summing the pixels makes every decoded pixel be read.
    if (const auto bitmap = LoadSplashJpeg(archive, "splash.jpg")) {
        uint32_t sum = 0;
        for (const uint32_t pixel : bitmap->pixels) {
            sum += pixel;
        }
        (void)sum;
    }
}

std::vector<std::string> SplashJpegSeeds() {
    // Besides three whole encodings at different sizes, the first half of the 7x5 file is added as
    // a cut-off stream.
    const std::string small = fuzz::EncodedJpeg(7, 5, true, 95);
    return {small, fuzz::EncodedJpeg(40, 24, true, 60), fuzz::EncodedJpeg(9, 9, false, 75),
            small.substr(0, small.size() / 2)};
}

}  // namespace

CAROMBLE_FUZZ_TARGET("splash-jpeg", FuzzSplashJpeg, SplashJpegSeeds);
