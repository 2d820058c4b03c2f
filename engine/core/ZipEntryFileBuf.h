// The buffer through which one zip archive entry is read or rewritten in place.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"

class CZipArchive;
struct CZipEntryRecord;

// The data of one archive entry; positions and sizes are relative to the entry's data.
class CZipEntryFileBuf : public CFileBuf {
public:
    ~CZipEntryFileBuf() override;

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

    bool HasOwnStream() const { return ownStream != nullptr; }

private:
    friend class CZipArchive;
    CZipEntryFileBuf() = default;

    CZipArchive* archive = nullptr;
    CZipEntryRecord* record = nullptr;
    CFileStream* stream = nullptr;  // the archive's shared stream or ownStream
    std::unique_ptr<CFileStream> ownStream;
    int64_t dataStart = 0;
    uint32_t position = 0;
    uint32_t flags = 0;
    bool writer = false;
};
