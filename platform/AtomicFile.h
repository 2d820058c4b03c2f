// Whole-file reads with a size bound, and the one way a file is saved: a new version written beside
// it and renamed over it, so that a crash, a full disk or a read-only folder leaves the old file whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class FileReadResult { Ok, Missing, Failed };

// Reads the whole file into bytes. Failed covers read errors, files above maxBytes and anything but
// a regular file (folders, FIFOs, devices), which is never opened in a way that could block. The
// file's background saves (BackgroundWriter.h) are waited for first, as they are by the save below.
[[nodiscard]] FileReadResult ReadFileBounded(const std::string& path, std::size_t maxBytes, std::string* bytes);

// What a save does with a symbolic link at the file's name.
enum class LinkAtName {
    WriteTarget,  // the link keeps pointing at its target, which the new version replaces
    Replace,      // the new version replaces the link itself; its target is never written
};

// A new version of a file, built in a temporary beside it ("<name>.tmp<pid>-<n>") and put in the file's
// place whole by Commit: the temporary synced, given the file's permission bits (a new file gets 0666
// less the umask), renamed over the file and the folder synced. Where the file system refuses to set a
// mode (ENOSYS or EOPNOTSUPP: a FUSE file system without modes; EPERM: the kernel's FAT-like mounts, vfat
// and exfat, for bits they cannot keep), the new version lands with the mode it gives: the
// temporary is made with the file's bits (less the umask), so that group and others gain nothing. A
// symbolic link at the name is followed or replaced as the replacement is told. Until Commit succeeds
// the file is untouched; a replacement that is not committed removes its temporary. Creating one
// removes the temporaries that earlier saves of the file, killed half way, left behind (a temporary a
// live save holds is kept).
class FileReplacement {
public:
    explicit FileReplacement(const std::string& path, LinkAtName link = LinkAtName::WriteTarget);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The empty temporary. The folder must exist.
    [[nodiscard]] bool Create();
    // Appends to the temporary; after a failure every later call fails too.
    [[nodiscard]] bool Write(std::string_view bytes);
    [[nodiscard]] bool Commit();
    void Abandon();

    const std::string& GetTargetPath() const { return target; }
    // Where the new version grows, for callers that write it through handles of their own; Commit
    // then syncs what they wrote and closed.
    const std::string& GetTemporaryPath() const { return temporary; }
    bool IsCreated() const { return fd >= 0; }

private:
    std::string target;
    std::string temporary;
    int fd = -1;
    bool failed = false;
    int lostWrite = 0;  // the errno of a write the test disk cut, whose loss shows at the commit
};

// Saves the bytes as the whole file through a FileReplacement, unless the file already holds exactly
// these bytes: then nothing is written (its leftover temporaries still go). False when the file could
// not be saved; the old file is then whole and no temporary is left.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                                       LinkAtName link = LinkAtName::WriteTarget);

// Tests make every later save meet a file system that refuses to set a mode: the step fails with the
// errno given (0 takes the refusal away).
void SetModeRefusalForTests(int error);

// Removes what killed saves of the file left beside it (see FileReplacement).
void RemoveLeftoverTemporaries(const std::string& path);

}  // namespace platform
