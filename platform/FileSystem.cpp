// Disk files over the C library and std::filesystem, with Windows-like name matching.
#include "platform/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/BackgroundWriter.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace platform {
namespace {

// Guards g_diskSpace, g_diskFullAtClose and g_diskError, which TakeDiskSpace reads and changes
// together and SetDiskSpaceForTests sets together.
std::mutex g_diskSpaceMutex;
int64_t g_diskSpace = -1;  // bytes tests allow before writes fail; negative: no limit
bool g_diskFullAtClose = false;
int g_diskError = ENOSPC;            // the errno of the writes that do not fit
// Read without a lock by Read and ReadDirect on every call, so a test can move it while a file is
// open.
std::atomic<int64_t> g_badSpot{-1};  // the offset whose reads tests fail; negative: none
std::atomic<int> g_badSpotError{EIO};

namespace fs = std::filesystem;

// The error_code overload turns a failed lookup into false instead of an exception, so a path that
// cannot be examined counts as missing.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

// What the system says of a name: an entry is there, none is (ENOENT, ENOTDIR), or nothing, as its
// lookup failed.
enum class Presence { There, Absent, Unknown };

// Unlike Exists, keeps a lookup that failed (a permission refusal, say) apart from a name that is
// not there, since ResolvePath searches for another spelling only for a name known to be absent.
Presence LookUp(const std::string& path) {
    std::error_code ec;
    if (fs::exists(fs::path(path), ec)) {
        return Presence::There;
    }
    return ec ? Presence::Unknown : Presence::Absent;
}

// The calls on one file that tests fail (FailFileCallForTests).
struct CallFailures {
    // One counter per FileCall, indexed by the call's value.
    struct Kind {
        int64_t callsLeft = 0;  // 0: none fails
        int error = EIO;
    };
    std::mutex mutex;
    // Set only while a path is registered, so IsFailingFileForTests can answer false for every
    // open without taking the mutex.
    std::atomic<bool> armed{false};
    std::string path;
    Kind kinds[std::size(kFileCalls)];
};

CallFailures g_callFailures;

// Compares against the resolved path that File::Open passes, so only that exact spelling is
// failed.
bool IsFailingFileForTests(const std::string& path) {
    if (!g_callFailures.armed.load()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(g_callFailures.mutex);
    return path == g_callFailures.path;
}

// Whether this call is the one asked to fail; errno then holds its error (0 only for a read that
// answers no bytes; EIO for another call given 0).
bool FailsForTests(bool failing, FileCall call) {
    if (!failing) {
        return false;
    }
    std::lock_guard<std::mutex> lock(g_callFailures.mutex);
    CallFailures::Kind& kind = g_callFailures.kinds[static_cast<size_t>(call)];
    // Only the call that brings the count to 0 fails, and once: an ordinal of 3 lets calls 1 and 2
    // pass (3 to 2 to 1) and fails call 3 (1 to 0); later calls pass since the count stays 0.
    if (kind.callsLeft > 0 && --kind.callsLeft == 0) {
        // An error of 0 is kept only for a read, where ReadDescriptor turns it into an answer of
        // no bytes, as at the end of the file; any other call needs a real errno, so it gets EIO.
        errno = kind.error != 0 || call == FileCall::Read ? kind.error : EIO;
        return true;
    }
    return false;
}

// The system's calls on a file, or in their place the failure tests asked for.
int OpenDescriptor(const std::string& path, int flags, bool failing) {
    return FailsForTests(failing, FileCall::Open) ? -1 : open(path.c_str(), flags, 0666);
}

int QueryStatus(int fd, struct stat* info, bool failing) {
    return FailsForTests(failing, FileCall::Size) ? -1 : fstat(fd, info);
}

off_t SeekDescriptor(int fd, off_t offset, int whence, bool failing) {
    return FailsForTests(failing, FileCall::Seek) ? -1 : lseek(fd, offset, whence);
}

ssize_t ReadDescriptor(int fd, void* data, size_t n, bool failing) {
    if (FailsForTests(failing, FileCall::Read)) {
        // errno 0 is the injected end of file, so the read answers 0 bytes rather than a failure.
        return errno == 0 ? 0 : -1;
    }
    return read(fd, data, n);
}

// The entry of the folder whose name equals the part when case is ignored; the smallest such name
// when the folder holds several, so that the answer does not depend on the enumeration order.
bool FindPartNoCase(const std::string& folder, const std::string& part, std::string* found) {
    std::error_code ec;
    // An empty folder means the current one, as ResolvePath passes it for the first part of a
    // relative path.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec) {
        return false;
    }
    bool any = false;
    for (const fs::directory_entry& entry : it) {
        std::string name = entry.path().filename().string();
        // std::string compares byte by byte, so with entries "Save.dat" and "save.DAT" both
        // matching, "Save.dat" wins because 'S' sorts before 's'.
        if (EqualsNoCase(name, part) && (!any || name < *found)) {
            *found = std::move(name);
            any = true;
        }
    }
    return any;
}

// Returns the parent folder absolute and normalised, without trailing slashes except for "/"
// itself, so IsFolderWritable gets one spelling for a folder; a bare name gives the current
// folder. When making it absolute fails, the parent is returned as written, possibly empty.
std::string FolderOf(const std::string& resolved) {
    fs::path parent = fs::path(resolved).parent_path();
    std::error_code ec;
    fs::path absolute = fs::absolute(parent.empty() ? fs::path(".") : parent, ec);
    if (ec) {
        return parent.string();
    }
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

bool IsFolderOnDisk(const std::string& resolved) {
    std::error_code ec;
    return fs::is_directory(fs::path(resolved), ec);
}

// Opens only a regular file, and never in a way that could block: a FIFO or a device in a game file's
// place would otherwise hang the program with its single-instance lock held.
std::FILE* OpenRegularFile(const std::string& resolved, File::Mode mode, const char* how, bool failing) {
    // O_NONBLOCK keeps an open of a FIFO with no writer from waiting; it is taken off again below
    // once the descriptor is known to be a regular file, so reads and writes then block as usual.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    flags |= mode == File::Mode::Read ? O_RDONLY : O_RDWR;
    if (mode == File::Mode::Create) {
        flags |= O_CREAT;  // emptied below, once it is known to be a regular file
    }
    const int fd = OpenDescriptor(resolved, flags, failing);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    // The status query goes through the test seam, so a test failing FileCall::Size also makes
    // this open fail.
    const bool regular = QueryStatus(fd, &info, failing) == 0 && S_ISREG(info.st_mode);
    const int status = regular ? fcntl(fd, F_GETFL) : -1;
    // Every failure path, a descriptor that is not a regular file among them, closes the
    // descriptor so none leaks; with Create, only a regular file is ever truncated.
    if (!regular || status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 ||
        (mode == File::Mode::Create && ftruncate(fd, 0) != 0)) {
        const int error = errno;  // a call that failed says why; a file of another kind leaves errno as it was
        close(fd);
        errno = error;
        return nullptr;
    }
    // fdopen does not truncate, so "w+b" here only sets the stream's read-write mode; the emptying
    // was done by ftruncate above.
    std::FILE* file = fdopen(fd, how);
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

// Checks only the owner's write bit of the target (links followed), not the process's own access;
// a status that cannot be read counts as not writable.
bool OwnerMayWrite(const std::string& resolved) {
    std::error_code ec;
    fs::file_status status = fs::status(fs::path(resolved), ec);
    return !ec && (status.permissions() & fs::perms::owner_write) != fs::perms::none;
}

}  // namespace

void FailFileCallForTests(const std::string& path, FileCall call, int64_t ordinal, int error) {
    std::lock_guard<std::mutex> lock(g_callFailures.mutex);
    // A new path clears every counter left for the previous one, so failures never carry over
    // between files; the same path keeps the other calls' counters and replaces only this call's.
    if (path != g_callFailures.path) {
        for (CallFailures::Kind& kind : g_callFailures.kinds) {
            kind = {};
        }
        g_callFailures.path = path;
    }
    // An empty path disarms all failures; a negative ordinal is stored as 0, which fails no call.
    if (!path.empty()) {
        g_callFailures.kinds[static_cast<size_t>(call)] = {std::max<int64_t>(ordinal, 0), error};
    }
    g_callFailures.armed.store(!path.empty());
}

bool IsFileCallFailurePendingForTests() {
    std::lock_guard<std::mutex> lock(g_callFailures.mutex);
    return std::any_of(std::begin(g_callFailures.kinds), std::end(g_callFailures.kinds),
                       [](const CallFailures::Kind& kind) { return kind.callsLeft > 0; });
}

// Returns true only when a limit is set and the write does not fit; allowed is then how much does.
// With 100 bytes left and n = 150, allowed becomes 100, the space 0, and the answer true; the next
// write gets allowed 0. Without a limit the outputs keep the caller's values.
bool TakeDiskSpace(size_t n, size_t* allowed, bool* failAtClose, int* error) {
    std::lock_guard<std::mutex> lock(g_diskSpaceMutex);
    if (g_diskSpace < 0) {
        return false;
    }
    *allowed = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), g_diskSpace));
    g_diskSpace -= static_cast<int64_t>(*allowed);
    *failAtClose = g_diskFullAtClose;
    *error = g_diskError;
    return *allowed < n;
}

// Turns a Windows-style path into one the disk can open: backslashes become slashes, a drive
// letter is dropped, and parts that do not exist as spelled are matched to an entry whose name
// differs only in case. An empty answer means the path cannot be used.
std::string ResolvePath(const std::string& path) {
    std::string text = path;
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    // Any single letter before ':' is a drive, and all map to the same place: "C:\Game\a.txt"
    // becomes "/Game/a.txt", "C:a.txt" becomes "a.txt", and "1:x" is refused.
    if (text.size() >= 2 && text[1] == ':') {
        char drive = FoldAscii(text[0]);
        if (drive < 'a' || drive > 'z') {
            return {};
        }
        text.erase(0, 2);
    }
    if (text.empty()) {
        return {};
    }
    // A path that exists as spelled, or whose lookup failed so no better spelling can be found, is
    // returned without the part-by-part search.
    if (LookUp(text) != Presence::Absent) {
        return text;
    }

    const bool absolute = text[0] == '/';
    const bool trailing = text.back() == '/';
    std::vector<std::string> parts;
    // Splits at every slash and drops empty parts, so "a//b/" gives "a" and "b"; the leading and
    // trailing slashes are restored from absolute and trailing.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            parts.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }

    std::string result = absolute ? "/" : "";
    bool matching = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        // The folder searched for this part, taken before the separator is added; an empty one
        // means the current folder.
        std::string folder = result;
        if (!result.empty() && result.back() != '/') {
            result += '/';
        }
        // "." and ".." are kept as written and counted as present, and once matching is off no
        // lookup is made at all. Example: for "Data/Save.DAT" on a disk holding "data/save.dat",
        // "Data" is absent, the search in "." finds "data", then "data/Save.DAT" is absent and the
        // search in "data" finds "save.dat".
        const Presence presence = matching && part != "." && part != ".." ? LookUp(result + part) : Presence::There;
        if (presence == Presence::Absent) {
            std::string found;
            if (FindPartNoCase(folder, part, &found)) {
                result += found;
                continue;
            }
        }
        // Reached for a part that is absent with no case match, or whose lookup failed; it is
        // appended as written, and so is every later part.
        if (presence != Presence::There) {
            matching = false;  // nothing below a missing part can exist, nor be looked up below an unknown one
        }
        result += part;
    }
    if (trailing && !result.empty() && result.back() != '/') {
        result += '/';
    }
    return result;
}

// The moved-from file is left closed with every flag cleared, so its destructor or Close touches
// nothing it gave away.
File::File(File&& other) noexcept
    : file(std::exchange(other.file, nullptr)),
      lastOp(std::exchange(other.lastOp, LastOp::None)),
      lostWrite(std::exchange(other.lostWrite, false)),
      readOnly(std::exchange(other.readOnly, false)),
      direct(std::exchange(other.direct, false)),
      failsForTests(std::exchange(other.failsForTests, false)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // The current stream is closed first; its result, a lost write included, is dropped.
        Close();
        file = std::exchange(other.file, nullptr);
        lastOp = std::exchange(other.lastOp, LastOp::None);
        lostWrite = std::exchange(other.lostWrite, false);
        readOnly = std::exchange(other.readOnly, false);
        direct = std::exchange(other.direct, false);
        failsForTests = std::exchange(other.failsForTests, false);
    }
    return *this;
}

bool File::Open(const std::string& path, Mode mode, Lookup lookup) {
    Close();
    // A path the system gave is opened as it is: the open itself refuses a folder.
    const bool exact = lookup == Lookup::ExactPath;
    const std::string resolved = exact ? path : ResolvePath(path);
    // An empty resolved path is one ResolvePath refused, such as an unusable drive.
    if (resolved.empty() || (!exact && IsFolderOnDisk(resolved))) {
        return false;
    }
    (void)WaitForBackgroundSaves(resolved);
    const char* how = "rb";
    if (mode != Mode::Read) {
        // Writing needs the owner's write bit on an existing file; a new file can be made only by
        // Create and only in a folder that takes new files, so Update never creates one.
        if (Exists(resolved)) {
            if (!OwnerMayWrite(resolved)) {
                return false;
            }
        } else if (mode == Mode::Update || !IsFolderWritable(FolderOf(resolved))) {
            return false;
        }
        how = mode == Mode::Update ? "r+b" : "w+b";
    }
    const bool failing = IsFailingFileForTests(resolved);
    file = OpenRegularFile(resolved, mode, how, failing);
    lastOp = LastOp::None;
    readOnly = mode == Mode::Read;
    // The seam stays off for a file that failed to open, so the flag never outlives the stream.
    failsForTests = failing && file != nullptr;
    return file != nullptr;
}

bool File::Close() {
    // A write that was cut short or held back by the disk limit makes Close fail even when fclose
    // succeeds, so a caller learns of the loss here at the latest.
    bool ok = !lostWrite;
    if (file != nullptr) {
        // fclose flushes the buffered bytes, so a failure to write them shows here.
        ok = std::fclose(file) == 0 && ok;
        file = nullptr;
    }
    lastOp = LastOp::None;
    // Everything is reset even on failure, so a failed Close leaves the object reusable and a
    // second Close returns true.
    lostWrite = false;
    direct = false;
    failsForTests = false;
    return ok;
}

// The C library needs a positioning call between a write and a read in either order.
bool File::PrepareFor(LastOp op) {
    if (file == nullptr) {
        return false;
    }
    // A change of direction gets an fseek of 0 from the current position, which keeps the position
    // and meets the C library's rule; the same direction twice needs none.
    if (lastOp != LastOp::None && lastOp != op) {
        std::fseek(file, 0, SEEK_CUR);
    }
    lastOp = op;
    return true;
}

bool File::SetUnbuffered() {
    // The C library's stream is kept only to own the descriptor: it never reads, so holds no buffer.
    if (file == nullptr || !readOnly || lastOp != LastOp::None) {
        return false;
    }
    direct = true;
    return true;
}

// Reads straight from the descriptor, looping over short reads until n bytes, the end of the file,
// or a failure; the count read is returned either way, and errno tells a failure from the end.
size_t File::ReadDirect(void* data, size_t n) {
    auto* bytes = static_cast<uint8_t*>(data);
    const int fd = fileno(file);
    size_t got = 0;
    while (got < n) {
        size_t ask = n - got;
        // A bad spot tests set: the bytes before it, then the disk's refusal.
        if (const int64_t spot = g_badSpot.load(); spot >= 0) {
            const int64_t at = static_cast<int64_t>(lseek(fd, 0, SEEK_CUR));
            if (at == spot) {
                errno = g_badSpotError.load();
                break;
            }
            if (at >= 0 && at < spot && spot - at < static_cast<int64_t>(ask)) {
                ask = static_cast<size_t>(spot - at);
            }
        }
        const ssize_t answered = ReadDescriptor(fd, bytes + got, ask, failsForTests);
        // A read broken by a signal is tried again rather than taken as the end.
        if (answered < 0 && errno == EINTR) {
            continue;
        }
        if (answered <= 0) {
            break;  // the end of the file, or a failure errno tells
        }
        got += static_cast<size_t>(answered);
    }
    return got;
}

size_t File::Read(void* data, size_t n) {
    if (n == 0 || !PrepareFor(LastOp::Read)) {
        return 0;
    }
    if (direct) {
        return ReadDirect(data, n);
    }
    // Clears an earlier end-of-file or error mark so that feof and ferror after this read speak of
    // it alone.
    std::clearerr(file);
    int error = 0;
    const int64_t spot = g_badSpot.load();
    const int64_t at = spot >= 0 ? static_cast<int64_t>(ftello(file)) : -1;
    // The buffered twin of the bad spot in ReadDirect, in one step: at 90 with the spot at 100 and
    // n = 50, only 10 bytes are read, and errno is set after fread so fread cannot overwrite it;
    // at the spot itself n becomes 0 and nothing is read.
    if (at >= 0 && at <= spot && spot - at < static_cast<int64_t>(n)) {
        n = static_cast<size_t>(spot - at);
        error = g_badSpotError.load();
    }
    const size_t got = n > 0 ? std::fread(data, 1, n, file) : 0;
    if (error != 0) {
        errno = error;
    }
    return got;
}

size_t File::Write(const void* data, size_t n) {
    // A file set to read directly was opened read-only, so the write is refused before any stream
    // call.
    if (direct) {
        errno = EBADF;  // opened to read
        return 0;
    }
    if (n == 0 || !PrepareFor(LastOp::Write)) {
        return 0;
    }
    size_t allowed = n;
    bool failAtClose = false;
    int error = 0;
    // With failAtClose the write is reported whole, as for a full disk that only shows at close:
    // the bytes that fit are written, the rest dropped, and lostWrite makes Close fail.
    if (TakeDiskSpace(n, &allowed, &failAtClose, &error) && failAtClose) {
        lostWrite = true;
        (void)std::fwrite(data, 1, allowed, file);
        return n;
    }
    // Without a limit allowed is still n; with one, only the bytes that fit are written and the
    // short count tells the caller.
    const size_t written = std::fwrite(data, 1, allowed, file);
    if (written < n) {
        lostWrite = true;
    }
    return written;
}

bool File::Seek(int64_t offset, Origin origin) {
    if (file == nullptr) {
        return false;
    }
    const int whence = origin == Origin::Start ? SEEK_SET : origin == Origin::Current ? SEEK_CUR : SEEK_END;
    // Any positioning call meets the C library's rule between a write and a read, so the next read
    // or write needs no extra fseek.
    lastOp = LastOp::None;
    if (direct) {
        // In direct mode the stream's position is never used, so the descriptor's offset is moved
        // instead.
        return SeekDescriptor(fileno(file), static_cast<off_t>(offset), whence, failsForTests) >= 0;
    }
    return fseeko(file, static_cast<off_t>(offset), whence) == 0;
}

int64_t File::Tell() {
    if (file == nullptr) {
        return -1;
    }
    if (direct) {
        return static_cast<int64_t>(SeekDescriptor(fileno(file), 0, SEEK_CUR, failsForTests));
    }
    return static_cast<int64_t>(ftello(file));
}

int64_t File::Size() {
    if (file == nullptr) {
        return -1;
    }
    // Buffered bytes are flushed so that fstat sees the size the caller has written.
    if (lastOp == LastOp::Write) {
        std::fflush(file);
    }
    struct stat info {};
    if (QueryStatus(fileno(file), &info, failsForTests) != 0) {
        return -1;
    }
    return static_cast<int64_t>(info.st_size);
}

bool File::Truncate(int64_t size) {
    if (file == nullptr || size < 0 || direct) {
        return false;
    }
    // The position is kept and set again after the truncation; it may then lie past the new end,
    // where a later write leaves a gap of zero bytes.
    const off_t position = ftello(file);
    std::fflush(file);
    const bool done = ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
    fseeko(file, position, SEEK_SET);
    // The fseeko above counts as the positioning between a write and a read.
    lastOp = LastOp::None;
    return done;
}

bool PathExists(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    return !resolved.empty() && Exists(resolved);
}

bool IsFolder(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    return !resolved.empty() && IsFolderOnDisk(resolved);
}

int64_t GetFileSize(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    std::error_code ec;
    // A folder, a device or a missing entry all give -1.
    if (resolved.empty() || !fs::is_regular_file(fs::path(resolved), ec)) {
        return -1;
    }
    const uintmax_t size = fs::file_size(fs::path(resolved), ec);
    return ec ? -1 : static_cast<int64_t>(size);
}

bool IsFileWritable(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    return !resolved.empty() && Exists(resolved) && OwnerMayWrite(resolved);
}

bool RemoveFile(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    std::error_code ec;
    // symlink_status looks at the entry itself, so a symbolic link is refused here even when it
    // leads to a regular file; removing also needs the owner's write bit and a folder that takes
    // changes.
    if (resolved.empty() || !fs::is_regular_file(fs::symlink_status(fs::path(resolved), ec)) ||
        !OwnerMayWrite(resolved) || !IsFolderWritable(FolderOf(resolved))) {
        return false;
    }
    return fs::remove(fs::path(resolved), ec) && !ec;
}

bool RenameFile(const std::string& from, const std::string& to) {
    const std::string source = ResolvePath(from);
    const std::string target = ResolvePath(to);
    // Both folders must take changes; std::filesystem::rename replaces an existing target, while
    // MoveWithoutReplacing is the move that refuses one.
    if (source.empty() || target.empty() || !Exists(source) || !IsFolderWritable(FolderOf(source)) ||
        !IsFolderWritable(FolderOf(target))) {
        return false;
    }
    std::error_code ec;
    fs::rename(fs::path(source), fs::path(target), ec);
    return !ec;
}

namespace {

std::mutex g_moveSeamMutex;
// Copied under the mutex by each move, so a test may change it while a move runs without tearing
// the copy.
MoveSeamForTests g_moveSeam;

MoveResult MoveFailed(int code, std::error_code* error) {
    *error = std::error_code(code, std::generic_category());
    return MoveResult::Failed;
}

// The errors of a file system that lacks the operation, as opposed to one that refused this move.
bool LacksNoReplaceRename(int code) { return code == EINVAL || code == ENOSYS; }
// (ENOTSUP is EOPNOTSUPP here.)
bool LacksLinks(int code) { return code == EPERM || code == EOPNOTSUPP || code == ENOSYS; }

void RunBeforeMove(const MoveSeamForTests& seam, const std::string& to) {
    if (seam.beforeMove) {
        seam.beforeMove(to);
    }
}

// The seam's refusal makes the call fail as a file system without RENAME_NOREPLACE would, sending
// the move on to its next way.
int RenameWithoutReplacing(const std::string& from, const std::string& to, const MoveSeamForTests& seam) {
    if (seam.refusal != MoveRefusal::None) {
        errno = EINVAL;
        return -1;
    }
    RunBeforeMove(seam, to);
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

// A second name for the entry itself: a link at the old name is linked, never what it leads to.
int LinkAsSecondName(const std::string& from, const std::string& to, const MoveSeamForTests& seam) {
    if (seam.refusal == MoveRefusal::NoReplaceAndLink) {
        errno = EPERM;
        return -1;
    }
    RunBeforeMove(seam, to);
    return linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0);
}

int RemoveOldName(const std::string& from, MoveRefusal refusal) {
    if (refusal == MoveRefusal::UnlinkAfterLink) {
        errno = EPERM;
        return -1;
    }
    return unlink(from.c_str());
}

}  // namespace

// Tries three ways in order, each only when the file system does not support the one before: a
// rename that refuses an existing target, then a hard link at the new name followed by removal of
// the old one, then a check for the new name followed by a plain rename. EEXIST from the first two
// gives NameTaken; any other error gives Failed with error set.
MoveResult MoveWithoutReplacing(const std::string& from, const std::string& to, std::error_code* error) {
    *error = {};
    // A folder that takes no new files refuses even root, as every save of the program does.
    if (from.empty() || to.empty() || !IsFolderWritable(FolderOf(from)) || !IsFolderWritable(FolderOf(to))) {
        // Refused with EACCES when either folder takes no new files, before any system call.
        return MoveFailed(EACCES, error);
    }
    MoveSeamForTests seam;
    {
        std::lock_guard<std::mutex> lock(g_moveSeamMutex);
        seam = g_moveSeam;
    }
    if (RenameWithoutReplacing(from, to, seam) == 0) {
        return MoveResult::Moved;
    }
    if (errno == EEXIST) {
        return MoveResult::NameTaken;
    }
    if (!LacksNoReplaceRename(errno)) {
        return MoveFailed(errno, error);
    }
    if (LinkAsSecondName(from, to, seam) == 0) {
        // The link is made: the entry has both names until the old one is removed.
        if (RemoveOldName(from, seam.refusal) != 0) {
            const int code = errno;
            // The old name still holds the entry: one name of it is enough.
            (void)unlink(to.c_str());
            return MoveFailed(code, error);
        }
        return MoveResult::Moved;
    }
    if (errno == EEXIST) {
        return MoveResult::NameTaken;
    }
    if (!LacksLinks(errno)) {
        return MoveFailed(errno, error);
    }
    // Here an entry made between the check and the rename would be replaced: nothing closes that gap.
    struct stat info {};
    // lstat sees a link at the new name itself, so even a link that leads nowhere takes the name.
    if (lstat(to.c_str(), &info) == 0) {
        return MoveResult::NameTaken;
    }
    if (errno != ENOENT) {
        return MoveFailed(errno, error);
    }
    // Run here too, so a test can place an entry in the gap between the check and the rename.
    RunBeforeMove(seam, to);
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return MoveFailed(errno, error);
    }
    return MoveResult::Moved;
}

void SetMoveSeamForTests(MoveSeamForTests seam) {
    std::lock_guard<std::mutex> lock(g_moveSeamMutex);
    g_moveSeam = std::move(seam);
}

// Tells whether a new file can be made at the path by creating it exclusively and removing it at
// once; true only when both succeed.
bool ProbeNewFile(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    if (resolved.empty() || !IsFolderWritable(FolderOf(resolved))) {
        return false;
    }
    // Two tries: the first may find the name taken, the second runs after that entry went.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd =
            open(resolved.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
        if (fd >= 0) {
            close(fd);
            return unlink(resolved.c_str()) == 0;
        }
        struct stat info {};
        if (errno != EEXIST || lstat(resolved.c_str(), &info) != 0) {
            return false;
        }
        // An entry already at the name is cleared for the second try: a folder only when empty
        // (rmdir), a regular file only when its owner may write it, anything else by unlink. If
        // the second try finds the name taken again, the loop ends and the answer is false.
        if (S_ISDIR(info.st_mode)
                ? rmdir(resolved.c_str()) != 0
                : (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0) || unlink(resolved.c_str()) != 0) {
            return false;
        }
    }
    return false;
}

bool CreateFolders(const std::string& path) {
    std::string resolved = ResolvePath(path);
    while (resolved.size() > 1 && resolved.back() == '/') {
        resolved.pop_back();
    }
    // An existing path, folder or not, gives false: only a call that made at least one folder
    // succeeds.
    if (resolved.empty() || Exists(resolved)) {
        return false;
    }
    // Create from the deepest existing folder down, each new folder only where its parent allows it.
    std::vector<fs::path> missing;
    // Collects the missing folders from the deepest up; a relative path stops at an empty parent,
    // and "/" stops because it is its own parent.
    for (fs::path p = fs::path(resolved); !p.empty() && !Exists(p.string()); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) {
            break;
        }
    }
    // Made from the top down, so each folder's parent exists when its writability is checked; a
    // failure leaves the folders made so far in place.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        std::error_code ec;
        if (!IsFolderWritable(FolderOf(it->string())) || !fs::create_directory(*it, ec) || ec) {
            return false;
        }
    }
    return true;
}

// ---- Finds, file times and attributes ---------------------------------------------------------------

namespace {

constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kNanosecondsPerTick = 100;

// Turns a time since 1970 into 100-nanosecond ticks since 1601: 0 seconds gives 11644473600 times
// 10000000 ticks. A time before 1601 gives 0, and one too large for 64 bits gives UINT64_MAX.
uint64_t ToFileTime(int64_t seconds, long nanoseconds) {
    if (seconds < -kSecondsFrom1601To1970) {
        return 0;
    }
    const auto since1601 = static_cast<uint64_t>(seconds + kSecondsFrom1601To1970);
    // The bound leaves room for the up to 9999999 ticks that the nanoseconds add.
    if (since1601 > (UINT64_MAX - kTicksPerSecond) / kTicksPerSecond) {
        return UINT64_MAX;
    }
    return since1601 * kTicksPerSecond + static_cast<uint64_t>(nanoseconds) / kNanosecondsPerTick;
}

// The inverse of ToFileTime: 116444736000000000 ticks give second 0 of 1970; both callers refuse
// times above INT64_MAX first.
timespec FromFileTime(uint64_t time) {
    timespec spec{};
    spec.tv_sec = static_cast<time_t>(static_cast<int64_t>(time / kTicksPerSecond) - kSecondsFrom1601To1970);
    spec.tv_nsec = static_cast<long>((time % kTicksPerSecond) * kNanosecondsPerTick);
    return spec;
}

// "*" and "?" wildcards with the ASCII case fold; "*" backtracks to its latest position only.
bool GlobNoCase(std::string_view pattern, std::string_view name) {
    // p and n are the positions in pattern and name; star remembers the last '*' and starName
    // where in the name its match began.
    size_t p = 0;
    size_t n = 0;
    size_t star = std::string_view::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool LessNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto fa = static_cast<unsigned char>(FoldAscii(a[i]));
        const auto fb = static_cast<unsigned char>(FoldAscii(b[i]));
        if (fa != fb) {
            return fa < fb;
        }
    }
    // Names equal apart from case are ordered by their bytes, so "A.txt" comes before "a.txt" and
    // the order of FindEntries never depends on the folder's enumeration.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// stat follows links, so a link to a regular file counts as one.
bool StatRegularFile(const std::string& path, struct stat* info) {
    const std::string resolved = ResolvePath(path);
    return !resolved.empty() && stat(resolved.c_str(), info) == 0 && S_ISREG(info->st_mode);
}

}  // namespace

// Follows the Windows rules for find patterns: a pattern ending in ".*" also matches a name
// without a dot as if the ".*" were absent, so "*.*" matches "readme"; a pattern ending in a
// single '.' matches only names without a dot, so "save." matches "save" but not "save.dat".
bool MatchFindPattern(const std::string& pattern, const std::string& name) {
    if (pattern.empty()) {
        return false;
    }
    const bool nameHasDot = name.find('.') != std::string::npos;
    const std::string_view text = pattern;
    if (text.size() >= 2 && text.substr(text.size() - 2) == ".*") {
        return GlobNoCase(text, name) || (!nameHasDot && GlobNoCase(text.substr(0, text.size() - 2), name));
    }
    if (text.back() == '.') {
        return !nameHasDot && GlobNoCase(text.substr(0, text.size() - 1), name);
    }
    return GlobNoCase(text, name);
}

std::vector<FindEntry> FindEntries(const std::string& pattern) {
    std::vector<FindEntry> entries;
    // Either separator may end the folder part; the folder is resolved with its trailing
    // separator, and a pattern without one searches the current folder.
    const size_t cut = pattern.find_last_of("/\\");
    const std::string namePattern = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    if (namePattern.empty()) {
        return entries;
    }
    std::string folder = ".";
    if (cut != std::string::npos) {
        folder = ResolvePath(pattern.substr(0, cut + 1));
        if (folder.empty()) {
            return entries;
        }
    }
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec) {
        return entries;
    }
    for (const fs::directory_entry& item : it) {
        std::string name = item.path().filename().string();
        struct stat info {};
        // stat follows links, so a link is listed as what it leads to and a broken link is left
        // out.
        if (!MatchFindPattern(namePattern, name) || stat(item.path().c_str(), &info) != 0) {
            continue;
        }
        FindEntry entry;
        entry.name = std::move(name);
        entry.isFolder = S_ISDIR(info.st_mode);
        // Folders keep the size and time a FindEntry starts with.
        if (!entry.isFolder) {
            entry.size = static_cast<uint64_t>(info.st_size);
            entry.writeTime = ToFileTime(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
        }
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const FindEntry& a, const FindEntry& b) { return LessNoCase(a.name, b.name); });
    return entries;
}

uint64_t GetFileTime(const std::string& path, FileTimeKind kind) {
    struct stat info {};
    if (!StatRegularFile(path, &info)) {
        return 0;
    }
    // Only LastAccess reads the access time; every other kind gets the last write time.
    const timespec& time = kind == FileTimeKind::LastAccess ? info.st_atim : info.st_mtim;
    return ToFileTime(time.tv_sec, time.tv_nsec);
}

bool SetFileTimes(const std::string& path, uint64_t time, bool creation, bool lastAccess, bool lastWrite) {
    struct stat info {};
    // A creation time cannot be set here, a time past INT64_MAX cannot become a time_t, and a file
    // whose owner may not write it is refused as read-only.
    if (creation || time > static_cast<uint64_t>(INT64_MAX) || !StatRegularFile(path, &info) ||
        (info.st_mode & S_IWUSR) == 0) {
        return false;
    }
    // Nothing to change: true without touching the file.
    if (!lastAccess && !lastWrite) {
        return true;
    }
    timespec times[2];
    // UTIME_OMIT leaves that time as it was.
    times[0] = lastAccess ? FromFileTime(time) : timespec{0, UTIME_OMIT};
    times[1] = lastWrite ? FromFileTime(time) : timespec{0, UTIME_OMIT};
    return utimensat(AT_FDCWD, ResolvePath(path).c_str(), times, 0) == 0;
}

uint64_t GetSystemFileTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return ToFileTime(now.tv_sec, now.tv_nsec);
}

bool FileTimeToLocalTime(uint64_t time, LocalTime* local) {
    if (local == nullptr || time > static_cast<uint64_t>(INT64_MAX)) {
        return false;
    }
    // Seconds only: the ticks below a second are dropped.
    const time_t seconds = FromFileTime(time).tv_sec;
    tm parts{};
    if (localtime_r(&seconds, &parts) == nullptr) {
        return false;
    }
    local->year = parts.tm_year + 1900;
    local->month = parts.tm_mon + 1;
    local->day = parts.tm_mday;
    local->hour = parts.tm_hour;
    local->minute = parts.tm_min;
    local->second = parts.tm_sec;
    return true;
}

uint64_t LocalTimeToFileTime(const LocalTime& local) {
    tm parts{};
    parts.tm_year = local.year - 1900;
    parts.tm_mon = local.month - 1;
    parts.tm_mday = local.day;
    parts.tm_hour = local.hour;
    parts.tm_min = local.minute;
    parts.tm_sec = local.second;
    // -1 lets mktime decide whether daylight saving applies; mktime also normalises fields out of
    // range, so month 13 of a year gives January of the next.
    parts.tm_isdst = -1;
    const time_t seconds = mktime(&parts);
    // A time mktime cannot represent gives 0, the same answer as a time before 1601 in ToFileTime.
    if (seconds == static_cast<time_t>(-1)) {
        return 0;
    }
    return ToFileTime(static_cast<int64_t>(seconds), 0);
}

bool SetFileWritable(const std::string& path, bool writable) {
    const std::string resolved = ResolvePath(path);
    if (resolved.empty() || !Exists(resolved)) {
        return false;
    }
    std::error_code ec;
    // Only the owner's write bit changes; the other permission bits stay.
    fs::permissions(fs::path(resolved), fs::perms::owner_write,
                    writable ? fs::perm_options::add : fs::perm_options::remove, ec);
    return !ec;
}

// Makes an empty file named by the folder, up to 3 characters of the prefix, a hexadecimal number
// from 1 to FFFF and ".tmp", and returns its path, or empty when none can be made; number gets the
// number used, 0 on failure.
std::string CreateUniqueTempFile(const std::string& folder, const std::string& prefix, unsigned* number) {
    if (number != nullptr) {
        *number = 0;
    }
    std::string base = ResolvePath(folder);
    if (base.empty() || !IsFolderOnDisk(base)) {
        return {};
    }
    if (base.back() != '/') {
        base += '/';
    }
    base += prefix.substr(0, 3);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The first number tried comes from the monotonic clock's microseconds, so two callers seldom
    // start at the same name; with start 0x1A2B, folder "/tmp" and prefix "save", the first try is
    // "/tmp/sav1A2B.tmp".
    const auto start = static_cast<unsigned>(now.tv_nsec / 1000) & 0xFFFFu;
    // Tries each of the 65536 values once, wrapping past FFFF; 0 is skipped.
    for (unsigned i = 0; i <= 0xFFFFu; ++i) {
        const unsigned unique = (start + i) & 0xFFFFu;
        if (unique == 0) {
            continue;
        }
        char digits[8];
        std::snprintf(digits, sizeof digits, "%X", unique);
        std::string path = base + digits + ".tmp";
        // O_EXCL makes the creation fail on a name already taken, so two callers never get the
        // same file.
        const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            if (number != nullptr) {
                *number = unique;
            }
            return path;
        }
        // Any error other than a taken name would repeat for every number, so the search stops.
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
}

void SetBadSpotForTests(int64_t offset, int error) {
    // The error is stored before the offset, so a reader that sees the new offset also sees its
    // error.
    g_badSpotError.store(error);
    g_badSpot.store(offset);
}

// A negative byte count removes the limit; failAtClose and error then have no effect, since
// TakeDiskSpace returns false at once.
void SetDiskSpaceForTests(int64_t bytes, bool failAtClose, int error) {
    std::lock_guard<std::mutex> lock(g_diskSpaceMutex);
    g_diskSpace = bytes;
    g_diskFullAtClose = failAtClose;
    g_diskError = error;
}

// Copies the first size bytes of input to the end of output in chunks of 1 MiB, handing each chunk
// to seen as it is read. The result is Done, ReadFailed or WriteFailed for a failed call, or
// Changed when the input ends early or no longer holds exactly size bytes.
AppendResult AppendFileContents(const std::string& output, const std::string& input, uint64_t size,
                                const std::function<void(const void* bytes, size_t n)>& seen) {
    constexpr size_t kChunk = size_t{1} << 20;
    const int in = open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return AppendResult::ReadFailed;
    }
    const int out = open(output.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0) {
        close(in);
        return AppendResult::WriteFailed;
    }
    AppendResult result = AppendResult::Done;
    std::vector<char> buffer(kChunk);
    // The output is written at explicit offsets counted from its end at the start; its file offset
    // is not used.
    off_t outAt = lseek(out, 0, SEEK_END);
    off_t inAt = 0;
    // The copy leaves the user's memory out where the file systems allow it; a plain write stands in.
    bool inKernel = true;
    while (result == AppendResult::Done && static_cast<uint64_t>(inAt) < size && outAt >= 0) {
        const auto want = static_cast<size_t>(std::min<uint64_t>(kChunk, size - static_cast<uint64_t>(inAt)));
        // pread and the explicit offsets below never move either file's offset.
        const ssize_t n = pread(in, buffer.data(), want, inAt);
        if (n <= 0) {
            result = n < 0 ? AppendResult::ReadFailed : AppendResult::Changed;
            break;
        }
        seen(buffer.data(), static_cast<size_t>(n));
        for (ssize_t done = 0; done < n;) {
            ssize_t copied = -1;
            // Once copy_file_range answers 0 or fails, inKernel stays false and every later part
            // goes through pwrite from the buffer, whose bytes were read already.
            if (inKernel) {
                loff_t from = inAt + done;
                loff_t to = outAt + done;
                copied = copy_file_range(in, &from, out, &to, static_cast<size_t>(n - done), 0);
                // A short copy moves done forward and the loop copies the rest of the chunk.
                inKernel = copied > 0;
            }
            if (!inKernel) {
                copied = pwrite(out, buffer.data() + done, static_cast<size_t>(n - done), outAt + done);
            }
            if (copied <= 0) {
                result = AppendResult::WriteFailed;
                break;
            }
            done += copied;
        }
        inAt += n;
        outAt += n;
    }
    struct stat status {};
    // An input whose size changed during the copy counts as Changed even when every byte was
    // copied.
    if (result == AppendResult::Done && (fstat(in, &status) != 0 || static_cast<uint64_t>(status.st_size) != size)) {
        result = AppendResult::Changed;
    }
    close(in);
    // A failed close of the output can report a write error, so it turns Done into WriteFailed.
    if (close(out) != 0 && result == AppendResult::Done) {
        result = AppendResult::WriteFailed;
    }
    return result;
}

}  // namespace platform
