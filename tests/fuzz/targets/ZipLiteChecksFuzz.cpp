// The checks entry of a ZipLite archive (`CZipLiteChecks`), read on its own: every count, length and
// name is bounded by the bytes; what reads is written back and must give the same bytes.
#include <string>
#include <vector>

#include "tests/fuzz/FuzzTarget.h"
#include "wrapper/ZipLiteChecks.h"

namespace {

void FuzzZipLiteChecks(const uint8_t* data, size_t size) {
    CZipLiteChecks checks;
    if (!checks.Read(data, size)) {
        return;
    }
    (void)checks.Find("Setup.exe");
    if (CZipLiteChecks::Write(checks.GetChecks()) != std::string(reinterpret_cast<const char*>(data), size)) {
        __builtin_trap();
    }
}

std::vector<std::string> ZipLiteChecksSeeds() {
    return {
        CZipLiteChecks::Write({}),
        CZipLiteChecks::Write({{"settings.txt", 19, 0x1234ABCD}, {"Setup.exe", 10, 0xCAFEF00D}, {"Channel.dat", 0, 0}}),
        CZipLiteChecks::Write({{std::string(255, 'n'), 0xFFFFFFFF, 0xFFFFFFFF}}),
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("ziplite-checks", FuzzZipLiteChecks, ZipLiteChecksSeeds);
