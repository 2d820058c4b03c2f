// Process services over POSIX: an flock-based instance lock and the program's folders.
#include "platform/Process.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Locks this process holds, by file. The descriptors stay open until the process ends, which
// is what keeps the locks. A forked child would share them (an flock belongs to the open file, which
// a fork shares): it closes its copies at once, so that no child outlives the program with its lock.
struct HeldLock {
    pid_t owner;
    int fd;
};
std::mutex g_lockMutex;
std::map<std::string, HeldLock> g_heldLocks;

// Around a fork the list is held still; the child closes its copies of the forking process's
// descriptors (those of an earlier owner are closed already, their numbers maybe reused). Only calls
// that are safe after a fork: close, and the unlock of the mutex its thread took before.
pid_t g_forkingProcess = 0;
void HoldLocksForFork() {
    g_lockMutex.lock();
    g_forkingProcess = getpid();
}
void LetLocksGoAfterFork() { g_lockMutex.unlock(); }
void CloseLocksInChild() {
    for (const auto& [path, held] : g_heldLocks) {
        if (held.owner == g_forkingProcess) {
            close(held.fd);
        }
    }
    g_lockMutex.unlock();
}

std::mutex g_notWritableMutex;
std::set<std::string> g_notWritable;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string LockFolder() {
    for (const char* variable : {"CAROMBLE_LOCK_DIR", "XDG_RUNTIME_DIR"}) {
        std::string folder = Environment(variable);
        if (!folder.empty()) {
            return folder;
        }
    }
    return "/tmp";
}

// The name becomes a file name: no separators can lead it out of the lock folder.
std::string LockFileName(const char* name) {
    std::string file = (name != nullptr && *name != '\0') ? name : "instance";
    for (char& c : file) {
        if (c == '/') {
            c = '_';
        }
    }
    return file + "-" + std::to_string(getuid()) + ".lock";
}

std::string CanonicalFolder(const std::string& folder) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(fs::absolute(folder, error), error);
    if (error) {
        return fs::path(folder).lexically_normal().string();
    }
    std::string text = canonical.string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty()) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/tmp";
}

}  // namespace

bool AcquireInstanceLock(const char* name) {
    const std::string folder = LockFolder();
    const std::string path = folder + "/" + LockFileName(name);
    static const bool forkHandled = pthread_atfork(HoldLocksForFork, LetLocksGoAfterFork, CloseLocksInChild) == 0;
    (void)forkHandled;
    std::lock_guard guard(g_lockMutex);
    if (auto held = g_heldLocks.find(path); held != g_heldLocks.end() && held->second.owner == getpid()) {
        return true;
    }
    std::error_code ignored;
    fs::create_directories(folder, ignored);

    // Opening (or creating) and locking the same file is atomic as a whole: there is no window
    // between a test for another copy and taking the lock. Close-on-exec, so that a program we
    // start cannot keep the lock alive after we end.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        // Without a lock file we cannot tell; refusing to start would be worse than a second copy.
        return true;
    }
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            const bool heldElsewhere = errno == EWOULDBLOCK;
            close(fd);
            return !heldElsewhere;
        }
    }
    g_heldLocks[path] = HeldLock{getpid(), fd};
    return true;
}

std::string GetProgramPath() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return std::string();
        }
        if (static_cast<size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string GetProgramFolder() {
    std::string folder = Environment("CAROMBLE_PROGRAM_FOLDER");
    if (!folder.empty()) {
        return folder;
    }
    return fs::path(GetProgramPath()).parent_path().string();
}

std::string GetCurrentFolder() {
    std::error_code error;
    fs::path current = fs::current_path(error);
    return error ? std::string() : current.string();
}

bool SetCurrentFolder(const std::string& folder) { return !folder.empty() && chdir(folder.c_str()) == 0; }

std::string GetConfigFolder() {
    std::string folder = Environment("CAROMBLE_CONFIG_DIR");
    if (folder.empty()) {
        // XDG asks to ignore relative values.
        const std::string xdg = Environment("XDG_CONFIG_HOME");
        folder = (!xdg.empty() && xdg.front() == '/') ? xdg + "/caromble" : HomeFolder() + "/.config/caromble";
    }
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return folder;
}

std::string GetDataHomeFolder() {
    const std::string xdg = Environment("XDG_DATA_HOME");
    return (!xdg.empty() && xdg.front() == '/') ? xdg : HomeFolder() + "/.local/share";
}

bool IsFolderWritable(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || (info.st_mode & S_IWUSR) == 0) {
        return false;
    }
    // access() also catches folders of other users and read-only file systems (root passes the
    // permission part, hence the explicit owner bit above).
    if (access(folder.c_str(), W_OK) != 0) {
        return false;
    }
    std::lock_guard guard(g_notWritableMutex);
    return g_notWritable.count(CanonicalFolder(folder)) == 0;
}

void SetFolderNotWritableForTests(const std::string& folder, bool notWritable) {
    const std::string canonical = CanonicalFolder(folder);
    std::lock_guard guard(g_notWritableMutex);
    if (notWritable) {
        g_notWritable.insert(canonical);
    } else {
        g_notWritable.erase(canonical);
    }
}

}  // namespace platform
