// Settings helpers over the platform's profile files and registry store.
#include "engine/core/Settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "engine/core/TextHelpers.h"
#include "platform/EndRequestWatch.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

// The default settings file and section, used until SetSettingsFileName replaces the file name.
SettingsLocationRecord SettingsLocation = {".\\Config.INI", "Options"};

namespace {

// A read-only settings file would refuse the write, and the user expects settings to stick. A link at
// the name is left alone: the save replaces it, and its target is not the game's to change.
void ClearReadOnly(const char* file) {
    namespace fs = std::filesystem;
    // symlink_status looks at the name itself, not at what it points to, so a link is not a
    // regular file here and is left untouched. Any error while checking also leaves the file
    // alone. Only the owner's write permission is ever added.
    std::error_code error;
    fs::path path = platform::ResolveProfilePath(file);
    fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::is_regular_file(status)) {
        return;
    }
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
    }
}

// A null argument skips the write entirely, before any disk access or save step begins.
void WriteText(const char* file, const char* section, const char* key, const char* text) {
    if (file == nullptr || section == nullptr || key == nullptr || text == nullptr) {
        return;
    }
    // The save's step begins at its first look at the file: the end of the program waits for it.
    const platform::SaveStepUnderWay saving;
    ClearReadOnly(file);
    // Write failures are not reported: the game goes on with the value it has.
    static_cast<void>(platform::WriteProfileString(file, SkipBlanks(section), key, text));
}

// Up to four bytes are assembled with the first byte lowest. For example, the bytes 0x01 0x02 give
// 0x0201. Missing high bytes stay 0.
uint32_t DwordFromBytes(const std::string& bytes) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    return value;
}

}  // namespace

// A null product name is formatted as an empty name rather than passed to Format.
CString ChooseSettingsFile(const char* productName, bool folderWritable) {
    if (productName == nullptr) {
        productName = "";
    }
    CString name;
    if (folderWritable) {
        name.Format(".\\\\%s.CFG", productName);
    } else {
        name.Format("%sCD.INI", productName);
    }
    return name;
}

// snprintf keeps at most 255 characters and always terminates the field. A null name clears it.
void SetSettingsFileName(const char* name) {
    if (name == nullptr) {
        name = "";
    }
    std::snprintf(SettingsLocation.fileName, sizeof SettingsLocation.fileName, "%s", name);
}

// A missing argument gives the default without touching the profile.
int ReadIniInt(const char* file, const char* section, const char* key, int defaultValue) {
    if (file == nullptr || section == nullptr || key == nullptr) {
        return defaultValue;
    }
    return platform::ReadProfileInt(file, SkipBlanks(section), key, defaultValue);
}

void WriteIniInt(const char* file, const char* section, const char* key, int value) {
    // Sixteen bytes hold any int in "%d", since the longest value, -2147483648, takes 11
    // characters plus the NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WriteText(file, section, key, text);
}

double ReadIniFloat(const char* file, const char* section, const char* key, float defaultValue) {
    char text[20];
    // The default is printed into the buffer, and the buffer's content is what ReadIniString
    // treats as the default. A missing key therefore reads back as the printed default.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(defaultValue));
    ReadIniString(file, section, key, text, sizeof text);
    return std::atof(text);
}

void WriteIniFloat(const char* file, const char* section, const char* key, float value) {
    char text[20];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    WriteText(file, section, key, text);
}

void ReadIniString(const char* file, const char* section, const char* key, char* buffer, int size) {
    // Without a usable buffer there is nowhere to put the text, so nothing is read.
    if (buffer == nullptr || size <= 0) {
        return;
    }
    const auto capacity = static_cast<std::size_t>(size);
    // strnlen bounds the scan at size, so a buffer without a terminator is not read past its end.
    // With a null file, section or key, the buffer keeps its own text.
    std::string text(buffer, strnlen(buffer, capacity));
    if (file != nullptr && section != nullptr && key != nullptr) {
        text = platform::ReadProfileString(file, SkipBlanks(section), key, text);
    }
    // The result is cut to fit. For example, with size 8 and the stored value "ABCDEFGHIJ", the
    // buffer gets "ABCDEFG" and a NUL.
    std::size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

void ReadIniCString(const char* file, const char* section, const char* key, CString* value) {
    if (value == nullptr) {
        return;
    }
    char text[256];
    uint32_t length = std::min<uint32_t>(value->GetLength(), sizeof text - 1);
    for (uint32_t i = 0; i < length; ++i) {
        // The string's text becomes the narrow default. Codes of 256 and above cannot be narrowed
        // and become '?'.
        uint32_t code = value->GetCharAt(static_cast<int>(i));
        text[i] = code < 256 ? static_cast<char>(code) : '?';
    }
    text[length] = '\0';
    ReadIniString(file, section, key, text, sizeof text);
    value->Set(text);
}

void WriteIniString(const char* file, const char* section, const char* key, const char* text) {
    WriteText(file, section, key, text);
}

CString RegReadString(const char* subKey, const char* valueName, bool* found) {
    if (found != nullptr) {
        *found = false;
    }
    if (subKey == nullptr || valueName == nullptr) {
        return CString();
    }
    for (platform::RegistryHive hive : {platform::RegistryHive::CurrentUser, platform::RegistryHive::LocalMachine}) {
        std::optional<platform::RegistryValue> value = platform::RegistryQueryValue(hive, subKey, valueName);
        // The hives are tried in order: CurrentUser, then LocalMachine. Only a string-typed,
        // non-empty value ends the search, so an empty user value falls through to the machine's.
        if (value && value->type == platform::RegistryString && !value->data.empty()) {
            if (found != nullptr) {
                *found = true;
            }
            // A value missing its NUL ends at its size, not beyond.
            return CString(value->data.c_str());
        }
    }
    return CString();
}

int32_t RegReadDword(const char* subKey, const char* valueName, bool* found) {
    uint32_t result = 0;
    bool any = false;
    if (subKey != nullptr && valueName != nullptr) {
        // Both hives are asked so that the machine's value wins over the user's.
        for (platform::RegistryHive hive :
             {platform::RegistryHive::CurrentUser, platform::RegistryHive::LocalMachine}) {
            std::optional<platform::RegistryValue> value = platform::RegistryQueryValue(hive, subKey, valueName);
            // The loop does not stop at the first hit: a later hive overwrites an earlier one, so
            // LocalMachine wins. Values longer than four bytes are ignored in any hive.
            if (value && value->data.size() <= 4) {
                result = DwordFromBytes(value->data);
                any = true;
            }
        }
    }
    if (found != nullptr) {
        *found = any;
    }
    return static_cast<int32_t>(result);
}

bool RegWriteString(const char* subKey, const char* valueName, const char* text) {
    if (subKey == nullptr || valueName == nullptr || text == nullptr) {
        return false;
    }
    // The CurrentUser write is only tried when the LocalMachine write fails, because ||
    // short-circuits.
    return platform::RegistrySetString(platform::RegistryHive::LocalMachine, subKey, valueName, text) ||
           platform::RegistrySetString(platform::RegistryHive::CurrentUser, subKey, valueName, text);
}

bool RegWriteDword(const char* subKey, const char* valueName, uint32_t value) {
    if (subKey == nullptr || valueName == nullptr) {
        return false;
    }
    return platform::RegistrySetDword(platform::RegistryHive::LocalMachine, subKey, valueName, value) ||
           platform::RegistrySetDword(platform::RegistryHive::CurrentUser, subKey, valueName, value);
}
