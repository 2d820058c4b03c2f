// CFileStream: the one handle through which the engine reads and writes files, with name lookup
// (data folder, archives, literal paths), memory images, compressed images, a text writer, line
// readers, length-prefixed strings and typed little-endian helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/FileBuf.h"
#include "engine/core/LogSection.h"
#include "engine/core/String.h"

// Open flags; they combine.
constexpr uint32_t kOpenCreate = 0x1;
constexpr uint32_t kOpenWrite = 0x2;
constexpr uint32_t kOpenRead = 0x4;
constexpr uint32_t kOpenOwnHandle = 0x10;       // an archive entry reads through a file handle of its own
constexpr uint32_t kOpenLiteral = 0x20;         // the name is used unchanged: no data folder, no archives
constexpr uint32_t kOpenArchivesOnly = 0x40;    // never look on the disk
constexpr uint32_t kOpenCreateFolders = 0x100;  // creation makes the missing folders
constexpr uint32_t kOpenWholeFile = 0x200;      // the whole file is read into memory at open
constexpr uint32_t kOpenCompressed = 0x800;     // the file is one compressed block (see WriteCompressedBlock)
constexpr uint32_t kOpenListedOnly = 0x8000;    // internal: only archive entries a file listing reported
// A save of a disk file replaces a symbolic link at its name and never writes, or changes the mode of,
// its target (the player's own files, in a folder others may be able to write to).
constexpr uint32_t kOpenReplaceLink = 0x10000;
// A disk file's reads and seeks go to the system one by one, as asked: no read-ahead of the C library's
// retries a read the disk refused without a word (the installer wrapper's reads of its own file).
constexpr uint32_t kOpenUnbuffered = 0x20000;
// A disk file is opened by the path as given, its case too: no entry of another case stands in for it
// (a name the system gave, such as a program's own file).
constexpr uint32_t kOpenExactPath = 0x40000;

// Called with the share of a copy done, 0.0 to 1.0.
using CopyProgressRoutine = void (*)(float done);

class CFileStream {
public:
    CFileStream();
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;
    virtual ~CFileStream();

    // Stream objects live on the small-block pool.
    static void* operator new(size_t n);
    static void operator delete(void* block, size_t n);

    [[nodiscard]] bool Open(const char* name, uint32_t flags);
    // Takes the buffer object over; false for null. Attaching the buffer the stream already holds keeps it.
    bool Attach(std::unique_ptr<CFileBuf> newBuffer, uint32_t flags);
    // Finishes a compressed write, then closes and deletes the buffer. A closed stream ignores it.
    virtual void Close();

    bool IsOpen() const { return buffer != nullptr; }
    uint32_t GetFlags() const { return openFlags; }
    CFileBuf* GetBuffer() const { return buffer.get(); }  // not owned

    uint32_t Read(void* data, uint32_t n);
    uint32_t Write(const void* data, uint32_t n);
    void WriteByte(uint8_t value);
    bool Seek(int32_t position);
    bool SeekRelative(int32_t offset);
    int32_t Tell();     // -1 when closed
    int32_t GetSize();  // 0 when closed
    // The size, or -1 (errno set) when the system could not tell it or the stream is closed: for a
    // caller to whom a size not known is no empty file.
    int64_t QuerySize();
    void SetSize(int32_t n);

    // Memory images: pointers into the image instead of copies, and the image handed out whole.
    uint8_t* Skip(uint32_t n);
    uint8_t* GetMemory();  // freed by the caller with free(); the stream keeps an empty buffer
    void SetReadInPlace(bool on) { readInPlace = on; }
    bool IsReadInPlace() const { return readInPlace; }

    // Typed little-endian helpers. A read that cannot supply every byte leaves its target untouched.
    CFileStream& WriteInt32(int32_t value);
    CFileStream& WriteInt32(uint32_t value) { return WriteInt32(static_cast<int32_t>(value)); }
    CFileStream& WriteInt8(int value);  // the low byte
    CFileStream& WriteInt64(int64_t value);
    CFileStream& WriteDouble(double value);
    CFileStream& ReadInt32(int32_t& value);
    CFileStream& ReadInt32(uint32_t& value);
    CFileStream& ReadInt8(uint8_t& value);
    CFileStream& ReadInt8(int8_t& value);
    CFileStream& ReadInt64(int64_t& value);
    CFileStream& ReadDouble(double& value);

    // Length-prefixed strings: a signed 32-bit byte count, then the bytes, no terminator.
    void WriteString(const char* text);
    // Reads into a buffer of the given size and terminates. Clears errno first; a count that is negative,
    // exceeds the bytes left or does not fit the buffer sets errno to ERANGE, reads nothing more and
    // leaves the buffer untouched.
    void ReadString(char* target, uint32_t size);
    bool ReadString(CString* text);  // false (errno ERANGE) for a count the stream cannot hold
    // Frees *text (free()), then reads into a new heap text. False when closed, and with errno ERANGE
    // (and an empty text) for a count the stream cannot hold.
    bool ReadAllocString(char** text);

    // Text writer: CR LF line ends and one TAB per indent level after each.
    void WriteText(const char* text);
    void WriteLine(const char* text);
    void Indent();
    void Unindent();  // the next output overwrites the TAB just written
    uint32_t GetIndentLevel() const { return indentLevel; }

    bool ReadLine(char* target, uint32_t size);
    bool ReadNonBlankLine(char* target, uint32_t size);
    // The installer wrapper's reader: the next line holding more than blanks, of any length, without
    // its line end (CR, LF, CR LF or LF CR); false when the data is exhausted.
    bool ReadNonBlankLine(CString* line);

    // Moves count bytes from one offset down to a lower one, in 64 KiB chunks.
    bool MoveBytes(int32_t to, int32_t from, int32_t count);
    // Copies the whole content into the other stream from its start; false when a read or write falls short.
    bool CopyTo(CFileStream& other, CopyProgressRoutine progress = nullptr);
    bool ContentEquals(CFileStream& other);

private:
    void ReleaseBuffer();

    std::unique_ptr<CFileBuf> buffer;
    uint32_t indentLevel = 0;
    uint32_t openFlags = 0;
    bool readInPlace = false;
    CString targetName;
};

// Whether the name is always taken literally: at least 2 characters, and a leading "\" or "/",
// or ":" as its second character.
bool IsLiteralFileName(const char* name);

// The disk path of a name under a folder: "/" between them unless the folder is empty or ends with
// "/" or "\".
std::string JoinFilePath(const char* folder, const char* name);

// The folder under which relative names are looked up ("." until the archives are mounted).
const char* GetDataFolder();
void SetDataFolder(const char* folder);  // up to 255 characters are kept

// A new buffer for the name by the lookup rules: listed archive entries, the data folder on disk, the
// name itself on disk, then any archive entry (reads); archive rewrite or disk creation (writes).
std::unique_ptr<CFileBuf> OpenFileBuf(const char* name, uint32_t flags);
// A new memory buffer holding the whole file at position 0, or null.
std::unique_ptr<CMemoryFileBuf> LoadFileToMemory(const char* name, uint32_t flags);
bool CopyDataFile(const char* source, uint32_t sourceFlags, const char* target, uint32_t targetFlags,
                  CopyProgressRoutine progress = nullptr);

// The compressed block: marker byte 1, compressed size and raw size (signed 32-bit), then the zlib
// stream. Writing reports false (and stores an empty block) when compression fails.
bool WriteCompressedBlock(CFileStream& stream, const void* data, uint32_t n, int level);
// The inflated bytes (freed with free()) or null when the stream holds no intact block here.
uint8_t* ReadCompressedBlock(CFileStream& stream, uint32_t* rawSize);
