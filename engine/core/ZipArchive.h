// Zip archives of stored entries: the central directory in memory, entry lookup, listing and the
// rewriting of entries (in a copy that replaces the archive when it is closed). The entry buffer and the appender have
// files of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/core/LittleEndian.h"
#include "engine/core/ZipFormat.h"

namespace platform {
class FileReplacement;
}

class CFileSearchSink;
class CFileSearchSpec;
class CZipEntryFileBuf;

// One entry of the central directory: the 42 header bytes after the signature kept verbatim (the
// sizes, times, CRC and local header offset are read from and written to this copy).
struct CZipEntryRecord {
    std::string fullName;  // the archive's name prefix followed by the stored name
    uint8_t header[kZipCentralHeaderSize - kZipSignatureSize] = {};
    std::string centralExtra;  // the central header's extra field and comment, written back with it
    std::string centralComment;
    int32_t localDataOffset = -1;  // 30 + the local header's own name and extra lengths; -1 until read
    bool inUse = false;            // an entry buffer shares the archive stream for it
    bool listed = false;           // the last file listing reported it
    // Its local header is unreadable, or its data, measured with the local header's lengths, runs into
    // the central directory or another entry: it never opens.
    bool damaged = false;

    // Fields by their offset in the central header (zip_central), which counts the signature.
    uint16_t Get16(uint32_t at) const { return le::Get16(header + at - kZipSignatureSize); }
    uint32_t Get32(uint32_t at) const { return le::Get32(header + at - kZipSignatureSize); }
    void Set16(uint32_t at, uint16_t value) { le::Put16(header + at - kZipSignatureSize, value); }
    void Set32(uint32_t at, uint32_t value) { le::Put32(header + at - kZipSignatureSize, value); }

    uint16_t GetMethod() const { return Get16(zip_central::kMethod); }
    uint16_t GetTime() const { return Get16(zip_central::kTime); }
    uint16_t GetDate() const { return Get16(zip_central::kDate); }
    uint32_t GetCrc() const { return Get32(zip_central::kCrc); }
    uint32_t GetCompressedSize() const { return Get32(zip_central::kCompressedSize); }
    uint32_t GetSize() const { return Get32(zip_central::kSize); }
    uint16_t GetNameLength() const { return Get16(zip_central::kNameLength); }
    uint16_t GetExtraLength() const { return Get16(zip_central::kExtraLength); }
    uint16_t GetCommentLength() const { return Get16(zip_central::kCommentLength); }
    uint32_t GetLocalOffset() const { return Get32(zip_central::kLocalOffset); }
    void SetSizes(uint32_t n) {
        Set32(zip_central::kCompressedSize, n);
        Set32(zip_central::kSize, n);
    }
};

// An archive mounted into the folder tree: its central directory in memory, sorted by name for
// lookups, serving entries as buffers and rewriting entries of writable archives in place.
class CZipArchive {
public:
    CZipArchive();
    ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    // Forgets any previous state. The name prefix is the mount path (empty when it begins with "/").
    // Deferred archives read their directory on first use; others read it now and keep their file open.
    [[nodiscard]] bool Open(const char* fileName, bool writable, const char* mountPath, bool deferred,
                            uint32_t fileFlags);
    [[nodiscard]] bool ReadDirectory();

    // Binary search by full name, case-insensitive; lowerBound gets the index (in name order) of the
    // first name at or after the searched one.
    CZipEntryRecord* FindEntry(const char* fullName, int* lowerBound);
    // A new entry buffer, or null. kOpenCreate empties the entry and rewrites it at the end of the archive;
    // kOpenListedOnly admits only listed entries; kOpenOwnHandle reads through a file handle of the buffer's own.
    std::unique_ptr<CFileBuf> OpenEntry(const char* fullName, uint32_t flags);
    bool GetEntryAttributes(const char* fullName, bool* writable);
    uint64_t GetEntryTime(const char* fullName);  // FILETIME
    void ListEntries(CFileSearchSink* sink, const CFileSearchSpec& spec);

    // Moves the entries after the record down over it, so that it can be rewritten last; null when
    // the file cannot be rearranged.
    CZipEntryRecord* MoveEntryToEnd(CZipEntryRecord* record);
    bool WriteLocalHeader(CZipEntryRecord* record);
    bool WriteEndRecord(int32_t centralOffset);
    // Puts the copy the changes went to in the archive's place (see BeginRewrite); false when a change
    // could not be completed, and the archive then stays as it was before the first change.
    bool FinishRewrite();

    const char* GetFileName() const { return fileName.c_str(); }
    const char* GetNamePrefix() const { return namePrefix.c_str(); }
    bool IsLoaded() const { return loaded; }
    bool IsWritable() const { return writable; }
    bool IsModified() const { return modified; }
    uint32_t GetEntryCount() const { return static_cast<uint32_t>(records.size()); }
    uint32_t GetEndSignature() const { return endSignature; }
    // Entry i in name order.
    const CZipEntryRecord* GetEntryByName(uint32_t i) const { return records[nameIndex[i]].get(); }

private:
    friend class CZipEntryFileBuf;

    void Clear();
    // The first change of a writable archive goes to a copy beside it, which replaces the archive
    // when the archive is closed: a crash before then leaves the old archive whole, and one rename
    // stores however many entries changed.
    bool BeginRewrite();
    // The file the archive reads from: the copy once a change began, else the archive itself.
    bool OpenArchiveFile(CFileStream& file, uint32_t extraFlags) const;
    // Reads the directory of a deferred archive on first use; a failure then ends the program.
    void EnsureLoaded();
    bool EnsureStream(uint32_t extraFlags);
    void CloseStream();
    void SortRecords();
    // The start of the record's data, read from its local header on first need; -1 when that header
    // is damaged or the data would run past the end of the file.
    int64_t GetDataStart(CZipEntryRecord* record, CFileStream& through);
    int64_t GetDataEnd(CZipEntryRecord* record, CFileStream& through);
    // The end of all entry data: the largest entry end; -1 when an entry's end is unknown.
    int64_t GetEndOfData(CFileStream& through);
    // Marks the damaged records (they must be in local header order); true when there are any.
    bool MarkDamagedEntries(CFileStream& through, uint32_t centralOffset);
    // Whether the full name's folder part lies inside this archive's mount path.
    bool CoversName(const char* fullName) const;
    bool WriteCentralDirectory();
    void EntryClosed(CZipEntryFileBuf* entry, bool writer);
    void Forget(CZipEntryFileBuf* entry);

    bool loaded = false;
    bool modified = false;
    bool keepOpen = false;
    bool reading = false;
    bool streamWritable = false;
    std::unique_ptr<CFileStream> stream;
    std::string fileName;
    std::string namePrefix;
    std::vector<std::unique_ptr<CZipEntryRecord>> records;  // local header offset order
    std::vector<uint32_t> nameIndex;                        // record numbers in full-name order
    uint32_t openEntries = 0;                               // entries open through the shared stream
    uint32_t fileFlags = 0;
    uint32_t endSignature = kZipEndRecordSignature;
    bool writable = false;
    bool damagedEntries = false;                         // rewrites could move damaged data over sound entries: refused
    std::unique_ptr<platform::FileReplacement> rewrite;  // the copy the changes go to, once there are any
    int64_t rewriteSize = -1;                            // the copy's size after its last directory

    // Every live entry buffer, shared or with a handle of its own, so that none outlives its record.
    std::mutex liveLock;
    std::vector<CZipEntryFileBuf*> liveEntries;
};

// Signatures in the archive stream.
bool ReadZipSignature(CFileStream& stream, uint32_t* signature);
bool WriteZipSignature(CFileStream& stream, uint32_t signature);
