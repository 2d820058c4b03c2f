// CZipLiteArchive: the reader of the archive appended to the wrapper's program file. It keeps the
// open file and the entry checks, and reads the trailer and the directory afresh for every operation.
// Every record, offset and size is checked against the file before it is used: a damaged archive is
// refused, never read past its records. An archive that carries the checks entry has every entry
// checked against it before its bytes leave the reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/String.h"
#include "wrapper/ZipLiteEntryList.h"

class CMemoryFileBuf;
class CZipLiteChecks;
namespace platform {
class FileReplacement;
}

// The last 12 bytes of the file, as stored.
struct ZipLiteTrailer {
    uint8_t bytes[12] = {};
    uint32_t GetMagic() const;
    int32_t GetCount() const;  // 0 or less: no entries
    uint32_t GetDirectoryOffset() const;
};

// One directory record, as stored, its length field included.
struct ZipLiteDirectoryRecord {
    std::vector<uint8_t> bytes;
    uint32_t GetLength() const;
    uint32_t GetDataOffset() const;  // of the entry's magic
    uint32_t GetDataSize() const;    // stored bytes after the magic
    const char* GetName() const;     // up to its NUL, which a read record always holds
};

// Called with the share of the entry still to be copied; a result other than 0 stops the copy,
// which then fails.
using ZipLiteProgress = int (*)(float remaining);

class CZipLiteArchive {
public:
    static constexpr uint32_t kCopyChunk = 1u << 20;

    CZipLiteArchive();
    ~CZipLiteArchive();
    CZipLiteArchive(const CZipLiteArchive&) = delete;
    CZipLiteArchive& operator=(const CZipLiteArchive&) = delete;

    // Opens the file by its exact path (no other case stands in for it) for reading, unbuffered, and
    // takes its size, which every later read is held to; a file of 2 GiB or more is refused. The content
    // is not examined. False also when the system refused the open or the size (GetReadError then says
    // why).
    [[nodiscard]] bool Open(const char* path);
    void Close();
    bool IsOpen() const { return stream->IsOpen(); }

    // Null when the file is shorter than a trailer or cannot be read.
    std::unique_ptr<ZipLiteTrailer> ReadTrailer();
    // Record index of the directory the trailer describes; null when the index is out of the
    // checked count or a record on the way is damaged.
    std::unique_ptr<ZipLiteDirectoryRecord> ReadDirectoryRecord(const ZipLiteTrailer& trailer, int index);

    // The trailer's magic, a count that fits the directory, and every record and entry block whole
    // before the trailer with the entry magic in place.
    [[nodiscard]] bool Validate();
    int32_t GetEntryCount();           // the trailer's count; 0 without a trailer
    CString GetEntryName(int index);   // empty for a missing or damaged record
    uint32_t GetEntrySize(int index);  // 0 for a missing or damaged record

    // The first entry of that name (case ignored) copied to the destination; an existing destination
    // is replaced only once the copy is whole (written beside it, then renamed over it), and missing
    // folders are made. False, leaving the destination as it was (or absent), for a missing name, a
    // short read or write, or a destination that cannot be written. progress (may be null) is called
    // after each chunk of up to 1 MiB.
    [[nodiscard]] bool CopyEntryToFile(const char* name, const char* path, ZipLiteProgress progress);
    // The entry's bytes become the buffer's whole content; false (the buffer untouched) for a missing
    // name or a short read.
    [[nodiscard]] bool CopyEntryToMemory(const char* name, CMemoryFileBuf& buffer);
    // Up to n bytes from the start of the entry into out; the count read, 0 for a missing name.
    uint32_t ReadEntryStart(const char* name, void* out, uint32_t n);
    // Empties the list, then fills it with every entry of a valid archive; returns the count (0, the
    // list empty, when the archive does not validate or its directory could not be read whole).
    int32_t ListEntries(CZipLiteEntryList& list);

    // Whether the archive carries the checks entry (kZipLiteChecksEntry), read at the first listing
    // or read of an entry after Open. Damaged: the checks entry is not whole, names an entry the
    // directory lacks or lacks one, or a size differs; or an entry's bytes did not match their CRC-32
    // when they were read; or the directory or the checks entry could not be read (GetReadError then
    // says why: the bytes may be sound). From then on every copy and read of an entry fails, so a
    // damaged download has no effect. Absent (an archive other tools made, its directory read whole):
    // entries are read unchecked.
    enum class Checks { Absent, Whole, Damaged };
    Checks GetChecks();
    bool IsDamaged() { return GetChecks() == Checks::Damaged; }
    // Whether the checks also hold the length and CRC-32 of the program part (the bytes of the file
    // before the archive).
    bool HasProgramCheck();
    // Reads the program part through against its check (once; later calls give the first answer):
    // false, and the archive damaged, when its length is not where the archive starts or its CRC-32
    // differs. True without a program check.
    [[nodiscard]] bool VerifyProgram();
    // Reads the program part and every checked entry through; false when one is damaged (or the
    // checks are), or when progress (may be null; called after each chunk with the share of the
    // entries' bytes still to be read) stops the pass, which leaves the archive as it was.
    [[nodiscard]] bool VerifyEntries(ZipLiteProgress progress = nullptr);
    // What the damage was found in, once the archive is damaged: an entry's name, "the checks
    // entry" or "the program"; empty otherwise.
    const std::string& GetDamagedPart() const { return damagedPart; }
    // A read that ended before the end the file had when it was opened: it was cut short meanwhile.
    static constexpr int kReadCutShort = -1;
    // Why the first call on the file that failed since Open failed: the system's errno (EIO on a
    // failing disk or disc) of its opening, its size, a seek or a read, or kReadCutShort; as against
    // bytes that are there but wrong. 0 when none failed. Later calls that succeed keep it: what was
    // taken for a missing entry or record then may only have been unread.
    int GetReadError() const { return readError; }
    // The path the archive was opened with.
    const std::string& GetPath() const { return filePath; }

private:
    struct Layout;
    // The calls on the file, each noting why when it fails: the system's reason, or a read cut short.
    uint32_t ReadFile(void* data, uint32_t n);
    [[nodiscard]] bool SeekFile(int64_t position);
    int64_t QueryFileSize();
    void NoteFailure(int error);
    [[nodiscard]] bool ReadLayout(Layout* layout);
    std::unique_ptr<ZipLiteDirectoryRecord> ReadRecordAt(const Layout& layout, int64_t position);
    // Walks the directory record by record; visit returns false to stop. False for damage on the way.
    template <typename Visit>
    bool WalkRecords(const Layout& layout, Visit visit);
    std::unique_ptr<ZipLiteDirectoryRecord> FindRecord(const char* name);
    [[nodiscard]] bool SeekToData(const ZipLiteDirectoryRecord& record);
    // The entry's bytes chunk by chunk to the sink (which may be empty), then their check; false for
    // a short read, a failing sink or damage. Progress is told the share still to come of a pass of
    // passBytes (the entry alone when 0), of which laterBytes come after this entry.
    template <typename Sink>
    [[nodiscard]] bool ReadThrough(const ZipLiteDirectoryRecord& record, Sink sink, ZipLiteProgress progress,
                                   uint64_t laterBytes = 0, uint64_t passBytes = 0);
    void LoadChecks();
    void MarkUnreadChecks();
    // The record's bytes read as a checks entry; null when they are not one.
    std::unique_ptr<CZipLiteChecks> ReadChecksEntry(const ZipLiteDirectoryRecord& record);
    // Whether the bytes read for the record may be used: true when unchecked or matching; a mismatch
    // marks the archive damaged.
    [[nodiscard]] bool Matches(const ZipLiteDirectoryRecord& record, uint32_t crc);

    std::unique_ptr<CFileStream> stream;
    std::unique_ptr<CZipLiteChecks> checks;  // null until read, and when absent or damaged
    bool checksRead = false;
    Checks checkState = Checks::Absent;
    std::string damagedPart;
    uint64_t archiveStart = 0;  // the lowest data offset of the directory, read with the checks
    bool programVerified = false;
    int64_t fileSize = 0;  // taken at Open
    int readError = 0;
    std::string filePath;
};
