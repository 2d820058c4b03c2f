// Private temporary folders. A shared /tmp (or a shared runtime folder) lets anyone create our
// folder's name first, as a link or as their own folder, so the folder is checked through a
// descriptor before use. The folder we are given as the base is never changed: only the folder of
// our own inside it.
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
// Made with mkdtemp when the usual name was not ours, one for each base.
std::string g_tempFallback;
std::string g_runtimeFallback;

std::string WithoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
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

// "caromble-<uid>" inside the base, made 0700 when missing; when that name is not a private folder
// of ours, a fresh one made beside it (kept in fallback for the next call). Ends with "/"; empty
// when neither can be had.
std::string OwnFolderIn(const std::string& base, std::string& fallback) {
    const std::string path = base + "/caromble-" + std::to_string(geteuid());
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
        if (IsPrivateFolder(path)) {
            return path + "/";
        }
    }
    if (!fallback.empty() && fallback.compare(0, path.size(), path) == 0 && IsPrivateFolder(fallback)) {
        return fallback + "/";
    }
    std::string pattern = path + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || !IsPrivateFolder(pattern)) {
        return std::string();
    }
    fallback = pattern;
    return fallback + "/";
}

}  // namespace

std::string GetPrivateTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = WithoutSlash((tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp");
    std::lock_guard<std::mutex> lock(g_mutex);
    return OwnFolderIn(base, g_tempFallback);
}

std::string GetPrivateRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') {
        return std::string();
    }
    struct stat info {};
    const std::string base = WithoutSlash(runtime);
    if (stat(base.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::string();
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    return OwnFolderIn(base, g_runtimeFallback);
}

}  // namespace platform
