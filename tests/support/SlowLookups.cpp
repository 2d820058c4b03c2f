// The lookups of the C library, taken in front of it: the test program's own definitions come first for
// every library it loads. Each goes on to the C library's own once it has waited. Nothing here allocates,
// as a lookup may come from anywhere (an allocator's start, a signal's handler).
#include "tests/support/SlowLookups.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testenv {
namespace {

std::atomic<bool> g_armed{false};
char g_name[256];
std::atomic<long> g_firstMs{0};
std::atomic<long> g_laterMs{0};
std::atomic<int> g_waited{0};

void Sleep(long ms) {
    timespec rest{static_cast<time_t>(ms / 1000), (ms % 1000) * 1000000};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

bool NamesTheFile(const char* path) {
    if (path == nullptr) {
        return false;
    }
    const char* slash = std::strrchr(path, '/');
    return std::strcmp(slash != nullptr ? slash + 1 : path, g_name) == 0;
}

void WaitForThePath(const char* path) {
    if (!g_armed.load() || !NamesTheFile(path)) {
        return;
    }
    const int errorBefore = errno;
    Sleep(g_waited.fetch_add(1) == 0 ? g_firstMs.load() : g_laterMs.load());
    errno = errorBefore;
}

void WaitForTheDescriptor(int fd) {
    if (!g_armed.load() || fd < 0) {
        return;
    }
    const int errorBefore = errno;
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length > 0) {
        path[length] = '\0';
        WaitForThePath(path);
    }
    errno = errorBefore;
}

// The C library's own function of that name, found on first use.
template <typename Function>
Function Next(std::atomic<Function>& cached, const char* name) {
    Function found = cached.load();
    if (found == nullptr) {
        found = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
        cached.store(found);
    }
    return found;
}

using PathLookup = int (*)(const char*, struct stat*);
using AtLookup = int (*)(int, const char*, struct stat*, int);
using DescriptorLookup = int (*)(int, struct stat*);

}  // namespace

SlowLookups::SlowLookups(const char* name, std::chrono::milliseconds first, std::chrono::milliseconds later) {
    std::snprintf(g_name, sizeof g_name, "%s", name);
    g_firstMs.store(static_cast<long>(first.count()));
    g_laterMs.store(static_cast<long>(later.count()));
    g_waited.store(0);
    g_armed.store(true);
}

SlowLookups::~SlowLookups() { g_armed.store(false); }

int SlowLookups::Waited() { return g_waited.load(); }

}  // namespace testenv

// The C library declares them as throwing nothing.
extern "C" int stat(const char* path, struct stat* info) noexcept {
    static std::atomic<testenv::PathLookup> next{nullptr};
    testenv::WaitForThePath(path);
    return testenv::Next(next, "stat")(path, info);
}

extern "C" int lstat(const char* path, struct stat* info) noexcept {
    static std::atomic<testenv::PathLookup> next{nullptr};
    testenv::WaitForThePath(path);
    return testenv::Next(next, "lstat")(path, info);
}

extern "C" int fstatat(int folder, const char* path, struct stat* info, int flags) noexcept {
    static std::atomic<testenv::AtLookup> next{nullptr};
    if ((flags & AT_EMPTY_PATH) != 0 && *path == '\0') {
        testenv::WaitForTheDescriptor(folder);
    } else {
        testenv::WaitForThePath(path);
    }
    return testenv::Next(next, "fstatat")(folder, path, info, flags);
}

extern "C" int fstat(int fd, struct stat* info) noexcept {
    static std::atomic<testenv::DescriptorLookup> next{nullptr};
    testenv::WaitForTheDescriptor(fd);
    return testenv::Next(next, "fstat")(fd, info);
}
