// The clipboard: plain text shared with the desktop, plus the engine's own named formats.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Plain text is Windows-1252 here and UTF-8 on the desktop. While SDL's video is not running
// the text stays inside this process. Setting text drops any named format.
void SetClipboardText(std::string_view text);
// False when the clipboard holds no text.
bool GetClipboardText(std::string* text);

// Named formats (names compare case-insensitively) live inside this process. Setting one empties
// the clipboard first, as taking the desktop clipboard does; once another program puts text on
// the desktop clipboard they are gone.
void SetClipboardData(std::string_view format, std::span<const uint8_t> bytes);
// False when the clipboard holds nothing of that format.
bool GetClipboardData(std::string_view format, std::vector<uint8_t>* bytes);

}  // namespace platform
