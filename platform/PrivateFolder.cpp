// Private folders over mkdtemp, which creates the folder 0700 under a name no one can take first.
#include "platform/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string CreatePrivateFolder(const std::string& parent) {
    if (parent.empty()) {
        return std::string();
    }
    std::string pattern = parent;
    if (pattern.back() != '/') {
        pattern += '/';
    }
    pattern += "run-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        return std::string();
    }
    return pattern + "/";
}

bool MakeOwnerExecutable(const std::string& path) {
    // Through a descriptor opened without following links, so the mode lands on the file checked.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && fchmod(fd, 0700) == 0;
    close(fd);
    return ok;
}

bool RemoveEmptyFolder(const std::string& path) { return !path.empty() && rmdir(path.c_str()) == 0; }

}  // namespace platform
