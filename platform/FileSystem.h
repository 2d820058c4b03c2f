// Disk files: case-insensitive path resolution, an owning file handle and the folder and file operations
// the engine's file layer needs.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/TestSwitches.h"

namespace platform {

// Maps a path as the engine writes it to the path on disk. "\" separates parts like "/"; each part the
// system says is absent as written (no such entry, or a part before it no folder) is matched
// case-insensitively (ASCII fold) against its folder's entries, an exact match winning; the first part
// that matches nothing and everything after it are kept as written. A part whose lookup failed otherwise
// (a failing disk, a folder that may not be searched, a loop of links) is kept as written with everything
// after it: no other case stands in for a name the system could not look up, so the call made on the path
// meets the system's own reason. A drive prefix ("C:") names the one root of the file system and is
// dropped: "C:\a" is "/a" and "c:a" is "a" in the current folder. Returns an empty text for an empty path
// or a prefix that is no drive.
std::string ResolvePath(const std::string& path);

// An open disk file; closes it when destroyed. Reads and writes may alternate freely.
class File {
public:
    enum class Mode {
        Read,    // existing file, reading only
        Update,  // existing file, reading and writing
        Create,  // created or emptied, reading and writing
    };
    enum class Origin { Start, Current, End };
    enum class Lookup {
        AnyCase,    // the path as ResolvePath maps it
        ExactPath,  // the path as given, its case too, looked up by nothing but the open (a name the system gave)
    };

    File() = default;
    ~File() { Close(); }
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Folders never open as files. Writing modes refuse a file whose owner write bit is clear, and
    // Create refuses a new file in a folder that IsFolderWritable denies. The file's background saves
    // are waited for first.
    [[nodiscard]] bool Open(const std::string& path, Mode mode, Lookup lookup = Lookup::AnyCase);
    // False when buffered bytes could not reach the disk (a full disk shows up here) or an earlier
    // write was lost; the file is closed either way.
    bool Close();
    bool IsOpen() const { return file != nullptr; }

    // From now on every read and seek is the system's own call on the descriptor, as asked, and its
    // failure the caller's: the C library's buffer reads ahead (on a seek too) and retries a read the
    // system refused without a word to the caller. A read asks again only after a partial answer; it
    // ends at an answer of no bytes or at a failure (errno then says why). Only for a file opened to
    // read, before its first read.
    bool SetUnbuffered();
    size_t Read(void* data, size_t n);
    size_t Write(const void* data, size_t n);
    bool Seek(int64_t offset, Origin origin);
    int64_t Tell();               // -1 when closed
    int64_t Size();               // -1 when closed; the position does not move
    bool Truncate(int64_t size);  // cuts or extends with zeros; the position does not move

private:
    enum class LastOp { None, Read, Write };
    bool PrepareFor(LastOp op);
    size_t ReadDirect(void* data, size_t n);

    std::FILE* file = nullptr;
    LastOp lastOp = LastOp::None;
    bool lostWrite = false;
    bool readOnly = false;
    bool direct = false;         // unbuffered: reads and seeks are the system's calls on the descriptor
    bool failsForTests = false;  // the file whose calls tests fail (FailFileCallForTests)
};

// Tests fill the disk: once `bytes` more bytes have been written (through any File or file
// replacement), writes fail, those of a file replacement with the errno given (EDQUOT for a quota used
// up; another for a disk that refuses writes for its own reason).
// With failAtClose the writes still look whole and the loss shows only when the file is closed, as
// with a buffered write to a full disk. A negative count takes the limit away.
void SetDiskSpaceForTests(int64_t bytes, bool failAtClose, int error = ENOSPC);
// Tests give the disk a bad spot: a read through any File that reaches the byte at that offset of its
// file gets the bytes before it and fails with the errno given (EIO, as a failing disk or disc does).
// A negative offset takes the bad spot away.
void SetBadSpotForTests(int64_t offset, int error = EIO);
// Tests fail the system's calls on one file, as a scratched disc or a network share that drops one call
// and answers the next: from now on the ordinal-th call of that kind (1: the next) on the file opened by
// that path (its opening, each query of its status or size, each seek and each read of a File read
// unbuffered) is not made, and answers as the system does when it fails: -1 with the errno given; a read
// given 0 answers no bytes, as at an end the file does not have. The later calls are made. Ordinal 0
// takes that kind's failure away; an empty path takes every failure away.
void FailFileCallForTests(const std::string& path, FileCall call, int64_t ordinal, int error);
// Whether a failure asked for has not come yet: the file has had fewer calls of that kind.
bool IsFileCallFailurePendingForTests();
// Takes n bytes of the space tests allowed: false without a limit (all n may be written); true when
// only *allowed of them fit, *failAtClose then saying whether the loss shows only at the close and
// *error the errno of the cut write.
bool TakeDiskSpace(size_t n, size_t* allowed, bool* failAtClose, int* error);

bool PathExists(const std::string& path);  // file or folder
bool IsFolder(const std::string& path);
int64_t GetFileSize(const std::string& path);  // -1 when there is no such file
// Whether the existing file may be written (its owner write bit is set).
bool IsFileWritable(const std::string& path);
// Removes a file (not a folder); refused for a read-only file or in a folder that is not writable.
bool RemoveFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);

enum class MoveResult {
    Moved,
    NameTaken,  // an entry holds the new name; it is left as it is, and so is the old name
    Failed,     // the old name holds what it held
};
// Moves a file, folder or link (the link itself, never its target) to a name no entry holds, in folders
// that take new files; the names are used as written. What holds the new name is never replaced, even an
// entry made there while the move runs: where the file system cannot rename without replacing, the new
// name is made as a second link and the old one removed; where it has no second links either (FAT, some
// network folders), the name is found free just before a plain rename. A failure's reason goes to *error.
[[nodiscard]] MoveResult MoveWithoutReplacing(const std::string& from, const std::string& to, std::error_code* error);

// What tests make a move meet: the steps of file systems that lack the rename without replacing, or
// also second links, or whose removal of the old name fails once the second link is made.
enum class MoveRefusal {
    None,
    NoReplaceRename,   // the rename without replacing fails with EINVAL
    NoReplaceAndLink,  // that, and the second link fails with EPERM, as on FAT
    UnlinkAfterLink,   // no rename without replacing, and the old name's removal fails with EPERM
};
struct MoveSeamForTests {
    MoveRefusal refusal = MoveRefusal::None;
    // Runs just before the call that makes the new name, after the check that it is free where the
    // move needs one: a test makes the name here, as another program could while the move runs.
    std::function<void(const std::string& to)> beforeMove;
};
// A default seam takes the test's away.
void SetMoveSeamForTests(MoveSeamForTests seam);
// Creates the file new and empty and removes it again: whether its folder takes new files. The probe
// never writes through what already holds the name: that entry goes first, never its target (a file
// a killed probe left, a link, a hard link's other name, a FIFO, an empty folder); a read-only file, a
// folder with entries or a folder that refuses changes make the probe fail.
bool ProbeNewFile(const std::string& path);
// Creates the folder with every missing parent; false when it already exists or a parent is not writable.
bool CreateFolders(const std::string& path);

enum class AppendResult { Done, ReadFailed, WriteFailed, Changed };
// Appends the first size bytes of the input file to the end of the output file, copied inside the
// kernel where the file system allows it; seen gets every piece as it is read (to check it).
// Changed: the input is no longer size bytes long.
AppendResult AppendFileContents(const std::string& output, const std::string& input, uint64_t size,
                                const std::function<void(const void* bytes, size_t n)>& seen);

// ---- Finds, file times and attributes, as the engine's file utilities use them ----------------------

// Times are FILETIME values: 100-ns ticks since 1601-01-01 UTC.
struct FindEntry {
    std::string name;
    bool isFolder = false;
    uint64_t size = 0;
    uint64_t writeTime = 0;
};

// Whether a name matches a find pattern the way Windows matches it, ASCII case ignored: "*" any run,
// "?" one character; a pattern ending in ".*" also matches a name without a dot by its part before the
// ".*" (so "*.*" matches every name), and a pattern ending in "." matches only names without a dot.
bool MatchFindPattern(const std::string& pattern, const std::string& name);

// The entries of the pattern's folder (the text up to its last "/" or "\", resolved as ResolvePath does;
// the current folder when there is none) whose names match its last part, sorted by name with the
// ASCII case fold (ties by bytes). "." and ".." are never reported; an empty last part finds nothing.
std::vector<FindEntry> FindEntries(const std::string& pattern);

enum class FileTimeKind { Creation, LastAccess, LastWrite };

// A file's time, 0 for a missing file or a folder. Creation times are not kept here: the last-write
// time stands in for them.
uint64_t GetFileTime(const std::string& path, FileTimeKind kind);
// Sets the chosen times of an existing writable file to the value, exactly to the 100 ns. A creation
// time cannot be set: asking for one fails and changes nothing.
bool SetFileTimes(const std::string& path, uint64_t time, bool creation, bool lastAccess, bool lastWrite);
uint64_t GetSystemFileTime();  // now

// Calendar time in the local time zone.
struct LocalTime {
    int year = 1601;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};
bool FileTimeToLocalTime(uint64_t time, LocalTime* local);
uint64_t LocalTimeToFileTime(const LocalTime& local);  // 0 when it cannot be represented

// The read-only attribute is the owner's write bit.
bool SetFileWritable(const std::string& path, bool writable);

// Creates a new empty file in the folder named the first three characters of the prefix, a hexadecimal
// number (1 to FFFF) and ".tmp"; returns its path and stores the number, or an empty text (number 0).
std::string CreateUniqueTempFile(const std::string& folder, const std::string& prefix, unsigned* number);

}  // namespace platform
