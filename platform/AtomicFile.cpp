// Bounded reads and temp-file-plus-rename writes over POSIX calls.
#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    bool Close() {
        if (fd_ < 0) {
            return true;
        }
        int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Replacing a symbolic link would cut it loose from its target, so write to the target instead.
std::string FollowLink(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return path;
    }
    char* target = realpath(path.c_str(), nullptr);
    if (target == nullptr) {
        return path;
    }
    std::string resolved = target;
    std::free(target);
    return resolved;
}

}  // namespace

FileReadResult ReadFileBounded(const std::string& path, std::size_t maxBytes, std::string* bytes) {
    bytes->clear();
    // Never blocks: a FIFO or device in the file's place must not stall start-up with its lock held.
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.IsOpen()) {
        return errno == ENOENT || errno == ENOTDIR ? FileReadResult::Missing : FileReadResult::Failed;
    }
    struct stat info {};
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return FileReadResult::Failed;
    }
    bytes->reserve(static_cast<std::size_t>(info.st_size));
    char chunk[8192];
    for (;;) {
        ssize_t got = read(file.Get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            bytes->clear();
            return FileReadResult::Failed;
        }
        if (got == 0) {
            break;
        }
        // The file may grow while it is read; the bound holds regardless.
        if (bytes->size() + static_cast<std::size_t>(got) > maxBytes) {
            bytes->clear();
            return FileReadResult::Failed;
        }
        bytes->append(chunk, static_cast<std::size_t>(got));
    }
    return FileReadResult::Ok;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    const std::string target = FollowLink(path);
    const std::string temp = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);

    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    FileDescriptor file(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.IsOpen()) {
        return false;
    }
    bool ok = WriteAll(file.Get(), bytes);
    if (ok && exists) {
        ok = fchmod(file.Get(), existing.st_mode & 07777) == 0;
    }
    ok = ok && fsync(file.Get()) == 0;
    ok = file.Close() && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
    }
    return ok;
}

}  // namespace platform
