// The mounted archives and the data-file helpers that apply the file layer's name rules.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFileBuf;
class CFileSearchSink;
class CFileSearchSpec;
class CString;
class CZipArchive;

// One folder of a mount tree; it owns its children and the archive mounted at it.
class CArchiveFolder {
public:
    CArchiveFolder(CArchiveFolder* parentFolder, const char* folderName);
    ~CArchiveFolder();
    CArchiveFolder(const CArchiveFolder&) = delete;
    CArchiveFolder& operator=(const CArchiveFolder&) = delete;

    // The child of that name (same length, case-insensitive), or null.
    CArchiveFolder* FindChild(const char* childName, size_t length) const;
    CArchiveFolder* AddChild(const char* childName, size_t length);

    CArchiveFolder* parent;
    std::string name;                                       // empty for a root
    std::vector<std::unique_ptr<CArchiveFolder>> children;  // in the order they were added
    std::unique_ptr<CZipArchive> archive;
};

// The trees of mounted archives, searched from the last mounted to the first.
class CArchiveManager {
public:
    static CArchiveManager* Get();
    ~CArchiveManager();

    // Mounts the zip file at the mount path ("" or "/" for the root, else folders each ending with
    // "/") of a new tree or of the last one. Deferred archives read their directory on first use.
    [[nodiscard]] bool Mount(const char* zipFileName, bool newTree, bool writable, const char* mountPath, bool deferred,
                             uint32_t fileFlags);

    // A new buffer on the entry of that name in the newest archive that serves it, or null.
    // kOpenCreate rewrites the entry in place; kOpenListedOnly admits only entries a file listing reported.
    std::unique_ptr<CFileBuf> OpenFile(const char* name, uint32_t flags);
    // Whether the archives hold the file; writable tells whether it may be rewritten.
    bool GetAttributes(const char* name, bool* writable);
    // Adds the archives' names that match the search to a file listing.
    void ListFiles(CFileSearchSink* sink, const CFileSearchSpec& spec);
    // FILETIME of the entry (or of its archive file when the entry is missing); 0 when no archive
    // covers the name.
    uint64_t GetFileTime(const char* name);
    // Deletes every tree with its archives.
    void CloseAll();

    size_t GetTreeCount() const { return trees.size(); }
    CArchiveFolder* GetTree(size_t i) const { return trees[i].get(); }

private:
    CArchiveManager() = default;

    std::vector<std::unique_ptr<CArchiveFolder>> trees;
};

// Start-up mounting under the data folder name ("Data"), and its undoing at shutdown.
void MountArchives(const char* dataFolder);
void UnmountArchives();

// Whether archives are mounted; every archive lookup of the file layer depends on it.
bool AreArchivesMounted();

// The folder under the data folder that holds derived cache files.
const char* GetCacheFolderName();

// The file mounted first as the program's own archive; tests name a file of theirs (null: the
// running executable).
void SetProgramFileForTests(const char* path);

// Data-file helpers. A relative name lies under the data folder; a literal name, or any name with
// kOpenLiteral, is used unchanged.
// True only when the file is exactly n bytes long and all were read.
bool ReadWholeFile(const char* name, void* buffer, uint32_t n);
// Creates or replaces the file; true when it was opened and every byte written.
bool WriteWholeFile(const char* name, const void* data, uint32_t n);

// The name's path on disk: under the data folder, or the name itself when it is literal or kOpenLiteral is given.
std::string DataFileDiskPath(const char* name, uint32_t flags);

// Whether a stream opens the name for reading (archives included); kOpenLiteral takes it literally.
bool DataFileExists(const char* name, uint32_t flags);

// Deletes the disk file (the archives take no part): the name under the data folder, or the name
// itself when it is literal or kOpenLiteral is given. True on success.
bool DeleteDataFile(const char* name, uint32_t flags);

// Replaces the file's whole content with the bytes. A disk file is written beside and renamed over,
// so a failure leaves the old file whole; an entry of a mounted archive is rewritten through the
// archive. With flag 0x100 missing folders are made, and with kOpenReplaceLink a symbolic link at the
// name is replaced (its target's read-only attribute then counts for nothing). False when the bytes
// could not be stored.
[[nodiscard]] bool ReplaceDataFile(const char* name, const void* data, uint32_t n, uint32_t flags);
// As ReplaceDataFile, but a disk file is written by the background writer after the call returns:
// true when the bytes were handed over (an archive entry is stored at once). Later reads, opens and
// saves of the file wait for it.
[[nodiscard]] bool ReplaceDataFileInBackground(const char* name, const void* data, uint32_t n, uint32_t flags);

// An archive entry answers for itself; otherwise whether the disk path may be written.
bool IsDataFileWritable(const char* name, uint32_t flags);
// The disk file's time of that kind (kFileTime...), else the archives' time of the name.
uint64_t GetDataFileTime(const char* name, uint32_t flags, int kind);
bool SetDataFileTime(const char* name, uint64_t time, uint32_t flags, uint32_t which);
// The first name the printf pattern gives for 0, 1, 2 ... that no disk file has yet; relative
// patterns are looked up under the data folder and returned relative to it.
void MakeUniqueFileName(CString* out, const char* pattern, uint32_t flags);
