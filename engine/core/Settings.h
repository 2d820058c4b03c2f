// The settings file with its typed read and write helpers, and the registry helpers with their
// orders of hives.
#pragma once

#include <cstdint>

#include "engine/core/String.h"

// The settings file passed to every settings call, and the default section.
struct SettingsLocationRecord {
    char fileName[256];
    char section[256];
};

// ".\Config.INI" and "Options" until the application chooses the file at start-up.
extern SettingsLocationRecord SettingsLocation;

// ".\\<product>.CFG" in the current (program) folder when that folder is writable, else the bare
// name "<product>CD.INI", which the profile layer keeps in the per-user configuration folder.
CString ChooseSettingsFile(const char* productName, bool folderWritable);
void SetSettingsFileName(const char* name);  // at most 255 characters are kept

// Every helper skips the section's leading tabs, blanks, CR and LF. Reads of a missing file,
// section or key give the default; writes first clear the file's read-only attribute and report
// nothing.
int ReadIniInt(const char* file, const char* section, const char* key, int defaultValue);
void WriteIniInt(const char* file, const char* section, const char* key, int value);  // "%d"
// The text (the default printed with "%g" when missing, at most 19 characters) through atof:
// text that is not a number reads as 0.
double ReadIniFloat(const char* file, const char* section, const char* key, float defaultValue);
void WriteIniFloat(const char* file, const char* section, const char* key, float value);  // "%g"
// The buffer's current content is the default; at most size - 1 characters and a NUL come back.
void ReadIniString(const char* file, const char* section, const char* key, char* buffer, int size);
// The string's current content is the default; at most 255 characters come back.
void ReadIniCString(const char* file, const char* section, const char* key, CString* value);
void WriteIniString(const char* file, const char* section, const char* key, const char* text);

// A non-empty string value of the current user's hive, else of the machine's; empty when neither
// holds one. found (may be null) tells which.
CString RegReadString(const char* subKey, const char* valueName, bool* found);
// The value of up to 4 bytes (of any type) from both hives, the machine's winning; 0 when neither.
int32_t RegReadDword(const char* subKey, const char* valueName, bool* found);
// Into the machine's hive, else the current user's; false when neither takes it.
bool RegWriteString(const char* subKey, const char* valueName, const char* text);
bool RegWriteDword(const char* subKey, const char* valueName, uint32_t value);
