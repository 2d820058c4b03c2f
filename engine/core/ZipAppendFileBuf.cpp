// Appending one stored entry behind an archive's data, the directory and end record moved behind it.
#include "engine/core/ZipAppendFileBuf.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/LittleEndian.h"

namespace {

// Longer entry names are refused before the archive is opened.
constexpr size_t kMaxAppendedName = 255;
constexpr uint32_t kNoDirectory = UINT32_MAX;

// The size of the central directory at offset, measured by walking its headers as the reader does
// (the size field of the end record is never read); kNoDirectory when they do not fit before end.
uint32_t MeasureCentralDirectory(CFileStream& file, uint32_t offset, uint32_t end, uint32_t entries) {
    uint32_t at = offset;
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t header[kZipCentralHeaderSize];
        // The walk keeps at no further than end, so end - at is the room left; a header that would
        // not fit there ends the measurement.
        if (end - at < kZipCentralHeaderSize || !file.Seek(static_cast<int32_t>(at)) ||
            file.Read(header, sizeof header) != sizeof header || le::Get32(header) != kZipCentralHeaderSignature) {
            return kNoDirectory;
        }
        // The sum is taken in 64 bits, so lengths near the 16-bit maxima cannot wrap to a value
        // below end.
        const uint64_t next = uint64_t{at} + kZipCentralHeaderSize + le::Get16(header + zip_central::kNameLength) +
                              le::Get16(header + zip_central::kExtraLength) +
                              le::Get16(header + zip_central::kCommentLength);
        if (next > end) {
            return kNoDirectory;
        }
        at = static_cast<uint32_t>(next);
    }
    return at - offset;
}

}  // namespace

std::unique_ptr<CFileBuf> OpenZipAppender(const char* archiveFileName, const char* entryName) {
    if (archiveFileName == nullptr || entryName == nullptr || std::strlen(entryName) > kMaxAppendedName) {
        return nullptr;
    }
    std::unique_ptr<CZipAppendFileBuf> appender(new CZipAppendFileBuf);
    appender->entryName = entryName;
    CFileStream& file = appender->stream;
    if (!file.Open(archiveFileName, kOpenRead | kOpenWrite | kOpenLiteral)) {
        return nullptr;
    }
    const int32_t fileSize = file.GetSize();
    // The end record is read from exactly the last bytes of the file, so an archive that ends in a
    // comment fails the signature test below.
    if (fileSize < static_cast<int32_t>(kZipEndRecordSize) || !file.Seek(fileSize - kZipEndRecordSize) ||
        file.Read(appender->endRecord, kZipEndRecordSize) != kZipEndRecordSize) {
        return nullptr;
    }
    const uint8_t* end = appender->endRecord;
    const uint32_t entries = le::Get16(end + zip_end::kEntries);
    const uint32_t directoryOffset = le::Get32(end + zip_end::kDirectoryOffset);
    const auto directoryEnd = static_cast<uint32_t>(fileSize) - kZipEndRecordSize;
    // Counts of 0xFFFF and above are refused, so the one added by Close still fits the 16-bit
    // fields.
    if (!IsZipEndSignature(le::Get32(end)) || directoryOffset > directoryEnd || entries >= 0xFFFF ||
        le::Get16(end + zip_end::kDiskEntries) >= 0xFFFF) {
        return nullptr;
    }
    const uint32_t directorySize = MeasureCentralDirectory(file, directoryOffset, directoryEnd, entries);
    if (directorySize == kNoDirectory) {
        return nullptr;
    }
    std::vector<uint8_t>& directory = appender->centralDirectory;
    // The directory found by walking is kept in memory, and its measured size replaces the end
    // record's own size field.
    directory.resize(directorySize);
    if (!file.Seek(static_cast<int32_t>(directoryOffset)) ||
        (directorySize > 0 && file.Read(directory.data(), directorySize) != directorySize)) {
        return nullptr;
    }
    le::Put32(appender->endRecord + zip_end::kDirectorySize, directorySize);
    // A local header with zero sizes takes the place where the directory began; Close writes it
    // again once the size is known. Data in front of it keeps its offsets, so the old central
    // headers stay valid.
    uint8_t local[kZipLocalHeaderSize] = {};
    le::Put32(local, kZipLocalHeaderSignature);
    le::Put16(local + zip_local::kVersionNeeded, kZipVersionNeeded);
    le::Put16(local + zip_local::kNameLength, static_cast<uint32_t>(appender->entryName.size()));
    const auto nameLength = static_cast<uint32_t>(appender->entryName.size());
    if (!file.Seek(static_cast<int32_t>(directoryOffset)) || file.Write(local, sizeof local) != sizeof local ||
        file.Write(appender->entryName.data(), nameLength) != nameLength) {
        return nullptr;
    }
    appender->headerOffset = static_cast<int32_t>(directoryOffset);
    // dataStart is the file offset right after the name; every position this buffer reports is
    // relative to it.
    appender->dataStart = file.Tell();
    // The old directory is in memory now: cut it off, so that the entry's size is what gets written.
    file.SetSize(appender->dataStart);
    appender->appending = true;
    return appender;
}

CZipAppendFileBuf::~CZipAppendFileBuf() { CZipAppendFileBuf::Close(); }

uint32_t CZipAppendFileBuf::Write(const void* data, uint32_t n) { return stream.Write(data, n); }

uint32_t CZipAppendFileBuf::Read(void* data, uint32_t n) { return stream.Read(data, n); }

bool CZipAppendFileBuf::SeekRelative(int32_t offset) {
    const int32_t position = stream.Tell();
    if (position < 0 || int64_t{position} + offset < dataStart) {
        return false;  // never back into the entry's header
    }
    return stream.SeekRelative(offset);
}

bool CZipAppendFileBuf::Seek(int32_t position) {
    // Position 0 is dataStart in the file: with dataStart 1040, Seek(10) goes to 1040 + 10 = 1050.
    if (position < 0 || int64_t{position} + dataStart > INT32_MAX) {
        return false;
    }
    return stream.Seek(dataStart + position);
}

int32_t CZipAppendFileBuf::Tell() {
    const int32_t position = stream.Tell();
    // Tell maps back the other way: at file offset 1050 with dataStart 1040 it returns 10.
    return position < 0 ? -1 : position - dataStart;
}

int32_t CZipAppendFileBuf::GetSize() { return stream.IsOpen() ? stream.GetSize() - dataStart : 0; }

void CZipAppendFileBuf::SetSize(int32_t n) {
    if (n >= 0 && int64_t{n} + dataStart <= INT32_MAX) {
        stream.SetSize(dataStart + n);
    }
}

void CZipAppendFileBuf::Close() {
    // After a finished or failed open only the stream is closed, so a second Close, as from the
    // destructor, writes nothing more.
    if (!appending) {
        stream.Close();
        return;
    }
    appending = false;
    const auto nameLength = static_cast<uint32_t>(entryName.size());
    const int32_t fileSize = stream.GetSize();
    // Everything behind dataStart is the entry's data, since the file was cut there when it was
    // opened.
    const auto size = static_cast<uint32_t>(fileSize - dataStart);

    uint8_t local[kZipLocalHeaderSize] = {};
    le::Put32(local, kZipLocalHeaderSignature);
    le::Put16(local + zip_local::kVersionNeeded, kZipVersionNeeded);
    le::Put32(local + zip_local::kCompressedSize, size);
    le::Put32(local + zip_local::kSize, size);
    le::Put16(local + zip_local::kNameLength, nameLength);
    // The header is written again at its offset with both sizes filled in; the entry is stored, so
    // compressed and plain sizes are the same.
    stream.Seek(headerOffset);
    stream.Write(local, sizeof local);

    uint8_t central[kZipCentralHeaderSize] = {};
    le::Put32(central, kZipCentralHeaderSignature);
    le::Put16(central + zip_central::kVersionMadeBy, kZipVersionMadeBy);
    le::Put16(central + zip_central::kVersionNeeded, kZipVersionNeeded);
    le::Put32(central + zip_central::kCompressedSize, size);
    le::Put32(central + zip_central::kSize, size);
    le::Put16(central + zip_central::kNameLength, nameLength);
    le::Put32(central + zip_central::kLocalOffset, static_cast<uint32_t>(headerOffset));
    // The directory goes behind the data: first the old central headers unchanged, then the new
    // entry's header pointing back at headerOffset, then its name.
    stream.Seek(fileSize);
    stream.Write(centralDirectory.data(), static_cast<uint32_t>(centralDirectory.size()));
    stream.Write(central, sizeof central);
    stream.Write(entryName.data(), nameLength);

    // The archive's end record is reused under its own signature: both entry counts grow by one,
    // the directory size by one header and the name, and the directory offset becomes the old end
    // of the file.
    le::Put32(endRecord, kZipOwnEndRecordSignature);
    le::Put16(endRecord + zip_end::kDiskEntries, le::Get16(endRecord + zip_end::kDiskEntries) + 1u);
    le::Put16(endRecord + zip_end::kEntries, le::Get16(endRecord + zip_end::kEntries) + 1u);
    le::Put32(endRecord + zip_end::kDirectorySize,
              le::Get32(endRecord + zip_end::kDirectorySize) + kZipCentralHeaderSize + nameLength);
    le::Put32(endRecord + zip_end::kDirectoryOffset, static_cast<uint32_t>(fileSize));
    le::Put16(endRecord + zip_end::kCommentLength, 0);  // the end record must stay the last 22 bytes: no comment
    stream.Write(endRecord, sizeof endRecord);
    // Cutting at the current position drops anything left beyond the new end record.
    stream.SetSize(stream.Tell());
    stream.Close();
}
