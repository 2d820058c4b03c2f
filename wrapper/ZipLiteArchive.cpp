// The ZipLite reader. Offsets are checked in 64 bits against the start of the trailer, so that no
// record, name or entry block can reach into the trailer or past the end of the file.
#include "wrapper/ZipLiteArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "engine/core/Crc32.h"
#include "engine/core/FileBuf.h"
#include "engine/core/LittleEndian.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "wrapper/ZipLiteChecks.h"
#include "wrapper/ZipLiteFormat.h"

namespace {
// The name stored in damagedPart whenever the checks entry itself is at fault: duplicated, found
// in its place under another name, unreadable, or disagreeing with the directory.
constexpr const char* kChecksPart = "the checks entry";
}  // namespace

// Each trailer field is read little-endian at a fixed offset in the raw bytes. GetCount
// reinterprets the word as signed, so ReadLayout clamps a negative count to zero.
uint32_t ZipLiteTrailer::GetMagic() const { return le::Get32(bytes + ziplite_trailer::kMagic); }
int32_t ZipLiteTrailer::GetCount() const { return static_cast<int32_t>(le::Get32(bytes + ziplite_trailer::kCount)); }
uint32_t ZipLiteTrailer::GetDirectoryOffset() const { return le::Get32(bytes + ziplite_trailer::kDirectoryOffset); }

// For records built by ReadRecordAt, the buffer holds at least the minimum record size and a zero
// byte after kName. GetName therefore yields a terminated string inside the buffer.
uint32_t ZipLiteDirectoryRecord::GetLength() const { return le::Get32(bytes.data() + ziplite_record::kLength); }
uint32_t ZipLiteDirectoryRecord::GetDataOffset() const { return le::Get32(bytes.data() + ziplite_record::kDataOffset); }
uint32_t ZipLiteDirectoryRecord::GetDataSize() const { return le::Get32(bytes.data() + ziplite_record::kDataSize); }
const char* ZipLiteDirectoryRecord::GetName() const {
    return reinterpret_cast<const char*>(bytes.data() + ziplite_record::kName);
}

// What the trailer says, checked against the file.
struct CZipLiteArchive::Layout {
    // trailerStart is the file size minus the trailer size: no record or entry data may reach it.
    // count has already been clamped to zero or more.
    int64_t trailerStart = 0;
    int64_t directoryOffset = 0;
    int32_t count = 0;
};

// One stream is made per archive and reused by every Open. Close only closes it and keeps the
// object.
CZipLiteArchive::CZipLiteArchive() : stream(std::make_unique<CFileStream>()) {}

CZipLiteArchive::~CZipLiteArchive() = default;

// Every per-file field is reset before anything can fail, so a reused archive never carries
// checks, a damaged verdict or a read error over from the previous file. Open returns false for a
// null or empty path, a refused open, or a size that is negative or above kZipLiteMaxFileSize; in
// the last case the stream is closed again.
bool CZipLiteArchive::Open(const char* path) {
    Close();
    checks.reset();
    checksRead = false;
    checkState = Checks::Absent;
    programVerified = false;
    readError = 0;
    fileSize = 0;
    filePath = path != nullptr ? path : "";
    if (path == nullptr || *path == 0) {
        return false;
    }
    // errno is cleared so that a nonzero value after a failed Open comes from this call. A failure
    // with errno still zero is no system refusal, and no read error is noted for it.
    errno = 0;
    if (!stream->Open(path, kOpenRead | kOpenLiteral | kOpenExactPath | kOpenUnbuffered)) {
        // A refusal of the system's is a read failure; a path that is no regular file is no archive.
        if (errno != 0) {
            NoteFailure(errno);
        }
        return false;
    }
    // The size is taken once here and bounds every later read. A negative size has already been
    // noted by QueryFileSize.
    fileSize = QueryFileSize();
    if (fileSize < 0 || static_cast<uint64_t>(fileSize) > kZipLiteMaxFileSize) {
        Close();
        return false;
    }
    return true;
}

void CZipLiteArchive::Close() { stream->Close(); }

// Only the first failure is kept, because later ones usually follow from it. A zero error becomes
// EIO, so a nonzero readError always means something failed: for example, a seek refused with
// errno unset records EIO.
void CZipLiteArchive::NoteFailure(int error) {
    if (readError == 0) {
        readError = error != 0 ? error : EIO;
    }
}

// Returns the number of bytes actually read. A short read with errno silent is recorded as
// kReadCutShort.
uint32_t CZipLiteArchive::ReadFile(void* data, uint32_t n) {
    errno = 0;
    const uint32_t got = stream->Read(data, n);
    // Every read lies inside the size taken at Open: one that ends early failed, said or not.
    if (got != n) {
        NoteFailure(errno != 0 ? errno : kReadCutShort);
    }
    return got;
}

// A refused seek records errno, or EIO when unset, and returns false. Callers treat this as the
// record or entry being unreadable.
bool CZipLiteArchive::SeekFile(int64_t position) {
    errno = 0;
    if (!stream->Seek(static_cast<int32_t>(position))) {
        NoteFailure(errno);
        return false;
    }
    return true;
}

int64_t CZipLiteArchive::QueryFileSize() {
    errno = 0;
    const int64_t size = stream->QuerySize();
    if (size < 0) {
        NoteFailure(errno);
    }
    return size;
}

// The trailer is the last kZipLiteTrailerSize bytes. The result is null when the stream is closed,
// the file is shorter than a trailer, or the seek or read fails.
std::unique_ptr<ZipLiteTrailer> CZipLiteArchive::ReadTrailer() {
    if (!stream->IsOpen() || fileSize < int64_t{kZipLiteTrailerSize}) {
        return nullptr;
    }
    auto trailer = std::make_unique<ZipLiteTrailer>();
    if (!SeekFile(fileSize - int64_t{kZipLiteTrailerSize}) ||
        ReadFile(trailer->bytes, kZipLiteTrailerSize) != kZipLiteTrailerSize) {
        return nullptr;
    }
    return trailer;
}

// A bad magic rejects the layout. A count of zero is accepted without looking at the directory
// offset. Otherwise the directory must start at or before trailerStart, and the count may not
// exceed kZipLiteMaxEntries or the number of minimum-size records that fit: if that minimum were
// 20 bytes, 100 directory bytes would allow at most 5 entries.
bool CZipLiteArchive::ReadLayout(Layout* layout) {
    const std::unique_ptr<ZipLiteTrailer> trailer = ReadTrailer();
    if (trailer == nullptr || trailer->GetMagic() != kZipLiteTrailerMagic) {
        return false;
    }
    layout->trailerStart = fileSize - int64_t{kZipLiteTrailerSize};
    layout->directoryOffset = trailer->GetDirectoryOffset();
    layout->count = std::max(trailer->GetCount(), 0);
    if (layout->count == 0) {
        return true;
    }
    if (layout->directoryOffset > layout->trailerStart) {
        return false;
    }
    const int64_t directoryBytes = layout->trailerStart - layout->directoryOffset;
    return layout->count <= std::min<int64_t>(kZipLiteMaxEntries, directoryBytes / kZipLiteMinRecordSize);
}

// The 4-byte length is read first and must lie between the minimum record size and the bytes left
// before the trailer. Only then is the rest read into a buffer of exactly that length, so no
// record can overlap the trailer.
std::unique_ptr<ZipLiteDirectoryRecord> CZipLiteArchive::ReadRecordAt(const Layout& layout, int64_t position) {
    const int64_t left = layout.trailerStart - position;
    uint8_t lengthBytes[4];
    if (left < kZipLiteMinRecordSize || !SeekFile(position) || ReadFile(lengthBytes, 4) != 4) {
        return nullptr;
    }
    const uint32_t length = le::Get32(lengthBytes);
    if (length < kZipLiteMinRecordSize || length > left) {
        return nullptr;
    }
    auto record = std::make_unique<ZipLiteDirectoryRecord>();
    record->bytes.resize(length);
    std::memcpy(record->bytes.data(), lengthBytes, 4);
    if (ReadFile(record->bytes.data() + 4, length - 4) != length - 4) {
        return nullptr;
    }
    const uint8_t* name = record->bytes.data() + ziplite_record::kName;
    // The name must end with a zero inside the record, or GetName would run past the buffer.
    if (std::memchr(name, 0, length - ziplite_record::kName) == nullptr) {
        return nullptr;
    }
    // Data occupies a 4-byte entry magic followed by the entry's bytes. The end is summed in 64
    // bits so that, for example, an offset near 2^32 plus a large size cannot wrap to a small
    // value and pass the trailer check.
    const uint64_t dataEnd = uint64_t{record->GetDataOffset()} + 4 + record->GetDataSize();
    if (dataEnd > static_cast<uint64_t>(layout.trailerStart)) {
        return nullptr;
    }
    return record;
}

// Records lie back to back from directoryOffset, each next one starting at position plus this
// record's length. WalkRecords returns false only for an unreadable record; a visitor that returns
// false stops the walk early and still counts as success.
template <typename Visit>
bool CZipLiteArchive::WalkRecords(const Layout& layout, Visit visit) {
    int64_t position = layout.directoryOffset;
    for (int32_t i = 0; i < layout.count; ++i) {
        std::unique_ptr<ZipLiteDirectoryRecord> record = ReadRecordAt(layout, position);
        if (record == nullptr) {
            return false;
        }
        position += record->GetLength();
        if (!visit(i, std::move(record))) {
            return true;
        }
    }
    return true;
}

// The trailer passed in must agree with a freshly read layout on the directory offset, and the
// index must be below the count. Records are walked from the start, so later indexes cost more
// reads.
std::unique_ptr<ZipLiteDirectoryRecord> CZipLiteArchive::ReadDirectoryRecord(const ZipLiteTrailer& trailer, int index) {
    Layout layout;
    if (index < 0 || !ReadLayout(&layout) || trailer.GetDirectoryOffset() != layout.directoryOffset ||
        index >= layout.count) {
        return nullptr;
    }
    std::unique_ptr<ZipLiteDirectoryRecord> found;
    WalkRecords(layout, [&](int i, std::unique_ptr<ZipLiteDirectoryRecord> record) {
        if (i != index) {
            return true;
        }
        found = std::move(record);
        return false;
    });
    return found;
}

// Validate requires a good layout, every record readable, and the 4 bytes at each entry's data
// offset equal to kZipLiteEntryMagic.
bool CZipLiteArchive::Validate() {
    Layout layout;
    if (!ReadLayout(&layout)) {
        return false;
    }
    std::vector<std::unique_ptr<ZipLiteDirectoryRecord>> records;
    if (!WalkRecords(layout, [&](int, std::unique_ptr<ZipLiteDirectoryRecord> record) {
            records.push_back(std::move(record));
            return true;
        })) {
        return false;
    }
    for (const auto& record : records) {
        uint8_t magic[4];
        if (!SeekFile(record->GetDataOffset()) || ReadFile(magic, 4) != 4 || le::Get32(magic) != kZipLiteEntryMagic) {
            return false;
        }
    }
    return true;
}

// An empty archive and an unreadable trailer both give 0.
int32_t CZipLiteArchive::GetEntryCount() {
    Layout layout;
    return ReadLayout(&layout) ? layout.count : 0;
}

// Each call rereads the trailer and walks the directory. A bad index or an unreadable record
// yields an empty string.
CString CZipLiteArchive::GetEntryName(int index) {
    const std::unique_ptr<ZipLiteTrailer> trailer = ReadTrailer();
    const auto record = trailer != nullptr ? ReadDirectoryRecord(*trailer, index) : nullptr;
    return record != nullptr ? CString(record->GetName()) : CString();
}

uint32_t CZipLiteArchive::GetEntrySize(int index) {
    const std::unique_ptr<ZipLiteTrailer> trailer = ReadTrailer();
    const auto record = trailer != nullptr ? ReadDirectoryRecord(*trailer, index) : nullptr;
    return record != nullptr ? record->GetDataSize() : 0;
}

// Names are compared without case, and the first match wins. Once the checks are Damaged every
// lookup fails, so nothing of a damaged archive is read by name; GetChecks also loads the checks
// on the first lookup.
std::unique_ptr<ZipLiteDirectoryRecord> CZipLiteArchive::FindRecord(const char* name) {
    Layout layout;
    if (name == nullptr || GetChecks() == Checks::Damaged || !ReadLayout(&layout)) {
        return nullptr;
    }
    std::unique_ptr<ZipLiteDirectoryRecord> found;
    WalkRecords(layout, [&](int, std::unique_ptr<ZipLiteDirectoryRecord> record) {
        if (CompareNoCase(record->GetName(), name) != 0) {
            return true;
        }
        found = std::move(record);
        return false;
    });
    return found;
}

// An entry's bytes start just after its 4-byte entry magic.
bool CZipLiteArchive::SeekToData(const ZipLiteDirectoryRecord& record) {
    return SeekFile(int64_t{record.GetDataOffset()} + 4);
}

// ReadThrough feeds the entry to the sink in chunks of at most kCopyChunk while accumulating the
// CRC-32, and checks the CRC with Matches only at the end. Progress is the share of the pass still
// to come: with pass 1000, laterBytes 600 and 300 bytes of this entry left, it reports 0.9. A
// nonzero answer from progress cancels the read.
template <typename Sink>
bool CZipLiteArchive::ReadThrough(const ZipLiteDirectoryRecord& record, Sink sink, ZipLiteProgress progress,
                                  uint64_t laterBytes, uint64_t passBytes) {
    if (!SeekToData(record)) {
        return false;
    }
    const uint32_t size = record.GetDataSize();
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[std::min(size, kCopyChunk) + 1]);
    if (chunk == nullptr) {
        return false;
    }
    // With passBytes 0, the pass is this entry alone. An empty entry skips the loop, so a pass of
    // zero is never divided by.
    const uint64_t pass = passBytes != 0 ? passBytes : size;
    uint32_t crc = kCrc32Start;
    uint32_t remaining = size;
    while (remaining > 0) {
        const uint32_t n = std::min(remaining, kCopyChunk);
        if (ReadFile(chunk.get(), n) != n || !sink(chunk.get(), n)) {
            return false;
        }
        crc = Crc32Update(crc, chunk.get(), n);
        remaining -= n;
        const double toCome = static_cast<double>(remaining + laterBytes) / static_cast<double>(pass);
        if (progress != nullptr && progress(static_cast<float>(toCome)) != 0) {
            return false;
        }
    }
    return Matches(record, Crc32Finish(crc));
}

// With no checks loaded, every entry passes. An entry whose name has no check, or whose CRC or
// size differs, drops the checks and marks the archive Damaged under that entry's name, so every
// later FindRecord returns null.
bool CZipLiteArchive::Matches(const ZipLiteDirectoryRecord& record, uint32_t crc) {
    if (checks == nullptr || CompareNoCase(record.GetName(), kZipLiteChecksEntry) == 0) {
        return true;  // unchecked, or the checks entry, which closes with its own CRC-32
    }
    const ZipLiteEntryCheck* check = checks->Find(record.GetName());
    if (check != nullptr && check->crc == crc && check->size == record.GetDataSize()) {
        return true;
    }
    checks.reset();
    checkState = Checks::Damaged;
    damagedPart = record.GetName();
    return false;
}

// Checks load lazily, once per Open. A later Damaged verdict from Matches or VerifyProgram sticks,
// because checksRead stays true.
CZipLiteArchive::Checks CZipLiteArchive::GetChecks() {
    if (!checksRead) {
        LoadChecks();
    }
    return checkState;
}

// The size must lie within the CZipLiteChecks bounds before the buffer is allocated, so the buffer
// never exceeds kMaxBytes. Any failed seek, read or parse yields null.
std::unique_ptr<CZipLiteChecks> CZipLiteArchive::ReadChecksEntry(const ZipLiteDirectoryRecord& record) {
    const uint32_t size = record.GetDataSize();
    if (size < CZipLiteChecks::kMinBytes || size > CZipLiteChecks::kMaxBytes || !SeekToData(record)) {
        return nullptr;
    }
    std::vector<uint8_t> bytes(size);
    auto read = std::make_unique<CZipLiteChecks>();
    if (ReadFile(bytes.data(), size) != size || !read->Read(bytes.data(), bytes.size())) {
        return nullptr;
    }
    return read;
}

// Every record of the directory must have its check, and every check its record, of the same size:
// a flipped bit in a size, a name or the count shows here, before any entry is read. The checks entry
// is known by its name, and also by its place (make-wrapper puts it first in the directory and its
// bytes last before the directory) and its content (its magic, closed by its own CRC-32): found
// there under another name, its name is damaged, and the archive with it.
void CZipLiteArchive::LoadChecks() {
    checksRead = true;
    checkState = Checks::Absent;
    damagedPart.clear();
    checks.reset();
    archiveStart = 0;
    Layout layout;
    std::vector<std::unique_ptr<ZipLiteDirectoryRecord>> records;
    // If the layout or any record is unreadable, no checks can be found.
    if (!ReadLayout(&layout) || !WalkRecords(layout, [&](int, std::unique_ptr<ZipLiteDirectoryRecord> record) {
            records.push_back(std::move(record));
            return true;
        })) {
        MarkUnreadChecks();  // a damaged directory makes every read fail on its own
        return;
    }
    const ZipLiteDirectoryRecord* checksRecord = nullptr;
    for (size_t i = 0; i < records.size(); ++i) {
        const ZipLiteDirectoryRecord& record = *records[i];
        // An entry counts as placed if it comes first in the directory or its data ends exactly at
        // the directory. For example, with the directory at 5000, an offset of 4896 and a size of
        // 100 give 4896+4+100 = 5000.
        const bool placed = i == 0 || uint64_t{record.GetDataOffset()} + 4 + record.GetDataSize() ==
                                          static_cast<uint64_t>(layout.directoryOffset);
        if (CompareNoCase(record.GetName(), kZipLiteChecksEntry) == 0) {
            // Two entries named as the checks entry leave no way to tell which one holds the
            // checks.
            if (checksRecord != nullptr) {
                checkState = Checks::Damaged;
                damagedPart = kChecksPart;
                return;
            }
            checksRecord = &record;
        } else if (placed && ReadChecksEntry(record) != nullptr) {
            checkState = Checks::Damaged;
            damagedPart = kChecksPart;
            return;
        }
    }
    // Without a checks entry the state stays Absent, unless a read failed along the way.
    if (checksRecord == nullptr) {
        MarkUnreadChecks();
        return;
    }
    // Damaged is set before the checks are read, so every early return below leaves the archive
    // damaged. The count must equal every record except the checks entry itself.
    checkState = Checks::Damaged;
    damagedPart = kChecksPart;
    std::unique_ptr<CZipLiteChecks> read = ReadChecksEntry(*checksRecord);
    if (read == nullptr || read->GetCount() != records.size() - 1) {
        return;
    }
    // Each other record needs a check of the same size. The first record that fails is named as
    // the damaged part.
    for (const auto& record : records) {
        const ZipLiteEntryCheck* check = read->Find(record->GetName());
        if (record.get() != checksRecord && (check == nullptr || check->size != record->GetDataSize())) {
            damagedPart = record->GetName();
            return;
        }
    }
    damagedPart.clear();
    // archiveStart becomes the smallest entry data offset, or the directory offset if that is
    // smaller. VerifyProgram takes it as the length of the program part.
    archiveStart = layout.directoryOffset;
    for (const auto& record : records) {
        archiveStart = std::min<uint64_t>(archiveStart, record->GetDataOffset());
    }
    checks = std::move(read);
    checkState = Checks::Whole;
}

// A directory, or an entry in the checks entry's place, that the disk would not give may hold the
// checks: nothing of the archive is used, as when they are damaged.
void CZipLiteArchive::MarkUnreadChecks() {
    // Only a recorded read error turns Absent into Damaged. An archive that reads cleanly but has
    // no checks stays Absent.
    if (readError != 0) {
        checkState = Checks::Damaged;
    }
}

bool CZipLiteArchive::HasProgramCheck() { return GetChecks() == Checks::Whole && checks->GetProgram() != nullptr; }

// The program part is checked at most once per Open. Without a program check, or once it has been
// verified, the result is !IsDamaged(). Its size must equal archiveStart: if both are 81920, the
// CRC covers bytes 0 to 81919.
bool CZipLiteArchive::VerifyProgram() {
    if (!HasProgramCheck() || programVerified) {
        return !IsDamaged();
    }
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[kCopyChunk]);
    if (chunk == nullptr) {
        return false;
    }
    // The flag is set before reading, so a failure is not retried. The Damaged state it leaves
    // decides later calls.
    programVerified = true;
    const ZipLiteProgramCheck program = *checks->GetProgram();
    // The archive starts where the program ends; archiveStart lies inside the file.
    bool whole = program.size == archiveStart && SeekFile(0);
    uint32_t crc = kCrc32Start;
    for (uint32_t remaining = program.size; whole && remaining > 0;) {
        const uint32_t n = std::min(remaining, kCopyChunk);
        whole = ReadFile(chunk.get(), n) == n;
        crc = Crc32Update(crc, chunk.get(), n);
        remaining -= n;
    }
    if (!whole || Crc32Finish(crc) != program.crc) {
        checks.reset();
        checkState = Checks::Damaged;
        damagedPart = "the program";
        return false;
    }
    return true;
}

// Every entry is read through its CRC check with a sink that keeps nothing. laterBytes counts the
// bytes of the entries after the current one: for sizes 300 and 700 the pass is 1000, laterBytes
// is 700 for the first entry and 0 for the second.
bool CZipLiteArchive::VerifyEntries(ZipLiteProgress progress) {
    if (GetChecks() == Checks::Damaged || !VerifyProgram()) {
        return false;
    }
    Layout layout;
    std::vector<std::unique_ptr<ZipLiteDirectoryRecord>> records;
    if (!ReadLayout(&layout) || !WalkRecords(layout, [&](int, std::unique_ptr<ZipLiteDirectoryRecord> record) {
            records.push_back(std::move(record));
            return true;
        })) {
        return false;
    }
    uint64_t passBytes = 0;
    for (const auto& record : records) {
        passBytes += record->GetDataSize();
    }
    uint64_t laterBytes = passBytes;
    for (const auto& record : records) {
        laterBytes -= record->GetDataSize();
        if (!ReadThrough(
                *record, [](const uint8_t*, uint32_t) { return true; }, progress, laterBytes, passBytes)) {
            return false;
        }
    }
    return true;
}

bool CZipLiteArchive::CopyEntryToFile(const char* name, const char* path, ZipLiteProgress progress) {
    const std::unique_ptr<ZipLiteDirectoryRecord> record = FindRecord(name);
    if (record == nullptr || path == nullptr || *path == 0) {
        return false;
    }
    // The destination is refused if it resolves to nothing, or if it exists and is not writable.
    const std::string target = platform::ResolvePath(path);
    if (target.empty() || (platform::PathExists(target) && !platform::IsFileWritable(target))) {
        return false;
    }
    // A cut at position 0 is a file directly under the root, so no parent folder is made.
    const size_t cut = target.find_last_of('/');
    if (cut != std::string::npos && cut > 0 && !platform::IsFolder(target.substr(0, cut))) {
        platform::CreateFolders(target.substr(0, cut));
    }
    // New or replacing, the copy grows beside the destination and takes its place only whole and
    // synced: a cut copy must neither run nor replace anything.
    platform::FileReplacement output(target);
    const auto write = [&output](const uint8_t* bytes, uint32_t n) {
        return output.Write(std::string_view(reinterpret_cast<const char*>(bytes), n));
    };
    // ReadThrough checks the CRC before Commit runs, so an entry whose bytes disagree with its
    // check never replaces the destination.
    return output.Create() && ReadThrough(*record, write, progress) && output.Commit();
}

bool CZipLiteArchive::CopyEntryToMemory(const char* name, CMemoryFileBuf& buffer) {
    const std::unique_ptr<ZipLiteDirectoryRecord> record = FindRecord(name);
    if (record == nullptr || !SeekToData(*record)) {
        return false;
    }
    const uint32_t size = record->GetDataSize();
    // At least one byte is allocated, so an empty entry still gets a buffer. On success TakeOver
    // hands the bytes to the buffer; on failure they are freed here.
    auto* bytes = static_cast<uint8_t*>(std::malloc(std::max<uint32_t>(size, 1)));
    if (bytes == nullptr) {
        return false;
    }
    if (ReadFile(bytes, size) != size || !Matches(*record, Crc32Of(bytes, size))) {
        std::free(bytes);
        return false;
    }
    buffer.TakeOver(bytes, size);
    return true;
}

// Reads at most n bytes from the start of the entry, without a CRC check, because the entry is not
// read whole. Returns the number of bytes read, or 0 when the entry is not found.
uint32_t CZipLiteArchive::ReadEntryStart(const char* name, void* out, uint32_t n) {
    const std::unique_ptr<ZipLiteDirectoryRecord> record = FindRecord(name);
    if (record == nullptr || out == nullptr || !SeekToData(*record)) {
        return 0;
    }
    return ReadFile(out, std::min(n, record->GetDataSize()));
}

int32_t CZipLiteArchive::ListEntries(CZipLiteEntryList& list) {
    list.RemoveAll();
    Layout layout;
    // Validate runs first, so no entry is listed unless every record and entry magic reads.
    if (!Validate() || !ReadLayout(&layout)) {
        return 0;
    }
    (void)GetChecks();
    const bool whole = WalkRecords(layout, [&](int, std::unique_ptr<ZipLiteDirectoryRecord> record) {
        // Each info is allocated here and handed to the list by Add.
        auto* info = new ZipLiteEntryInfo;
        info->name = record->GetName();
        info->size = record->GetDataSize();
        list.Add(info);
        return true;
    });
    if (!whole) {
        list.RemoveAll();  // a part of the directory is no directory: its installer may be among the rest
        return 0;
    }
    return layout.count;
}
