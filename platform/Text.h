// Narrow text is Windows-1252; the desktop speaks UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Characters Windows-1252 cannot hold are dropped.
std::string Utf8ToCp1252(std::string_view utf8);
std::string Cp1252ToUtf8(std::string_view cp1252);
// Whether the text is well-formed UTF-8 that holds a character beyond ASCII: a name the file system
// gave. Narrow text that happens to read so takes a letter from 0xC2..0xF4 followed by punctuation
// from 0x80..0xBF, which no word of the game's own has.
bool IsUtf8BeyondAscii(std::string_view text);

// The one ASCII case fold of the platform layer (names on disk, profile keys, registry paths).
inline char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string FoldedCopy(std::string_view text);

}  // namespace platform
