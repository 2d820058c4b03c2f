// The ZipLite writer.
#include "tools/make-wrapper/ZipLiteWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/LittleEndian.h"
#include "wrapper/ZipLiteFormat.h"

namespace ziplite {
namespace fs = std::filesystem;
namespace {

void Put32(std::string& out, uint32_t value) {
    uint8_t bytes[4];
    le::Put32(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

struct Placed {
    std::string name;
    uint64_t offset = 0;
    uint64_t size = 0;
};

std::string Directory(const std::vector<Placed>& placed) {
    std::string out;
    for (const Placed& entry : placed) {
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
    Put32(out, kZipLiteTrailerMagic);
    Put32(out, static_cast<uint32_t>(count));
    Put32(out, static_cast<uint32_t>(directoryOffset));
    return out;
}

bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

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
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) {
            return Fail(error, "not a plain file: " + name);
        }
        if (name.find_first_of("\\:") != std::string::npos) {
            return Fail(error, "a name holds \"\\\" or \":\": " + name);
        }
        files->push_back({name, 0, static_cast<uint64_t>(entry.file_size(ec))});
        if (ec) {
            return Fail(error, "cannot read the size of " + name);
        }
    }
    std::sort(files->begin(), files->end(), [](const Placed& a, const Placed& b) {
        const std::string fa = Folded(a.name);
        const std::string fb = Folded(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    });
    for (size_t i = 1; i < files->size(); ++i) {
        if (Folded((*files)[i - 1].name) == Folded((*files)[i].name)) {
            return Fail(error, "names differ only in case: " + (*files)[i - 1].name + ", " + (*files)[i].name);
        }
    }
    if (files->size() > static_cast<size_t>(kZipLiteMaxEntries)) {
        return Fail(error, "more than " + std::to_string(kZipLiteMaxEntries) + " files");
    }
    return true;
}

bool AppendFile(std::ofstream& out, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::vector<char> chunk(1 << 20);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        out.write(chunk.data(), in.gcount());
    }
    return !in.bad() && static_cast<bool>(out);
}

bool WriteWrapped(const std::string& folder, std::vector<Placed>& files, std::ofstream& out, uint64_t programSize) {
    uint64_t offset = programSize;
    for (Placed& file : files) {
        file.offset = offset;
        std::string magic;
        Put32(magic, kZipLiteEntryMagic);
        out.write(magic.data(), 4);
        const uint64_t before = static_cast<uint64_t>(out.tellp());
        if (!AppendFile(out, (fs::path(folder) / file.name).string()) ||
            static_cast<uint64_t>(out.tellp()) - before != file.size) {
            return false;
        }
        offset += 4 + file.size;
    }
    const std::string tail = Directory(files) + Trailer(files.size(), offset);
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace

std::string BuildArchive(const std::vector<Entry>& entries, uint64_t offset) {
    std::string out;
    std::vector<Placed> placed;
    for (const Entry& entry : entries) {
        placed.push_back({entry.name, offset + out.size(), entry.bytes.size()});
        Put32(out, kZipLiteEntryMagic);
        out += entry.bytes;
    }
    const uint64_t directoryOffset = offset + out.size();
    return out + Directory(placed) + Trailer(placed.size(), directoryOffset);
}

std::string BuildWrapped(const std::string& program, const std::vector<Entry>& entries) {
    return program + BuildArchive(entries, program.size());
}

bool ListPackageFolder(const std::string& folder, std::vector<std::pair<std::string, uint64_t>>* files,
                       std::string* error) {
    std::vector<Placed> placed;
    if (!ListFolder(folder, &placed, error)) {
        return false;
    }
    for (const Placed& file : placed) {
        files->emplace_back(file.name, file.size);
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
    if (!ec && fs::equivalent(outputFolder, folder, ec)) {
        return Fail(error, "the output " + output + " must not be inside the packed folder " + folder);
    }
    const uint64_t programSize = fs::file_size(program, ec);
    uint64_t total = programSize + kZipLiteTrailerSize;
    for (const Placed& file : files) {
        total += 4 + file.size + kZipLiteRecordHeaderSize + file.name.size() + 1;
    }
    if (ec || total > kZipLiteMaxFileSize) {
        return Fail(error, "the result would reach 2 GiB");
    }
    if (fs::equivalent(program, output, ec)) {
        return Fail(error, "the output must not be the program itself");
    }
    fs::remove(output, ec);
    if (!fs::copy_file(program, output, fs::copy_options::overwrite_existing, ec)) {
        return Fail(error, "cannot write " + output);
    }
    std::ofstream out(output, std::ios::binary | std::ios::app);
    if (!out || !WriteWrapped(folder, files, out, programSize)) {
        out.close();
        fs::remove(output, ec);
        return Fail(error, "cannot write " + output + " (or a file changed while it was packed)");
    }
    return true;
}

}  // namespace ziplite
