// File searches: what a search looks for (CFileSearchSpec), the result sinks, and the searches that
// list the disk and then the mounted archives as one tree.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/String.h"

// Sub-folder modes of a search.
constexpr int32_t kSearchAllSubfolders = 0;
constexpr int32_t kSearchSkipDashFolders = 1;  // skips "-" folders, the engine's cache and companion folders
constexpr int32_t kSearchFolderOnly = 2;
// Kinds of a search.
constexpr int32_t kSearchFiles = 0;
constexpr int32_t kSearchFolders = 1;

// What a search hands over with a name; folders and archive folder names report 0 for both.
struct CFoundFileValue {
    uint32_t size = 0;       // low 32 bits of the file's size
    uint64_t writeTime = 0;  // last write, FILETIME
};

class CFileSearchSpec {
public:
    static constexpr uint32_t kMaxExtensions = 5;

    // Mode kSearchSkipDashFolders, files, names relative to the data folder, no folder, no prefix,
    // no extension.
    CFileSearchSpec() = default;

    // Appends an extension without its leading "."; a sixth and later one is ignored.
    void AddExtension(const char* extension);
    // Files with that one extension in the folder, no prefix.
    void SetFolderAndExtension(const char* folder, const char* extension);
    // Folders in the folder, with the prefix "-" when asked, one empty extension (any name).
    void SetFoldersOnly(const char* folder, bool dashPrefix);
    void SetRecursive(int32_t mode) { recursive = mode; }
    void SetKind(int32_t newKind) { kind = newKind; }
    void SetBareNames(bool on) { bareNames = on ? 1 : 0; }
    // Relative to the data folder and ending with "/", or empty for the data folder itself.
    void SetFolder(const char* text) { folder = text; }
    void SetNamePrefix(const char* text) { namePrefix = text; }
    void ClearExtensions();

    int32_t GetRecursive() const { return recursive; }
    int32_t GetKind() const { return kind; }
    bool WantsFolders() const { return kind == kSearchFolders; }
    int32_t GetBareNames() const { return bareNames; }
    const char* GetFolder() const { return folder.GetText(); }
    const char* GetNamePrefix() const { return namePrefix.GetText(); }
    uint32_t GetExtensionCount() const { return extensionCount; }
    const CString& GetExtension(uint32_t i) const { return extensions[i < kMaxExtensions ? i : 0]; }

private:
    int32_t recursive = kSearchSkipDashFolders;
    int32_t kind = kSearchFiles;
    int32_t bareNames = 0;
    CString folder;
    CString namePrefix;
    uint32_t extensionCount = 0;
    CString extensions[kMaxExtensions];
};

// Receives the names a search finds.
class CFileSearchSink {
public:
    CFileSearchSink() = default;
    CFileSearchSink(const CFileSearchSink&) = delete;
    CFileSearchSink& operator=(const CFileSearchSink&) = delete;
    virtual ~CFileSearchSink() = default;

    virtual uint32_t GetCount() const = 0;
    // The name is only lent: a sink that keeps it copies it.
    virtual void Add(const char* name, const CFoundFileValue& value) = 0;
    virtual bool Contains(const char* name) const = 0;

    // Every search reports through this, so the first report of a name within a listing wins.
    bool AddIfNew(const char* name, const CFoundFileValue& value);
};

// Counts every report, duplicates included.
class CFileCountSink : public CFileSearchSink {
public:
    uint32_t GetCount() const override { return count; }
    void Add(const char*, const CFoundFileValue&) override { ++count; }
    bool Contains(const char*) const override { return false; }

private:
    uint32_t count = 0;
};

// Copies names into the caller's fixed-size slots. A name longer than the slot size minus 1 ends the
// program with the "Illegal file name" report; names past the maximum count are ignored.
class CFileSlotSink : public CFileSearchSink {
public:
    CFileSlotSink(char* slots, uint32_t slotSize, uint32_t maxCount)
        : slots(slots), slotSize(slotSize), maxCount(maxCount) {}

    uint32_t GetCount() const override { return count; }
    void Add(const char* name, const CFoundFileValue& value) override;
    bool Contains(const char* name) const override;  // case-insensitive

private:
    char* slots;
    uint32_t slotSize;
    uint32_t maxCount;
    uint32_t count = 0;
};

// The names found with their sizes and write times.
class CFoundFileList : public CFileSearchSink {
public:
    struct Record {
        CString name;
        uint32_t size = 0;
        uint64_t writeTime = 0;
    };

    uint32_t GetCount() const override { return static_cast<uint32_t>(records.size()); }
    void Add(const char* name, const CFoundFileValue& value) override;
    bool Contains(const char* name) const override;  // case-insensitive

    // Empties the list and fills it by FindFiles; returns the count.
    uint32_t Fill(const CFileSearchSpec& spec);
    CString GetName(uint32_t i) const { return records.at(i).name; }
    const Record& GetRecord(uint32_t i) const { return records.at(i); }
    void Clear() { records.clear(); }

private:
    std::vector<Record> records;
};

// Searches the disk, then the mounted archives, and returns the sink's count. With kOpenLiteral the
// spec's folder is a disk path; otherwise it lies under the data folder and names are reported
// relative to the data folder, disk names first.
uint32_t FindFiles(CFileSearchSink* sink, const CFileSearchSpec& spec, uint32_t openFlags);
// Lists into slots of slotSize bytes and returns the names written.
uint32_t ListFiles(const CFileSearchSpec& spec, char* slots, uint32_t slotSize, uint32_t maxCount, uint32_t openFlags);
// The number of reports, duplicates included: an upper bound for ListFiles.
uint32_t CountFiles(const CFileSearchSpec& spec, uint32_t openFlags);
// The recursive disk search: the spec's folder is a disk path, and baseLength leading characters (the
// data folder and its "/") are cut from relative names.
void FindDiskFiles(CFileSearchSink* sink, const CFileSearchSpec& spec, uint32_t baseLength);
