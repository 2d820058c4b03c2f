// The ZipLite writer.
#include "tools/make-wrapper/ZipLiteWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/core/Crc32.h"
#include "engine/core/LittleEndian.h"
#include "platform/FileSystem.h"
#include "wrapper/ZipLiteChecks.h"
#include "wrapper/ZipLiteFormat.h"

namespace ziplite {
namespace fs = std::filesystem;
namespace {

// Appends the value as four bytes in little-endian order, the form every number in the directory
// and trailer takes.
void Put32(std::string& out, uint32_t value) {
    uint8_t bytes[4];
    le::Put32(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

// One entry as laid out: offset is where its four-byte entry magic starts in the carrying file
// (its bytes follow the magic), size counts its bytes alone, and crc stays 0 where no checks are
// written.
struct Placed {
    std::string name;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
};

// The checks of the placed entries, as the entry that goes first in the directory and last in the
// entry area (its bytes are known only once the others are written).
std::string ChecksBytes(const std::vector<Placed>& placed, const ZipLiteProgramCheck* program) {
    std::vector<ZipLiteEntryCheck> checks;
    for (const Placed& entry : placed) {
        // The checks entry itself is not among these: WithChecks adds its record only afterwards,
        // so it carries no check of its own.
        checks.push_back({entry.name, static_cast<uint32_t>(entry.size), entry.crc});
    }
    return CZipLiteChecks::Write(checks, program);
}

// The directory record of the checks entry at the offset, before the others.
std::vector<Placed> WithChecks(const std::vector<Placed>& placed, uint64_t offset, const std::string& bytes) {
    std::vector<Placed> all;
    // Its crc is left 0.
    all.push_back({kZipLiteChecksEntry, offset, bytes.size(), 0});
    all.insert(all.end(), placed.begin(), placed.end());
    return all;
}

std::string Directory(const std::vector<Placed>& placed) {
    std::string out;
    for (const Placed& entry : placed) {
        // The record's length counts the header, the name and its terminating NUL: for "setup.exe"
        // (9 bytes) it is kZipLiteRecordHeaderSize + 10.
        Put32(out, static_cast<uint32_t>(kZipLiteRecordHeaderSize + entry.name.size() + 1));
        Put32(out, static_cast<uint32_t>(entry.offset));
        Put32(out, static_cast<uint32_t>(entry.size));
        out += entry.name;
        out += '\0';
    }
    return out;
}

std::string Trailer(size_t count, uint64_t directoryOffset) {
    std::string out;
    // The trailer holds the magic, the number of directory records and the offset where the
    // directory starts.
    Put32(out, kZipLiteTrailerMagic);
    Put32(out, static_cast<uint32_t>(count));
    Put32(out, static_cast<uint32_t>(directoryOffset));
    return out;
}

// Always false, so a caller can return Fail(...) in one step; a null error just drops the text.
bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

// "cannot write <output>" with the system's reason (errno), when it gave one.
std::string CannotWrite(const std::string& output, int reason) {
    // A reason of 0 adds nothing, giving plain "cannot write <output>".
    return "cannot write " + output + (reason != 0 ? ": " + std::string(std::strerror(reason)) : std::string());
}

// Lowercases ASCII letters only, whatever the locale: bytes of UTF-8 names and other bytes stay as
// they are.
std::string Folded(const std::string& text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; });
    return out;
}

// The folder's plain files sorted by name (case folded, then by bytes), with their sizes.
bool ListFolder(const std::string& folder, std::vector<Placed>* files, std::string* error) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        return Fail(error, "cannot read the folder " + folder + ": " + ec.message());
    }
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(ec)) {
            return Fail(error, "subfolders are not packed: " + name);
        }
        // is_regular_file follows links, so a link to a plain file passes it; is_symlink refuses
        // such links too.
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) {
            return Fail(error, "not a plain file: " + name);
        }
        // The wrapper's IsPlainEntryName refuses entries whose names hold these, so they are
        // refused here rather than packed.
        if (name.find_first_of("\\:") != std::string::npos) {
            return Fail(error, "a name holds \"\\\" or \":\": " + name);
        }
        // The entry is pushed before ec is looked at, but a failed size read returns at once, so
        // it is never used.
        files->push_back({name, 0, static_cast<uint64_t>(entry.file_size(ec)), 0});
        if (ec) {
            return Fail(error, "cannot read the size of " + name);
        }
    }
    // Names equal when folded are ordered by their raw bytes: "Readme" sorts before "readme", as
    // 'R' is below 'r'.
    std::sort(files->begin(), files->end(), [](const Placed& a, const Placed& b) {
        const std::string fa = Folded(a.name);
        const std::string fb = Folded(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    });
    for (size_t i = 1; i < files->size(); ++i) {
        // The sort puts names that fold alike next to each other, so comparing neighbours finds
        // every clash.
        if (Folded((*files)[i - 1].name) == Folded((*files)[i].name)) {
            return Fail(error, "names differ only in case: " + (*files)[i - 1].name + ", " + (*files)[i].name);
        }
    }
    // One entry of the archive holds the checks of the others.
    if (files->size() > static_cast<size_t>(kZipLiteMaxEntries - 1)) {
        return Fail(error, "more than " + std::to_string(kZipLiteMaxEntries - 1) + " files");
    }
    return true;
}

struct FileCloser {
    // unique_ptr calls this only for a non-null pointer, so a failed fopen is not closed.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Streams the file into the output, computing its CRC-32 on the way; *error names the file that could
// not be read, or the output that could not be written.
// Appends the file to the one being written at partial, which becomes the output.
bool AppendFile(std::FILE* out, const std::string& path, const std::string& partial, const std::string& output,
                Placed* file, std::string* error) {
    // The magic just written sits in the stdio buffer, while AppendFileContents writes to the file
    // by its path; without this flush the file's bytes could land ahead of its magic.
    if (std::fflush(out) != 0) {
        return Fail(error, CannotWrite(output, errno));
    }
    uint32_t crc = kCrc32Start;
    // Cleared so that a write failure the platform gives no errno for yields a message without a
    // stale reason.
    errno = 0;
    const platform::AppendResult result = platform::AppendFileContents(
        partial, path, file->size, [&crc](const void* bytes, size_t n) { crc = Crc32Update(crc, bytes, n); });
    switch (result) {
        case platform::AppendResult::Done: break;
        case platform::AppendResult::ReadFailed: return Fail(error, "cannot read " + path);
        case platform::AppendResult::WriteFailed: return Fail(error, CannotWrite(output, errno));
        case platform::AppendResult::Changed: return Fail(error, path + " changed while it was packed");
    }
    file->crc = Crc32Finish(crc);
    return true;
}

bool WriteBytes(std::FILE* out, const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

// The length and CRC-32 of the first size bytes of the file: the program as it was copied.
bool CheckProgramPart(const std::string& path, uint64_t size, ZipLiteProgramCheck* program) {
    // The partial output is read, so the check covers the program exactly as it was copied, not
    // its source file.
    File in(std::fopen(path.c_str(), "rb"));
    // The check stores the length in 32 bits, so a program above kZipLiteMaxFileSize is refused.
    if (in == nullptr || size > kZipLiteMaxFileSize) {
        return false;
    }
    std::vector<char> chunk(1u << 20);
    uint32_t crc = kCrc32Start;
    for (uint64_t remaining = size; remaining > 0;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, chunk.size()));
        // A short read fails the whole check.
        if (std::fread(chunk.data(), 1, n, in.get()) != n) {
            return false;
        }
        crc = Crc32Update(crc, chunk.data(), n);
        remaining -= n;
    }
    *program = {static_cast<uint32_t>(size), Crc32Finish(crc)};
    return true;
}

bool WriteWrapped(const std::string& folder, std::vector<Placed>& files, std::FILE* out, uint64_t programSize,
                  const std::string& partial, const std::string& output, std::string* error) {
    ZipLiteProgramCheck program;
    // Done before anything is appended, while the partial file still holds just the copied
    // program.
    if (!CheckProgramPart(partial, programSize, &program)) {
        return Fail(error, "cannot read back the program copied to " + output);
    }
    std::string magic;
    Put32(magic, kZipLiteEntryMagic);
    // Offsets count from the file's start: with a 1000-byte program and a 10-byte first file, that
    // file's magic is at 1000 and the next file's at 1014.
    uint64_t offset = programSize;
    for (Placed& file : files) {
        file.offset = offset;
        if (!WriteBytes(out, magic)) {
            return Fail(error, CannotWrite(output, errno));
        }
        if (!AppendFile(out, (fs::path(folder) / file.name).string(), partial, output, &file, error)) {
            return false;
        }
        offset += 4 + file.size;
    }
    // The checks need every file's CRC, known only once all were streamed, so the checks entry is
    // written last in the entry area.
    const std::string checks = ChecksBytes(files, &program);
    const std::vector<Placed> all = WithChecks(files, offset, checks);
    // The checks entry's magic and bytes, then the directory, then the trailer, in one write; the
    // directory starts right after the checks bytes.
    const std::string tail = magic + checks + Directory(all) + Trailer(all.size(), offset + 4 + checks.size());
    if (!WriteBytes(out, tail) || std::fflush(out) != 0) {
        return Fail(error, CannotWrite(output, errno));
    }
    return true;
}

// The output runs as a program whatever the mode of the program it was copied from: everyone who
// may read it may run it.
void MakeRunnable(const std::string& output) {
    // Failures here are ignored: the output is still renamed into place, only without the added
    // modes.
    std::error_code ec;
    const fs::perms mode = fs::status(output, ec).permissions();
    // Mode 0640 becomes 0750 and 0644 becomes 0755: execute is added only where read already was.
    fs::perms add = fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec;
    if ((mode & fs::perms::group_read) != fs::perms::none) {
        add |= fs::perms::group_exec;
    }
    if ((mode & fs::perms::others_read) != fs::perms::none) {
        add |= fs::perms::others_exec;
    }
    fs::permissions(output, add, fs::perm_options::add, ec);
}

}  // namespace

std::string BuildArchive(const std::vector<Entry>& entries, uint64_t offset) {
    std::string out;
    std::vector<Placed> placed;
    for (const Entry& entry : entries) {
        // With offset 100, entries "a" of 3 bytes and "b" of 2 bytes land at 100 and 107, and the
        // directory at 113.
        placed.push_back({entry.name, offset + out.size(), entry.bytes.size()});
        Put32(out, kZipLiteEntryMagic);
        out += entry.bytes;
    }
    const uint64_t directoryOffset = offset + out.size();
    return out + Directory(placed) + Trailer(placed.size(), directoryOffset);
}

std::string BuildWrapped(const std::string& program, const std::vector<Entry>& entries) {
    // The archive's offsets are given past the program, since they count from the start of the
    // whole file.
    return program + BuildArchive(entries, program.size());
}

namespace {

std::string BuildChecked(const std::string& program, const std::vector<Entry>& entries, bool programChecked) {
    const uint64_t offset = program.size();
    // The program check is its length, cut to 32 bits, and the CRC-32 of all its bytes.
    const ZipLiteProgramCheck programCheck = {static_cast<uint32_t>(offset), Crc32Of(program.data(), program.size())};
    std::string out;
    std::vector<Placed> placed;
    for (const Entry& entry : entries) {
        placed.push_back(
            {entry.name, offset + out.size(), entry.bytes.size(), Crc32Of(entry.bytes.data(), entry.bytes.size())});
        Put32(out, kZipLiteEntryMagic);
        out += entry.bytes;
    }
    // Without the program check this writes the plain checks form that BuildPlainCheckedWrapped
    // yields.
    const std::string checks = ChecksBytes(placed, programChecked ? &programCheck : nullptr);
    const std::vector<Placed> all = WithChecks(placed, offset + out.size(), checks);
    Put32(out, kZipLiteEntryMagic);
    out += checks;
    // out already holds the checks bytes, so the directory offset falls right after them, as in
    // WriteWrapped.
    return program + out + Directory(all) + Trailer(all.size(), offset + out.size());
}

}  // namespace

std::string BuildCheckedWrapped(const std::string& program, const std::vector<Entry>& entries) {
    return BuildChecked(program, entries, true);
}

std::string BuildPlainCheckedWrapped(const std::string& program, const std::vector<Entry>& entries) {
    return BuildChecked(program, entries, false);
}

uint64_t GetChecksEntrySize(const std::vector<std::pair<std::string, uint64_t>>& files) {
    // 20 bytes plus 12 and the name's bytes per file; the sizes in the pairs play no part. For
    // "a.exe" and "b.txt": 20 + 17 + 17 = 54.
    uint64_t size = 20;
    for (const auto& [name, bytes] : files) {
        size += 12 + name.size();
    }
    return size;
}

bool ListPackageFolder(const std::string& folder, std::vector<std::pair<std::string, uint64_t>>* files,
                       std::string* error) {
    std::vector<Placed> placed;
    if (!ListFolder(folder, &placed, error)) {
        return false;
    }
    for (const Placed& file : placed) {
        // Appends to whatever files already holds.
        files->emplace_back(file.name, file.size);
    }
    return true;
}

bool CheckWrappedSize(const std::string& program, const std::vector<std::pair<std::string, uint64_t>>& files,
                      std::string* error) {
    std::error_code ec;
    const uint64_t programSize = fs::file_size(program, ec);
    if (ec) {
        return Fail(error, "cannot read " + program);
    }
    const uint64_t checksName = std::char_traits<char>::length(kZipLiteChecksEntry);
    // The same terms WriteWrapped lays out: the program, the trailer, the checks entry's magic and
    // bytes with its record, and below, each file's magic, bytes and record. For a 1000-byte
    // program and one 10-byte file named "a", the file adds 4 + 10 + kZipLiteRecordHeaderSize + 2.
    uint64_t total =
        programSize + kZipLiteTrailerSize + 4 + GetChecksEntrySize(files) + kZipLiteRecordHeaderSize + checksName + 1;
    for (const auto& [name, size] : files) {
        total += 4 + size + kZipLiteRecordHeaderSize + name.size() + 1;
    }
    if (total > kZipLiteMaxFileSize) {
        return Fail(error, "the result would reach 2 GiB (" + std::to_string(total) + " bytes)");
    }
    return true;
}

bool MakeWrapper(const std::string& program, const std::string& folder, const std::string& output, std::string* error) {
    std::error_code ec;
    if (!fs::is_regular_file(program, ec)) {
        return Fail(error, "not a program file: " + program);
    }
    std::vector<Placed> files;
    if (!ListFolder(folder, &files, error)) {
        return false;
    }
    // The output among the packed files would be packed by the next run, which replaces it first.
    const fs::path outputFolder = fs::weakly_canonical(fs::absolute(output, ec).parent_path(), ec);
    // A failed comparison counts as not the same folder, so the check is then passed over rather
    // than refusing.
    if (!ec && fs::equivalent(outputFolder, folder, ec)) {
        return Fail(error, "the output " + output + " must not be inside the packed folder " + folder);
    }
    std::vector<std::pair<std::string, uint64_t>> sizes;
    for (const Placed& file : files) {
        sizes.emplace_back(file.name, file.size);
    }
    if (!CheckWrappedSize(program, sizes, error)) {
        return false;
    }
    // As above, an error from equivalent counts as different files, so an output that does not
    // exist yet passes.
    if (fs::equivalent(program, output, ec)) {
        return Fail(error, "the output must not be the program itself");
    }
    const uint64_t programSize = fs::file_size(program, ec);
    // Written beside its final name and put in its place whole: a run stopped on the way leaves the
    // earlier output as it was.
    const std::string partial = GetPartialOutputName(output);
    // A partial file left under this process's number is cleared before the copy.
    fs::remove(partial, ec);
    if (!fs::copy_file(program, partial, fs::copy_options::overwrite_existing, ec)) {
        // The reason is taken before the remove below, which reuses ec.
        const std::string reason = ec.message();
        fs::remove(partial, ec);
        return Fail(error, "cannot write " + output + ": " + reason);
    }
    // Opened for appending: every write goes after the copied program.
    std::FILE* out = std::fopen(partial.c_str(), "ab");
    bool written = out != nullptr ? WriteWrapped(folder, files, out, programSize, partial, output, error)
                                  : Fail(error, CannotWrite(output, errno));
    // A close failure is reported only when nothing failed before it, so the first failure's
    // message stands.
    if (out != nullptr && std::fclose(out) != 0 && written) {
        written = Fail(error, CannotWrite(output, errno));
    }
    if (written) {
        // Made runnable before the rename, so the output never appears under its name without its
        // execute modes.
        MakeRunnable(partial);
        // The partial file is beside the output, so the rename replaces any earlier output in one
        // step.
        fs::rename(partial, output, ec);
        if (ec) {
            written = Fail(error, "cannot write " + output + ": " + ec.message());
        }
    }
    if (!written) {
        // Reached on any failure, the rename's included, so no partial file is left behind.
        fs::remove(partial, ec);
        return false;
    }
    return true;
}

// Output "game.run" in process 4321 is written as "game.run.part4321", so runs in different
// processes never share a partial file.
std::string GetPartialOutputName(const std::string& output) { return output + ".part" + std::to_string(getpid()); }

}  // namespace ziplite
