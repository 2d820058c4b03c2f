// Appending a stored zip to a program file with its offsets moved.
#include "tools/append-zip/AppendZip.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/LittleEndian.h"
#include "engine/core/ZipFormat.h"

namespace appendzip {
namespace {

// Fixed sizes of the end record, a central directory header and a local header, without their
// variable name, extra and comment fields. kMaxComment is the largest value a 16-bit comment
// length can hold, so it bounds how far back FindEndRecord searches.
constexpr size_t kEndSize = kZipEndRecordSize;
constexpr size_t kCentralSize = kZipCentralHeaderSize;
constexpr size_t kLocalSize = kZipLocalHeaderSize;
constexpr size_t kMaxComment = 0xFFFF;
constexpr uint64_t kMaxResult = 0x7FFFFFFF;  // the game's file positions are signed 32-bit

// Byte pointers into the string for the little-endian helpers; At checks no bounds, so every
// caller first makes sure the field lies inside the string.
const uint8_t* At(const std::string& bytes, size_t at) { return reinterpret_cast<const uint8_t*>(bytes.data() + at); }
uint8_t* At(std::string& bytes, size_t at) { return reinterpret_cast<uint8_t*>(bytes.data() + at); }

// Little-endian field access at a byte offset, used both on the archive as read and on the output
// copy that gets its offsets rewritten.
uint16_t Get16(const std::string& bytes, size_t at) { return le::Get16(At(bytes, at)); }
uint32_t Get32(const std::string& bytes, size_t at) { return le::Get32(At(bytes, at)); }
void Put16(std::string& bytes, size_t at, uint32_t value) { le::Put16(At(bytes, at), value); }
void Put32(std::string& bytes, size_t at, uint32_t value) { le::Put32(At(bytes, at), value); }

// Stores the message only when the caller passed somewhere to put it, and always returns false, so
// each failure site is a single return Fail(...).
bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

// Reads the whole file into bytes. False when it cannot be opened or a read error set badbit; an
// empty file gives true with empty bytes, which FindEndRecord then rejects.
bool ReadWhole(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The end record: the last one whose comment runs exactly to the end of the file.
size_t FindEndRecord(const std::string& zip) {
    if (zip.size() < kEndSize) {
        return std::string::npos;
    }
    // Scans backward from the last place a whole end record fits, so the candidate nearest the end
    // wins. A match needs the end signature and a comment length that ends exactly at the file's
    // end, e.g. with a 5-byte comment the record starts at size - kEndSize - 5; this rejects
    // signature bytes found inside data or a comment.
    for (size_t at = zip.size() - kEndSize;; --at) {
        const uint32_t signature = Get32(zip, at);
        if (IsZipEndSignature(signature) && at + kEndSize + Get16(zip, at + zip_end::kCommentLength) == zip.size()) {
            return at;
        }
        // Stops at the first byte or once the candidate lies kMaxComment bytes before the last
        // possible place, since a 16-bit comment length cannot reach further.
        if (at == 0 || zip.size() - kEndSize - at >= kMaxComment) {
            return std::string::npos;
        }
    }
}

}  // namespace

bool AppendZip(const std::string& program, const std::string& archive, const std::string& target, std::string* error) {
    std::string zip;
    if (!ReadWhole(archive, &zip)) {
        return Fail(error, "cannot read " + archive);
    }
    const size_t end = FindEndRecord(zip);
    if (end == std::string::npos) {
        return Fail(error, archive + " is no zip archive (no end record)");
    }
    // The entry count, the directory's size and the offset the archive records for its directory,
    // all read from the end record.
    const uint32_t count = Get16(zip, end + zip_end::kEntries);
    const uint32_t directorySize = Get32(zip, end + zip_end::kDirectorySize);
    const uint32_t directoryOffset = Get32(zip, end + zip_end::kDirectoryOffset);
    // The directory is taken to sit right before the end record; a size larger than the bytes
    // ahead of the record cannot fit there.
    if (directorySize > end) {
        return Fail(error, archive + " has a damaged end record");
    }
    const size_t directoryStart = end - directorySize;
    // Offsets may count from somewhere before the archive's own start (one that was appended itself).
    const int64_t shift = static_cast<int64_t>(directoryStart) - directoryOffset;

    // Everything up to the end of the end record; the archive comment is left out, and its length
    // is set to zero further down.
    std::string out = zip.substr(0, end + kEndSize);
    std::error_code failure;
    // The program's size becomes the base added to every offset, because the archive bytes are
    // written right after the program.
    const uintmax_t base = std::filesystem::file_size(program, failure);
    if (failure) {
        return Fail(error, "cannot read " + program);
    }
    if (base + out.size() > kMaxResult) {
        return Fail(error, "the program and the archive together would reach 2 GiB");
    }

    size_t at = directoryStart;
    for (uint32_t i = 0; i < count; ++i) {
        // Each header must fit before the end record and start with the central header signature;
        // a count larger than the headers present ends here.
        if (at + kCentralSize > end || Get32(zip, at) != kZipCentralHeaderSignature) {
            return Fail(error, archive + " has a damaged central directory");
        }
        const size_t nameLength = Get16(zip, at + zip_central::kNameLength);
        // The next header starts after this header's name, extra and comment fields, whose lengths
        // are read from this header.
        const size_t next = at + kCentralSize + nameLength + Get16(zip, at + zip_central::kExtraLength) +
                            Get16(zip, at + zip_central::kCommentLength);
        if (next > end) {
            return Fail(error, archive + " has a damaged central directory");
        }
        const std::string name = zip.substr(at + kCentralSize, nameLength);
        // Method 0 is stored; any other method is refused by name.
        if (Get16(zip, at + zip_central::kMethod) != 0) {
            return Fail(error, "entry " + name + " is compressed; the game reads stored entries only (zip -0)");
        }
        const int64_t local = int64_t{Get32(zip, at + zip_central::kLocalOffset)} + shift;
        // The local header must fit before the directory and carry its own signature.
        if (local < 0 || static_cast<uint64_t>(local) + kLocalSize > directoryStart ||
            Get32(zip, static_cast<size_t>(local)) != kZipLocalHeaderSignature) {
            return Fail(error, archive + " has a damaged local header for " + name);
        }
        // The data end uses the local header's own name and extra lengths, which may differ from
        // the central ones, plus the compressed size from the central header.
        const uint64_t dataEnd = static_cast<uint64_t>(local) + kLocalSize +
                                 Get16(zip, static_cast<size_t>(local) + zip_local::kNameLength) +
                                 Get16(zip, static_cast<size_t>(local) + zip_local::kExtraLength) +
                                 Get32(zip, at + zip_central::kCompressedSize);
        if (dataEnd > directoryStart) {
            return Fail(error, archive + " has damaged data for " + name);
        }
        // Only the output copy changes. Since local is below directoryStart and base plus the
        // output size passed the limit check, the value fits in 32 bits unchanged.
        Put32(out, at + zip_central::kLocalOffset, static_cast<uint32_t>(base + static_cast<uint64_t>(local)));
        at = next;
    }
    // The directory now starts at the program's size plus its place in the archive.
    Put32(out, end + zip_end::kDirectoryOffset, static_cast<uint32_t>(base + directoryStart));
    Put16(out, end + zip_end::kCommentLength, 0);  // the game finds only an end record that ends the file

    // When target and program are the same file, the archive is appended to the program in place;
    // otherwise the program is first copied over any existing target.
    if (target != program) {
        std::filesystem::copy_file(program, target, std::filesystem::copy_options::overwrite_existing, failure);
        if (failure) {
            return Fail(error, "cannot copy " + program + " to " + target);
        }
    }
    // Append mode puts the archive after the program bytes, where base assumed it would be.
    std::ofstream file(target, std::ios::binary | std::ios::app);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    file.close();
    // Checked after close, so that an error in the final flush also counts as a failed write.
    if (!file) {
        return Fail(error, "cannot write " + target);
    }
    return true;
}

}  // namespace appendzip
