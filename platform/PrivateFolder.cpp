// Private folders over mkdtemp, which creates the folder 0700 under a name no one can take first.
#include "platform/PrivateFolder.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr const char* kRunPrefix = "run-";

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

}  // namespace

std::string CreatePrivateFolder(const std::string& parent) {
    if (parent.empty()) {
        return std::string();
    }
    std::string pattern = parent;
    if (pattern.back() != '/') {
        pattern += '/';
    }
    pattern += kRunPrefix + std::to_string(getpid()) + "-XXXXXX";
    if (const int refusal = GetFolderRefusalForTests(parent); refusal != 0) {
        errno = refusal;
        return std::string();
    }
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

bool RemovePrivateFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::remove_all(WithoutSlash(path), ec) > 0 && !ec;
}

int RemoveAbandonedPrivateFolders(const std::string& parent) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(parent, ec)) {
        const pid_t pid = RunFolderProcess(entry.path().filename().string());
        if (pid <= 0 || pid == getpid()) {
            continue;
        }
        // Only a real folder of this user: another user's run folder is none of our business.
        struct stat info {};
        if (lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
            continue;
        }
        // Only a process that is gone: a run still going (or one we may not signal) keeps its folder.
        if (kill(pid, 0) == 0 || errno != ESRCH) {
            continue;
        }
        if (fs::remove_all(entry.path(), ec) > 0 && !ec) {
            ++removed;
        }
    }
    return removed;
}

bool CanRunProgramsFrom(const std::string& folder) {
    {
        std::lock_guard<std::mutex> lock(g_seamMutex);
        if (g_noExecForTests.count(WithoutSlash(folder)) != 0) {
            return false;
        }
    }
    struct statvfs info {};
    return statvfs(folder.c_str(), &info) == 0 && (info.f_flag & ST_NOEXEC) == 0;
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
