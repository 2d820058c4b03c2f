// The buffer that appends one stored entry to an existing zip archive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/core/ZipFormat.h"

// Appends one stored entry to the end of an existing archive; closing writes the directory back
// behind it with our own end-record variant.
class CZipAppendFileBuf : public CFileBuf {
public:
    ~CZipAppendFileBuf() override;

    uint32_t Write(const void* data, uint32_t n) override;
    uint32_t Read(void* data, uint32_t n) override;
    bool SeekRelative(int32_t offset) override;
    bool Seek(int32_t position) override;
    int32_t Tell() override;
    int32_t GetSize() override;
    int64_t QuerySize() override { return GetSize(); }
    void SetSize(int32_t n) override;
    void Close() override;
    bool ReadLine(char* buffer, uint32_t size) override { return ReadFileLine(buffer, size); }

private:
    friend std::unique_ptr<CFileBuf> OpenZipAppender(const char* archiveFileName, const char* entryName);
    CZipAppendFileBuf() = default;

    CFileStream stream;
    std::string entryName;
    std::vector<uint8_t> centralDirectory;
    uint8_t endRecord[kZipEndRecordSize] = {};
    int32_t headerOffset = 0;
    int32_t dataStart = 0;
    bool appending = false;  // the new header is written: closing finishes the archive
};

// A new buffer that appends the entry to the end of an existing archive, or null.
std::unique_ptr<CFileBuf> OpenZipAppender(const char* archiveFileName, const char* entryName);
