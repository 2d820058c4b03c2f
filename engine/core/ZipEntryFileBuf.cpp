// Reading and rewriting one archive entry through the archive's stream or a handle of its own.
#include "engine/core/ZipEntryFileBuf.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/ZipArchive.h"

// Closing on destruction hands the record and any shared stream back to the archive, so no buffer
// outlives its record.
CZipEntryFileBuf::~CZipEntryFileBuf() { CZipEntryFileBuf::Close(); }

uint32_t CZipEntryFileBuf::Read(void* data, uint32_t n) {
    if (record == nullptr || data == nullptr) {
        return 0;
    }
    const uint32_t size = record->GetSize();
    if (position >= size) {
        return 0;
    }
    // Reads stop at the entry's recorded size: with size 100, position 90 and n 50, only 10 bytes
    // are read.
    n = std::min(n, size - position);
    // The archive stream may be shared by other entry buffers, so each read seeks to this entry's
    // data first.
    if (!stream->Seek(static_cast<int32_t>(dataStart + position))) {
        return 0;
    }
    const uint32_t got = stream->Read(data, n);
    position += got;
    return got;
}

uint32_t CZipEntryFileBuf::Write(const void* data, uint32_t n) {
    if (record == nullptr || data == nullptr || !writer) {
        return 0;
    }
    // Stream offsets are int32, so writes stop at INT32_MAX: with dataStart 2147483000 and
    // position 600, at most 47 bytes go through.
    const int64_t room = int64_t{INT32_MAX} - dataStart - position;
    n = static_cast<uint32_t>(std::min<int64_t>(n, std::max<int64_t>(room, 0)));
    if (n == 0 || !stream->Seek(static_cast<int32_t>(dataStart + position))) {
        return 0;
    }
    const uint32_t written = stream->Write(data, n);
    position += written;
    // Writing past the end grows both recorded sizes together.
    if (position > record->GetSize()) {
        record->SetSizes(position);
    }
    return written;
}

bool CZipEntryFileBuf::SeekRelative(int32_t offset) {
    if (record == nullptr) {
        return false;
    }
    const int64_t target = int64_t{position} + offset;
    // Unlike Seek, a relative seek must land strictly inside the entry.
    if (target < 0 || target >= record->GetSize()) {
        return false;
    }
    position = static_cast<uint32_t>(target);
    return true;
}

bool CZipEntryFileBuf::Seek(int32_t target) {
    if (record == nullptr || target < 0 || static_cast<uint32_t>(target) > record->GetSize()) {
        return false;
    }
    position = static_cast<uint32_t>(target);
    return true;
}

int32_t CZipEntryFileBuf::Tell() { return record != nullptr ? static_cast<int32_t>(position) : -1; }

int32_t CZipEntryFileBuf::GetSize() { return record != nullptr ? static_cast<int32_t>(record->GetSize()) : -1; }

void CZipEntryFileBuf::SetSize(int32_t n) {
    if (record == nullptr || !writer || n < 0) {
        return;
    }
    // Only the recorded sizes change; no data is written, and the position is pulled back inside
    // the new size.
    record->SetSizes(static_cast<uint32_t>(n));
    position = std::min(position, static_cast<uint32_t>(n));
}

void CZipEntryFileBuf::Close() {
    if (record == nullptr) {
        ownStream.reset();
        stream = nullptr;
        archive = nullptr;
        return;
    }
    CZipArchive* owner = archive;
    if (writer) {
        // A writer's CRC and local header are brought up to date before the stream is given up.
        record->Set32(zip_central::kCrc, ComputeCrc32());
        owner->WriteLocalHeader(record);
    }
    if (ownStream != nullptr) {
        ownStream.reset();
    } else {
        // A shared stream goes back through the archive, which is told whether a writer closed.
        owner->EntryClosed(this, writer);
        record->inUse = false;
    }
    owner->Forget(this);
    record = nullptr;
    stream = nullptr;
    archive = nullptr;
}
