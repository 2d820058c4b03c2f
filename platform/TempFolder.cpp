// Private temporary folder. A shared /tmp lets anyone create our folder's name first, as a
// link or as their own folder, so the folder is checked through a descriptor before use.
#include "platform/TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::mutex g_mutex;
std::string g_fallback;  // made with mkdtemp when the usual name was not ours

std::string BaseFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return base;
}

// True when the folder is a real folder of ours that only we can enter; loose modes of our
// own folder are tightened.
bool IsPrivateFolder(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
    if (ok && (info.st_mode & 077) != 0) {
        ok = fchmod(fd, 0700) == 0;
    }
    close(fd);
    return ok;
}

}  // namespace

std::string GetPrivateTempFolder() {
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string base = BaseFolder();
    const std::string path = base + "/caromble-" + std::to_string(geteuid());
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
        if (IsPrivateFolder(path)) {
            return path + "/";
        }
    }
    if (!g_fallback.empty() && IsPrivateFolder(g_fallback)) {
        return g_fallback + "/";
    }
    std::string pattern = path + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || !IsPrivateFolder(pattern)) {
        return std::string();
    }
    g_fallback = pattern;
    return g_fallback + "/";
}

std::string GetPrivateRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') {
        return std::string();
    }
    std::string path = runtime;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return IsPrivateFolder(path) ? path + "/" : std::string();
}

}  // namespace platform
