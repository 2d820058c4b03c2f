// "settings.txt": "KEY=value" lines; "/" starts a comment (even inside a value), trailing blanks go,
// keys match whole ignoring case, "END" on a line of its own stops the reading, and a later line for
// a key overrides an earlier one. Unknown keys and words leave the record as it was.
#include "wrapper/WrapperSettings.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/core/FileStream.h"
#include "engine/core/TextHelpers.h"
#include "wrapper/SplashImages.h"
#include "wrapper/SplashWindow.h"

CWrapperSettings::CWrapperSettings() = default;
CWrapperSettings::~CWrapperSettings() = default;
CWrapperSettings::CWrapperSettings(CWrapperSettings&& other) noexcept { *this = std::move(other); }

CWrapperSettings& CWrapperSettings::operator=(CWrapperSettings&& other) noexcept {
    applicationId = other.applicationId;
    applicationName = other.applicationName;
    channelId = other.channelId;
    channelName = other.channelName;
    splashTime = other.splashTime;
    borderStyle = other.borderStyle;
    showProgressBar = other.showProgressBar;
    progressBarType = other.progressBarType;
    progressBarHeight = other.progressBarHeight;
    backgroundColor = other.backgroundColor;
    foregroundColor = other.foregroundColor;
    verySilent = other.verySilent;
    commandLine = other.commandLine;
    splashBitmap = std::move(other.splashBitmap);
    splashWidth = other.splashWidth;
    splashHeight = other.splashHeight;
    splashWindow = std::move(other.splashWindow);
    startTick = other.startTick;
    lastPaintTick = other.lastPaintTick;
    checkShare = other.checkShare;
    extractedFraction = other.extractedFraction;
    timeFraction = other.timeFraction;
    shownFraction = other.shownFraction;
    running = other.running;
    return *this;
}

CWrapperSettings& WrapperSettings() {
    static CWrapperSettings settings;
    return settings;
}

namespace {

constexpr const char* kUtf8ByteOrderMark = "\xEF\xBB\xBF";

struct Number {
    bool found = false;    // at least one digit
    uint32_t wrapped = 0;  // the value modulo 2^32, as a C run-time reading gives it
    int64_t clamped = 0;   // the value held within +-2^40
};

// Leading blanks, an optional sign, then decimal digits up to the first other character.
Number ReadNumber(const char** text) {
    const char* p = *text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    Number number;
    constexpr int64_t kLimit = int64_t{1} << 40;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const uint32_t digit = static_cast<uint32_t>(*p - '0');
        number.found = true;
        number.wrapped = number.wrapped * 10u + digit;
        number.clamped = std::min<int64_t>(number.clamped * 10 + digit, kLimit);
    }
    if (negative) {
        number.wrapped = 0u - number.wrapped;
        number.clamped = -number.clamped;
    }
    *text = p;
    return number;
}

// What the reading of a line makes of its value, for make-wrapper's warnings: the value as written and
// what the wrapper uses in its place, when the two differ.
class Notes {
public:
    explicit Notes(std::vector<std::string>* out) : out(out) {}
    bool Wanted() const { return out != nullptr; }
    void Add(const char* key, const char* value, const std::string& reason) {
        if (out != nullptr) {
            std::string text = "\"";
            text.append(key).append("=").append(value).append("\": ").append(reason);
            out->push_back(std::move(text));
        }
    }

private:
    std::vector<std::string>* out;
};

bool IsBlankStart(const char* value) { return *value == ' ' || *value == '\t'; }

// A number as the wrapper reads it; notes a value that is not a plain number and what is read.
int64_t ReadNoted(const char* key, const char* value, Notes& notes) {
    const char* end = value;
    const Number number = ReadNumber(&end);
    if (!number.found) {
        notes.Add(key, value, "not a number; the wrapper reads 0");
    } else if (*end != 0) {
        notes.Add(key, value, "not a plain number; the wrapper reads " + std::to_string(number.clamped));
    }
    return number.clamped;
}

int32_t ReadInt(const char* key, const char* value, Notes& notes) {
    const int64_t read = ReadNoted(key, value, notes);
    const char* digits = value;
    const auto wrapped = static_cast<int32_t>(ReadNumber(&digits).wrapped);
    if (read != wrapped) {
        notes.Add(key, value, "out of range; the wrapper reads " + std::to_string(wrapped));
    }
    return wrapped;
}

std::string FormatColor(uint32_t color) {
    return std::to_string(color & 0xFF) + "," + std::to_string((color >> 8) & 0xFF) + "," +
           std::to_string((color >> 16) & 0xFF);
}

// "%d,%d,%d" as red, green and blue; a component that is missing is 0, each is held to 0..255.
uint32_t ReadColor(const char* key, const char* value, Notes& notes) {
    const char* p = value;
    uint32_t color = 0;
    int read = 0;
    bool clamped = false;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (*p != ',') {
                break;
            }
            ++p;
        }
        const Number number = ReadNumber(&p);
        if (!number.found) {
            break;
        }
        clamped = clamped || number.clamped < 0 || number.clamped > 255;
        color |= static_cast<uint32_t>(std::clamp<int64_t>(number.clamped, 0, 255)) << (8 * i);
        ++read;
    }
    if (read < 3 || *p != 0 || clamped) {
        notes.Add(key, value,
                  "not red,green,blue (three numbers from 0 to 255); the wrapper reads " + FormatColor(color));
    }
    return color;
}

// The word's number in the list, compared whole ignoring case; -1 when it is none of them.
int FindWord(const char* value, std::initializer_list<const char*> words) {
    int index = 0;
    for (const char* word : words) {
        if (CompareNoCase(value, word) == 0) {
            return index;
        }
        ++index;
    }
    return -1;
}

// Notes a word that is none of the list: the wrapper keeps what it had.
int FindNotedWord(const char* key, const char* value, std::initializer_list<const char*> words, int kept,
                  Notes& notes) {
    const int found = FindWord(value, words);
    if (found < 0 && notes.Wanted()) {
        std::string list;
        for (const char* word : words) {
            list += (list.empty() ? "" : ", ") + std::string(word);
        }
        const std::string blank = IsBlankStart(value) ? " (the blank after \"=\" is part of the value)" : "";
        notes.Add(key, value, "not one of " + list + blank + "; the wrapper keeps " + words.begin()[kept]);
    }
    return found;
}

void SetWord(const char* key, int32_t* field, const char* value, std::initializer_list<const char*> words,
             Notes& notes) {
    if (const int found = FindNotedWord(key, value, words, *field, notes); found >= 0) {
        *field = found;
    }
}

// False for a key the wrapper does not know (the line is then ignored).
bool ApplySetting(CWrapperSettings& settings, const char* key, const char* value, Notes& notes) {
    auto is = [&](const char* name) { return CompareNoCase(key, name) == 0; };
    if (is("APPLICATION_ID")) {
        settings.applicationId = ReadInt(key, value, notes);
    } else if (is("APPLICATION_NAME")) {
        settings.applicationName = value;
    } else if (is("CHANNEL_ID")) {
        settings.channelId = ReadInt(key, value, notes);
    } else if (is("CHANNEL_NAME")) {
        settings.channelName = value;
    } else if (is("SPLASH_TIME")) {
        // A negative time would wait for weeks as an unsigned count: it counts as none. A huge one
        // would hold a borderless window nothing can close for days: a minute is the most.
        const int64_t read = ReadNoted(key, value, notes);
        settings.splashTime = static_cast<uint32_t>(std::clamp<int64_t>(read, 0, kMaxSplashTime));
        if (read != settings.splashTime) {
            notes.Add(key, value,
                      "outside 0 to " + std::to_string(kMaxSplashTime) + " ms; the wrapper waits " +
                          std::to_string(settings.splashTime) + " ms");
        }
    } else if (is("SPLASH_WINDOW_BORDER_STYLE")) {
        SetWord(key, &settings.borderStyle, value, {"NONE", "THIN", "THICK"}, notes);
    } else if (is("SHOW_PROGRESS_BAR")) {
        if (const int found = FindNotedWord(key, value, {"FALSE", "TRUE"}, settings.showProgressBar ? 1 : 0, notes);
            found >= 0) {
            settings.showProgressBar = found == 1;
        }
    } else if (is("PROGRESS_BAR_TYPE")) {
        SetWord(key, &settings.progressBarType, value, {"EXTRACT", "TOTAL"}, notes);
    } else if (is("PROGRESS_BAR_HEIGHT")) {
        const int32_t read = ReadInt(key, value, notes);
        settings.progressBarHeight = std::clamp(read, 0, kMaxProgressBarHeight);
        if (read != settings.progressBarHeight) {
            notes.Add(key, value,
                      "outside 0 to " + std::to_string(kMaxProgressBarHeight) + " pixels; the wrapper draws " +
                          std::to_string(settings.progressBarHeight));
        }
    } else if (is("PROGRESS_BAR_BACKGROUND_COLOR")) {
        settings.backgroundColor = ReadColor(key, value, notes);
    } else if (is("PROGRESS_BAR_FOREGROUND_COLOR")) {
        settings.foregroundColor = ReadColor(key, value, notes);
    } else {
        return false;
    }
    return true;
}

}  // namespace

void ParseWrapperSettings(CWrapperSettings& settings, CFileStream& stream, std::vector<std::string>* notes) {
    Notes noted(notes);
    // Editors on Windows save UTF-8 with a byte-order mark; it is no part of the first key.
    const int32_t start = stream.Tell();
    char mark[3];
    if (stream.Read(mark, 3) == 3 && std::memcmp(mark, kUtf8ByteOrderMark, 3) == 0) {
        if (notes != nullptr) {
            notes->push_back(
                "the file begins with a UTF-8 byte-order mark; the wrapper skips it, but save the file "
                "without one");
        }
    } else if (!stream.Seek(start)) {
        return;
    }
    CString line;
    while (stream.ReadNonBlankLine(&line)) {
        // The line as C text: a NUL ends it, as it would any other reading of the file.
        std::string text = line.GetText();
        if (const size_t slash = text.rfind('/'); slash != std::string::npos) {
            text.resize(slash);
        }
        while (!text.empty() && IsBlankChar(text.back())) {
            text.pop_back();
        }
        const size_t equals = text.find('=');
        if (equals == std::string::npos) {
            if (CompareNoCase(text.c_str(), "END") == 0) {
                return;
            }
            continue;
        }
        const std::string key = text.substr(0, equals);
        if (!ApplySetting(settings, key.c_str(), text.c_str() + equals + 1, noted) && notes != nullptr) {
            notes->push_back("the wrapper does not know the key \"" + key + "\" and ignores the line");
        }
    }
}

CString FormatWrapperSettings(const CWrapperSettings& settings) {
    static constexpr const char* kBorders[] = {"NONE", "THIN", "THICK"};
    auto rgb = [](uint32_t color) {
        CString text;
        text.Format("%u,%u,%u", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
        return text;
    };
    CString text;
    text.AppendFormat("APPLICATION_ID=%d\n", settings.applicationId);
    text.AppendFormat("APPLICATION_NAME=%s\n", settings.applicationName.GetText());
    text.AppendFormat("CHANNEL_ID=%d\n", settings.channelId);
    text.AppendFormat("CHANNEL_NAME=%s\n", settings.channelName.GetText());
    text.AppendFormat("SPLASH_TIME=%u\n", settings.splashTime);
    text.AppendFormat("SPLASH_WINDOW_BORDER_STYLE=%s\n", kBorders[std::clamp(settings.borderStyle, 0, 2)]);
    text.AppendFormat("SHOW_PROGRESS_BAR=%s\n", settings.showProgressBar ? "TRUE" : "FALSE");
    text.AppendFormat("PROGRESS_BAR_TYPE=%s\n", settings.progressBarType == kProgressExtract ? "EXTRACT" : "TOTAL");
    text.AppendFormat("PROGRESS_BAR_HEIGHT=%d\n", settings.progressBarHeight);
    text.AppendFormat("PROGRESS_BAR_BACKGROUND_COLOR=%s\n", rgb(settings.backgroundColor).GetText());
    text.AppendFormat("PROGRESS_BAR_FOREGROUND_COLOR=%s\n", rgb(settings.foregroundColor).GetText());
    return text;
}
