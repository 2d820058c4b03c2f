// Private folders made, searched and removed through their parent's descriptor, never by its name;
// a new folder is made 0700 under a random name, so no one can take it first.
#include "platform/PrivateFolder.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr const char* kRunPrefix = "run-";
// Random names tried before a new folder gives up: a taken name is a rare clash, or someone's guess.
constexpr int kNameAttempts = 100;
// How deep a folder is taken apart; what an installer left deeper stays.
constexpr int kMaxRemovalDepth = 64;

std::mutex g_seamMutex;
std::set<std::string> g_noExecForTests;
std::map<std::string, int> g_folderRefusalsForTests;
std::atomic<int> g_executableModeRefusal{0};

std::string WithoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The process id in a run folder's name ("run-<pid>-XXXXXX"); 0 for any other name.
pid_t RunFolderProcess(const std::string& name) {
    const std::string prefix = kRunPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    long pid = 0;
    size_t i = prefix.size();
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 100000000; ++i) {
        pid = pid * 10 + (name[i] - '0');
    }
    return (i < name.size() && name[i] == '-' && i > prefix.size()) ? static_cast<pid_t>(pid) : 0;
}

// The entries of the open folder, "." and ".." left out; the descriptor stays open.
std::vector<std::string> EntriesOf(int folder) {
    std::vector<std::string> names;
    const int own = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = own >= 0 ? fdopendir(own) : nullptr;
    if (listing == nullptr) {
        if (own >= 0) {
            close(own);
        }
        return names;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(listing);
    return names;
}

// Removes the entry of the open folder with whatever it holds, links removed and never followed;
// false when something stays.
bool RemoveTreeAt(int folder, const std::string& name, int depth) {
    struct stat info {};
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISDIR(info.st_mode)) {
        return unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT;
    }
    if (depth >= kMaxRemovalDepth) {
        return false;
    }
    const int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) {
        return false;
    }
    bool whole = true;
    for (const std::string& entry : EntriesOf(inner)) {
        whole = RemoveTreeAt(inner, entry, depth + 1) && whole;
    }
    close(inner);
    return whole && unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

std::string CreatePrivateFolder(const HeldFolder& parent) {
    if (!parent.IsHeld()) {
        errno = EBADF;
        return std::string();
    }
    if (const int refusal = GetFolderRefusalForTests(parent.GetName()); refusal != 0) {
        errno = refusal;
        return std::string();
    }
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = kRunPrefix + std::to_string(getpid()) + "-";
        for (int i = 0; i < 6; ++i) {
            name += kLetters[pick(source)];
        }
        if (mkdirat(parent.GetDescriptor(), name.c_str(), 0700) == 0) {
            return name;
        }
        if (errno != EEXIST) {
            return std::string();
        }
    }
    return std::string();
}

bool MakeOwnerExecutable(const std::string& path) {
    // Through a descriptor opened without following links, so the mode lands on the file checked.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0;
    if (ok && !S_ISREG(info.st_mode)) {
        errno = EINVAL;
        ok = false;
    }
    if (ok) {
        const int refusal = g_executableModeRefusal.load();
        errno = refusal;
        ok = refusal == 0 && fchmod(fd, 0700) == 0;
    }
    const int error = errno;
    close(fd);
    errno = ok ? 0 : error;
    return ok;
}

bool RemoveEmptyFolder(const std::string& path) { return !path.empty() && rmdir(path.c_str()) == 0; }

bool RemovePrivateFolder(const HeldFolder& parent, const std::string& name) {
    return parent.IsHeld() && !name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." &&
           RemoveTreeAt(parent.GetDescriptor(), name, 0);
}

int RemoveAbandonedPrivateFolders(const HeldFolder& parent) {
    if (!parent.IsHeld()) {
        return 0;
    }
    int removed = 0;
    for (const std::string& name : EntriesOf(parent.GetDescriptor())) {
        const pid_t pid = RunFolderProcess(name);
        if (pid <= 0 || pid == getpid()) {
            continue;
        }
        // Only a real folder of this user: another user's run folder is none of our business.
        struct stat info {};
        if (fstatat(parent.GetDescriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != geteuid()) {
            continue;
        }
        // Only a process that is gone: a run still going (or one we may not signal) keeps its folder.
        if (kill(pid, 0) == 0 || errno != ESRCH) {
            continue;
        }
        if (RemoveTreeAt(parent.GetDescriptor(), name, 0)) {
            ++removed;
        }
    }
    return removed;
}

bool CanRunProgramsFrom(const HeldFolder& folder) {
    {
        std::lock_guard<std::mutex> lock(g_seamMutex);
        if (g_noExecForTests.count(WithoutSlash(folder.GetName())) != 0) {
            return false;
        }
    }
    struct statvfs info {};
    return folder.IsHeld() && fstatvfs(folder.GetDescriptor(), &info) == 0 && (info.f_flag & ST_NOEXEC) == 0;
}

void SetFolderNoExecForTests(const std::string& folder, bool noExec) {
    std::lock_guard<std::mutex> lock(g_seamMutex);
    if (noExec) {
        g_noExecForTests.insert(WithoutSlash(folder));
    } else {
        g_noExecForTests.erase(WithoutSlash(folder));
    }
}

void SetFolderRefusalForTests(const std::string& parent, int error) {
    std::lock_guard<std::mutex> lock(g_seamMutex);
    if (error != 0) {
        g_folderRefusalsForTests[WithoutSlash(parent)] = error;
    } else {
        g_folderRefusalsForTests.erase(WithoutSlash(parent));
    }
}

int GetFolderRefusalForTests(const std::string& parent) {
    std::lock_guard<std::mutex> lock(g_seamMutex);
    const auto found = g_folderRefusalsForTests.find(WithoutSlash(parent));
    return found != g_folderRefusalsForTests.end() ? found->second : 0;
}

void SetExecutableModeRefusalForTests(int error) { g_executableModeRefusal.store(error); }

}  // namespace platform
