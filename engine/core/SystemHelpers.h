// Small services the whole engine shares: the command line and its switches, the program's
// folder and name, the temporary folder, message boxes, starting programs and documents,
// integer scaling, the 24-bit tick, the version texts and plain text helpers on C strings.
#pragma once

#include <cstdint>

#include "platform/Spawn.h"

class CNamedValueList;
class CString;

// Command line. A switch is found case-insensitively anywhere in the text; only its first
// occurrence is examined.
void SetCommandLine(const char* text);
const char* GetCommandLine();
// The first occurrence of name is followed by the end of the text or a tab, blank, CR or LF.
bool HasCommandLineSwitch(const char* name);
// The number after the first occurrence of name (blanks skipped; may stand in double quotes);
// the default when name is absent or nothing follows it.
int GetCommandLineNumber(const char* name, int defaultValue);

// Folders and files. Buffers are cleared first; false when the answer does not fit.
bool GetModulePath(char* buffer, int size);
bool GetProgramFolder(char* buffer, int size);  // ends with its separator
void SetCurrentFolderToProgram();
bool GetProgramBaseName(char* buffer, int length);
bool GetTempFolder(char* buffer, int size);  // the private per-user folder, ending with "/"
// The folder part of a path, cut after its last "\" (else its last "/"); empty when it has neither.
bool ExtractFolderPart(const char* path, char* buffer, int size);
// The file name of a path without folder, cut at its first "." and its first blank.
bool ExtractBaseName(const char* path, char* buffer, int length);

// Message boxes (OK button) and the game window.
void ShowMessageBox(const char* caption, const char* text);
void ShowPlainMessageBox(const char* caption, const char* text);
void BringDesktopToFront();
void PostCloseMessage();
int GetDesktopBitDepth();

// Programs and documents. Arguments go to the program as they are: no shell sees them.
// hidden has no meaning on this desktop; process, when given, receives the started process.
[[nodiscard]] bool StartProgram(const char* program, const char* argument, int hidden, platform::ProcessHandle* process,
                                const char* folder);
bool IsProcessRunning(platform::ProcessHandle process);
// Web addresses (http, https, file) and existing local files only; anything else is refused.
bool OpenWithShell(const char* fileOrAddress);

// number * multiplier / divisor on a 64-bit product, rounded half away from zero; -1 when the
// divisor is 0 or the result does not fit in 32 bits.
int MulDiv(int number, int multiplier, int divisor);
int MulDivShift(int number, int denominator, int shift);

// The index of a registered message name (case-insensitive), appended when absent.
int FindOrAddMessageName(const char* name);
// The registered message names with their indexes.
CNamedValueList& GetMessageNameList();

// The millisecond tick in its low 24 bits.
uint32_t GetTickCount24();

// Version texts, built on demand so that a translation of "Version" or "Build" shows at once.
int GetBuildNumber();
void GetProductName(CString* out);
void GetVersionBuildText(CString* out);  // "1.4 Build 67"
void GetFullVersionText(CString* out);   // "Caromble Version 1.4 Build 67", also the HTTP user agent

// Text helpers on C strings. Blanks are tab, blank, CR and LF.
bool IsBlankChar(char c);  // the terminator counts as blank too
bool IsBlankText(const char* text);
char* SkipBlanks(char* text);
const char* SkipBlanks(const char* text);
const char* FindBlank(const char* text);  // the first blank, else the terminator
void KeepOnlyChars(char* text, const char* set);
void ToUpperAscii(char* text);
char* DuplicateText(const char* text);  // C heap (free); null stays null
char* FindTextNoCase(char* text, const char* part);
const char* FindTextNoCase(const char* text, const char* part);
void StripPrefixNoCase(char* text, const char* prefix);
// Two upper-case digits per byte and a terminator: out holds 2 * n + 1 characters.
void HexEncode(char* out, const uint8_t* data, int n);
// min(length / 2, maxBytes) bytes, high digit first; digits are not validated.
void HexDecode(uint8_t* out, const char* text, unsigned maxBytes);
