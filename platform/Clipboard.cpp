// Clipboard over SDL's text clipboard. Named formats have no desktop counterpart under SDL, so
// they stay in this process and lapse when the desktop clipboard changes hands.
#include "platform/Clipboard.h"

#include <map>
#include <mutex>
#include <optional>

#include <SDL.h>

#include "platform/Text.h"

namespace platform {
namespace {

std::mutex g_mutex;
std::optional<std::string> g_localText;                 // the text while video is not running
std::map<std::string, std::vector<uint8_t>> g_formats;  // keyed by the folded format name

bool HasVideo() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

void SetClipboardText(std::string_view text) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_formats.clear();
    // The desktop clipboard ends text at its first zero, as a C string does.
    std::string_view untilZero = text.substr(0, text.find('\0'));
    if (HasVideo()) {
        g_localText.reset();
        SDL_SetClipboardText(Cp1252ToUtf8(untilZero).c_str());
    } else {
        g_localText = std::string(untilZero);
    }
}

bool GetClipboardText(std::string* text) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!HasVideo()) {
        if (!g_localText) {
            return false;
        }
        *text = *g_localText;
        return true;
    }
    if (!SDL_HasClipboardText()) {
        return false;
    }
    char* utf8 = SDL_GetClipboardText();
    if (utf8 == nullptr) {
        return false;
    }
    *text = Utf8ToCp1252(utf8);
    SDL_free(utf8);
    return true;
}

void SetClipboardData(std::string_view format, std::span<const uint8_t> bytes) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_formats.clear();
    g_localText.reset();
    if (HasVideo()) {
        SDL_SetClipboardText("");  // take the desktop clipboard, as emptying it does
    }
    g_formats[FoldedCopy(format)] = std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool GetClipboardData(std::string_view format, std::vector<uint8_t>* bytes) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (HasVideo() && SDL_HasClipboardText()) {
        g_formats.clear();  // another program has put text there since
    }
    auto found = g_formats.find(FoldedCopy(format));
    if (found == g_formats.end()) {
        return false;
    }
    *bytes = found->second;
    return true;
}

}  // namespace platform
