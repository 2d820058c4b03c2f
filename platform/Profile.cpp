// Profile files parsed line by line on every call; writes splice the one changed line into the
// original bytes so comments, unknown sections and line ends survive untouched.
#include "platform/Profile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "platform/AtomicFile.h"
#include "platform/EndRequestWatch.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace platform {
namespace {

// Settings files are small; anything bigger is not one of ours.
constexpr std::size_t kMaxProfileBytes = 16u << 20;

std::mutex g_profileLock;

// A stray CR counts as a blank so that a line end of CR CR LF leaves none in a value.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

enum class LineKind { Blank, Comment, Section, Entry, Other };

struct Line {
    std::size_t begin = 0;  // first byte of the line
    std::size_t end = 0;    // end of its content (before CR LF, LF or a stray CR)
    std::size_t next = 0;   // first byte after its line end
    LineKind kind = LineKind::Blank;
    std::string_view name;       // section name or key, trimmed
    std::string_view value;      // entry value, trimmed
    std::size_t valueBegin = 0;  // where a rewritten value starts: after "=" and the blanks after it
};

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        std::size_t lf = text.find('\n', pos);
        line.next = lf == std::string_view::npos ? text.size() : lf + 1;
        line.end = lf == std::string_view::npos ? text.size() : lf;
        if (line.end > line.begin && text[line.end - 1] == '\r') {
            --line.end;
        }
        pos = line.next;

        std::string_view content = text.substr(line.begin, line.end - line.begin);
        std::string_view trimmed = Trim(content);
        std::size_t close = trimmed.rfind(']');
        std::size_t equals = content.find('=');
        if (trimmed.empty()) {
            line.kind = LineKind::Blank;
        } else if (trimmed.front() == ';') {
            line.kind = LineKind::Comment;
        } else if (trimmed.front() == '[' && close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = Trim(trimmed.substr(1, close - 1));
        } else if (equals != std::string_view::npos) {
            line.kind = LineKind::Entry;
            line.name = Trim(content.substr(0, equals));
            line.value = Trim(content.substr(equals + 1));
            line.valueBegin = line.begin + equals + 1;
            while (line.valueBegin < line.end && IsBlank(text[line.valueBegin])) {
                ++line.valueBegin;
            }
        } else {
            line.kind = LineKind::Other;
        }
        lines.push_back(line);
    }
    return lines;
}

struct Lookup {
    std::optional<std::size_t> entry;         // the key's line
    std::optional<std::size_t> firstSection;  // header of the first section of that name
    std::size_t lastInFirstSection = 0;       // last header, entry or other line of that section
};

// The first section of the name that holds the key wins, as sections of one name read as one.
Lookup Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Lookup found;
    bool inSection = false;
    bool inFirst = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == LineKind::Section) {
            inSection = EqualsNoCase(line.name, section);
            inFirst = inSection && !found.firstSection;
            if (inFirst) {
                found.firstSection = i;
                found.lastInFirstSection = i;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (inFirst && (line.kind == LineKind::Entry || line.kind == LineKind::Other)) {
            found.lastInFirstSection = i;
        }
        if (line.kind == LineKind::Entry && EqualsNoCase(line.name, key)) {
            found.entry = i;
            return found;
        }
    }
    return found;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Read under the lock: the value's text, or nothing when the file, section or key is missing.
std::optional<std::string> FindValue(const std::string& fileName, std::string_view section, std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty()) {
        return std::nullopt;
    }
    std::string bytes;
    if (ReadFileBounded(ResolveProfilePath(fileName), kMaxProfileBytes, &bytes) != FileReadResult::Ok) {
        return std::nullopt;
    }
    std::vector<Line> lines = SplitLines(bytes);
    Lookup found = Find(lines, section, key);
    if (!found.entry) {
        return std::nullopt;
    }
    return std::string(Unquote(lines[*found.entry].value));
}

int ParseProfileInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    return static_cast<int>(negative ? 0u - value : value);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos; }

}  // namespace

std::string ResolveProfilePath(const std::string& fileName) {
    if (fileName.empty()) {
        return {};
    }
    std::string name = fileName;
    for (char& c : name) {
        if (c == '\\') {
            c = '/';
        }
    }
    // A bare name is one the profile functions keep in the system's own folder: ours is per user.
    if (name.find('/') == std::string::npos) {
        name = GetConfigFolder() + "/" + name;
    }
    return ResolvePath(name);
}

std::string ReadProfileString(const std::string& fileName, const std::string& section, const std::string& key,
                              const std::string& defaultValue) {
    std::lock_guard<std::mutex> hold(g_profileLock);
    std::optional<std::string> value = FindValue(fileName, section, key);
    return value ? *value : defaultValue;
}

int ReadProfileInt(const std::string& fileName, const std::string& section, const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> hold(g_profileLock);
    std::optional<std::string> value = FindValue(fileName, section, key);
    if (!value || value->empty()) {
        return defaultValue;
    }
    return ParseProfileInt(*value);
}

bool WriteProfileString(const std::string& fileName, const std::string& sectionName, const std::string& keyName,
                        const std::string& value) {
    // Names are matched trimmed, so they are written trimmed too.
    const std::string_view section = Trim(sectionName);
    const std::string_view key = Trim(keyName);
    if (fileName.empty() || section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
        key.find('=') != key.npos || section.find(']') != section.npos) {
        return false;
    }
    std::string_view newValue = value;
    newValue = newValue.substr(0, newValue.find_first_of(std::string_view("\r\n\0", 3)));

    std::lock_guard<std::mutex> hold(g_profileLock);
    // Every disk call from here on is the save's (the folder made, the path's lookups, the read of the
    // old file and its mode, the replacement): one step, which the end of the program waits for.
    const SaveStepUnderWay saving;
    const std::string path = ResolveProfilePath(fileName);
    std::string bytes;
    switch (ReadFileBounded(path, kMaxProfileBytes, &bytes)) {
        case FileReadResult::Ok: {
            // The read-only attribute is that of the file at the name: a link there is replaced.
            struct stat info {};
            if (lstat(path.c_str(), &info) != 0 || (!S_ISLNK(info.st_mode) && (info.st_mode & S_IWUSR) == 0)) {
                return false;
            }
            break;
        }
        case FileReadResult::Missing: break;
        case FileReadResult::Failed: return false;
    }

    std::vector<Line> lines = SplitLines(bytes);
    Lookup found = Find(lines, section, key);
    std::string updated;
    if (found.entry) {
        const Line& line = lines[*found.entry];
        updated.reserve(bytes.size() + newValue.size());
        updated.append(bytes, 0, line.valueBegin);
        updated.append(newValue);
        updated.append(bytes, line.end, std::string::npos);
    } else {
        std::string added;
        std::size_t at = bytes.size();
        if (found.firstSection) {
            const Line& anchor = lines[found.lastInFirstSection];
            at = anchor.next;
            if (bytes[anchor.next - 1] != '\n') {
                added += "\r\n";  // the anchor is the file's unterminated last line
            }
        } else {
            if (!bytes.empty() && bytes.back() != '\n') {
                added += "\r\n";
            }
            if (!lines.empty() && lines.back().kind != LineKind::Blank) {
                added += "\r\n";
            }
            added.append("[").append(section).append("]\r\n");
        }
        added.append(key).append("=").append(newValue).append("\r\n");
        updated.reserve(bytes.size() + added.size());
        updated.append(bytes, 0, at);
        updated.append(added);
        updated.append(bytes, at, std::string::npos);
    }
    // A link at the name is replaced, never its target: the folder that holds a settings file may be
    // open to others, and a link there must not make the game write its settings into another file.
    return WriteFileAtomically(path, updated, LinkAtName::Replace);
}

}  // namespace platform
