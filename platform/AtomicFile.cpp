// Bounded reads and saves through a temporary beside the file, over POSIX calls.
#include "platform/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/BackgroundWriter.h"
#include "platform/Clock.h"
#include "platform/EndRequestWatch.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/TerminationSignals.h"
#include "platform/TestSwitches.h"
#include "platform/Text.h"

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

constexpr std::size_t kWriteChunk = 64 * 1024;

// True when the step meets a fault; errno then says which.
bool Fail(int error) {
    if (error == 0) {
        return false;
    }
    errno = error;
    return true;
}

// The test build's fault switch: 0 to go on, else the errno the step fails with. A kill never returns.
// A changed switch starts its count again.
int PassStep(const std::string& target) {
    static std::mutex lock;
    static std::optional<SaveFault> fault;
    static std::string setting;
    static unsigned steps = 0;
    if (!AreTestSwitchesBuiltIn()) {
        return 0;
    }
    std::unique_lock<std::mutex> hold(lock);
    const std::optional<SaveFault> now = GetSaveFaultForTests();
    const std::string text = now.has_value() ? now->fileName + ":" + std::to_string(now->step) + ":" +
                                                   std::to_string(static_cast<int>(now->kind))
                                             : std::string();
    if (text != setting) {
        setting = text;
        fault = now;
        steps = 0;
    }
    if (!fault.has_value()) {
        return 0;
    }
    const size_t slash = target.rfind('/');
    const std::string_view name = slash == std::string::npos ? target : std::string_view(target).substr(slash + 1);
    if (!EqualsNoCase(name, fault->fileName) || ++steps < fault->step) {
        return 0;
    }
    // A full disk or a read-only file system stays so for the later steps, and the later saves.
    switch (fault->kind) {
        case SaveFaultKind::Kill:
            if (steps == fault->step) {
                kill(getpid(), SIGKILL);
                for (;;) {
                    pause();
                }
            }
            return 0;
        case SaveFaultKind::DiskFull: return ENOSPC;
        case SaveFaultKind::ReadOnly: return EROFS;
        case SaveFaultKind::Hold:
            if (steps == fault->step) {
                // The disk is slow until someone asks the program to end: saves of other files go on.
                hold.unlock();
                while (!IsTerminationRequested()) {
                    SleepMilliseconds(1);
                }
            }
            return 0;
    }
    return 0;
}

// The test build's record of every version put in a file's place: a link to it, made before the rename.
void KeepVersion(const std::string& temporary, const std::string& target) {
    static std::atomic<unsigned> saves{0};
    if (!AreTestSwitchesBuiltIn()) {
        return;
    }
    const std::string folder = GetSavedVersionsFolderForTests();
    if (folder.empty()) {
        return;
    }
    const size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    (void)link(temporary.c_str(), (folder + "/" + std::to_string(++saves) + "-" + name).c_str());
}

std::atomic<int> g_modeRefusal{0};

// The mode of the regular file at the name; none without one (a link there that is replaced lends it
// none of its target's).
std::optional<mode_t> ModeAt(const std::string& target) {
    struct stat existing {};
    if (lstat(target.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) {
        return std::nullopt;
    }
    return existing.st_mode & 07777;
}

// Gives the temporary the old file's mode. A file system that keeps no modes (the kernel's FAT-like
// mounts, a FUSE file system without them) refuses to set one: the save then lands with the mode that file system
// gives, or that the temporary was made with, which lets no one in whom the old file kept out.
bool GiveMode(int fd, mode_t mode) {
    const int refusal = g_modeRefusal.load();
    if (refusal != 0) {
        errno = refusal;
    } else if (fchmod(fd, mode) == 0) {
        return true;
    }
    return errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM;
}

bool SyncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    FileDescriptor handle(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot sync a folder at all; they keep no folder state a sync would save.
    return handle.IsOpen() && (fsync(handle.Get()) == 0 || errno == EINVAL);
}

// "<pid>-<n>", as FileReplacement names its temporaries.
bool IsTemporarySuffix(std::string_view suffix) {
    const size_t dash = suffix.find('-');
    auto digits = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string_view::npos && digits(suffix.substr(0, dash)) && digits(suffix.substr(dash + 1));
}

// Removes the leftovers of killed saves beside the file at exactly that path (see FileReplacement).
void RemoveLeftoversBeside(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp";
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    std::vector<std::string> leftovers;
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix &&
            IsTemporarySuffix(name.substr(prefix.size()))) {
            leftovers.emplace_back(name);
        }
    }
    closedir(listing);
    for (const std::string& name : leftovers) {
        const std::string leftover = folder + "/" + name;
        FileDescriptor file(open(leftover.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
        struct stat info {};
        // A temporary whose save still runs holds its lock.
        if (file.IsOpen() && fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode) &&
            flock(file.Get(), LOCK_EX | LOCK_NB) == 0) {
            unlink(leftover.c_str());
        }
    }
}

}  // namespace

FileReadResult ReadFileBounded(const std::string& path, std::size_t maxBytes, std::string* bytes) {
    bytes->clear();
    (void)WaitForBackgroundSaves(path);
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

FileReplacement::FileReplacement(const std::string& path, LinkAtName link)
    : target(link == LinkAtName::Replace ? path : FollowLink(path)) {}

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Create() {
    static std::atomic<unsigned> counter{0};
    const SaveStepUnderWay underWay;  // the program's end waits for it, however slow the disk
    Abandon();
    failed = false;
    lostWrite = 0;
    RemoveLeftoversBeside(target);
    temporary = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // A folder without its write bit refuses even root, as every other write of the program does.
    const size_t slash = target.rfind('/');
    if (!IsFolderWritable(slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash)))) {
        temporary.clear();
        errno = EACCES;
        return false;
    }
    if (Fail(PassStep(target))) {
        temporary.clear();
        return false;
    }
    // With the old file's permission bits already (less the umask), so that a file system that refuses
    // to set a mode never leaves the new version open to more people than the old one. The owner may
    // read and write it whatever the old file's bits: callers open the temporary again by its name.
    fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
              (ModeAt(target).value_or(0666) & 0777) | S_IRUSR | S_IWUSR);
    if (fd < 0) {
        temporary.clear();
        return false;
    }
    // Held until the temporary is renamed or removed: it tells a later save that this one lives.
    (void)flock(fd, LOCK_EX | LOCK_NB);
    return true;
}

bool FileReplacement::Write(std::string_view bytes) {
    const SaveStepUnderWay underWay;
    if (fd < 0 || failed) {
        return false;
    }
    while (!bytes.empty() && !failed) {
        std::string_view chunk = bytes.substr(0, kWriteChunk);
        bytes.remove_prefix(chunk.size());
        failed = Fail(PassStep(target));
        size_t allowed = chunk.size();
        bool failAtClose = false;
        int error = 0;
        if (!failed && TakeDiskSpace(chunk.size(), &allowed, &failAtClose, &error)) {
            // The test disk is full: the write is cut, and the loss shows now or at the commit.
            chunk = chunk.substr(0, allowed);
            lostWrite = error;
            failed = !failAtClose && Fail(error);
        }
        failed = !WriteAll(fd, chunk) || failed;
    }
    return !failed;
}

bool FileReplacement::Commit() {
    const SaveStepUnderWay underWay;
    if (fd < 0 || failed || lostWrite != 0) {
        Abandon();
        // As the sync of a real disk reports the write it lost.
        (void)Fail(lostWrite);
        return false;
    }
    const std::optional<mode_t> mode = ModeAt(target);
    bool ok = !mode.has_value() || GiveMode(fd, *mode);
    ok = ok && !Fail(PassStep(target)) && fsync(fd) == 0;
    if (ok) {
        KeepVersion(temporary, target);
    }
    ok = ok && !Fail(PassStep(target)) && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        Abandon();
        return false;
    }
    close(fd);
    fd = -1;
    temporary.clear();
    // Without the folder's sync a power loss could bring back the old file, or none.
    return !Fail(PassStep(target)) && SyncFolderOf(target);
}

void FileReplacement::Abandon() {
    if (fd >= 0) {
        unlink(temporary.c_str());
        close(fd);
        fd = -1;
    }
    temporary.clear();
}

void SetModeRefusalForTests(int error) { g_modeRefusal.store(error); }

void RemoveLeftoverTemporaries(const std::string& path) { RemoveLeftoversBeside(FollowLink(path)); }

bool WriteFileAtomically(const std::string& path, std::string_view bytes, LinkAtName link) {
    // The whole save is one step, from its first look at the file (the link checks, the read of the old
    // file, the leftovers' scan) to its last sync: the program's end waits for it, however slow the disk.
    const SaveStepUnderWay underWay;
    // A save made here goes in after those handed to the background writer before it.
    (void)WaitForBackgroundSaves(path);
    FileReplacement replacement(path, link);
    // A link that is to be replaced is no file holding these bytes, whatever its target holds.
    struct stat info {};
    const bool replacesLink = link == LinkAtName::Replace && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    std::string present;
    if (!replacesLink && ReadFileBounded(replacement.GetTargetPath(), bytes.size(), &present) == FileReadResult::Ok &&
        present == bytes) {
        RemoveLeftoversBeside(replacement.GetTargetPath());
        return true;
    }
    return replacement.Create() && replacement.Write(bytes) && replacement.Commit();
}

}  // namespace platform
