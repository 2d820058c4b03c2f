// Disk file utilities over the platform's file system, and the path text helpers.
#include "engine/core/FileUtilities.h"

#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "engine/core/ProgramFolders.h"
#include "engine/core/String.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

namespace {

// Both "/" and "\" count as separators, so paths in either style split at the same places.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Walks the whole text and keeps the last separator it meets, or null when there is none. For
// "maps\\area/x.dat" it returns the "/", so the name part is "x.dat". The path must not be null;
// the callers here check for that first.
const char* LastSeparator(const char* path) {
    const char* last = nullptr;
    for (const char* p = path; *p; ++p) {
        if (IsSeparator(*p)) {
            last = p;
        }
    }
    return last;
}

// Null becomes an empty std::string, because building a std::string from a null pointer is
// undefined.
std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// The result is built in a local and moved into *out only at the end. The folder text is read
// once, when the local is built, so a folder taken from *out itself (as AppendPath and
// AppendPathBackslash pass it) is read before *out changes.
void JoinWith(CString* out, const char* folder, const char* name, const char* separator) {
    CString result(folder);
    const uint32_t length = result.GetLength();
    // An empty folder gets no separator: "" and "x" give "x". "data/" and "x" give "data/x".
    // "data" and "x" give "data" + separator + "x".
    if (length > 0) {
        const uint32_t last = result.GetCharAt(static_cast<int>(length - 1));
        if (last != '/' && last != '\\') {
            result.Append(separator);
        }
    }
    result.Append(name);
    *out = std::move(result);
}

}  // namespace

// ---- Times ------------------------------------------------------------------------------------------

void GetDosDateTimeNow(uint16_t* date, uint16_t* time) {
    platform::LocalTime now;
    // When the system time cannot be turned into local time, the fields fall back to the lowest
    // values the DOS words can hold, so both words stay valid.
    if (!platform::FileTimeToLocalTime(platform::GetSystemFileTime(), &now)) {
        now = platform::LocalTime{1980, 1, 1, 0, 0, 0};
    }
    // DOS years count from 1980 in the top 7 bits of the date word, and earlier years are clamped
    // to 0. The words pack year<<9 | month<<5 | day and hour<<11 | minute<<5 | second/2. A year
    // offset of 30, month 3 and day 15 give 15360 + 96 + 15 = 15471. Hour 13, minute 45 and second
    // 30 give 26624 + 1440 + 15 = 28079.
    const int year = now.year < 1980 ? 0 : now.year - 1980;
    if (date != nullptr) {
        *date = static_cast<uint16_t>((year << 9) | (now.month << 5) | now.day);
    }
    if (time != nullptr) {
        *time = static_cast<uint16_t>((now.hour << 11) | (now.minute << 5) | (now.second / 2));
    }
}

uint64_t GetSystemFileTime() { return platform::GetSystemFileTime(); }

uint64_t DosDateTimeToFileTime(uint16_t date, uint16_t time) {
    platform::LocalTime local;
    local.year = 1980 + (date >> 9);
    local.month = (date >> 5) & 0xF;
    local.day = date & 0x1F;
    local.hour = time >> 11;
    local.minute = (time >> 5) & 0x3F;
    // Seconds are stored halved, so they are doubled back and are always even.
    local.second = (time & 0x1F) * 2;
    // The bit fields can hold values no clock has: month 0 or 13 to 15, day 0, hour 24 to 31,
    // minute 60 to 63, second 60 or 62. All of these return 0. A date word of 0 has month 0 and so
    // gives 0.
    if (local.month < 1 || local.month > 12 || local.day < 1 || local.hour > 23 || local.minute > 59 ||
        local.second > 59) {
        return 0;
    }
    return platform::LocalTimeToFileTime(local);
}

uint64_t GetFileTimeOfKind(const char* path, int kind) {
    if (path == nullptr || *path == 0) {
        return 0;
    }
    // Kind 1 maps to creation, 2 to last access, and every other value to last write, so an
    // out-of-range kind never fails.
    const platform::FileTimeKind which = kind == kFileTimeCreation     ? platform::FileTimeKind::Creation
                                         : kind == kFileTimeLastAccess ? platform::FileTimeKind::LastAccess
                                                                       : platform::FileTimeKind::LastWrite;
    return platform::GetFileTime(path, which);
}

bool SetFileTimes(const char* path, uint64_t time, uint32_t which) {
    if (path == nullptr || *path == 0) {
        return false;
    }
    // Each kSet bit becomes its own flag. Several times can be asked for in one call, for example
    // kSetLastAccessTime | kSetLastWriteTime.
    return platform::SetFileTimes(path, time, (which & kSetCreationTime) != 0, (which & kSetLastAccessTime) != 0,
                                  (which & kSetLastWriteTime) != 0);
}

// ---- Attributes, names and folders ------------------------------------------------------------------

bool FileExists(const char* pathOrPattern) {
    // This asks the platform to find entries rather than testing a single path, so a wildcard
    // pattern counts as existing when anything matches it.
    return pathOrPattern != nullptr && *pathOrPattern != 0 && !platform::FindEntries(pathOrPattern).empty();
}

bool IsFileReadOnly(const char* path) {
    // A missing or empty path is not read-only: all three tests must pass.
    return path != nullptr && *path != 0 && platform::PathExists(path) && !platform::IsFileWritable(path);
}

void SetFileReadOnly(const char* path, bool on) {
    // A missing path is left alone. Passing on = true clears the writable permission, and on =
    // false sets it.
    if (path != nullptr && *path != 0 && platform::PathExists(path)) {
        platform::SetFileWritable(path, !on);
    }
}

bool IsPathWritable(const char* path) {
    if (path == nullptr || *path == 0) {
        return false;
    }
    if (platform::PathExists(path)) {
        return !IsFileReadOnly(path);
    }
    // Here a folder that exists may still refuse new files, unlike a Windows folder.
    const char* separator = LastSeparator(path);
    // The folder part keeps its trailing separator, so "saves/slot.dat" checks "saves/" and "/x"
    // checks "/". A bare name checks ".".
    const std::string folder = separator != nullptr ? std::string(path, separator + 1) : std::string(".");
    const std::string resolved = platform::ResolvePath(folder);
    // Both must hold: the folder as written must be a folder, and its resolved path must take new
    // files.
    return platform::IsFolder(folder) && platform::IsFolderWritable(resolved);
}

MoveResult MoveFileWithoutReplacing(const char* from, const char* to, std::error_code* error) {
    // Null names are passed as empty text, so the platform call always receives valid strings.
    return platform::MoveWithoutReplacing(from != nullptr ? from : "", to != nullptr ? to : "", error);
}

bool CreateFolderPath(const char* path) { return path != nullptr && *path != 0 && platform::CreateFolders(path); }

bool MakeUniquePath(CString* out, const char* pattern) {
    if (out == nullptr) {
        return false;
    }
    // Emptied before any check, so every false return leaves *out empty.
    out->Empty();
    if (pattern == nullptr) {
        return false;
    }
    CString first;
    for (int i = 0; i < INT_MAX; ++i) {
        CString name;
        // Each number is printed into the pattern, and the first name with no entry wins. With
        // "save%d.dat", if save0.dat exists and save1.dat does not, the result is "save1.dat".
        name.Format(pattern, i);
        if (!FileExists(name)) {
            *out = std::move(name);
            return true;
        }
        // A pattern that ignores the number would otherwise loop for ever.
        if (i == 0) {
            // Only the name for number 0 is kept. A pattern that ignores the number therefore
            // gives that same name at i = 1 and stops there: with "save.dat" taken, the call
            // returns false after two tries.
            first = name;
        } else if (name == first) {
            return false;
        }
    }
    return false;
}

unsigned MakeTempFileName(CString* out, const char* prefix) {
    char folder[256];
    if (out != nullptr) {
        // *out is emptied first, so a missing temp folder leaves it empty along with the 0 return.
        out->Empty();
    }
    if (!GetTempFolder(folder, sizeof folder)) {
        return 0;
    }
    unsigned number = 0;
    // The file is created and numbered by the platform. The path text and the number are both
    // passed on as it reports them.
    const std::string path = platform::CreateUniqueTempFile(folder, Text(prefix), &number);
    if (out != nullptr) {
        out->Set(path.c_str());
    }
    return number;
}

// ---- Path text helpers ------------------------------------------------------------------------------

void JoinPath(CString* out, const char* folder, const char* name) {
    if (out != nullptr) {
        JoinWith(out, folder, name, "/");
    }
}

void JoinPathWithExtensions(CString* out, const char* folder, const char* name, const char* suffix1,
                            const char* suffix2) {
    if (out == nullptr) {
        return;
    }
    JoinWith(out, folder, name, "/");
    // The suffixes are appended with no separator: "maps", "level", ".bak", ".gz" give
    // "maps/level.bak.gz".
    out->Append(suffix1);
    out->Append(suffix2);
}

void AppendPath(CString* path, const char* name) {
    if (path != nullptr) {
        // The path's own text serves as the folder. JoinWith reads it before it replaces *path.
        JoinWith(path, path->GetText(), name, "/");
    }
}

void AppendPathBackslash(CString* path, const char* name) {
    if (path != nullptr) {
        JoinWith(path, path->GetText(), name, "\\");
    }
}

const char* GetFileNamePart(const char* path) {
    if (path == nullptr) {
        return "In Path Name Null!";
    }
    const char* separator = LastSeparator(path);
    // The result points into path itself, so it stays valid only as long as that text does.
    return separator != nullptr ? separator + 1 : path;
}

void TruncateToFolder(char* path) {
    if (path == nullptr) {
        return;
    }
    char* separator = const_cast<char*>(LastSeparator(path));
    if (separator != nullptr) {
        // Writes a terminator right after the last separator, in place: "a/b/c.txt" becomes
        // "a/b/".
        separator[1] = 0;
    } else {
        path[0] = 0;
    }
}

void TruncateToFolder(CString* path) {
    if (path == nullptr) {
        return;
    }
    // Scans back for the same cut as the char version. Left(i + 1) keeps the separator, and a text
    // without one ends empty.
    for (int i = static_cast<int>(path->GetLength()) - 1; i >= 0; --i) {
        const uint32_t code = path->GetCharAt(i);
        if (code == '/' || code == '\\') {
            *path = path->Left(static_cast<uint32_t>(i + 1));
            return;
        }
    }
    path->Empty();
}

const char* GetFileExtension(const char* name) {
    // name must not be null. The result is never null: with no dot it points at the terminator,
    // which reads as an empty extension.
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr ? dot : name + std::strlen(name);
}

char* GetFileExtension(char* name) {
    char* dot = std::strrchr(name, '.');
    return dot != nullptr ? dot : name + std::strlen(name);
}

void ReplaceFileExtension(CString* name, const char* extension) {
    if (name == nullptr) {
        return;
    }
    // Finds the index of the last ".", or -1 when there is none.
    const int dot = [&] {
        for (int i = static_cast<int>(name->GetLength()) - 1; i >= 0; --i) {
            if (name->GetCharAt(i) == '.') {
                return i;
            }
        }
        return -1;
    }();
    // Only the last dot counts: "scene.old.map" with ".bak" gives "scene.old.bak". With no dot,
    // "scene" gives "scene.bak".
    CString result = dot >= 0 ? name->Left(static_cast<uint32_t>(dot)) : *name;
    result.Append(extension);
    *name = std::move(result);
}
