// Disk file utilities: file times (64-bit FILETIME values, 100-ns ticks since 1601-01-01 UTC), DOS
// dates, attributes, unique and temporary names, folder creation, and the path text helpers.
#pragma once

#include <cstdint>
#include <system_error>

#include "platform/FileSystem.h"

class CString;

// File times. A kind of 1 is the creation time, 2 the last access, anything else the last write.
constexpr int kFileTimeCreation = 1;
constexpr int kFileTimeLastAccess = 2;
constexpr int kFileTimeLastWrite = 3;
// Bits of SetFileTimes.
constexpr uint32_t kSetCreationTime = 1;
constexpr uint32_t kSetLastAccessTime = 2;
constexpr uint32_t kSetLastWriteTime = 4;

// The current local time as MS-DOS date and time words.
void GetDosDateTimeNow(uint16_t* date, uint16_t* time);
uint64_t GetSystemFileTime();  // now
// The DOS words read as local time; 0 for words that name no valid time.
uint64_t DosDateTimeToFileTime(uint16_t date, uint16_t time);
// 0 when the file cannot be opened for reading. No creation time is kept: it reads as the last write.
uint64_t GetFileTimeOfKind(const char* path, int kind);
// Sets the chosen times (kSet... bits) of a writable file; a creation time cannot be set, and asking
// for one fails without changing anything.
bool SetFileTimes(const char* path, uint64_t time, uint32_t which);

// Whether a find on the path or pattern finds anything, files and folders alike.
bool FileExists(const char* pathOrPattern);
bool IsFileReadOnly(const char* path);  // false when the file does not exist
void SetFileReadOnly(const char* path, bool on);
// An existing file without the read-only attribute, or a missing one whose folder exists and takes
// new files (an empty folder part is the current folder).
bool IsPathWritable(const char* path);
using platform::MoveResult;
// Moves the file (a link itself, never its target) to a name no entry holds, never replacing what holds
// it, even an entry made there meanwhile; both names are used as written, in folders that take new
// files. A failure's reason goes to *error.
[[nodiscard]] MoveResult MoveFileWithoutReplacing(const char* from, const char* to, std::error_code* error);
// Creates the folder with all missing parents; false when it exists already or cannot be made.
bool CreateFolderPath(const char* path);
// The pattern printed (printf, one integer) for 0, 1, 2 ... up to the first name no file has. False
// (and an empty out) when the pattern gives the same name for every number, as one without a number does.
bool MakeUniquePath(CString* out, const char* pattern);
// Creates an empty, uniquely named file in the temporary folder; its path goes to out. Returns the
// file's unique number, 0 on failure.
unsigned MakeTempFileName(CString* out, const char* prefix);

// Path text helpers: "/" and "\" both separate, "/" is inserted.
// folder, "/" unless the folder is empty or ends with "/" or "\", then name.
void JoinPath(CString* out, const char* folder, const char* name);
void JoinPathWithExtensions(CString* out, const char* folder, const char* name, const char* suffix1,
                            const char* suffix2);
void AppendPath(CString* path, const char* name);
void AppendPathBackslash(CString* path, const char* name);  // inserts "\" instead
// The text after the last separator (the whole text when there is none); "In Path Name Null!" for null.
const char* GetFileNamePart(const char* path);
// Cuts after the last separator, keeping it; empty when there is none; null is ignored.
void TruncateToFolder(char* path);
void TruncateToFolder(CString* path);
// The last "." of the text, or its terminating 0.
const char* GetFileExtension(const char* name);
char* GetFileExtension(char* name);
// Replaces everything from the last "." (or appends) by the extension, which brings its own ".".
void ReplaceFileExtension(CString* name, const char* extension);
