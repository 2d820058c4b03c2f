// Folders and file names of the program and of paths.
#include "engine/core/ProgramFolders.h"

#include <cstring>
#include <string>

#include "platform/Process.h"
#include "platform/TempFolder.h"

namespace {

// Clears the whole buffer, then copies text when it fits with its terminator.
bool CopyOut(const std::string& text, char* buffer, int size) {
    // A null or empty buffer gets nothing. Otherwise the whole buffer is zeroed first, so a
    // failure leaves an empty text.
    if (buffer == nullptr || size <= 0) {
        return false;
    }
    std::memset(buffer, 0, static_cast<size_t>(size));
    // An empty text also answers false. The text needs one spare byte for the terminator, which
    // the memset already wrote, so size 5 holds at most 4 characters.
    if (text.empty() || text.size() >= static_cast<size_t>(size)) {
        return false;
    }
    std::memcpy(buffer, text.data(), text.size());
    return true;
}

}  // namespace

bool ExtractFolderPart(const char* path, char* buffer, int size) {
    if (path == nullptr) {
        return CopyOut(std::string(), buffer, size);
    }
    // A backslash wins over any forward slash, even a later one: "a\b/c" gives "a\".
    const char* cut = std::strrchr(path, '\\');
    if (cut == nullptr) {
        cut = std::strrchr(path, '/');
    }
    // The folder keeps its trailing separator. A path without a separator gives an empty folder
    // and so false.
    std::string folder = cut != nullptr ? std::string(path, cut + 1) : std::string();
    return CopyOut(folder, buffer, size);
}

bool ExtractBaseName(const char* path, char* buffer, int length) {
    if (path == nullptr) {
        return CopyOut(std::string(), buffer, length);
    }
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/') {
            name = p + 1;
        }
    }
    // The name is cut at its first "." or blank: "/x/my game.v2.exe" gives "my".
    size_t n = std::strcspn(name, ". ");
    return CopyOut(std::string(name, n), buffer, length);
}

bool GetModulePath(char* buffer, int size) { return CopyOut(platform::GetProgramPath(), buffer, size); }

bool GetProgramFolder(char* buffer, int size) {
    // The platform's folder honours the configured program folder, which the module path cannot.
    std::string folder = platform::GetProgramFolder();
    // An empty folder stays empty, so CopyOut answers false rather than giving "/".
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return CopyOut(folder, buffer, size);
}

void SetCurrentFolderToProgram() {
    char folder[4096];
    // On failure the current folder is left unchanged.
    if (GetProgramFolder(folder, sizeof(folder))) {
        platform::SetCurrentFolder(folder);
    }
}

bool GetProgramBaseName(char* buffer, int length) {
    std::string path = platform::GetProgramPath();
    // An empty path goes straight to CopyOut, which clears the buffer and answers false.
    if (path.empty()) {
        return CopyOut(path, buffer, length);
    }
    return ExtractBaseName(path.c_str(), buffer, length);
}

bool GetTempFolder(char* buffer, int size) { return CopyOut(platform::GetPrivateTempFolder(), buffer, size); }

bool GetTempFolderOthersCannotReplace(char* buffer, int size) {
    return CopyOut(platform::GetPrivateTempFolderOthersCannotReplace(), buffer, size);
}
