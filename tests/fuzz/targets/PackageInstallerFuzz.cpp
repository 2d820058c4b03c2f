// make-wrapper's check of the installer it packs (`ziplite::CheckPackage` with the installer alone):
// the start of the file, its program headers and the loadable segments they place, and for a
// position-independent ELF program its dynamic section, read at the offsets and sizes the file
// states; and its check of the wrapper program (`ziplite::CheckWrapperProgram`), which places the
// same parts in the file read whole. Every offset and size is bounded by the file.
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/fuzz/FuzzTarget.h"
#include "tools/make-wrapper/PackageCheck.h"

namespace {

constexpr uint16_t kMachineX86_64 = 62;

void FuzzPackageInstaller(const uint8_t* data, size_t size) {
    const std::filesystem::path folder =
        std::filesystem::path(fuzz::WriteFile("package/Setup.exe", data, size)).parent_path();
    for (const uint8_t elfClass : {uint8_t{2}, uint8_t{1}}) {
        const ziplite::ProgramTarget target{elfClass, 1, kMachineX86_64};
        ziplite::PackageReport report;
        std::string error;
        (void)ziplite::CheckPackage(folder.string(), {{"Setup.exe", size}}, target, &report, &error);
    }
    ziplite::ProgramTarget target;
    std::vector<std::string> warnings;
    std::string error;
    (void)ziplite::CheckWrapperProgram((folder / "Setup.exe").string(), &target, &warnings, &error);
}

void Put(std::string& bytes, size_t at, uint64_t value, size_t width) {
    if (bytes.size() < at + width) {
        bytes.resize(at + width, '\0');
    }
    for (size_t i = 0; i < width; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// A 64-bit little-endian x86-64 ELF file of the type with the given program headers (type, offset,
// size), a dynamic section at 0x200 holding the pairs, and an entry point.
std::string Elf64(uint16_t type, const std::vector<std::array<uint64_t, 3>>& headers,
                  const std::vector<std::pair<uint64_t, uint64_t>>& dynamic, uint64_t entry) {
    std::string bytes(
        "\x7f"
        "ELF\x02\x01\x01",
        7);
    Put(bytes, 16, type, 2);
    Put(bytes, 18, kMachineX86_64, 2);
    Put(bytes, 24, entry, 8);
    Put(bytes, 32, 64, 8);  // program headers right after the file header
    Put(bytes, 54, 56, 2);
    Put(bytes, 56, headers.size(), 2);
    for (size_t i = 0; i < headers.size(); ++i) {
        const size_t at = 64 + i * 56;
        Put(bytes, at, headers[i][0], 4);
        Put(bytes, at + 8, headers[i][1], 8);
        Put(bytes, at + 32, headers[i][2], 8);
    }
    for (size_t i = 0; i < dynamic.size(); ++i) {
        Put(bytes, 0x200 + i * 16, dynamic[i].first, 8);
        Put(bytes, 0x200 + i * 16 + 8, dynamic[i].second, 8);
    }
    bytes.resize(std::max<size_t>(bytes.size(), 0x300), '\0');
    return bytes;
}

std::vector<std::string> PackageInstallerSeeds() {
    constexpr uint64_t kInterpreter = 3;
    constexpr uint64_t kDynamic = 2;
    constexpr uint64_t kFlags1 = 0x6ffffffb;
    constexpr uint64_t kPie = 0x08000000;
    constexpr uint64_t kLoad = 1;
    std::string tablePastTheEnd = Elf64(2, {{kLoad, 0, 0x300}}, {}, 0x401000);
    Put(tablePastTheEnd, 56, 0x100, 2);
    return {
        Elf64(2, {}, {}, 0x401000),                                            // a plain program
        Elf64(2, {{kLoad, 0, 0x100}, {kLoad, 0x100, 0x200}}, {}, 0x401000),    // its segments within
        Elf64(2, {{kLoad, 0, 0x100}, {kLoad, 0x100, 0x10000}}, {}, 0x401000),  // cut within a segment
        tablePastTheEnd,                                                       // cut within the table
        Elf64(3, {{kInterpreter, 0x100, 28}}, {}, 0x1040),                     // PIE by its interpreter
        Elf64(3, {{kDynamic, 0x200, 48}}, {{kFlags1, kPie}, {0, 0}}, 0x1040),  // static PIE
        Elf64(3, {{kDynamic, 0x200, 32}}, {{0, 0}}, 0),                        // a shared library
        Elf64(3, {{kDynamic, 0x7fffffff, 0xffffffff}}, {}, 0x1040),            // a section past the end
        "#!/bin/sh\necho installed\n",
        "MZ\x90",
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("package-installer", FuzzPackageInstaller, PackageInstallerSeeds);
