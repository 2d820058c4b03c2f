// Zip archive directories, lookup, listing and rewriting through a copy of the archive.
#include "engine/core/ZipArchive.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileSearch.h"
#include "engine/core/FileUtilities.h"
#include "engine/core/LittleEndian.h"
#include "engine/core/String.h"
#include "engine/core/ZipEntryFileBuf.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

namespace {

// A local header's fields from the version to the extra length are the central header's from the
// version needed on, so the record's copy supplies them.
constexpr uint32_t kLocalFieldsInRecord = zip_central::kVersionNeeded - kZipSignatureSize;
// The local header bytes after its signature, which WriteLocalHeader copies from the record's
// header starting at kLocalFieldsInRecord.
constexpr uint32_t kLocalFieldsSize = kZipLocalHeaderSize - zip_local::kVersionNeeded;
// The copy made for a rewrite goes through a buffer of 1 MiB.
constexpr size_t kZipCopyChunk = 1u << 20;

// Entry names compare with the ASCII case fold, and "\" counts as "/" as everywhere in the file layer.
uint32_t FoldNameChar(char c) {
    // Folding both sides makes "Maps\Level.DAT" and "maps/level.dat" equal.
    const uint32_t folded = FoldCase(static_cast<uint8_t>(c));
    return folded == '\\' ? '/' : folded;
}

int CompareNames(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const uint32_t ca = FoldNameChar(*a);
        const uint32_t cb = FoldNameChar(*b);
        // The loop ends at the first difference or when both names end together; the sign follows
        // the folded codes, which is also the order nameIndex is sorted in.
        if (ca != cb || ca == 0) {
            return ca < cb ? -1 : (ca > cb ? 1 : 0);
        }
    }
}

// Whether the first n characters of text and prefix agree (text must hold at least n).
bool EqualNamesN(const char* text, const char* prefix, size_t n) {
    // There is no terminator check, so both texts must hold n characters; callers compare lengths
    // first.
    for (size_t i = 0; i < n; ++i) {
        if (FoldNameChar(text[i]) != FoldNameChar(prefix[i])) {
            return false;
        }
    }
    return true;
}

// The length of the folder part: up to and including the last "/" or "\".
size_t FolderPartLength(const char* name) {
    // Example: "maps/level1.dat" gives 5, "a\b/c" gives 4, and a bare "file" gives 0.
    const char* slash = std::strrchr(name, '/');
    const char* backslash = std::strrchr(name, '\\');
    const char* last = slash == nullptr ? backslash : (backslash == nullptr ? slash : std::max(slash, backslash));
    return last != nullptr ? static_cast<size_t>(last - name) + 1 : 0;
}

// Ends the program through FatalExit; callers rely on that and have no path after the call.
[[noreturn]] void DamagedArchive(const char* fileName) {
    CString text;
    text.Format("There is something wrong with %s.  It may be an empty archive.", fileName);
    platform::FatalExit("FATAL ERROR IN ZIP", text);
}

[[noreturn]] void CompressedArchive(const char* fileName) {
    CString text;
    text.Format(
        "%s has been created using an unsupported type of compression.  All zip archives must be created "
        "with compression set to none or a type of compression supported by the game engine.",
        fileName);
    platform::FatalExit("Compressed Zip File Found", text);
}

}  // namespace

bool WriteZipSignature(CFileStream& stream, uint32_t signature) {
    uint8_t bytes[kZipSignatureSize];
    le::Put32(bytes, signature);
    return stream.Write(bytes, kZipSignatureSize) == kZipSignatureSize;
}

bool ReadZipSignature(CFileStream& stream, uint32_t* signature) {
    uint8_t bytes[kZipSignatureSize];
    // A short read returns false and leaves *signature as it was.
    if (stream.Read(bytes, kZipSignatureSize) != kZipSignatureSize) {
        return false;
    }
    *signature = le::Get32(bytes);
    return true;
}

// ---- Archive -----------------------------------------------------------------------------------

CZipArchive::CZipArchive() = default;

// The rewrite is finished first, while the records and the stream it needs still exist; Clear
// drops both.
CZipArchive::~CZipArchive() {
    (void)FinishRewrite();
    Clear();
}

void CZipArchive::Clear() {
    {
        // Buffers still open lose their entry and read nothing more, instead of reaching freed records.
        std::lock_guard<std::mutex> guard(liveLock);
        // Each live buffer falls back to its own stream, or to none when it only had the shared
        // one, before CloseStream frees that shared stream.
        for (CZipEntryFileBuf* entry : liveEntries) {
            entry->archive = nullptr;
            entry->record = nullptr;
            entry->stream = entry->ownStream.get();
        }
        liveEntries.clear();
    }
    CloseStream();
    records.clear();
    nameIndex.clear();
    loaded = false;
    modified = false;
    damagedEntries = false;
    openEntries = 0;
}

void CZipArchive::CloseStream() {
    stream.reset();
    streamWritable = false;
}

bool CZipArchive::EnsureStream(uint32_t extraFlags) {
    const bool write = (extraFlags & kOpenWrite) != 0;
    // An open stream always serves reads but serves writes only when it was opened writable; a
    // read-only one is closed and reopened for writing.
    if (stream != nullptr && (streamWritable || !write)) {
        return true;
    }
    CloseStream();
    auto opened = std::make_unique<CFileStream>();
    // On failure the member stream is already closed and stays null.
    if (!OpenArchiveFile(*opened, extraFlags)) {
        return false;
    }
    stream = std::move(opened);
    streamWritable = write;
    return true;
}

bool CZipArchive::OpenArchiveFile(CFileStream& file, uint32_t extraFlags) const {
    if (rewrite != nullptr) {
        // During a rewrite every open goes to the temporary copy, under its literal path instead
        // of the archive's own flags.
        return file.Open(rewrite->GetTemporaryPath().c_str(), kOpenLiteral | extraFlags);
    }
    return file.Open(fileName.c_str(), fileFlags | extraFlags);
}

bool CZipArchive::BeginRewrite() {
    if (rewrite != nullptr) {
        return true;
    }
    const std::string path = platform::ResolvePath(DataFileDiskPath(fileName.c_str(), fileFlags));
    platform::File original;
    auto copy = std::make_unique<platform::FileReplacement>(path);
    if (path.empty() || !original.Open(path, platform::File::Mode::Read) || !copy->Create()) {
        return false;
    }
    // The original is copied to its end in chunks, and a copy whose size differs from the original
    // is given up before the archive switches to it.
    std::vector<char> chunk(kZipCopyChunk);
    for (;;) {
        const size_t got = original.Read(chunk.data(), chunk.size());
        if (got == 0) {
            break;
        }
        if (!copy->Write(std::string_view(chunk.data(), got))) {
            return false;
        }
    }
    if (original.Size() != platform::GetFileSize(copy->GetTemporaryPath())) {
        return false;
    }
    // Only a complete copy closes the current stream; from here OpenArchiveFile opens the copy.
    CloseStream();
    rewrite = std::move(copy);
    // rewriteSize is the size the copy must have to be committed; WriteEndRecord updates it after
    // each directory write.
    rewriteSize = original.Size();
    return true;
}

bool CZipArchive::FinishRewrite() {
    if (rewrite == nullptr) {
        return true;
    }
    // A rewrite the program broke off still gets its directory: the entry keeps what reached it.
    if (modified && streamWritable && WriteCentralDirectory()) {
        modified = false;
    }
    // whole is false while the directory is still unwritten; then Commit is not called and the
    // copy is let go.
    const bool whole = !modified;
    CloseStream();
    // A write lost on the way (a full disk shows only when the file is flushed) leaves the copy short.
    const bool stored = whole && platform::GetFileSize(rewrite->GetTemporaryPath()) == rewriteSize && rewrite->Commit();
    rewrite.reset();
    rewriteSize = -1;
    return stored;
}

bool CZipArchive::Open(const char* name, bool writableArchive, const char* mountPath, bool deferred, uint32_t flags) {
    (void)FinishRewrite();
    Clear();
    keepOpen = false;
    fileName = name != nullptr ? name : "";
    writable = writableArchive;
    fileFlags = flags;
    endSignature = kZipEndRecordSignature;
    // A mount path that starts with "/", or none at all, leaves entries under their stored names;
    // any other mount path is put in front of every stored name.
    namePrefix = (mountPath == nullptr || mountPath[0] == '/') ? "" : mountPath;
    // A deferred open reads the directory on first use through EnsureLoaded; keepOpen stays false
    // then, so the stream is closed again after that read.
    if (deferred) {
        return true;
    }
    keepOpen = true;
    return ReadDirectory();
}

bool CZipArchive::ReadDirectory() {
    if (reading) {
        return false;  // the archive file was looked up through this very archive
    }
    reading = true;
    // The guard clears the flag on every return, the refusals below included.
    struct ReadingGuard {
        bool& flag;
        ~ReadingGuard() { flag = false; }
    } guard{reading};

    Clear();
    // Every refusal drops the records read so far, so a failed read leaves an empty, unloaded
    // archive.
    auto refuse = [this]() {
        Clear();
        return false;
    };
    if (!EnsureStream(kOpenRead)) {
        return refuse();
    }
    CFileStream& file = *stream;
    const int32_t fileSize = file.GetSize();
    uint8_t end[kZipEndRecordSize];
    if (fileSize < static_cast<int32_t>(kZipEndRecordSize) || !file.Seek(fileSize - kZipEndRecordSize) ||
        file.Read(end, kZipEndRecordSize) != kZipEndRecordSize) {
        return refuse();
    }
    const uint32_t signature = le::Get32(end);
    const uint32_t count = le::Get16(end + zip_end::kEntries);
    const uint32_t centralOffset = le::Get32(end + zip_end::kDirectoryOffset);
    // directoryEnd is where the end record starts. With 100 bytes between the directory offset and
    // it, at most 100 / 46 = 2 entries are accepted.
    const uint32_t directoryEnd = static_cast<uint32_t>(fileSize) - kZipEndRecordSize;
    // Every central header takes at least 46 bytes, so the count cannot exceed what the file holds.
    if (!IsZipEndSignature(signature) || centralOffset == 0xFFFFFFFFu || centralOffset > directoryEnd ||
        count > (directoryEnd - centralOffset) / kZipCentralHeaderSize) {
        return refuse();
    }
    // The signature read is kept, so a directory written later ends with the same kind of end
    // record.
    endSignature = signature;

    records.reserve(count);
    if (!file.Seek(static_cast<int32_t>(centralOffset))) {
        return refuse();
    }
    std::vector<char> name;
    while (records.size() < count) {
        uint32_t headerSignature = 0;
        // An end record met early stops the loop; the count check after it then refuses the
        // archive.
        if (!ReadZipSignature(file, &headerSignature) || IsZipEndSignature(headerSignature)) {
            break;
        }
        auto record = std::make_unique<CZipEntryRecord>();
        if (headerSignature != kZipCentralHeaderSignature ||
            file.Read(record->header, sizeof record->header) != sizeof record->header) {
            return refuse();
        }
        name.resize(record->GetNameLength());
        if (!name.empty() && file.Read(name.data(), static_cast<uint32_t>(name.size())) != name.size()) {
            return refuse();
        }
        // Any method other than 0 ends the program with a message; only stored entries are read.
        if (record->GetMethod() != 0) {
            CompressedArchive(fileName.c_str());
        }
        record->centralExtra.resize(record->GetExtraLength());
        record->centralComment.resize(record->GetCommentLength());
        if ((!record->centralExtra.empty() &&
             file.Read(record->centralExtra.data(), static_cast<uint32_t>(record->centralExtra.size())) !=
                 record->centralExtra.size()) ||
            (!record->centralComment.empty() &&
             file.Read(record->centralComment.data(), static_cast<uint32_t>(record->centralComment.size())) !=
                 record->centralComment.size())) {
            return refuse();
        }
        // A stored entry's data lies whole before the central directory.
        const uint64_t dataEnd =
            uint64_t{record->GetLocalOffset()} + kZipLocalHeaderSize + name.size() + record->GetCompressedSize();
        // A stored entry must have equal sizes; data reaching past the directory offset refuses
        // the whole archive.
        if (record->GetCompressedSize() != record->GetSize() || dataEnd > centralOffset) {
            return refuse();
        }
        // fullName is the mount path plus the stored name, the form every lookup and listing uses.
        record->fullName = namePrefix;
        record->fullName.append(name.data(), name.size());
        records.push_back(std::move(record));
    }
    if (records.size() < count) {
        return refuse();
    }
    SortRecords();
    // Overlapping or unreadable entries are marked only after sorting, because that walk relies on
    // offset order.
    damagedEntries = MarkDamagedEntries(file, centralOffset);
    loaded = true;
    if (!keepOpen) {
        CloseStream();
    }
    return true;
}

void CZipArchive::SortRecords() {
    // Offset order lets MoveEntryToEnd and MarkDamagedEntries walk the data front to back;
    // nameIndex holds the same records in folded name order for the binary search. Both sorts are
    // stable, so equal names keep their offset order.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a->GetLocalOffset() < b->GetLocalOffset(); });
    nameIndex.resize(records.size());
    for (uint32_t i = 0; i < nameIndex.size(); ++i) {
        nameIndex[i] = i;
    }
    std::stable_sort(nameIndex.begin(), nameIndex.end(), [this](uint32_t a, uint32_t b) {
        return CompareNames(records[a]->fullName.c_str(), records[b]->fullName.c_str()) < 0;
    });
}

void CZipArchive::EnsureLoaded() {
    if (!loaded && !ReadDirectory()) {
        // A directory that cannot be read ends the program here.
        DamagedArchive(fileName.c_str());
    }
}

CZipEntryRecord* CZipArchive::FindEntry(const char* fullName, int* lowerBound) {
    int low = 0;
    int high = static_cast<int>(nameIndex.size()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        CZipEntryRecord* record = records[nameIndex[static_cast<size_t>(middle)]].get();
        const int order = CompareNames(record->fullName.c_str(), fullName);
        // With several equal names, any one of them may be the match found.
        if (order == 0) {
            if (lowerBound != nullptr) {
                *lowerBound = middle;
            }
            return record;
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    // Without a match lowerBound is the insertion point: in the names "a" and "c", a search for
    // "b" ends with low = 1, the first name after it.
    if (lowerBound != nullptr) {
        *lowerBound = low;
    }
    return nullptr;
}

bool CZipArchive::CoversName(const char* fullName) const {
    // The name's folder part must begin with the mount path: under "mods/", "mods/x.txt" is
    // covered (folder part 5) but "mods" is not (folder part 0).
    const size_t folder = FolderPartLength(fullName);
    return folder >= namePrefix.size() && EqualNamesN(fullName, namePrefix.c_str(), namePrefix.size());
}

int64_t CZipArchive::GetDataStart(CZipEntryRecord* record, CFileStream& through) {
    if (record->damaged) {
        return -1;
    }
    // A negative localDataOffset means not yet known; the first call reads the local header and
    // caches the offset of the data behind it.
    if (record->localDataOffset < 0) {
        // The local header may carry other name or extra lengths than the central one.
        uint8_t local[kZipLocalHeaderSize];
        if (!through.Seek(static_cast<int32_t>(std::min<uint32_t>(record->GetLocalOffset(), INT32_MAX))) ||
            through.Read(local, kZipLocalHeaderSize) != kZipLocalHeaderSize ||
            le::Get32(local) != kZipLocalHeaderSignature) {
            return -1;
        }
        record->localDataOffset = static_cast<int32_t>(kZipLocalHeaderSize + le::Get16(local + zip_local::kNameLength) +
                                                       le::Get16(local + zip_local::kExtraLength));
    }
    const int64_t start = int64_t{record->GetLocalOffset()} + record->localDataOffset;
    // Data that would run past the end of the file counts as unreadable.
    if (start + record->GetSize() > through.GetSize()) {
        return -1;
    }
    return start;
}

int64_t CZipArchive::GetDataEnd(CZipEntryRecord* record, CFileStream& through) {
    const int64_t start = GetDataStart(record, through);
    return start < 0 ? -1 : start + record->GetCompressedSize();
}

int64_t CZipArchive::GetEndOfData(CFileStream& through) {
    // An archive without records ends its data at 0; a single entry that cannot be located makes
    // the whole answer -1.
    int64_t end = 0;
    for (const auto& record : records) {
        const int64_t recordEnd = GetDataEnd(record.get(), through);
        if (recordEnd < 0) {
            return -1;
        }
        end = std::max(end, recordEnd);
    }
    return end;
}

bool CZipArchive::MarkDamagedEntries(CFileStream& through, uint32_t centralOffset) {
    bool any = false;
    int64_t furthest = 0;  // the end of the data (or header) reaching furthest so far
    CZipEntryRecord* furthestRecord = nullptr;
    // The records are in offset order here, so an entry starting before the furthest end seen so
    // far overlaps an earlier one: with A at 0 ending at 100 and B at 80, both are marked damaged.
    for (const auto& record : records) {
        const int64_t offset = record->GetLocalOffset();
        const int64_t start = GetDataStart(record.get(), through);
        // An entry whose local header cannot be read still covers at least one header's length for
        // the overlap test.
        const int64_t end = start < 0 ? offset + kZipLocalHeaderSize : start + record->GetCompressedSize();
        // A damaged entry gets -1 from GetDataStart from now on, so it cannot be opened.
        record->damaged = start < 0 || end > centralOffset;
        if (offset < furthest) {
            record->damaged = true;
            furthestRecord->damaged = true;
        }
        any = any || record->damaged;
        if (end > furthest) {
            furthest = end;
            furthestRecord = record.get();
        }
    }
    return any;
}

std::unique_ptr<CFileBuf> CZipArchive::OpenEntry(const char* fullName, uint32_t flags) {
    if (fullName == nullptr) {
        return nullptr;
    }
    EnsureLoaded();
    // Names outside the mount path, an empty name or an archive without entries find nothing.
    if (!CoversName(fullName) || records.empty() || *fullName == 0) {
        return nullptr;
    }
    CZipEntryRecord* record = FindEntry(fullName, nullptr);
    // kOpenListedOnly limits the open to entries the last listing reported from this archive.
    if (record == nullptr || ((flags & kOpenListedOnly) != 0 && !record->listed)) {
        return nullptr;
    }
    // kOpenCreate rewrites the entry: its slot moves to the end of the data and its contents are
    // written anew there.
    const bool rewrite = (flags & kOpenCreate) != 0;
    if (rewrite) {
        // Moving entries under an open buffer would pull its data away, so every buffer counts.
        bool anyOpen = false;
        {
            std::lock_guard<std::mutex> guard(liveLock);
            anyOpen = !liveEntries.empty();
        }
        // A rewrite needs a writable archive with no damaged entries and no buffer open on it; it
        // then works on a full copy, opened for reading and writing.
        if (!writable || damagedEntries || openEntries > 0 || anyOpen || !BeginRewrite() ||
            !EnsureStream(kOpenRead | kOpenWrite)) {
            return nullptr;
        }
        // release closes the stream only when nothing else still needs it.
        auto release = [this]() {
            if (openEntries == 0 && !keepOpen && !modified) {
                CloseStream();
            }
            return nullptr;
        };
        if (MoveEntryToEnd(record) == nullptr) {
            return release();
        }
        uint16_t date = 0;
        uint16_t time = 0;
        GetDosDateTimeNow(&date, &time);
        // The record starts empty: sizes and CRC 0, no extra field, and the current DOS date and
        // time. WriteLocalHeader depends on the zeroed extra length, since it writes no extra
        // bytes.
        record->SetSizes(0);
        record->Set32(zip_central::kCrc, 0);
        record->Set16(zip_central::kVersionNeeded, 0);
        record->Set16(zip_central::kExtraLength, 0);
        record->centralExtra.clear();
        record->Set16(zip_central::kTime, time);
        record->Set16(zip_central::kDate, date);
        if (!WriteLocalHeader(record)) {
            return release();
        }
        // modified stays set until a directory is written, by EntryClosed or FinishRewrite.
        modified = true;
    }

    // A rewrite writes through the archive's own read-write stream, whatever handle was asked for.
    std::unique_ptr<CFileStream> own;
    // An own handle is a separate stream for this buffer alone; it is neither counted in
    // openEntries nor marks the record in use.
    if ((flags & kOpenOwnHandle) != 0 && !rewrite) {
        own = std::make_unique<CFileStream>();
        if (!OpenArchiveFile(*own, kOpenRead)) {
            return nullptr;
        }
    } else if (!EnsureStream(kOpenRead)) {
        return nullptr;
    }
    CFileStream& through = own != nullptr ? *own : *stream;
    const int64_t dataStart = GetDataStart(record, through);
    if (dataStart < 0) {
        if (rewrite) {
            WriteCentralDirectory();  // never leave a moved archive without its directory
            modified = false;
        }
        if (openEntries == 0 && !keepOpen && !modified) {
            CloseStream();
        }
        return nullptr;
    }

    // The buffer reads and writes its data from dataStart on, through the stream chosen above.
    std::unique_ptr<CZipEntryFileBuf> entry(new CZipEntryFileBuf);
    entry->archive = this;
    entry->record = record;
    entry->flags = flags;
    entry->writer = rewrite;
    entry->dataStart = dataStart;
    entry->stream = &through;
    entry->ownStream = std::move(own);
    if (entry->ownStream == nullptr) {
        // Only buffers on the shared stream are counted, since closing the last of them may close
        // that stream.
        record->inUse = true;
        ++openEntries;
    }
    // Every buffer is registered, so that Clear can detach it and a later rewrite sees it as open.
    std::lock_guard<std::mutex> guard(liveLock);
    liveEntries.push_back(entry.get());
    return entry;
}

CZipEntryRecord* CZipArchive::MoveEntryToEnd(CZipEntryRecord* record) {
    if (stream == nullptr || record == nullptr) {
        return nullptr;
    }
    const auto at = std::find_if(records.begin(), records.end(), [record](const auto& r) { return r.get() == record; });
    if (at == records.end()) {
        return nullptr;
    }
    // An entry already last in offset order stays where it is.
    if (at + 1 == records.end()) {
        return record;
    }
    const int64_t gap = record->GetLocalOffset();
    const int64_t next = (*(at + 1))->GetLocalOffset();
    const int64_t end = GetEndOfData(*stream);
    // The moved range must lie behind the entry and within the data found; an end past INT32_MAX
    // cannot be reached with the stream's 32-bit offsets.
    if (end < 0 || !(gap < next && next <= end) || end > INT32_MAX) {
        return nullptr;
    }
    // The data from next up to end moves down to gap, over the entry's old bytes: with the entry
    // at 100, the next one at 300 and the end at 1000, those 700 bytes go to 100, every later
    // offset drops by 200, and the entry itself goes to 800.
    if (!stream->MoveBytes(static_cast<int32_t>(gap), static_cast<int32_t>(next), static_cast<int32_t>(end - next))) {
        return nullptr;
    }
    const int64_t shift = next - gap;
    for (auto later = at + 1; later != records.end(); ++later) {
        (*later)->Set32(zip_central::kLocalOffset, static_cast<uint32_t>((*later)->GetLocalOffset() - shift));
    }
    record->Set32(zip_central::kLocalOffset, static_cast<uint32_t>(end - shift));
    // The local header is written anew, so its cached data offset is cleared; sorting again puts
    // the entry last in offset order.
    record->localDataOffset = -1;
    SortRecords();
    return record;
}

bool CZipArchive::WriteLocalHeader(CZipEntryRecord* record) {
    if (stream == nullptr || record == nullptr) {
        return false;
    }
    // The stored name is fullName without the mount path, as it was read from the archive.
    const size_t prefix = std::min(namePrefix.size(), record->fullName.size());
    const char* storedName = record->fullName.c_str() + prefix;
    const bool written = stream->Seek(static_cast<int32_t>(record->GetLocalOffset())) &&
                         WriteZipSignature(*stream, kZipLocalHeaderSignature) &&
                         stream->Write(record->header + kLocalFieldsInRecord, kLocalFieldsSize) == kLocalFieldsSize &&
                         stream->Write(storedName, record->GetNameLength()) == record->GetNameLength();
    if (written) {
        // The data offset follows from the lengths just written, so no later read of the header is
        // needed.
        record->localDataOffset =
            static_cast<int32_t>(kZipLocalHeaderSize + record->GetNameLength() + record->GetExtraLength());
    }
    return written;
}

bool CZipArchive::WriteEndRecord(int32_t centralOffset) {
    if (stream == nullptr) {
        return false;
    }
    // The stream stands just behind the directory, so the directory size is the distance from
    // centralOffset.
    const int32_t position = stream->Tell();
    uint8_t end[kZipEndRecordSize] = {};
    le::Put32(end, endSignature);
    le::Put16(end + zip_end::kDiskEntries, static_cast<uint32_t>(records.size()));
    le::Put16(end + zip_end::kEntries, static_cast<uint32_t>(records.size()));
    le::Put32(end + zip_end::kDirectorySize, static_cast<uint32_t>(position - centralOffset));
    le::Put32(end + zip_end::kDirectoryOffset, static_cast<uint32_t>(centralOffset));
    if (stream->Write(end, kZipEndRecordSize) != kZipEndRecordSize) {
        return false;
    }
    // Cutting the file behind the end record drops the old tail, and rewriteSize follows, so
    // FinishRewrite's size check expects the new length.
    stream->SetSize(stream->Tell());
    rewriteSize = stream->Tell();
    return true;
}

bool CZipArchive::WriteCentralDirectory() {
    if (records.empty() || stream == nullptr) {
        return false;
    }
    // The directory goes right behind the furthest entry data, over whatever lay there before.
    const int64_t offset = GetEndOfData(*stream);
    if (offset < 0 || offset > INT32_MAX || !stream->Seek(static_cast<int32_t>(offset))) {
        return false;
    }
    for (const auto& record : records) {
        const size_t prefix = std::min(namePrefix.size(), record->fullName.size());
        const uint32_t nameLength = record->GetNameLength();
        const auto extraLength = static_cast<uint32_t>(record->centralExtra.size());
        const auto commentLength = static_cast<uint32_t>(record->centralComment.size());
        if (!WriteZipSignature(*stream, kZipCentralHeaderSignature) ||
            stream->Write(record->header, sizeof record->header) != sizeof record->header ||
            stream->Write(record->fullName.c_str() + prefix, nameLength) != nameLength ||
            stream->Write(record->centralExtra.data(), extraLength) != extraLength ||
            stream->Write(record->centralComment.data(), commentLength) != commentLength) {
            return false;
        }
    }
    return WriteEndRecord(static_cast<int32_t>(offset));
}

void CZipArchive::EntryClosed(CZipEntryFileBuf* entry, bool writer) {
    if (openEntries > 0) {
        --openEntries;
    }
    // Only the rewriting buffer writes the directory: a reader closing earlier would put it where
    // the rewrite still goes on writing.
    if (writer && modified && streamWritable) {
        // A directory that could not be written leaves the archive changed: closing it tries again,
        // and keeps the old archive when that fails too.
        modified = !WriteCentralDirectory();
    }
    // A stream the archive does not keep open is closed with the last counted buffer.
    if (openEntries == 0 && !keepOpen) {
        CloseStream();
    }
}

void CZipArchive::Forget(CZipEntryFileBuf* entry) {
    std::lock_guard<std::mutex> guard(liveLock);
    // Removal takes the same lock as Clear and OpenEntry, and drops every occurrence of the
    // buffer.
    std::erase(liveEntries, entry);
}

bool CZipArchive::GetEntryAttributes(const char* fullName, bool* writableEntry) {
    if (fullName == nullptr) {
        return false;
    }
    EnsureLoaded();
    if (!CoversName(fullName) || FindEntry(fullName, nullptr) == nullptr) {
        return false;
    }
    // An entry is writable only when the archive was opened writable and its file on disk can be
    // written.
    if (writableEntry != nullptr) {
        *writableEntry = writable && IsDataFileWritable(fileName.c_str(), fileFlags);
    }
    return true;
}

uint64_t CZipArchive::GetEntryTime(const char* fullName) {
    if (fullName == nullptr) {
        return 0;
    }
    EnsureLoaded();
    if (!CoversName(fullName)) {
        return 0;
    }
    if (const CZipEntryRecord* record = FindEntry(fullName, nullptr)) {
        return DosDateTimeToFileTime(record->GetDate(), record->GetTime());
    }
    // A covered name without an entry, such as a folder, takes the time of the archive file
    // itself.
    return GetDataFileTime(fileName.c_str(), fileFlags, 3);
}

void CZipArchive::ListEntries(CFileSearchSink* sink, const CFileSearchSpec& spec) {
    if (sink == nullptr) {
        return;
    }
    EnsureLoaded();
    const char* folder = spec.GetFolder();
    const size_t folderLength = std::strlen(folder);
    // Only the shorter length is compared: a search in "mods/sub/" reaches an archive mounted at
    // "mods/", and a search from "" reaches every archive.
    if (!EqualNamesN(folder, namePrefix.c_str(), std::min(folderLength, namePrefix.size()))) {
        return;
    }
    const char* prefix = spec.GetNamePrefix();
    const size_t prefixLength = std::strlen(prefix);
    const int32_t mode = spec.GetRecursive();
    const bool bare = spec.GetBareNames() != 0;
    // An entry that several extensions match keeps the mark of the pass that reported it.
    std::vector<bool> reportedHere(records.size(), false);
    int first = 0;
    // first is the first position in name order not below the searched folder; names inside that
    // folder follow it without a gap, so the scan stops at the first name outside.
    FindEntry(folder, &first);
    // There is one pass per extension, or a single pass accepting any extension when the spec
    // names none.
    for (uint32_t e = 0; e < std::max<uint32_t>(spec.GetExtensionCount(), 1); ++e) {
        const char* extension = spec.GetExtensionCount() > 0 ? spec.GetExtension(e).GetText() : "";
        const size_t extensionLength = std::strlen(extension);
        for (size_t i = static_cast<size_t>(first); i < nameIndex.size(); ++i) {
            const uint32_t number = nameIndex[i];
            CZipEntryRecord* record = records[number].get();
            const char* name = record->fullName.c_str();
            const size_t nameLength = record->fullName.size();
            if (nameLength < folderLength || !EqualNamesN(name, folder, folderLength)) {
                break;
            }
            const char* below = name + folderLength;  // the part below the searched folder
            const size_t folderPart = FolderPartLength(name);
            // In file mode an entry qualifies by its extension, compared at the end of the name
            // with the same folding as names.
            if (!spec.WantsFolders()) {
                // A directory entry is no file.
                if (folderPart == nameLength ||
                    (extensionLength > 0 &&
                     (nameLength < extensionLength ||
                      !EqualNamesN(name + nameLength - extensionLength, extension, extensionLength)))) {
                    continue;
                }
                // With kSearchSkipDashFolders, an entry in any folder below the searched one whose
                // name starts with "-" is left out.
                if (mode == kSearchSkipDashFolders) {
                    bool inDashFolder = false;
                    for (const char* part = below; part < name + folderPart;) {
                        inDashFolder = inDashFolder || *part == '-';
                        while (part < name + folderPart && *part != '/' && *part != '\\') {
                            ++part;
                        }
                        ++part;
                    }
                    if (inDashFolder) {
                        continue;
                    }
                }
                const CFoundFileValue value{record->GetSize(),
                                            DosDateTimeToFileTime(record->GetDate(), record->GetTime())};
                // Bare names drop the whole folder part, not only the searched folder.
                const bool added = sink->AddIfNew(bare ? name + folderPart : name, value);
                // listed records whether this archive supplied the name: when AddIfNew reports
                // nothing added, the entry stays unlisted unless an earlier extension pass here
                // reported it.
                record->listed = added || reportedHere[number];
                if (added) {
                    reportedHere[number] = true;
                }
                continue;
            }
            // Folders: the components of the entry's folder part below the searched folder.
            for (const char* part = below; part < name + folderPart;) {
                const char* end = part;
                while (end < name + folderPart && *end != '/' && *end != '\\') {
                    ++end;
                }
                // Each component that starts with the spec's name prefix goes to AddIfNew, as the
                // bare component or as the path up to it.
                const std::string component(part, static_cast<size_t>(end - part));
                if (!component.empty() && component.size() >= prefixLength &&
                    EqualNamesN(component.c_str(), prefix, prefixLength)) {
                    const std::string path(name, static_cast<size_t>(end - name));
                    sink->AddIfNew(bare ? component.c_str() : path.c_str(), CFoundFileValue{});
                }
                // kSearchFolderOnly reports only the first level below the searched folder;
                // skipping dash folders stops at the first such component.
                if (mode == kSearchFolderOnly || (mode == kSearchSkipDashFolders && component[0] == '-')) {
                    break;
                }
                part = end + 1;
            }
        }
    }
}
