// Disk files over the C library and std::filesystem, with Windows-like name matching.
#include "platform/FileSystem.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Process.h"
#include "platform/Text.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

// The entry of the folder whose name equals the part when case is ignored; the smallest such name
// when the folder holds several, so that the answer does not depend on the enumeration order.
bool FindPartNoCase(const std::string& folder, const std::string& part, std::string* found) {
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec) {
        return false;
    }
    bool any = false;
    for (const fs::directory_entry& entry : it) {
        std::string name = entry.path().filename().string();
        if (EqualsNoCase(name, part) && (!any || name < *found)) {
            *found = std::move(name);
            any = true;
        }
    }
    return any;
}

std::string FolderOf(const std::string& resolved) {
    fs::path parent = fs::path(resolved).parent_path();
    std::error_code ec;
    fs::path absolute = fs::absolute(parent.empty() ? fs::path(".") : parent, ec);
    if (ec) {
        return parent.string();
    }
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

bool IsFolderOnDisk(const std::string& resolved) {
    std::error_code ec;
    return fs::is_directory(fs::path(resolved), ec);
}

bool OwnerMayWrite(const std::string& resolved) {
    std::error_code ec;
    fs::file_status status = fs::status(fs::path(resolved), ec);
    return !ec && (status.permissions() & fs::perms::owner_write) != fs::perms::none;
}

}  // namespace

std::string ResolvePath(const std::string& path) {
    std::string text = path;
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    if (text.size() >= 2 && text[1] == ':') {
        char drive = FoldAscii(text[0]);
        if (drive < 'a' || drive > 'z') {
            return {};
        }
        text.erase(0, 2);
    }
    if (text.empty()) {
        return {};
    }
    if (Exists(text)) {
        return text;
    }

    const bool absolute = text[0] == '/';
    const bool trailing = text.back() == '/';
    std::vector<std::string> parts;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            parts.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }

    std::string result = absolute ? "/" : "";
    bool matching = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string folder = result;
        if (!result.empty() && result.back() != '/') {
            result += '/';
        }
        if (matching && part != "." && part != ".." && !Exists(result + part)) {
            std::string found;
            if (FindPartNoCase(folder, part, &found)) {
                result += found;
                continue;
            }
            matching = false;  // nothing below a missing part can exist
        }
        result += part;
    }
    if (trailing && !result.empty() && result.back() != '/') {
        result += '/';
    }
    return result;
}

File::File(File&& other) noexcept
    : file(std::exchange(other.file, nullptr)), lastOp(std::exchange(other.lastOp, LastOp::None)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        file = std::exchange(other.file, nullptr);
        lastOp = std::exchange(other.lastOp, LastOp::None);
    }
    return *this;
}

bool File::Open(const std::string& path, Mode mode) {
    Close();
    const std::string resolved = ResolvePath(path);
    if (resolved.empty() || IsFolderOnDisk(resolved)) {
        return false;
    }
    const char* how = "rb";
    if (mode != Mode::Read) {
        if (Exists(resolved)) {
            if (!OwnerMayWrite(resolved)) {
                return false;
            }
        } else if (mode == Mode::Update || !IsFolderWritable(FolderOf(resolved))) {
            return false;
        }
        how = mode == Mode::Update ? "r+b" : "w+b";
    }
    file = std::fopen(resolved.c_str(), how);
    lastOp = LastOp::None;
    return file != nullptr;
}

void File::Close() {
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    lastOp = LastOp::None;
}

// The C library needs a positioning call between a write and a read in either order.
bool File::PrepareFor(LastOp op) {
    if (file == nullptr) {
        return false;
    }
    if (lastOp != LastOp::None && lastOp != op) {
        std::fseek(file, 0, SEEK_CUR);
    }
    lastOp = op;
    return true;
}

size_t File::Read(void* data, size_t n) {
    if (n == 0 || !PrepareFor(LastOp::Read)) {
        return 0;
    }
    std::clearerr(file);
    return std::fread(data, 1, n, file);
}

size_t File::Write(const void* data, size_t n) {
    if (n == 0 || !PrepareFor(LastOp::Write)) {
        return 0;
    }
    return std::fwrite(data, 1, n, file);
}

bool File::Seek(int64_t offset, Origin origin) {
    if (file == nullptr) {
        return false;
    }
    const int whence = origin == Origin::Start ? SEEK_SET : origin == Origin::Current ? SEEK_CUR : SEEK_END;
    lastOp = LastOp::None;
    return fseeko(file, static_cast<off_t>(offset), whence) == 0;
}

int64_t File::Tell() {
    if (file == nullptr) {
        return -1;
    }
    return static_cast<int64_t>(ftello(file));
}

int64_t File::Size() {
    if (file == nullptr) {
        return -1;
    }
    if (lastOp == LastOp::Write) {
        std::fflush(file);
    }
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) {
        return -1;
    }
    return static_cast<int64_t>(info.st_size);
}

bool File::Truncate(int64_t size) {
    if (file == nullptr || size < 0) {
        return false;
    }
    const off_t position = ftello(file);
    std::fflush(file);
    const bool done = ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
    fseeko(file, position, SEEK_SET);
    lastOp = LastOp::None;
    return done;
}

bool PathExists(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    return !resolved.empty() && Exists(resolved);
}

bool IsFolder(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    return !resolved.empty() && IsFolderOnDisk(resolved);
}

int64_t GetFileSize(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    std::error_code ec;
    if (resolved.empty() || !fs::is_regular_file(fs::path(resolved), ec)) {
        return -1;
    }
    const uintmax_t size = fs::file_size(fs::path(resolved), ec);
    return ec ? -1 : static_cast<int64_t>(size);
}

bool IsFileWritable(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    return !resolved.empty() && Exists(resolved) && OwnerMayWrite(resolved);
}

bool RemoveFile(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    std::error_code ec;
    if (resolved.empty() || !fs::is_regular_file(fs::symlink_status(fs::path(resolved), ec)) ||
        !OwnerMayWrite(resolved) || !IsFolderWritable(FolderOf(resolved))) {
        return false;
    }
    return fs::remove(fs::path(resolved), ec) && !ec;
}

bool RenameFile(const std::string& from, const std::string& to) {
    const std::string source = ResolvePath(from);
    const std::string target = ResolvePath(to);
    if (source.empty() || target.empty() || !Exists(source) || !IsFolderWritable(FolderOf(source)) ||
        !IsFolderWritable(FolderOf(target))) {
        return false;
    }
    std::error_code ec;
    fs::rename(fs::path(source), fs::path(target), ec);
    return !ec;
}

bool CreateFolders(const std::string& path) {
    std::string resolved = ResolvePath(path);
    while (resolved.size() > 1 && resolved.back() == '/') {
        resolved.pop_back();
    }
    if (resolved.empty() || Exists(resolved)) {
        return false;
    }
    // Create from the deepest existing folder down, each new folder only where its parent allows it.
    std::vector<fs::path> missing;
    for (fs::path p = fs::path(resolved); !p.empty() && !Exists(p.string()); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) {
            break;
        }
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        std::error_code ec;
        if (!IsFolderWritable(FolderOf(it->string())) || !fs::create_directory(*it, ec) || ec) {
            return false;
        }
    }
    return true;
}

}  // namespace platform
