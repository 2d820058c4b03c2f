// Processes over posix_spawn: argument vectors only, no shell, no inherited descriptors beyond
// the standard three. Finished children are reaped on the next call into this unit.
#include "platform/Spawn.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Children get our environment as it is at spawn time.
extern char** environ;

namespace platform {
namespace {

// finished caches the reaped result, so later calls neither wait again nor signal a pid the system
// may have reused.
struct ProcessEntry {
    pid_t pid = 0;
    bool finished = false;
    int exitCode = 0;
};

// Guards g_processes, g_unwatched and g_nextHandle.
std::mutex g_mutex;
// Never destroyed: a thread still waiting for its process while another thread's exit runs the
// static destructors must find the tables whole.
std::map<ProcessHandle, ProcessEntry>& g_processes = *new std::map<ProcessHandle, ProcessEntry>();
std::vector<pid_t>& g_unwatched = *new std::vector<pid_t>();  // children nobody holds a handle to
// Handles start at 1 and only grow, so 0 means no process and a closed handle never returns.
ProcessHandle g_nextHandle = 1;

// A signal death maps to 128 plus the signal, e.g. SIGKILL (9) gives 137; a status that is neither
// gives -1.
int DecodeStatus(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

// Non-blocking reap of one child: true when it has ended (or is not ours to wait for).
bool ReapIfEnded(pid_t pid, int* exitCode) {
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child still runs; a failure other than EINTR (such as
        // ECHILD) means there is nothing left to wait for.
        pid_t result = waitpid(pid, &status, WNOHANG);
        if (result == pid) {
            *exitCode = DecodeStatus(status);
            return true;
        }
        if (result == 0) {
            return false;
        }
        if (errno != EINTR) {
            *exitCode = -1;  // someone else reaped it, or children are auto-reaped
            return true;
        }
    }
}

// Caller holds g_mutex; pids that ended leave the list, the rest stay for a later call.
void ReapUnwatchedLocked() {
    std::erase_if(g_unwatched, [](pid_t pid) {
        int ignored = 0;
        return ReapIfEnded(pid, &ignored);
    });
}

// Brackets for the posix_spawn attribute objects.
struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

struct SpawnAttributes {
    posix_spawnattr_t attributes;
    SpawnAttributes() { posix_spawnattr_init(&attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

// Only the scheme is folded to lower case, since the allowed names are lower case already: "HTTPS"
// passes, "ftp" fails.
bool IsSchemeAllowed(std::string_view scheme) {
    auto equals = [&](std::string_view allowed) {
        if (scheme.size() != allowed.size()) {
            return false;
        }
        for (size_t i = 0; i < scheme.size(); ++i) {
            char c = scheme[i];
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c + ('a' - 'A'));
            }
            if (c != allowed[i]) {
                return false;
            }
        }
        return true;
    };
    return equals("http") || equals("https") || equals("file");
}

// Unreserved and reserved characters plus "%": whatever else an address holds must be escaped.
bool IsAddressChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

bool IsAllowedAddress(std::string_view text) {
    size_t colon = text.find("://");
    if (colon == std::string_view::npos || !IsSchemeAllowed(text.substr(0, colon))) {
        return false;
    }
    for (char c : text) {
        if (!IsAddressChar(c)) {
            return false;
        }
    }
    return true;
}

bool IsExistingLocalFile(std::string_view text) {
    // An embedded NUL would cut c_str() short and make stat test another name.
    if (text.find('\0') != std::string_view::npos) {
        return false;
    }
    std::string name(text);
    struct stat info {};
    if (stat(name.c_str(), &info) != 0) {
        return false;
    }
    // stat follows links, so a link to a file passes; devices, sockets and pipes do not.
    return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode);
}

}  // namespace

bool SpawnProcess(const std::vector<std::string>& arguments, const char* folder, ProcessHandle* handle) {
    if (handle != nullptr) {
        *handle = 0;
    }
    // Fails without touching errno; only the later failures set it.
    if (arguments.empty() || arguments[0].empty()) {
        return false;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        if (argument.find('\0') != std::string::npos) {
            errno = EINVAL;
            return false;
        }
        // posix_spawn takes non-const pointers; the strings stay owned by arguments for the whole
        // call.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    // argv must end with a null pointer.
    argv.push_back(nullptr);

    SpawnActions actions;
    // The child changes folder before it runs the program; ours is left as it is. An empty folder
    // keeps the child in ours.
    if (folder != nullptr && folder[0] != '\0' && posix_spawn_file_actions_addchdir_np(&actions.actions, folder) != 0) {
        return false;
    }
    // Every descriptor from 3 up is closed in the child, leaving only the standard three.
    if (posix_spawn_file_actions_addclosefrom_np(&actions.actions, 3) != 0) {
        return false;
    }
    // The child starts with default signal handling and nothing blocked, whatever we changed.
    SpawnAttributes attributes;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes.attributes, &none);
    posix_spawnattr_setsigdefault(&attributes.attributes, &all);
    posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::lock_guard<std::mutex> lock(g_mutex);
    ReapUnwatchedLocked();
    pid_t pid = 0;
    // No slash: search PATH as a shell would; "./tool" or "/usr/bin/tool" run as given.
    const bool searchPath = arguments[0].find('/') == std::string::npos;
    int result = searchPath
                     ? posix_spawnp(&pid, argv[0], &actions.actions, &attributes.attributes, argv.data(), environ)
                     : posix_spawn(&pid, argv[0], &actions.actions, &attributes.attributes, argv.data(), environ);
    if (result != 0) {
        // posix_spawn returns its error number rather than setting errno, so it is copied there.
        errno = result;
        return false;
    }
    if (handle == nullptr) {
        // No handle asked for: the pid is kept only so a later call can reap it.
        g_unwatched.push_back(pid);
        return true;
    }
    ProcessHandle id = g_nextHandle++;
    g_processes[id] = ProcessEntry{pid, false, 0};
    *handle = id;
    return true;
}

// An unknown or closed handle reads as not running; once reaped, the exit code stays cached for
// WaitForProcess.
bool IsProcessRunning(ProcessHandle handle) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ReapUnwatchedLocked();
    auto found = g_processes.find(handle);
    if (found == g_processes.end()) {
        return false;
    }
    ProcessEntry& entry = found->second;
    if (!entry.finished && ReapIfEnded(entry.pid, &entry.exitCode)) {
        entry.finished = true;
    }
    return !entry.finished;
}

bool StopProcess(ProcessHandle handle, int signalNumber) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto found = g_processes.find(handle);
    // A process not yet reaped keeps its id, so the signal cannot reach another program.
    return found != g_processes.end() && !found->second.finished && kill(found->second.pid, signalNumber) == 0;
}

bool SharesProcessGroup(ProcessHandle handle) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto found = g_processes.find(handle);
    // Without POSIX_SPAWN_SETPGROUP a child starts in our group, so this is true until it moves
    // itself.
    return found != g_processes.end() && !found->second.finished && getpgid(found->second.pid) == getpgrp();
}

// True when our pid is also our session id.
bool LeadsSession() { return getsid(0) == getpid(); }

bool WaitForProcess(ProcessHandle handle, int* exitCode) {
    pid_t pid = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto found = g_processes.find(handle);
        if (found == g_processes.end()) {
            return false;
        }
        // Already reaped: the cached code comes back without waiting.
        if (found->second.finished) {
            if (exitCode != nullptr) {
                *exitCode = found->second.exitCode;
            }
            return true;
        }
        pid = found->second.pid;
    }
    // Wait without the lock so other threads can still start and query processes.
    int status = 0;
    pid_t result = 0;
    do {
        result = waitpid(pid, &status, 0);
    } while (result < 0 && errno == EINTR);

    std::lock_guard<std::mutex> lock(g_mutex);
    // Looked up again because another thread may have closed the handle during the wait, which
    // gives false.
    auto found = g_processes.find(handle);
    if (found == g_processes.end()) {
        return false;
    }
    ProcessEntry& entry = found->second;
    if (!entry.finished) {  // another thread may have reaped it meanwhile
        entry.finished = true;
        // A failed waitpid, e.g. ECHILD when the child was reaped elsewhere, records -1.
        entry.exitCode = result == pid ? DecodeStatus(status) : -1;
    }
    if (exitCode != nullptr) {
        *exitCode = entry.exitCode;
    }
    return true;
}

void CloseProcessHandle(ProcessHandle handle) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto found = g_processes.find(handle);
    if (found == g_processes.end()) {
        return;
    }
    // A running child moves to the unwatched list so it is still reaped, while the handle itself
    // is gone.
    if (!found->second.finished) {
        g_unwatched.push_back(found->second.pid);
    }
    g_processes.erase(found);
    ReapUnwatchedLocked();
}

bool IsOpenableDocument(std::string_view fileOrAddress) {
    if (fileOrAddress.empty()) {
        return false;
    }
    return IsAllowedAddress(fileOrAddress) || IsExistingLocalFile(fileOrAddress);
}

namespace {

constexpr const char* kOpener = "xdg-open";
std::mutex g_openHookMutex;
// When set, OpenDocument hands the target to it instead of spawning the opener.
OpenDocumentHook g_openHook;

}  // namespace

// An empty hook brings spawning back.
void SetOpenDocumentHook(OpenDocumentHook hook) {
    std::lock_guard<std::mutex> lock(g_openHookMutex);
    g_openHook = std::move(hook);
}

// Empty means refused. Addresses pass unchanged; a local "-x" becomes its absolute path, such as
// "/folder/-x".
std::string DocumentTarget(const char* fileOrAddress) {
    if (fileOrAddress == nullptr || !IsOpenableDocument(fileOrAddress)) {
        return std::string();
    }
    std::string target = fileOrAddress;
    if (!IsAllowedAddress(target)) {
        // A local file goes by its absolute path, so no name can pass for an option or an address.
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::absolute(target, error);
        if (error) {
            return std::string();
        }
        target = absolute.string();
    }
    return target;
}

bool HasDocumentOpener() {
    {
        std::lock_guard<std::mutex> lock(g_openHookMutex);
        if (g_openHook) {
            return true;
        }
    }
    // posix_spawnp's own search: each PATH entry in turn, an empty one meaning the current folder.
    const char* path = std::getenv("PATH");
    // An unset PATH falls back to "/bin:/usr/bin"; "/usr/bin::/bin" checks /usr/bin, then ".",
    // then /bin.
    std::string_view rest = path != nullptr ? path : "/bin:/usr/bin";
    while (true) {
        const size_t colon = rest.find(':');
        const std::string folder(rest.substr(0, colon));
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + kOpener;
        struct stat info {};
        // The candidate must be a regular file that we may execute.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        if (colon == std::string_view::npos) {
            return false;
        }
        rest.remove_prefix(colon + 1);
    }
}

bool OpenDocument(const char* fileOrAddress) {
    const std::string target = DocumentTarget(fileOrAddress);
    if (target.empty()) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(g_openHookMutex);
        if (g_openHook) {
            // The hook runs under g_openHookMutex, a non-recursive lock, so it must not call
            // SetOpenDocumentHook, HasDocumentOpener or OpenDocument.
            return g_openHook(target);
        }
    }
    // True means the opener started, not that it opened anything; with no handle the child is
    // reaped by a later call.
    return SpawnProcess({kOpener, target}, nullptr, nullptr);
}

}  // namespace platform
