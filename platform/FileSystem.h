// Disk files: case-insensitive path resolution, an owning file handle and the folder and file operations
// the engine's file layer needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// Maps a path as the engine writes it to the path on disk. "\" separates parts like "/"; each part that
// does not exist as written is matched case-insensitively (ASCII fold) against its folder's entries, an
// exact match winning; the first part that matches nothing and everything after it are kept as written.
// A drive prefix ("C:") names the one root of the file system and is dropped: "C:\a" is "/a" and "c:a"
// is "a" in the current folder. Returns an empty text for an empty path or a prefix that is no drive.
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

    File() = default;
    ~File() { Close(); }
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Folders never open as files. Writing modes refuse a file whose owner write bit is clear, and
    // Create refuses a new file in a folder that IsFolderWritable denies.
    [[nodiscard]] bool Open(const std::string& path, Mode mode);
    void Close();
    bool IsOpen() const { return file != nullptr; }

    size_t Read(void* data, size_t n);
    size_t Write(const void* data, size_t n);
    bool Seek(int64_t offset, Origin origin);
    int64_t Tell();   // -1 when closed
    int64_t Size();   // -1 when closed; the position does not move
    bool Truncate(int64_t size);  // cuts or extends with zeros; the position does not move

private:
    enum class LastOp { None, Read, Write };
    bool PrepareFor(LastOp op);

    std::FILE* file = nullptr;
    LastOp lastOp = LastOp::None;
};

bool PathExists(const std::string& path);    // file or folder
bool IsFolder(const std::string& path);
int64_t GetFileSize(const std::string& path);  // -1 when there is no such file
// Whether the existing file may be written (its owner write bit is set).
bool IsFileWritable(const std::string& path);
// Removes a file (not a folder); refused for a read-only file or in a folder that is not writable.
bool RemoveFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
// Creates the folder with every missing parent; false when it already exists or a parent is not writable.
bool CreateFolders(const std::string& path);

}  // namespace platform
