// File streams: name lookup, memory and compressed images, text and typed helpers.
#include "engine/core/FileStream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileUtilities.h"
#include "engine/core/LittleEndian.h"
#include "engine/core/SmallBlockPool.h"
#include "engine/core/String.h"
#include "engine/core/TextHelpers.h"
#include "engine/core/ZipAppendFileBuf.h"

namespace {

// Chunk sizes bound the temporary buffers of MoveBytes, ContentEquals and CopyTo.
constexpr uint32_t kMoveChunk = 65536;
constexpr uint32_t kCompareChunk = 65536;
constexpr uint32_t kCopyChunk = 0x80000;
constexpr size_t kMaxDataFolder = 255;
// Longest "archive;entry" name OpenFileBuf accepts for a zip append.
constexpr size_t kMaxAppendName = 255;
// Deflate cannot expand data by more than this factor, so a larger raw size marks a damaged block.
constexpr uint64_t kMaxInflateRatio = 1032;

// Names are relative to the current directory until SetDataFolder is called.
char g_dataFolder[kMaxDataFolder + 1] = ".";

// Reads n little-endian bytes; false (value untouched) when fewer are there.
bool ReadLittleEndian(CFileStream& stream, uint64_t* value, int n) {
    uint8_t bytes[8];
    if (stream.Read(bytes, static_cast<uint32_t>(n)) != static_cast<uint32_t>(n)) {
        return false;
    }
    *value = le::Get(bytes, n);
    return true;
}

// The count of a length-prefixed string when the stream still holds that many bytes.
bool ReadStringCount(CFileStream& stream, int32_t* count) {
    uint64_t raw = 0;
    if (!ReadLittleEndian(stream, &raw, 4)) {
        return false;
    }
    *count = static_cast<int32_t>(static_cast<uint32_t>(raw));
    // The remaining byte count caps the string length, so a damaged or negative count is refused
    // before anything is allocated.
    const int64_t left = int64_t{stream.GetSize()} - stream.Tell();
    return *count >= 0 && *count <= left;
}

}  // namespace

// ---- Names and lookup --------------------------------------------------------------------------

bool IsLiteralFileName(const char* name) {
    // A leading "/" or "\" or a drive colon marks a literal path, but at least two characters are
    // needed, so "/" alone is not literal.
    return name != nullptr && name[0] != 0 && name[1] != 0 && (name[0] == '\\' || name[0] == '/' || name[1] == ':');
}

std::string JoinFilePath(const char* folder, const char* name) {
    CString path;
    JoinPath(&path, folder, name);
    return path.GetText();
}

const char* GetDataFolder() { return g_dataFolder; }

void SetDataFolder(const char* folder) {
    const char* text = folder != nullptr ? folder : "";
    // A null folder clears the setting, and a longer one is cut to kMaxDataFolder characters.
    const size_t n = strnlen(text, kMaxDataFolder);
    std::memcpy(g_dataFolder, text, n);
    g_dataFolder[n] = 0;
}

std::unique_ptr<CFileBuf> OpenFileBuf(const char* name, uint32_t flags) {
    if (name == nullptr || *name == 0) {
        return nullptr;
    }
    if (IsLiteralFileName(name)) {
        flags |= kOpenLiteral;
    }
    // Literal names never reach the archives.
    const bool archives = AreArchivesMounted() && (flags & kOpenLiteral) == 0;
    const bool disk = (flags & kOpenArchivesOnly) == 0;
    auto openDisk = [&]() -> std::unique_ptr<CFileBuf> {
        auto file = std::make_unique<CFileBuf>();
        if (file->Open(name, flags)) {
            return file;
        }
        return nullptr;
    };

    if ((flags & kOpenWrite) != 0) {
        if ((flags & kOpenCreate) != 0) {
            // "pack.zip;a.txt" opens an appender for entry "a.txt" in "pack.zip".
            if (const char* split = std::strchr(name, ';')) {
                if (std::strlen(name) > kMaxAppendName) {
                    return nullptr;
                }
                const std::string archive(name, static_cast<size_t>(split - name));
                return OpenZipAppender(archive.c_str(), split + 1);
            }
            // Only creating writes may go to an archive entry first; other writes open the disk
            // file.
            if (archives) {
                if (auto entry = CArchiveManager::Get()->OpenFile(name, flags)) {
                    return entry;
                }
            }
        }
        return disk ? openDisk() : nullptr;
    }
    if ((flags & kOpenRead) != 0) {
        if (archives) {
            // Reads try, in order: entries the archives list, the disk file, then any archive
            // entry without the listed-only restriction.
            if (auto entry = CArchiveManager::Get()->OpenFile(name, flags | kOpenListedOnly)) {
                return entry;
            }
        }
        if (disk) {
            if (auto file = openDisk()) {
                return file;
            }
        }
        return archives ? CArchiveManager::Get()->OpenFile(name, flags) : nullptr;
    }
    // Without read or write flags, nothing is opened.
    return nullptr;
}

std::unique_ptr<CMemoryFileBuf> LoadFileToMemory(const char* name, uint32_t flags) {
    CFileStream stream;
    if (!stream.Open(name, flags | kOpenRead)) {
        return nullptr;
    }
    const int32_t size = stream.GetSize();
    stream.Seek(0);
    // At least one byte is allocated, so an empty file still yields a block.
    auto* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max(size, 1))));
    if (bytes == nullptr) {
        return nullptr;
    }
    // The memory buffer gets the count actually read, which can be less than the size.
    const uint32_t got = size > 0 ? stream.Read(bytes, static_cast<uint32_t>(size)) : 0;
    return std::make_unique<CMemoryFileBuf>(bytes, got);
}

bool CopyDataFile(const char* source, uint32_t sourceFlags, const char* target, uint32_t targetFlags,
                  CopyProgressRoutine progress) {
    CFileStream from;
    CFileStream to;
    // When the source fails, the target is never opened or created.
    if (!from.Open(source, sourceFlags | kOpenRead) || !to.Open(target, targetFlags | kOpenCreate | kOpenWrite)) {
        return false;
    }
    return from.CopyTo(to, progress);
}

// ---- Compressed block --------------------------------------------------------------------------

bool WriteCompressedBlock(CFileStream& stream, const void* data, uint32_t n, int level) {
    // Gives compress2 a valid pointer when data is null and n is 0.
    static const uint8_t kNothing = 0;
    std::vector<uint8_t> packed;
    uLongf packedSize = 0;
    int result = Z_STREAM_ERROR;
    if (n <= INT32_MAX && (data != nullptr || n == 0)) {
        // Room for incompressible data, whichever of the classic estimate and zlib's bound is larger.
        const uint64_t bound = std::max<uint64_t>(uint64_t{n} * 101 / 100 + 12, compressBound(n));
        packed.resize(static_cast<size_t>(bound));
        packedSize = static_cast<uLongf>(bound);
        result = compress2(packed.data(), &packedSize, data != nullptr ? static_cast<const Bytef*>(data) : &kNothing, n,
                           level);
    }
    // zlib errors are negative. A failed or oversized result is recorded as compressed size 0.
    const uint32_t compressed =
        (result >= 0 && result <= 2 && packedSize <= INT32_MAX) ? static_cast<uint32_t>(packedSize) : 0;
    // Header: marker byte 1, then compressed size and raw size, each 4 bytes little-endian.
    uint8_t header[9];
    header[0] = 1;
    le::Put(header + 1, compressed, 4);
    le::Put(header + 5, n, 4);
    // The header is written even on failure, with compressed size 0, and the call then returns
    // false.
    const bool written = stream.Write(header, sizeof header) == sizeof header &&
                         (compressed == 0 || stream.Write(packed.data(), compressed) == compressed);
    return compressed != 0 && written;
}

uint8_t* ReadCompressedBlock(CFileStream& stream, uint32_t* rawSize) {
    uint8_t header[9];
    // The marker is checked before the sizes, so most non-block files are rejected after one byte.
    if (stream.Read(header, 1) != 1 || header[0] != 1 || stream.Read(header + 1, 8) != 8) {
        return nullptr;
    }
    // Sizes are read as signed, so values with the high bit set turn negative and are refused.
    const auto compressed = static_cast<int32_t>(static_cast<uint32_t>(le::Get(header + 1, 4)));
    const auto raw = static_cast<int32_t>(static_cast<uint32_t>(le::Get(header + 5, 4)));
    const int64_t left = int64_t{stream.GetSize()} - stream.Tell();
    // With 100 compressed bytes, a raw size up to 103200 is accepted; larger ones, or more
    // compressed bytes than remain, are refused.
    if (compressed <= 0 || raw < 0 || compressed > left ||
        static_cast<uint64_t>(raw) > static_cast<uint64_t>(compressed) * kMaxInflateRatio) {
        return nullptr;
    }
    std::vector<uint8_t> packed(static_cast<size_t>(compressed));
    if (stream.Read(packed.data(), static_cast<uint32_t>(compressed)) != static_cast<uint32_t>(compressed)) {
        return nullptr;
    }
    auto* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max(raw, 1))));
    if (bytes == nullptr) {
        return nullptr;
    }
    uLongf inflated = static_cast<uLongf>(raw);
    // The inflated size must match the header exactly.
    if (uncompress(bytes, &inflated, packed.data(), static_cast<uLong>(compressed)) != Z_OK ||
        inflated != static_cast<uLongf>(raw)) {
        std::free(bytes);
        return nullptr;
    }
    if (rawSize != nullptr) {
        *rawSize = static_cast<uint32_t>(raw);
    }
    // The block comes from malloc, and the caller owns it.
    return bytes;
}

// ---- Stream ------------------------------------------------------------------------------------

CFileStream::CFileStream() = default;

// Close runs here, so a pending compressed write is flushed when the stream goes away.
CFileStream::~CFileStream() { CFileStream::Close(); }

void* CFileStream::operator new(size_t n) {
    // Streams come from the small-block pool, and a failed pool allocation throws as a normal new
    // would.
    void* block = PoolAlloc(static_cast<uint32_t>(n));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void CFileStream::operator delete(void* block, size_t n) {
    if (block != nullptr) {
        PoolFree(block, static_cast<uint32_t>(n));
    }
}

void CFileStream::ReleaseBuffer() {
    if (buffer != nullptr) {
        buffer->Close();
        buffer.reset();
    }
}

void CFileStream::Close() {
    if (buffer == nullptr) {
        return;
    }
    // Compressed writes are only collected in memory until this point.
    if ((openFlags & kOpenCompressed) != 0 && (openFlags & kOpenWrite) != 0) {
        // The collected writes become one compressed block under the target name; when the target
        // cannot be opened they are dropped.
        auto* image = dynamic_cast<CMemoryFileBuf*>(buffer.get());
        CFileStream target;
        // The target is opened without the compressed and whole-file flags, so its Open writes
        // plainly and does not collect again.
        if (image != nullptr && target.Open(targetName, openFlags & ~(kOpenCompressed | kOpenWholeFile))) {
            WriteCompressedBlock(target, image->GetData(), static_cast<uint32_t>(image->GetSize()), 6);
            target.Close();
        }
    }
    ReleaseBuffer();
}

bool CFileStream::Open(const char* name, uint32_t flags) {
    if (name == nullptr || *name == 0) {
        return false;
    }
    // Closing first flushes any pending compressed write of the previous name.
    Close();
    readInPlace = false;

    // A buffer registered under this name takes precedence over disk and archives.
    if (auto named = CFileBuf::TakeNamed(name)) {
        buffer = std::move(named);
        openFlags = flags;
        return true;
    }
    if ((flags & kOpenCompressed) != 0 && (flags & kOpenWrite) != 0) {
        // Nothing is opened yet; Close writes the block under this name.
        targetName = name;
        buffer = std::make_unique<CMemoryFileBuf>();
        openFlags = flags;
        return true;
    }
    if ((flags & kOpenCompressed) != 0 && (flags & kOpenRead) != 0) {
        // A whole-file read stays one: a file that is no block is then read from memory, line by line
        // as the block's text would be.
        if (!Open(name, flags & ~kOpenCompressed)) {
            return false;
        }
        uint32_t rawSize = 0;
        uint8_t* raw = ReadCompressedBlock(*this, &rawSize);
        if (raw == nullptr) {
            // ReadCompressedBlock may have consumed up to 9 bytes, so reading restarts at 0.
            Seek(0);  // not an intact block: the file is read as it is
            return true;
        }
        // The plain file is closed and replaced by the inflated image.
        ReleaseBuffer();
        buffer = std::make_unique<CMemoryFileBuf>(raw, rawSize);
        openFlags = flags;
        return true;
    }
    if ((flags & kOpenWholeFile) != 0) {
        buffer = LoadFileToMemory(name, flags & ~kOpenWholeFile);
        openFlags = flags;
        return buffer != nullptr;
    }
    if (IsLiteralFileName(name)) {
        flags |= kOpenLiteral;
    }
    buffer = OpenFileBuf(name, flags);
    openFlags = flags;
    return buffer != nullptr;
}

bool CFileStream::Attach(std::unique_ptr<CFileBuf> newBuffer, uint32_t flags) {
    if (newBuffer == nullptr) {
        return false;
    }
    // When the new buffer is already the current one, the buffer is neither closed nor replaced.
    if (newBuffer == buffer) {
        (void)newBuffer.release();  // already ours: one owner, never two
    } else {
        Close();
        buffer = std::move(newBuffer);
    }
    readInPlace = false;
    openFlags = flags;
    return true;
}

uint32_t CFileStream::Read(void* data, uint32_t n) { return buffer != nullptr ? buffer->Read(data, n) : 0; }

uint32_t CFileStream::Write(const void* data, uint32_t n) { return buffer != nullptr ? buffer->Write(data, n) : 0; }

void CFileStream::WriteByte(uint8_t value) { Write(&value, 1); }

bool CFileStream::Seek(int32_t position) { return buffer != nullptr && buffer->Seek(position); }

bool CFileStream::SeekRelative(int32_t offset) { return buffer != nullptr && buffer->SeekRelative(offset); }

// Tell gives -1 and GetSize gives 0 when nothing is open.
int32_t CFileStream::Tell() { return buffer != nullptr ? buffer->Tell() : -1; }

int32_t CFileStream::GetSize() { return buffer != nullptr ? buffer->GetSize() : 0; }

int64_t CFileStream::QuerySize() {
    if (buffer == nullptr) {
        // QuerySize alone reports the closed state through errno.
        errno = EBADF;
        return -1;
    }
    return buffer->QuerySize();
}

void CFileStream::SetSize(int32_t n) {
    if (buffer != nullptr) {
        buffer->SetSize(n);
    }
}

uint8_t* CFileStream::Skip(uint32_t n) { return buffer != nullptr ? buffer->Skip(n) : nullptr; }

// DetachMemory of the buffer decides what is handed over.
uint8_t* CFileStream::GetMemory() { return buffer != nullptr ? buffer->DetachMemory() : nullptr; }

// ---- Typed helpers -----------------------------------------------------------------------------

CFileStream& CFileStream::WriteInt32(int32_t value) {
    uint8_t bytes[4];
    // Values are stored little-endian whatever the host order.
    le::Put(bytes, static_cast<uint32_t>(value), 4);
    Write(bytes, 4);
    return *this;
}

CFileStream& CFileStream::WriteInt8(int value) {
    WriteByte(static_cast<uint8_t>(value));
    return *this;
}

CFileStream& CFileStream::WriteInt64(int64_t value) {
    uint8_t bytes[8];
    le::Put(bytes, static_cast<uint64_t>(value), 8);
    Write(bytes, 8);
    return *this;
}

CFileStream& CFileStream::WriteDouble(double value) {
    int64_t bits = 0;
    // The double's bit pattern is written unchanged.
    std::memcpy(&bits, &value, sizeof bits);
    return WriteInt64(bits);
}

CFileStream& CFileStream::ReadInt32(int32_t& value) {
    uint64_t raw = 0;
    // After a short read the target keeps its old value, so chained reads go on without failing.
    if (ReadLittleEndian(*this, &raw, 4)) {
        value = static_cast<int32_t>(static_cast<uint32_t>(raw));
    }
    return *this;
}

CFileStream& CFileStream::ReadInt32(uint32_t& value) {
    uint64_t raw = 0;
    if (ReadLittleEndian(*this, &raw, 4)) {
        value = static_cast<uint32_t>(raw);
    }
    return *this;
}

CFileStream& CFileStream::ReadInt8(uint8_t& value) {
    uint8_t byte = 0;
    if (Read(&byte, 1) == 1) {
        value = byte;
    }
    return *this;
}

CFileStream& CFileStream::ReadInt8(int8_t& value) {
    uint8_t byte = 0;
    if (Read(&byte, 1) == 1) {
        value = static_cast<int8_t>(byte);
    }
    return *this;
}

CFileStream& CFileStream::ReadInt64(int64_t& value) {
    uint64_t raw = 0;
    if (ReadLittleEndian(*this, &raw, 8)) {
        value = static_cast<int64_t>(raw);
    }
    return *this;
}

CFileStream& CFileStream::ReadDouble(double& value) {
    uint64_t raw = 0;
    if (ReadLittleEndian(*this, &raw, 8)) {
        std::memcpy(&value, &raw, sizeof value);
    }
    return *this;
}

// ---- Length-prefixed strings -------------------------------------------------------------------

void CFileStream::WriteString(const char* text) {
    const size_t n = text != nullptr ? std::strlen(text) : 0;
    // The 4-byte count comes first. An empty or null text writes only the count 0.
    WriteInt32(static_cast<int32_t>(n));
    if (n > 0) {
        Write(text, static_cast<uint32_t>(n));
    }
}

void CFileStream::ReadString(char* target, uint32_t size) {
    errno = 0;
    int32_t count = 0;
    // The count must leave room for the terminator: with size 16, strings up to 15 bytes are read.
    // Otherwise errno is ERANGE, target is untouched, and the count's 4 bytes are already
    // consumed.
    if (target == nullptr || !ReadStringCount(*this, &count) || static_cast<uint32_t>(count) >= size) {
        errno = ERANGE;
        return;
    }
    const uint32_t got = Read(target, static_cast<uint32_t>(count));
    // Terminated after the bytes actually read.
    target[got] = 0;
}

bool CFileStream::ReadString(CString* text) {
    errno = 0;
    int32_t count = 0;
    if (text == nullptr || !ReadStringCount(*this, &count)) {
        errno = ERANGE;
        return false;
    }
    // One byte more than the count, for the terminator.
    std::vector<char> bytes(static_cast<size_t>(count) + 1);
    const uint32_t got = Read(bytes.data(), static_cast<uint32_t>(count));
    text->SetText(bytes.data(), got);
    return true;
}

bool CFileStream::ReadAllocString(char** text) {
    if (buffer == nullptr || text == nullptr) {
        return false;
    }
    // Any previous string in *text is freed first.
    std::free(*text);
    *text = nullptr;
    errno = 0;
    int32_t count = 0;
    const bool sound = ReadStringCount(*this, &count);
    // A bad count still leaves an empty allocated string but returns false.
    if (!sound) {
        errno = ERANGE;
        count = 0;
    }
    *text = static_cast<char*>(std::malloc(static_cast<size_t>(count) + 1));
    if (*text == nullptr) {
        return false;
    }
    const uint32_t got = count > 0 ? Read(*text, static_cast<uint32_t>(count)) : 0;
    (*text)[got] = 0;
    return sound;
}

// ---- Text writer and line readers --------------------------------------------------------------

void CFileStream::WriteText(const char* text) {
    if (text != nullptr && *text != 0) {
        Write(text, static_cast<uint32_t>(std::strlen(text)));
    }
}

void CFileStream::WriteLine(const char* text) {
    WriteText(text);
    // Lines end in CR LF, and the tabs of the current level follow at once so the next line starts
    // indented.
    Write("\r\n", 2);
    for (uint32_t i = 0; i < indentLevel; ++i) {
        WriteByte('\t');
    }
}

void CFileStream::Indent() {
    // The tab indents the line already begun, which WriteLine has set to the old level.
    ++indentLevel;
    WriteByte('\t');
}

void CFileStream::Unindent() {
    if (indentLevel == 0) {
        return;
    }
    --indentLevel;
    // Steps back one byte, so the next write covers the last tab written by WriteLine or Indent.
    SeekRelative(-1);
}

bool CFileStream::ReadLine(char* target, uint32_t size) { return buffer != nullptr && buffer->ReadLine(target, size); }

bool CFileStream::ReadNonBlankLine(char* target, uint32_t size) {
    while (ReadLine(target, size)) {
        // Skips blank lines until a non-blank one or the end.
        if (!IsBlankText(target)) {
            return true;
        }
    }
    return false;
}

bool CFileStream::ReadNonBlankLine(CString* line) {
    if (buffer == nullptr || line == nullptr) {
        return false;
    }
    std::string text;
    char c = 0;
    for (;;) {
        const bool more = buffer->Read(&c, 1) == 1;
        // With CR LF, the empty text between the two ends is skipped like any blank line.
        if (!more || c == '\r' || c == '\n') {
            // A run of line ends only separates blank lines, which are skipped anyway.
            if (!text.empty() && !IsBlankText(text.c_str())) {
                line->SetText(text.data(), static_cast<uint32_t>(text.size()));
                return true;
            }
            text.clear();
            if (!more) {
                // A last line without a line end is still returned before this point.
                return false;
            }
            continue;
        }
        text += c;
    }
}

// ---- Moves, copies and comparisons -------------------------------------------------------------

bool CFileStream::MoveBytes(int32_t to, int32_t from, int32_t count) {
    if (to == from || count == 0) {
        return true;
    }
    // Only moves toward the start are allowed. Each chunk is read before being written and the
    // target stays behind the source, so overlap cannot corrupt unread bytes.
    if (to > from || to < 0 || count < 0 || buffer == nullptr) {
        return false;
    }
    std::vector<uint8_t> chunk(std::min<uint32_t>(static_cast<uint32_t>(count), kMoveChunk));
    while (count > 0) {
        // Moving 150000 bytes takes chunks of 65536, 65536 and 18928.
        const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(count), kMoveChunk);
        if (!Seek(from) || Read(chunk.data(), n) != n || !Seek(to) || Write(chunk.data(), n) != n) {
            return false;
        }
        from += static_cast<int32_t>(n);
        to += static_cast<int32_t>(n);
        count -= static_cast<int32_t>(n);
    }
    return true;
}

bool CFileStream::CopyTo(CFileStream& other, CopyProgressRoutine progress) {
    if (buffer == nullptr || other.buffer == nullptr) {
        return false;
    }
    const int32_t size = GetSize();
    Seek(0);
    // The target is written from its start and is not truncated.
    other.Seek(0);
    if (progress != nullptr) {
        // For 1 MiB in 512 KiB chunks, progress reports 0, 0, 0.5 and then 1. The final 1 is
        // reported even after a failure.
        progress(0.0f);
    }
    bool complete = true;
    if (size > 0) {
        std::vector<uint8_t> chunk(std::min<uint32_t>(static_cast<uint32_t>(size), kCopyChunk));
        for (int32_t done = 0; done < size;) {
            if (progress != nullptr) {
                progress(static_cast<float>(done) / static_cast<float>(size));
            }
            const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(size - done), kCopyChunk);
            const uint32_t got = Read(chunk.data(), n);
            if (got != n || other.Write(chunk.data(), got) != got) {
                complete = false;
                break;
            }
            done += static_cast<int32_t>(n);
        }
    }
    if (progress != nullptr) {
        progress(1.0f);
    }
    return complete;
}

bool CFileStream::ContentEquals(CFileStream& other) {
    if (buffer == nullptr || other.buffer == nullptr) {
        return false;
    }
    const int32_t size = GetSize();
    if (size != other.GetSize()) {
        return false;
    }
    Seek(0);
    other.Seek(0);
    // Two empty streams are equal.
    if (size <= 0) {
        return true;
    }
    const uint32_t chunkSize = std::min<uint32_t>(static_cast<uint32_t>(size), kCompareChunk);
    std::vector<uint8_t> mine(chunkSize);
    std::vector<uint8_t> theirs(chunkSize);
    for (int32_t left = size; left > 0;) {
        const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(left), chunkSize);
        if (Read(mine.data(), n) != n || other.Read(theirs.data(), n) != n ||
            std::memcmp(mine.data(), theirs.data(), n) != 0) {
            // The positions are left where the comparison stopped.
            return false;
        }
        left -= static_cast<int32_t>(n);
    }
    return true;
}
