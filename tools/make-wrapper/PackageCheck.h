// What make-wrapper checks before it packs: that the wrapper program is one, and that the folder's
// files make a package the wrapper can run on a player's machine, read with the wrapper's own
// readers. What would only fail there is refused here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ziplite {

struct PackageFile {
    std::string name;
    uint64_t size = 0;
};

struct PackageReport {
    std::string installer;  // the entry the wrapper will run
    std::string splash;     // the picture it will show; empty for none
    int splashWidth = 0;
    int splashHeight = 0;
    std::vector<std::string> warnings;
};

// The program must be an unwrapped Linux build of the wrapper. False with the reason.
bool CheckWrapperProgram(const std::string& program, std::string* error);

// The folder's files (as make-wrapper lists them, in entry order): an installer the wrapper can
// start, splash pictures it can show and settings keys it knows (unknown keys only warn). False
// with the reason; the report says what the wrapper will do with the package.
bool CheckPackage(const std::string& folder, const std::vector<PackageFile>& files, PackageReport* report,
                  std::string* error);

}  // namespace ziplite
