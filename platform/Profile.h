// INI profile files: the game's settings as "key=value" lines under "[section]" headers.
// Texts are Windows-1252 bytes; sections and keys match ignoring ASCII case and surrounding blanks
// (spaces, tabs, stray CRs). Every call is serialised by one lock, so settings may be read from
// any thread.
#pragma once

#include <string>

namespace platform {

// The disk path a profile file name stands for: "\" separates like "/", a bare name (no folder)
// lives in the per-user configuration folder, and existing path parts match ignoring ASCII case.
std::string ResolveProfilePath(const std::string& fileName);

// The value of the first line "key=value" in the first section of that name that holds the key,
// without blanks around it and without one pair of matching surrounding quotes
// (" or '). The default comes back when the file, the section or the key is missing; lines starting
// with ";" are comments, and a line without "=" holds no value.
std::string ReadProfileString(const std::string& fileName, const std::string& section, const std::string& key,
                              const std::string& defaultValue);

// The value read as above, as a signed decimal number: leading blanks, an optional sign, then the
// digits up to the first other character (wrapping modulo 2^32); no digits give 0. A missing key or
// an empty value gives the default.
int ReadProfileInt(const std::string& fileName, const std::string& section, const std::string& key, int defaultValue);

// Sets key=value. An existing key keeps its line, its spelling and its line end and gets the new
// value; a missing key goes after the last entry of its section, a missing section to the end of the
// file; the file is created when missing. Every other byte stays as it was, and added lines end in
// CR LF. The value ends at its first CR, LF or NUL, so it cannot add lines. A symbolic link at the
// name is read through, and replaced by the new file: its target is never written, and its mode does
// not count.
// Fails for an empty or multi-line section or key, a key holding "=", a section holding "]", a file
// that cannot be read or written, and an existing file without the owner's write permission (the
// read-only attribute: checked explicitly, as root could write it anyway).
[[nodiscard]] bool WriteProfileString(const std::string& fileName, const std::string& section, const std::string& key,
                                      const std::string& value);

}  // namespace platform
