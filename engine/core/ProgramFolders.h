// The program's folder and name, the temporary folder and path parts.
#pragma once

// Buffers are cleared first; false when the answer does not fit.
bool GetModulePath(char* buffer, int size);
bool GetProgramFolder(char* buffer, int size);  // ends with its separator
void SetCurrentFolderToProgram();
bool GetProgramBaseName(char* buffer, int length);
bool GetTempFolder(char* buffer, int size);  // the private per-user folder, ending with "/"
// The same folder by its resolved path, for programs started from it after this process has ended:
// false (nothing given) when another user could put a folder of theirs in its place or above it.
bool GetTempFolderOthersCannotReplace(char* buffer, int size);
// The folder part of a path, cut after its last "\" (else its last "/"); empty when it has neither.
bool ExtractFolderPart(const char* path, char* buffer, int size);
// The file name of a path without folder, cut at its first "." and its first blank.
bool ExtractBaseName(const char* path, char* buffer, int length);
