// What make-wrapper checks before it packs: that the wrapper program is one, and that the folder's
// files make a package the wrapper can run on a player's machine, read with the wrapper's own
// readers. What would only fail there is refused here; what the wrapper would read as something
// other than meant is warned about. Of the installer only its start is read, and for a
// position-independent program its program headers and dynamic section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ziplite {

struct PackageFile {
    std::string name;
    uint64_t size = 0;
};

// What the wrapper program is built for, from its ELF header.
struct ProgramTarget {
    uint8_t elfClass = 0;  // 1: 32-bit, 2: 64-bit
    uint8_t byteOrder = 0;
    uint16_t machine = 0;
};

struct PackageReport {
    std::string installer;  // the entry the wrapper will run
    std::string splash;     // the picture it will show; empty for none
    int splashWidth = 0;
    int splashHeight = 0;
    std::vector<std::string> warnings;
};

// The program must be an unwrapped Linux build of the wrapper (not make-wrapper, which carries the
// wrapper's readers too); warns of a build with sanitizers or with its symbols. False with the reason.
bool CheckWrapperProgram(const std::string& program, ProgramTarget* target, std::vector<std::string>* warnings,
                         std::string* error);

// The folder's files (as make-wrapper lists them, in entry order): an installer the wrapper can
// start here, settings it reads as meant, splash pictures it can show whole, and every file
// readable. False with the reason; the report says what the wrapper will do with the package.
bool CheckPackage(const std::string& folder, const std::vector<PackageFile>& files, const ProgramTarget& target,
                  PackageReport* report, std::string* error);

}  // namespace ziplite
