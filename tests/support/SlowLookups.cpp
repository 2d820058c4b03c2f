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
std::atomic<int> g_failure{0};  // the errno every lookup fails with; 0: they are made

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

// Waits if the path names the file; the errno its lookup is to fail with, 0 when it is to be made.
int WaitForThePath(const char* path) {
    if (!g_armed.load() || !NamesTheFile(path)) {
        return 0;
    }
    const int errorBefore = errno;
    Sleep(g_waited.fetch_add(1) == 0 ? g_firstMs.load() : g_laterMs.load());
    errno = errorBefore;
    return g_failure.load();
}

int WaitForTheDescriptor(int fd) {
    if (!g_armed.load() || fd < 0) {
        return 0;
    }
    const int errorBefore = errno;
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    int failure = 0;
    if (length > 0) {
        path[length] = '\0';
        failure = WaitForThePath(path);
    }
    errno = errorBefore;
    return failure;
}

// The lookup's answer: the failure asked for, or the C library's.
template <typename Lookup, typename... Arguments>
int Answer(int failure, Lookup lookup, Arguments... arguments) {
    if (failure != 0) {
        errno = failure;
        return -1;
    }
    return lookup(arguments...);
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
    g_failure.store(0);
    g_armed.store(true);
}

SlowLookups::~SlowLookups() {
    g_armed.store(false);
    g_failure.store(0);
}

void SlowLookups::FailWith(int error) { g_failure.store(error); }

int SlowLookups::Waited() { return g_waited.load(); }

}  // namespace testenv

// The C library declares them as throwing nothing.
extern "C" int stat(const char* path, struct stat* info) noexcept {
    static std::atomic<testenv::PathLookup> next{nullptr};
    return testenv::Answer(testenv::WaitForThePath(path), testenv::Next(next, "stat"), path, info);
}

extern "C" int lstat(const char* path, struct stat* info) noexcept {
    static std::atomic<testenv::PathLookup> next{nullptr};
    return testenv::Answer(testenv::WaitForThePath(path), testenv::Next(next, "lstat"), path, info);
}

extern "C" int fstatat(int folder, const char* path, struct stat* info, int flags) noexcept {
    static std::atomic<testenv::AtLookup> next{nullptr};
    const int failure = (flags & AT_EMPTY_PATH) != 0 && *path == '\0' ? testenv::WaitForTheDescriptor(folder)
                                                                      : testenv::WaitForThePath(path);
    return testenv::Answer(failure, testenv::Next(next, "fstatat"), folder, path, info, flags);
}

extern "C" int fstat(int fd, struct stat* info) noexcept {
    static std::atomic<testenv::DescriptorLookup> next{nullptr};
    return testenv::Answer(testenv::WaitForTheDescriptor(fd), testenv::Next(next, "fstat"), fd, info);
}
