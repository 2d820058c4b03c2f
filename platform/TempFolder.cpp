// Private temporary folders. A shared /tmp (or a shared runtime folder) lets anyone create our
// folder's name first, as a link or as their own folder, so the folder is checked through a
// descriptor before use. The folder we are given as the base is never changed: only the folder of
// our own inside it.
#include "platform/TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <dirent.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/PrivateFolder.h"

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
// own folder are tightened. Otherwise errno says why (EPERM for another's folder).
bool IsPrivateFolder(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0;
    if (ok && (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())) {
        errno = EPERM;
        ok = false;
    }
    if (ok && (info.st_mode & 077) != 0) {
        ok = fchmod(fd, 0700) == 0;
    }
    const int error = errno;
    close(fd);
    errno = error;
    return ok;
}

// mkdir, or the refusal tests gave new folders in the base (a name already there still reads as taken).
int MakeFolderIn(const std::string& base, const std::string& path) {
    const int refusal = GetFolderRefusalForTests(base);
    if (refusal == 0) {
        return mkdir(path.c_str(), 0700);
    }
    struct stat info {};
    errno = lstat(path.c_str(), &info) == 0 ? EEXIST : refusal;
    return -1;
}

// mkdtemp, or the refusal tests gave new folders in the base.
char* MakeTemporaryFolderIn(const std::string& base, std::string& pattern) {
    if (const int refusal = GetFolderRefusalForTests(base); refusal != 0) {
        errno = refusal;
        return nullptr;
    }
    return mkdtemp(pattern.data());
}

// A substitute "<path>-XXXXXX" that an earlier process made for a name someone else holds, when
// one is still there and ours; empty when there is none.
std::string EarlierSubstitute(const std::string& base, const std::string& path) {
    const std::string prefix = path.substr(base.size() + 1) + "-";
    DIR* folder = opendir(base.c_str());
    if (folder == nullptr) {
        return std::string();
    }
    std::string found;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            IsPrivateFolder(base + "/" + name)) {
            found = base + "/" + name;
            break;
        }
    }
    closedir(folder);
    return found;
}

// "caromble-<uid>" inside the base, made 0700 when missing; when that name is not a private folder
// of ours, a substitute beside it: the one an earlier call or process made, else a fresh one (kept
// in fallback for the next call), so a name held by someone else costs one folder, not one a run.
// Ends with "/"; empty when neither can be had (*error then holds the errno of the substitute's
// making, the last step), or when create is false and none exists yet.
std::string OwnFolderIn(const std::string& base, std::string& fallback, bool create, int* error) {
    const std::string path = base + "/caromble-" + std::to_string(geteuid());
    struct stat info {};
    const bool present = create ? MakeFolderIn(base, path) == 0 || errno == EEXIST : lstat(path.c_str(), &info) == 0;
    if (present && IsPrivateFolder(path)) {
        return path + "/";
    }
    if (!fallback.empty() && fallback.compare(0, path.size(), path) == 0 && IsPrivateFolder(fallback)) {
        return fallback + "/";
    }
    const std::string earlier = EarlierSubstitute(base, path);
    if (!earlier.empty()) {
        fallback = earlier;
        return fallback + "/";
    }
    if (!create) {
        return std::string();
    }
    std::string pattern = path + "-XXXXXX";
    if (MakeTemporaryFolderIn(base, pattern) == nullptr || !IsPrivateFolder(pattern)) {
        *error = errno;
        return std::string();
    }
    fallback = pattern;
    return fallback + "/";
}

}  // namespace

std::string GetPrivateTempFolder(PrivateFolderFailure* failure) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = WithoutSlash((tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp");
    std::lock_guard<std::mutex> lock(g_mutex);
    int error = 0;
    std::string folder = OwnFolderIn(base, g_tempFallback, true, &error);
    if (folder.empty() && failure != nullptr) {
        *failure = {base, error};
    }
    return folder;
}

std::string GetPrivateRuntimeFolder(bool create, PrivateFolderFailure* failure) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') {
        return std::string();
    }
    struct stat info {};
    const std::string base = WithoutSlash(runtime);
    // Another user's runtime folder (root given a user's variable) gets no folder of ours.
    if (stat(base.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        return std::string();
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    int error = 0;
    std::string folder = OwnFolderIn(base, g_runtimeFallback, create, &error);
    if (folder.empty() && create && failure != nullptr) {
        *failure = {base, error};
    }
    return folder;
}

}  // namespace platform
