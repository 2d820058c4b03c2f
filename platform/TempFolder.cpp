// Private temporary folders. A shared /tmp (or a shared runtime folder) lets anyone create our
// folder's name first, as a link or as their own folder, so the folder is checked through a
// descriptor before use. The folder we are given as the base is never changed: only the folder of
// our own inside it.
#include "platform/TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

#include <dirent.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/HeldFolder.h"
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

// The folder held when it is a real folder of ours that only we can enter; loose modes of our own
// folder are tightened. Otherwise not held, and errno says why (EPERM for another's folder).
HeldFolder HoldIfPrivate(const std::string& path) {
    HeldFolder folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), path);
    if (!folder.IsHeld()) {
        return folder;
    }
    struct stat info {};
    bool ok = fstat(folder.GetDescriptor(), &info) == 0;
    if (ok && (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())) {
        errno = EPERM;
        ok = false;
    }
    if (ok && (info.st_mode & 077) != 0) {
        ok = fchmod(folder.GetDescriptor(), 0700) == 0;
    }
    if (!ok) {
        const int error = errno;
        folder = HeldFolder();
        errno = error;
    }
    return folder;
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
// one is still there and ours; not held when there is none.
HeldFolder EarlierSubstitute(const std::string& base, const std::string& path) {
    const std::string prefix = path.substr(base.size() + 1) + "-";
    DIR* folder = opendir(base.c_str());
    if (folder == nullptr) {
        return HeldFolder();
    }
    HeldFolder found;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
            found = HoldIfPrivate(base + "/" + name);
            if (found.IsHeld()) {
                break;
            }
        }
    }
    closedir(folder);
    return found;
}

// "caromble-<uid>" inside the base, made 0700 when missing; when that name is not a private folder
// of ours, a substitute beside it: the one an earlier call or process made, else a fresh one (kept
// in fallback for the next call), so a name held by someone else costs one folder, not one a run.
// Held from its check on; not held when neither can be had (*error then holds the errno of the
// substitute's making, the last step), or when create is false and none exists yet.
HeldFolder OwnFolderIn(const std::string& base, std::string& fallback, bool create, int* error) {
    const std::string path = base + "/caromble-" + std::to_string(geteuid());
    struct stat info {};
    const bool present = create ? MakeFolderIn(base, path) == 0 || errno == EEXIST : lstat(path.c_str(), &info) == 0;
    if (present) {
        if (HeldFolder own = HoldIfPrivate(path); own.IsHeld()) {
            return own;
        }
    }
    if (!fallback.empty() && fallback.compare(0, path.size(), path) == 0) {
        if (HeldFolder earlier = HoldIfPrivate(fallback); earlier.IsHeld()) {
            return earlier;
        }
    }
    if (HeldFolder earlier = EarlierSubstitute(base, path); earlier.IsHeld()) {
        fallback = WithoutSlash(earlier.GetName());
        return earlier;
    }
    if (!create) {
        return HeldFolder();
    }
    std::string pattern = path + "-XXXXXX";
    HeldFolder fresh;
    if (MakeTemporaryFolderIn(base, pattern) != nullptr) {
        fresh = HoldIfPrivate(pattern);
    }
    if (!fresh.IsHeld()) {
        *error = errno;
        return fresh;
    }
    fallback = pattern;
    return fresh;
}

// The private folder in the base, held; when it is had but /proc cannot reach it through its
// descriptor, it is refused as a folder that cannot be used (*failure says so).
HeldFolder HoldReachable(HeldFolder folder, const std::string& base, PrivateFolderFailure* failure) {
    if (folder.IsHeld() && !folder.IsReachable()) {
        if (failure != nullptr) {
            *failure = {base, errno, true};
        }
        return HeldFolder();
    }
    return folder;
}

// Whether no one but this user and root can rename the folder's entries: one of the two owns it, and
// its group and others may not write in it, or the sticky bit keeps them to entries of their own.
bool OnlyOwnerOrRootRenameIn(const struct stat& info) {
    if (info.st_uid != geteuid() && info.st_uid != 0) {
        return false;
    }
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0;
}

// Whether each folder of the resolved path, from "/" down, passes OnlyOwnerOrRootRenameIn (a link put
// there since the resolution is refused), and the last is this user's folder closed to everyone else.
bool NoOtherUserCanReplace(const std::string& resolved) {
    struct stat info {};
    for (size_t end = 0;; end = resolved.find('/', end + 1)) {
        const std::string folder = end == 0 ? std::string("/") : resolved.substr(0, end);
        if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !OnlyOwnerOrRootRenameIn(info)) {
            return false;
        }
        if (end == std::string::npos) {
            break;
        }
    }
    return info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// The base of the temporary folder: $TMPDIR when it is an absolute path, else /tmp.
std::string TempBase() {
    const char* tmp = std::getenv("TMPDIR");
    return WithoutSlash((tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp");
}

// The base of the runtime folder: $XDG_RUNTIME_DIR when it is a folder of this user's; empty otherwise.
std::string RuntimeBase() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') {
        return std::string();
    }
    struct stat info {};
    std::string base = WithoutSlash(runtime);
    // Another user's runtime folder (root given a user's variable) gets no folder of ours.
    if (stat(base.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        return std::string();
    }
    return base;
}

HeldFolder HoldTempFolder(bool create, PrivateFolderFailure* failure) {
    const std::string base = TempBase();
    std::lock_guard<std::mutex> lock(g_mutex);
    int error = 0;
    HeldFolder folder = OwnFolderIn(base, g_tempFallback, create, &error);
    if (!folder.IsHeld() && create && failure != nullptr) {
        *failure = {base, error};
    }
    return folder;
}

HeldFolder HoldRuntimeFolder(bool create, PrivateFolderFailure* failure) {
    const std::string base = RuntimeBase();
    if (base.empty()) {
        return HeldFolder();
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    int error = 0;
    HeldFolder folder = OwnFolderIn(base, g_runtimeFallback, create, &error);
    if (!folder.IsHeld() && create && failure != nullptr) {
        *failure = {base, error};
    }
    return folder;
}

}  // namespace

std::string GetPrivateTempFolder(PrivateFolderFailure* failure) { return HoldTempFolder(true, failure).GetName(); }

std::string GetPrivateTempFolderOthersCannotReplace() {
    const std::string folder = GetPrivateTempFolder();
    if (folder.empty()) {
        return std::string();
    }
    char* resolved = realpath(folder.c_str(), nullptr);
    if (resolved == nullptr) {
        return std::string();
    }
    const std::string path = resolved;
    std::free(resolved);
    return path.size() > 1 && NoOtherUserCanReplace(path) ? path + "/" : std::string();
}

std::string GetPrivateRuntimeFolder(bool create, PrivateFolderFailure* failure) {
    return HoldRuntimeFolder(create, failure).GetName();
}

HeldFolder HoldPrivateTempFolder(PrivateFolderFailure* failure) {
    return HoldReachable(HoldTempFolder(true, failure), TempBase(), failure);
}

HeldFolder HoldPrivateTempFolderIfThere() { return HoldReachable(HoldTempFolder(false, nullptr), TempBase(), nullptr); }

HeldFolder HoldPrivateRuntimeFolder(bool create, PrivateFolderFailure* failure) {
    return HoldReachable(HoldRuntimeFolder(create, failure), RuntimeBase(), failure);
}

}  // namespace platform
