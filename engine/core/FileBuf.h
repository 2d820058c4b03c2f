// File buffers: the byte stores behind a CFileStream (a disk file or a growable memory image) and the
// in-process names ("~CFileBuf 0x...") under which a buffer object can be opened like a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/FileSystem.h"

class CString;

// The buffer kind a stream owns. The base class is also the disk-file kind; the archive kinds derive
// from it and reuse the file line reader, which works through Read, Seek and Tell alone.
// Buffer objects live on the small-block pool.
class CFileBuf {
public:
    CFileBuf() = default;
    CFileBuf(const CFileBuf&) = delete;
    CFileBuf& operator=(const CFileBuf&) = delete;
    virtual ~CFileBuf();

    virtual bool IsMemory() const { return false; }
    virtual uint32_t Write(const void* data, uint32_t n);
    virtual uint32_t Read(void* data, uint32_t n);
    virtual bool SeekRelative(int32_t offset);
    virtual bool Seek(int32_t position);
    virtual int32_t Tell();     // -1 without a file
    virtual int32_t GetSize();  // 0 without a file; the position does not move
    // The size, or -1 (errno set) without a file or when the system could not tell it.
    virtual int64_t QuerySize();
    virtual void SetSize(int32_t n);
    virtual void Close();
    virtual bool IsMemoryImage() const { return false; }
    // Pointer to the next n bytes of a memory image (then skipped), or null.
    virtual uint8_t* Skip(uint32_t n) { return nullptr; }
    // Hands the bytes of a memory image to the caller, who frees them with free(); null otherwise.
    virtual uint8_t* DetachMemory() { return nullptr; }
    // One line without its line end into the buffer (terminated); false at the end, when no line end
    // follows or when the line does not fit, the position then unchanged.
    virtual bool ReadLine(char* buffer, uint32_t size);

    // Opens the disk file by the file layer's rules (data folder, literal names, creation).
    [[nodiscard]] bool Open(const char* name, uint32_t flags);

    // CRC-32 of the whole content; the position is left at the end.
    uint32_t ComputeCrc32();

    // In-process names: "~CFileBuf 0x", 8 hexadecimal digits, "/" and the file name. The digits
    // encode an id from a table of live named buffers (never an address), so a forged or stale name
    // finds nothing. A buffer taken by name leaves the table: its name works once.
    static void MakeName(CFileBuf* buffer, CString* name, const char* fileName);
    static CFileBuf* FromName(const char* name);                   // the named buffer, still in the table, or null
    static std::unique_ptr<CFileBuf> TakeNamed(const char* name);  // the named buffer, out of the table, or null
    static void DeleteNamed(const char* name);                     // deletes the named buffer; ignores other names
    static constexpr const char* kNamePrefix = "~CFileBuf 0x";

    static void* operator new(size_t n);
    static void operator delete(void* block, size_t n);

protected:
    // The line reader of disk files and archive entries.
    bool ReadFileLine(char* buffer, uint32_t size);

private:
    platform::File file;
    bool named = false;  // listed in the table of named buffers
};

// A growable memory image. Data bytes come from the C heap (malloc/free), so that they can be
// detached and handed to callers.
class CMemoryFileBuf : public CFileBuf {
public:
    CMemoryFileBuf() = default;
    // Takes over n heap bytes (allocated with malloc), position 0.
    CMemoryFileBuf(uint8_t* data, uint32_t n);
    ~CMemoryFileBuf() override;

    bool IsMemory() const override { return true; }
    uint32_t Write(const void* data, uint32_t n) override;
    uint32_t Read(void* data, uint32_t n) override;
    bool SeekRelative(int32_t offset) override;
    bool Seek(int32_t position) override;
    int32_t Tell() override { return static_cast<int32_t>(position); }
    int32_t GetSize() override { return static_cast<int32_t>(size); }
    int64_t QuerySize() override { return size; }
    void SetSize(int32_t n) override {}
    void Close() override;
    bool IsMemoryImage() const override { return true; }
    uint8_t* Skip(uint32_t n) override;
    uint8_t* DetachMemory() override;
    bool ReadLine(char* buffer, uint32_t size) override;

    // Grows the capacity to at least n bytes (by half, at least 4 bytes); false when memory runs out.
    bool Reserve(uint32_t n);
    bool Equals(const CMemoryFileBuf& other) const;
    void CopyFrom(const CMemoryFileBuf& other);
    // Drops the content and takes over n heap bytes as the whole content, position 0.
    void TakeOver(uint8_t* bytes, uint32_t n);

    uint32_t GetCapacity() const { return capacity; }
    const uint8_t* GetData() const { return data; }

private:
    uint32_t position = 0;
    uint32_t size = 0;
    uint32_t capacity = 0;
    uint8_t* data = nullptr;
    bool ownsData = false;
};
