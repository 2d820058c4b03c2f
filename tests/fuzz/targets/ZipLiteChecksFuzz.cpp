// The checks entry of a ZipLite archive (`CZipLiteChecks`), read on its own in both forms (with and
// without the program check): every count, length and name is bounded by the bytes; what reads is
// written back and must give the same bytes.
#include <string>
#include <vector>

#include "engine/core/Crc32.h"
#include "tests/fuzz/FuzzTarget.h"
#include "wrapper/ZipLiteChecks.h"

namespace {

void ReadAndWriteBack(const std::string& bytes) {
    CZipLiteChecks checks;
    if (!checks.Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        return;
    }
    (void)checks.Find("Setup.exe");
    if (CZipLiteChecks::Write(checks.GetChecks(), checks.GetProgram()) != bytes) {
        __builtin_trap();
    }
}

void FuzzZipLiteChecks(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadAndWriteBack(bytes);
    // The same bytes with their closing CRC-32 made right, so that the fuzzer reaches the bounds
    // behind it.
    if (size >= 4) {
        std::string sealed = bytes.substr(0, size - 4);
        const uint32_t crc = Crc32Of(sealed.data(), sealed.size());
        for (int i = 0; i < 4; ++i) {
            sealed += static_cast<char>((crc >> (8 * i)) & 0xFF);
        }
        ReadAndWriteBack(sealed);
    }
}

constexpr ZipLiteProgramCheck kProgram = {1480, 0x89ABCDEF};

std::vector<std::string> ZipLiteChecksSeeds() {
    return {
        CZipLiteChecks::Write({}),
        CZipLiteChecks::Write({{"settings.txt", 19, 0x1234ABCD}, {"Setup.exe", 10, 0xCAFEF00D}, {"Channel.dat", 0, 0}}),
        CZipLiteChecks::Write({{std::string(255, 'n'), 0xFFFFFFFF, 0xFFFFFFFF}}),
        CZipLiteChecks::Write({}, &kProgram),
        CZipLiteChecks::Write({{"settings.txt", 19, 0x1234ABCD}, {"Setup.exe", 10, 0xCAFEF00D}}, &kProgram),
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("ziplite-checks", FuzzZipLiteChecks, ZipLiteChecksSeeds);
