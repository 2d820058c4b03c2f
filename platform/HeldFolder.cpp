// Held folders: a folder's descriptor, and /proc's links to open descriptors, which lead to the open
// folder itself rather than to whatever its name holds now.
#include "platform/HeldFolder.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

HeldFolder::HeldFolder(int descriptor, const std::string& name) : descriptor(descriptor < 0 ? -1 : descriptor) {
    if (this->descriptor < 0) {
        return;  // nothing held has no name
    }
    this->name = name;
    while (this->name.size() > 1 && this->name.back() == '/') {
        this->name.pop_back();
    }
    if (this->name != "/") {
        this->name += '/';
    }
}

HeldFolder::~HeldFolder() { Close(); }

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)), name(std::move(other.name)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        Close();
        descriptor = std::exchange(other.descriptor, -1);
        name = std::move(other.name);
    }
    return *this;
}

HeldFolder HeldFolder::Open(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return HeldFolder();
    }
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? HeldFolder(fd, path) : HeldFolder();
}

std::string HeldFolder::GetPath() const { return "/proc/self/fd/" + std::to_string(descriptor) + "/"; }

std::string HeldFolder::GetPathForChildren() const {
    return "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(descriptor) + "/";
}

bool HeldFolder::IsReachable() const {
    struct stat held {};
    struct stat reached {};
    if (descriptor < 0 || fstat(descriptor, &held) != 0 || stat(GetPath().c_str(), &reached) != 0) {
        return false;
    }
    if (held.st_dev != reached.st_dev || held.st_ino != reached.st_ino) {
        errno = ENOENT;  // something else is mounted on /proc
        return false;
    }
    return true;
}

void HeldFolder::Close() {
    if (descriptor >= 0) {
        close(descriptor);
        descriptor = -1;
    }
}

}  // namespace platform
