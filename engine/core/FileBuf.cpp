// Disk-file and memory buffers, the shared line readers and the table of named buffers.
#include "engine/core/FileBuf.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Crc32.h"
#include "engine/core/FileStream.h"
#include "engine/core/SmallBlockPool.h"
#include "engine/core/String.h"
#include "engine/core/TextHelpers.h"

namespace {

// ComputeCrc32 reads at most this many bytes per call; a smaller file gets a chunk of exactly its
// size, so a 1000-byte file uses a 1000-byte vector.
constexpr uint32_t kCrcChunk = 65536;
// Must equal the length of kNamePrefix: ParseNameId compares only this many characters and expects
// the digits right after them.
constexpr size_t kNamePrefixLength = 12;  // "~CFileBuf 0x"
// Two hexadecimal digits for each of the four bytes of the 32-bit id.
constexpr size_t kNameDigits = 8;

// Positions past the int32 range are reported as INT32_MAX instead of wrapping to a negative
// value; negative inputs pass through unchanged.
int32_t ClampPosition(int64_t value) { return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value); }

// Named buffers are found by id, so that a name never turns into a pointer unchecked. Sound code may
// make and drop names off the main thread, hence the lock.
struct NamedBuffers {
    // Guards both entries and nextId.
    std::mutex lock;
    // Pairs of id and buffer in insertion order. MakeName reuses a buffer's existing id, so a
    // buffer appears at most once.
    std::vector<std::pair<uint32_t, CFileBuf*>> entries;
    // Grows with every id handed out; after it wraps, MakeName skips 0 and any id still in use.
    uint32_t nextId = 1;
};

// The table is built on first use, so it exists no matter which file's static buffers are
// constructed or destroyed first.
NamedBuffers& Names() {
    static auto* names = new NamedBuffers;  // outlives every static buffer's destructor
    return *names;
}

// The id of an in-process name; 0 for other names. The digits are the id's bytes in memory order
// (least significant first), two per byte.
uint32_t ParseNameId(const char* name) {
    // strnlen stops after 8 characters, so a long name is not scanned to its end; the "/" and the
    // file name after the digits are never looked at.
    if (name == nullptr || std::strncmp(name, CFileBuf::kNamePrefix, kNamePrefixLength) != 0 ||
        strnlen(name + kNamePrefixLength, kNameDigits) < kNameDigits) {
        return 0;
    }
    uint32_t id = 0;
    for (size_t byte = 0; byte < 4; ++byte) {
        const int high = HexDigitValue(name[kNamePrefixLength + byte * 2]);
        const int low = HexDigitValue(name[kNamePrefixLength + byte * 2 + 1]);
        // Any non-hexadecimal character rejects the whole name as id 0.
        if (high < 0 || low < 0) {
            return 0;
        }
        // Byte 0 lands in the lowest bits, so the digits "2A000000" give id 0x2A.
        id |= static_cast<uint32_t>(high * 16 + low) << (8 * byte);
    }
    return id;
}

// A linear search under the lock. With take set, the entry is erased, so every later lookup of the
// same id finds nothing. Id 0 is never listed and returns at once.
CFileBuf* FindNamed(uint32_t id, bool take) {
    if (id == 0) {
        return nullptr;
    }
    NamedBuffers& names = Names();
    std::lock_guard<std::mutex> guard(names.lock);
    for (auto it = names.entries.begin(); it != names.entries.end(); ++it) {
        if (it->first == id) {
            CFileBuf* buffer = it->second;
            if (take) {
                names.entries.erase(it);
            }
            return buffer;
        }
    }
    return nullptr;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// ---- Disk file ---------------------------------------------------------------------------------

CFileBuf::~CFileBuf() {
    // Removes any entry that still points at this object, so a later name lookup cannot return a
    // destroyed buffer. Unnamed buffers skip the lock.
    if (named) {
        NamedBuffers& names = Names();
        std::lock_guard<std::mutex> guard(names.lock);
        std::erase_if(names.entries, [this](const auto& entry) { return entry.second == this; });
    }
}

// The pool reports failure with null; throwing keeps the contract of new, so no constructor runs
// on a null block.
void* CFileBuf::operator new(size_t n) {
    void* block = PoolAlloc(static_cast<uint32_t>(n));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

// Because the destructor is virtual, deleting through a base pointer passes the dynamic type's
// size, so the pool gets back the size it handed out.
void CFileBuf::operator delete(void* block, size_t n) {
    if (block != nullptr) {
        PoolFree(block, static_cast<uint32_t>(n));
    }
}

bool CFileBuf::Open(const char* name, uint32_t flags) {
    // Any open file is closed first, so a failed Open leaves the buffer without a file.
    file.Close();
    if (name == nullptr || *name == 0) {
        return false;
    }
    const bool literal = (flags & kOpenLiteral) != 0 || IsLiteralFileName(name);
    // Only Create together with Write creates a file; either flag alone falls through to opening
    // an existing file.
    if ((flags & (kOpenCreate | kOpenWrite)) == (kOpenCreate | kOpenWrite)) {
        const std::string path = literal ? std::string(name) : JoinFilePath(GetDataFolder(), name);
        if (file.Open(path, platform::File::Mode::Create)) {
            return true;
        }
        // Folders are made only for a path that does not exist: an existing file that refuses to be
        // created over stays refused.
        if ((flags & kOpenCreateFolders) == 0 || platform::PathExists(path)) {
            return false;
        }
        // The last separator of either kind. A path without a folder part, or with only the root,
        // as in "/x" (cut 0), has no folder to make.
        const size_t cut = path.find_last_of("/\\");
        if (cut == std::string::npos || cut == 0) {
            return false;
        }
        // The result is not checked; the second Open decides success.
        platform::CreateFolders(path.substr(0, cut));
        return file.Open(path, platform::File::Mode::Create);
    }
    const platform::File::Mode mode =
        (flags & kOpenWrite) != 0 ? platform::File::Mode::Update : platform::File::Mode::Read;
    const platform::File::Lookup lookup =
        (flags & kOpenExactPath) != 0 ? platform::File::Lookup::ExactPath : platform::File::Lookup::AnyCase;
    const bool opened =
        (!literal && file.Open(JoinFilePath(GetDataFolder(), name), mode, lookup)) || file.Open(name, mode, lookup);
    // When unbuffered access is asked for and cannot be set, the call returns false even though a
    // file was opened.
    return opened && ((flags & kOpenUnbuffered) == 0 || file.SetUnbuffered());
}

uint32_t CFileBuf::Write(const void* data, uint32_t n) {
    return data == nullptr ? 0 : static_cast<uint32_t>(file.Write(data, n));
}

uint32_t CFileBuf::Read(void* data, uint32_t n) {
    return data == nullptr ? 0 : static_cast<uint32_t>(file.Read(data, n));
}

bool CFileBuf::SeekRelative(int32_t offset) { return file.Seek(offset, platform::File::Origin::Current); }

bool CFileBuf::Seek(int32_t position) { return file.Seek(position, platform::File::Origin::Start); }

// Without an open file, Tell gives -1, never a clamped value.
int32_t CFileBuf::Tell() { return file.IsOpen() ? ClampPosition(file.Tell()) : -1; }

int32_t CFileBuf::GetSize() {
    const int64_t size = QuerySize();
    // QuerySize's -1 becomes 0, and sizes above INT32_MAX are clamped.
    return size < 0 ? 0 : ClampPosition(size);
}

int64_t CFileBuf::QuerySize() {
    if (!file.IsOpen()) {
        // Sets errno as a system call does on a bad descriptor, so callers can tell this case from
        // a failed size query.
        errno = EBADF;
        return -1;
    }
    return file.Size();
}

void CFileBuf::SetSize(int32_t n) {
    // A negative size is ignored.
    if (n >= 0) {
        file.Truncate(n);
    }
}

void CFileBuf::Close() { file.Close(); }

// The base reader is the file reader; derived kinds that override ReadLine can still reach it
// through the protected ReadFileLine.
bool CFileBuf::ReadLine(char* buffer, uint32_t size) { return ReadFileLine(buffer, size); }

// Reads up to size - 1 bytes in one call, looks for a line end in them, and then seeks back to
// just past that line end. It therefore needs only Read, Seek and Tell.
bool CFileBuf::ReadFileLine(char* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) {
        return false;
    }
    const int32_t start = Tell();
    // Without a known position, the read could not be undone or repositioned.
    if (start < 0) {
        return false;
    }
    const uint32_t got = Read(buffer, size - 1);
    buffer[got] = 0;
    uint32_t end = 0;
    while (end < got && buffer[end] != 0 && !IsLineEnd(buffer[end])) {
        ++end;
    }
    // No line end among the bytes read: the line is too long, the last line has no line end, or a
    // zero byte comes first. With size 8, seven bytes are read, so "abcdefg\n" fails and the
    // position returns to start.
    if (end >= got || !IsLineEnd(buffer[end])) {
        Seek(start);
        return false;
    }
    // buffer[got] is the terminator, so looking one and two bytes past a line end stays inside.
    const char c = buffer[end];
    buffer[end] = 0;
    const char a = buffer[end + 1];
    // One line-end byte counts as 1; a mixed pair ("\r\n" or "\n\r") counts as 2; "\r\r\n" counts
    // as 3. A doubled "\n\n" or "\r\r" counts as 1, so the second byte ends an empty line. For
    // "ab\r\nc", end is 2 and the seek lands on 'c'.
    int32_t lineEnd = 1;
    if (IsLineEnd(a)) {
        if (c == '\r' && buffer[end + 2] == '\n') {
            lineEnd = 3;
        } else if (a != c) {
            lineEnd = 2;
        }
    }
    Seek(start + static_cast<int32_t>(end) + lineEnd);
    return true;
}

uint32_t CFileBuf::ComputeCrc32() {
    const int32_t size = GetSize();
    // The size is taken first and the hash always starts at offset 0, whatever the position was
    // before.
    Seek(0);
    uint32_t crc = kCrc32Start;
    if (size > 0) {
        // Reads until Read returns 0 rather than counting to size, so bytes beyond a clamped size
        // are still hashed. An empty file hashes no bytes.
        std::vector<uint8_t> chunk(std::min<uint32_t>(static_cast<uint32_t>(size), kCrcChunk));
        for (;;) {
            const uint32_t got = Read(chunk.data(), static_cast<uint32_t>(chunk.size()));
            if (got == 0) {
                break;
            }
            crc = Crc32Update(crc, chunk.data(), got);
        }
    }
    return Crc32Finish(crc);
}

// ---- In-process names --------------------------------------------------------------------------

void CFileBuf::MakeName(CFileBuf* buffer, CString* name, const char* fileName) {
    // Without a target string there is nothing to return, and no id is assigned.
    if (name == nullptr) {
        return;
    }
    uint32_t id = 0;
    // A null buffer gets id 0, written as "00000000"; ParseNameId turns that into 0, which
    // FindNamed never matches.
    if (buffer != nullptr) {
        NamedBuffers& names = Names();
        std::lock_guard<std::mutex> guard(names.lock);
        for (const auto& entry : names.entries) {
            if (entry.second == buffer) {
                id = entry.first;
            }
        }
        // Draws ids from nextId, skipping 0 after a wrap and any id still listed.
        while (id == 0) {
            const uint32_t candidate = names.nextId++;
            const bool used = std::any_of(names.entries.begin(), names.entries.end(),
                                          [candidate](const auto& entry) { return entry.first == candidate; });
            if (candidate != 0 && !used) {
                id = candidate;
                names.entries.emplace_back(id, buffer);
                // Marks the buffer so its destructor takes the entry out of the table.
                buffer->named = true;
            }
        }
    }
    char digits[kNameDigits + 1];
    for (int byte = 0; byte < 4; ++byte) {
        // Each call writes two digits and a terminator into three bytes; the last call terminates
        // the string. Id 0x2A gives "2A000000".
        std::snprintf(digits + byte * 2, 3, "%02X", (id >> (8 * byte)) & 0xFF);
    }
    name->Format("%s%s/%s", kNamePrefix, digits, fileName != nullptr ? fileName : "");
}

// The buffer stays listed and stays owned by whoever owns it now.
CFileBuf* CFileBuf::FromName(const char* name) { return FindNamed(ParseNameId(name), false); }

std::unique_ptr<CFileBuf> CFileBuf::TakeNamed(const char* name) {
    std::unique_ptr<CFileBuf> buffer(FindNamed(ParseNameId(name), true));
    if (buffer != nullptr) {
        // Ownership passes to the caller. Clearing the flag lets the destructor skip the table.
        buffer->named = false;
    }
    return buffer;
}

// Any name that finds nothing yields an empty pointer, so reset does nothing.
void CFileBuf::DeleteNamed(const char* name) { TakeNamed(name).reset(); }

// ---- Memory buffer -----------------------------------------------------------------------------

CMemoryFileBuf::CMemoryFileBuf(uint8_t* bytes, uint32_t n)
    : size(n), capacity(n), data(bytes), ownsData(bytes != nullptr) {
    // Null bytes give an empty buffer that owns nothing; n is ignored.
    if (data == nullptr) {
        size = capacity = 0;
    }
}

CMemoryFileBuf::~CMemoryFileBuf() {
    if (ownsData) {
        std::free(data);
    }
}

bool CMemoryFileBuf::Reserve(uint32_t n) {
    if (capacity >= n) {
        return true;
    }
    // Computed in 64 bits so the growth cannot overflow. Capacity 10 asked for 11 grows to max(11,
    // 15, 14) = 15; capacity 0 asked for 1 grows to 4.
    const uint64_t grown = std::max<uint64_t>({n, uint64_t{capacity} + capacity / 2, uint64_t{capacity} + 4});
    const uint32_t newCapacity = static_cast<uint32_t>(std::min<uint64_t>(grown, UINT32_MAX));
    // An owned block grows in place where the allocator can (a large one is remapped, not copied).
    auto* bytes = static_cast<uint8_t*>(ownsData ? std::realloc(data, newCapacity) : std::malloc(newCapacity));
    // On failure the old block, size and capacity are kept; realloc does not free the block it
    // could not grow.
    if (bytes == nullptr) {
        return false;
    }
    // Borrowed bytes are copied into the new block and left for their owner to free; only the used
    // size is copied.
    if (!ownsData && size > 0) {
        std::memcpy(bytes, data, size);
    }
    data = bytes;
    capacity = newCapacity;
    ownsData = true;
    return true;
}

uint32_t CMemoryFileBuf::Write(const void* source, uint32_t n) {
    if (source == nullptr || n == 0) {
        return 0;
    }
    const uint64_t end = uint64_t{position} + n;
    // Keeps size and position within INT32_MAX, so the int32 casts in Tell and GetSize stay
    // non-negative. Position 0x7FFFFFF0 with n 0x20 writes nothing and returns 0.
    if (end > INT32_MAX) {
        return 0;
    }
    // A write inside the current content only overwrites bytes and leaves size unchanged.
    if (end > size) {
        if (!Reserve(static_cast<uint32_t>(end))) {
            return 0;
        }
        if (position > size) {
            // With size 4, position 10 and n 2, bytes 4 to 9 become zero and size becomes 12.
            std::memset(data + size, 0, position - size);  // a write past the end leaves no stale bytes
        }
        size = static_cast<uint32_t>(end);
    }
    std::memcpy(data + position, source, n);
    position = static_cast<uint32_t>(end);
    return n;
}

uint32_t CMemoryFileBuf::Read(void* target, uint32_t n) {
    // A seek may have put the position past the end, in which case nothing is read.
    if (target == nullptr || position >= size) {
        return 0;
    }
    const uint32_t count = std::min(n, size - position);
    std::memcpy(target, data + position, count);
    position += count;
    return count;
}

// Moving past the end is allowed; a later Write zero-fills the gap.
bool CMemoryFileBuf::SeekRelative(int32_t offset) {
    const int64_t target = int64_t{position} + offset;
    if (target < 0 || target > INT32_MAX) {
        return false;
    }
    position = static_cast<uint32_t>(target);
    return true;
}

bool CMemoryFileBuf::Seek(int32_t newPosition) {
    if (newPosition < 0) {
        return false;
    }
    position = static_cast<uint32_t>(newPosition);
    return true;
}

// Only owned bytes are freed; borrowed bytes stay with their owner.
void CMemoryFileBuf::Close() {
    if (ownsData) {
        std::free(data);
    }
    data = nullptr;
    position = size = capacity = 0;
    ownsData = false;
}

uint8_t* CMemoryFileBuf::Skip(uint32_t n) {
    // Checking position > size first keeps size - position from wrapping. When too few bytes
    // remain, the result is null and the position does not move. n 0 at the end returns a pointer
    // just past the content.
    if (data == nullptr || position > size || n > size - position) {
        return nullptr;
    }
    uint8_t* at = data + position;
    position += n;
    return at;
}

uint8_t* CMemoryFileBuf::DetachMemory() {
    uint8_t* bytes = data;
    // Owned bytes are handed over as they are. Borrowed bytes are copied, with at least one byte
    // allocated so that empty content still yields a block; if that allocation fails, the result
    // is null.
    if (!ownsData && bytes != nullptr) {
        // Never hand out bytes the buffer does not own: the caller frees what it gets.
        bytes = static_cast<uint8_t*>(std::malloc(std::max<uint32_t>(size, 1)));
        if (bytes != nullptr) {
            std::memcpy(bytes, data, size);
        }
    }
    // The buffer is empty afterwards either way, so it never frees what it handed out.
    data = nullptr;
    position = size = capacity = 0;
    ownsData = false;
    return bytes;
}

// Unlike the file reader, a last line without a line end is still returned. The line must have at
// most bufferSize - 2 characters: with bufferSize 8, 6 characters fit and 7 fail.
bool CMemoryFileBuf::ReadLine(char* buffer, uint32_t bufferSize) {
    if (buffer == nullptr || position >= size) {
        return false;
    }
    uint32_t end = position;
    while (end < size && !IsLineEnd(static_cast<char>(data[end]))) {
        ++end;
    }
    const uint32_t length = end - position;
    if (uint64_t{length} + 1 >= bufferSize) {
        return false;
    }
    std::memcpy(buffer, data + position, length);
    buffer[length] = 0;
    position = end;
    // An optional '\r' followed by an optional '\n' is one line end, so "\r\n" is consumed whole.
    // "\n\r" consumes only the '\n', and the '\r' then ends an empty line.
    if (position < size && data[position] == '\r') {
        ++position;
    }
    if (position < size && data[position] == '\n') {
        ++position;
    }
    return true;
}

bool CMemoryFileBuf::Equals(const CMemoryFileBuf& other) const {
    // Only content is compared, not position; two empty buffers without data are not equal.
    return data != nullptr && other.data != nullptr && size == other.size && std::memcmp(data, other.data, size) == 0;
}

void CMemoryFileBuf::CopyFrom(const CMemoryFileBuf& other) {
    // Copying onto itself would let Close free the source bytes first.
    if (&other == this) {
        return;
    }
    Close();
    if (other.size > 0) {
        // Write leaves the position at the end of the copied content, in a block this buffer owns.
        Write(other.data, other.size);
    }
}

void CMemoryFileBuf::TakeOver(uint8_t* bytes, uint32_t n) {
    // Close resets the position to 0; null bytes leave the buffer empty and n is ignored.
    Close();
    if (bytes != nullptr) {
        data = bytes;
        size = capacity = n;
        ownsData = true;
    }
}
