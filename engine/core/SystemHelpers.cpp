// System helpers over the platform layer and the C library.
#include "engine/core/SystemHelpers.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/LocalizedString.h"
#include "engine/core/String.h"
#include "engine/core/ValueNameList.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/TempFolder.h"
#include "platform/Window.h"

namespace {

constexpr const char* kProductName = "Caromble";
constexpr const char* kVersion = "1.4";
constexpr int kBuildNumber = 67;

CLocalizedString g_versionWord("Version", "As in \"Vantor Demo VERSION 1.0 Build 345\"");
CLocalizedString g_buildWord("Build", "As in \"Vantor Demo Version 1.0 BUILD 345\"");

CString& CommandLineText() {
    static CString text;
    return text;
}

bool IsBlank(char c) { return c == '\t' || c == ' ' || c == '\r' || c == '\n'; }

// Clears the whole buffer, then copies text when it fits with its terminator.
bool CopyOut(const std::string& text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return false;
    }
    std::memset(buffer, 0, static_cast<size_t>(size));
    if (text.empty() || text.size() >= static_cast<size_t>(size)) {
        return false;
    }
    std::memcpy(buffer, text.data(), text.size());
    return true;
}

// atoi's reading, saturated instead of undefined when the digits overflow.
int ReadInt(const std::string& text) {
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

int HexDigitValue(unsigned char d) {
    if (d > 96) {
        return d - 87;
    }
    if (d <= 64) {
        return d - 48;
    }
    return d - 55;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Command line

void SetCommandLine(const char* text) { CommandLineText() = text != nullptr ? text : ""; }

const char* GetCommandLine() {
    const char* text = CommandLineText().GetText();
    return text != nullptr ? text : "";
}

bool HasCommandLineSwitch(const char* name) {
    if (name == nullptr) {
        return false;
    }
    const char* found = FindTextNoCase(GetCommandLine(), name);
    return found != nullptr && IsBlankChar(found[std::strlen(name)]);
}

int GetCommandLineNumber(const char* name, int defaultValue) {
    if (name == nullptr) {
        return defaultValue;
    }
    const char* found = FindTextNoCase(GetCommandLine(), name);
    if (found == nullptr) {
        return defaultValue;
    }
    const char* value = SkipBlanks(found + std::strlen(name));
    if (*value == '\0') {
        return defaultValue;
    }
    const char* end = nullptr;
    if (*value == '"') {
        ++value;
        end = std::strchr(value, '"');
        if (end == nullptr) {
            end = FindBlank(value);
        }
    } else {
        end = FindBlank(value);
    }
    return ReadInt(std::string(value, end));
}

// ---------------------------------------------------------------------------------------------
// Folders and files

bool ExtractFolderPart(const char* path, char* buffer, int size) {
    if (path == nullptr) {
        return CopyOut(std::string(), buffer, size);
    }
    const char* cut = std::strrchr(path, '\\');
    if (cut == nullptr) {
        cut = std::strrchr(path, '/');
    }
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
    size_t n = std::strcspn(name, ". ");
    return CopyOut(std::string(name, n), buffer, length);
}

bool GetModulePath(char* buffer, int size) { return CopyOut(platform::GetProgramPath(), buffer, size); }

bool GetProgramFolder(char* buffer, int size) {
    // The platform's folder honours the configured program folder, which the module path cannot.
    std::string folder = platform::GetProgramFolder();
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return CopyOut(folder, buffer, size);
}

void SetCurrentFolderToProgram() {
    char folder[4096];
    if (GetProgramFolder(folder, sizeof(folder))) {
        platform::SetCurrentFolder(folder);
    }
}

bool GetProgramBaseName(char* buffer, int length) {
    std::string path = platform::GetProgramPath();
    if (path.empty()) {
        return CopyOut(path, buffer, length);
    }
    return ExtractBaseName(path.c_str(), buffer, length);
}

bool GetTempFolder(char* buffer, int size) { return CopyOut(platform::GetPrivateTempFolder(), buffer, size); }

// ---------------------------------------------------------------------------------------------
// Message boxes and the game window

// The arrow cursor and bringing the desktop forward have no meaning here: the box brings its
// own cursor and the engine draws its pointer itself.
void ShowMessageBox(const char* caption, const char* text) {
    platform::ShowMessageBox(caption != nullptr ? caption : "", text != nullptr ? text : "", platform::BoxOk);
}

void ShowPlainMessageBox(const char* caption, const char* text) {
    platform::ShowMessageBox(caption != nullptr ? caption : "", text != nullptr ? text : "", platform::BoxOk);
}

// The desktop's own programs raise their windows themselves.
void BringDesktopToFront() {}

void PostCloseMessage() {
    platform::Message message;
    message.type = platform::MessageType::Close;
    platform::PostMessage(message);
}

int GetDesktopBitDepth() { return platform::GetDesktopBitDepth(); }

// ---------------------------------------------------------------------------------------------
// Programs and documents

bool StartProgram(const char* program, const char* argument, int hidden, platform::ProcessHandle* process,
                  const char* folder) {
    if (process != nullptr) {
        *process = 0;
    }
    if (program == nullptr || program[0] == '\0') {
        return false;
    }
    // The program is always a file path, and paths take "\" as "/".
    std::string path = program;
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::vector<std::string> arguments{path};
    if (argument != nullptr) {
        arguments.emplace_back(argument);
    }
    return platform::SpawnProcess(arguments, folder, process);
}

bool IsProcessRunning(platform::ProcessHandle process) { return platform::IsProcessRunning(process); }

bool OpenWithShell(const char* fileOrAddress) {
    BringDesktopToFront();
    return platform::OpenDocument(fileOrAddress);
}

// ---------------------------------------------------------------------------------------------
// Numbers and time

int MulDiv(int number, int multiplier, int divisor) {
    if (divisor == 0) {
        return -1;
    }
    // |product| <= 2^62, so the sign change and the rounding step cannot overflow 64 bits.
    int64_t product = static_cast<int64_t>(number) * multiplier;
    int64_t d = divisor;
    if (d < 0) {
        d = -d;
        product = -product;
    }
    const int64_t half = d / 2;
    const int64_t result = product >= 0 ? (product + half) / d : (product - half) / d;
    // As the system routine does, a magnitude of 2^31 counts as overflow even when negative.
    if (result > INT_MAX || result < -INT_MAX) {
        return -1;
    }
    return static_cast<int>(result);
}

CNamedValueList& GetMessageNameList() {
    static CNamedValueList names;
    return names;
}

int FindOrAddMessageName(const char* name) {
    CNamedValueList& names = GetMessageNameList();
    const int index = names.Find(name, -1);
    return index >= 0 ? index : names.Add(CString(name), 0);
}

int MulDivShift(int number, int denominator, int shift) {
    return MulDiv(number, static_cast<int>(1u << (shift & 31)), denominator);
}

uint32_t GetTickCount24() { return platform::TickCount() & 0xFFFFFFu; }

// ---------------------------------------------------------------------------------------------
// Version texts

int GetBuildNumber() { return kBuildNumber; }

void GetProductName(CString* out) {
    if (out != nullptr) {
        *out = kProductName;
    }
}

void GetVersionBuildText(CString* out) {
    if (out != nullptr) {
        out->Format("%s %s %d", kVersion, static_cast<const char*>(g_buildWord), kBuildNumber);
    }
}

void GetFullVersionText(CString* out) {
    if (out == nullptr) {
        return;
    }
    CString versionBuild;
    GetVersionBuildText(&versionBuild);
    out->Format("%s %s %s", kProductName, static_cast<const char*>(g_versionWord), versionBuild.GetText());
}

// ---------------------------------------------------------------------------------------------
// Text helpers

bool IsBlankChar(char c) { return c == '\0' || IsBlank(c); }

bool IsBlankText(const char* text) {
    if (text == nullptr) {
        return true;
    }
    for (; *text != '\0'; ++text) {
        if (!IsBlank(*text)) {
            return false;
        }
    }
    return true;
}

const char* SkipBlanks(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    while (IsBlank(*text)) {
        ++text;
    }
    return text;
}

char* SkipBlanks(char* text) { return const_cast<char*>(SkipBlanks(static_cast<const char*>(text))); }

const char* FindBlank(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    while (*text != '\0' && !IsBlank(*text)) {
        ++text;
    }
    return text;
}

void KeepOnlyChars(char* text, const char* set) {
    if (text == nullptr) {
        return;
    }
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (set != nullptr && std::strchr(set, *in) != nullptr) {
            *out++ = *in;
        }
    }
    *out = '\0';
}

void ToUpperAscii(char* text) {
    if (text == nullptr) {
        return;
    }
    for (; *text != '\0'; ++text) {
        if (*text >= 'a' && *text <= 'z') {
            *text = static_cast<char>(*text - ('a' - 'A'));
        }
    }
}

char* DuplicateText(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy != nullptr) {
        std::memcpy(copy, text, n);
    }
    return copy;
}

const char* FindTextNoCase(const char* text, const char* part) {
    if (text == nullptr || part == nullptr) {
        return nullptr;
    }
    const size_t n = std::strlen(part);
    for (const char* p = text;; ++p) {
        if (CompareNoCaseN(p, part, static_cast<uint32_t>(n)) == 0) {
            return p;
        }
        if (*p == '\0') {
            return nullptr;
        }
    }
}

char* FindTextNoCase(char* text, const char* part) {
    return const_cast<char*>(FindTextNoCase(static_cast<const char*>(text), part));
}

void StripPrefixNoCase(char* text, const char* prefix) {
    if (text == nullptr || prefix == nullptr) {
        return;
    }
    const size_t n = std::strlen(prefix);
    if (n > 0 && CompareNoCaseN(text, prefix, static_cast<uint32_t>(n)) == 0) {
        std::memmove(text, text + n, std::strlen(text + n) + 1);
    }
}

void HexEncode(char* out, const uint8_t* data, int n) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (out == nullptr) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        *out++ = kDigits[data[i] >> 4];
        *out++ = kDigits[data[i] & 15];
    }
    *out = '\0';
}

void HexDecode(uint8_t* out, const char* text, unsigned maxBytes) {
    if (out == nullptr || text == nullptr) {
        return;
    }
    size_t count = std::strlen(text) / 2;
    if (count > maxBytes) {
        count = maxBytes;
    }
    for (size_t i = 0; i < count; ++i) {
        int high = HexDigitValue(static_cast<unsigned char>(text[2 * i]));
        int low = HexDigitValue(static_cast<unsigned char>(text[2 * i + 1]));
        out[i] = static_cast<uint8_t>(high * 16 + low);
    }
}
