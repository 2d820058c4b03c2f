// Message boxes over SDL, standard error when there is no screen, and the immediate exits.
#include "platform/MessageBox.h"

#include "platform/BackgroundWriter.h"
#include "platform/Desktop.h"
#include "platform/EndRequestWatch.h"
#include "platform/SdlWindow.h"
#include "platform/TerminationSignals.h"
#include "platform/Text.h"
#include "platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
namespace {

std::mutex g_hookMutex;
MessageBoxHook g_hook;
std::atomic<FatalExitHook> g_fatalHook{nullptr};

MessageBoxHook CurrentHook() {
    std::lock_guard guard(g_hookMutex);
    return g_hook;
}

// A box's text is drawn in a font about 8 pixels wide, with a margin on either side; past about 72
// characters a line is hard to follow anyway.
constexpr int kBoxCharacterWidth = 8;
constexpr int kBoxMargins = 96;
constexpr int kBoxMaxColumns = 72;
constexpr int kBoxMinColumns = 20;
// Lines are about 15 pixels apart; the button row, the box's padding and a window manager's title
// take about 100 more.
constexpr int kBoxLineHeight = 15;
constexpr int kBoxVerticalChrome = 100;
constexpr int kBoxMinLines = 10;

size_t CountCharacters(std::string_view text) {
    size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

int HeadlessAnswer(int buttons) { return buttons == BoxYesNo ? ResultYes : ResultOk; }

// What closing the box without a button means.
int DismissAnswer(int buttons) {
    switch (buttons) {
        case BoxOkCancel: return ResultCancel;
        case BoxYesNo: return ResultNo;
        default: return ResultOk;
    }
}

void WriteToStandardError(const std::string& caption, const std::string& text) {
    // A text that begins with its caption (a usage text under "Usage:") is not given it twice.
    const bool captioned = !caption.empty() && text.compare(0, caption.size(), caption) == 0;
    const std::string line = (captioned ? text : caption + ": " + text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// What ShowSdlBox gives for a box that ended with no button chosen.
constexpr int kNoButtonChosen = -1;

// Shows an SDL box; 0 when none could be shown, kNoButtonChosen when it ended without a button.
int ShowSdlBox(const std::string& caption, const std::string& text, int buttons, Uint32 flags) {
    std::vector<SDL_MessageBoxButtonData> data;
    switch (buttons) {
        case BoxOkCancel:
            data = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, ResultOk, "OK"},
                    {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ResultCancel, "Cancel"}};
            break;
        case BoxYesNo:
            data = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, ResultYes, "Yes"},
                    {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ResultNo, "No"}};
            break;
        default:
            data = {
                {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ResultOk, "OK"}};
            break;
    }
    SDL_MessageBoxData box{};
    box.flags = flags | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    // Only the main thread may touch the window.
    box.window = IsMainThread() ? GetSdlWindow() : nullptr;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        return 0;
    }
    return chosen < 0 ? kNoButtonChosen : chosen;
}

// The hook's answer, or the box's; 0 when no box could be shown, kNoButtonChosen when it ended without a
// button.
int ShowHookedOrSdlBox(const MessageBoxHook& hook, const char* caption, const char* text,
                       const std::string& utf8Caption, const std::string& utf8Text, int buttons, Uint32 flags) {
    if (hook) {
        return hook(caption, text, buttons);
    }
    // A long line would make the box wider than the screen and push its start off the left edge.
    // A box taller than the screen would put its button out of reach.
    const DesktopSize desktop = GetMessageBoxScreenSize();
    const std::string wrapped = CutMessageText(WrapMessageText(utf8Text, GetMessageBoxColumns(desktop.width)),
                                               GetMessageBoxLines(desktop.height));
    return ShowSdlBox(utf8Caption, wrapped, buttons, flags);
}

int ShowBox(const char* caption, const char* text, int buttons, Uint32 flags) {
    caption = caption != nullptr ? caption : "";
    text = text != nullptr ? text : "";
    const MessageBoxHook hook = CurrentHook();
    const std::string utf8Caption = Cp1252ToUtf8(caption);
    const std::string utf8Text = Cp1252ToUtf8(text);
    if (hook || !IsHeadless()) {
        // The box runs its own loop until a button is chosen; a termination request ends it. Until
        // then the player's reading is no display that does not answer.
        const BlockingWait wait;
        const BoxAwaitingAnswer awaiting;
        // Once the end was asked for (a logout, a service manager, Ctrl+C) nobody may be there to
        // answer: no box comes, and one a request ended was not answered. Its text goes to standard
        // error and the end goes on. So does the text of a box that ended with no button chosen: SDL says
        // so alike of a player who closed it and of a zenity (its way to show a box where its own could
        // not come) that could not open the display.
        bool unanswered = IsTerminationRequested();
        if (!unanswered) {
            const int chosen = ShowHookedOrSdlBox(hook, caption, text, utf8Caption, utf8Text, buttons, flags);
            if (!IsTerminationRequested() && (hook || chosen > 0)) {
                return chosen;
            }
            unanswered = IsTerminationRequested() || chosen == kNoButtonChosen;
        }
        if (unanswered) {
            WriteToStandardError(utf8Caption, utf8Text);
            return DismissAnswer(buttons);
        }
    }
    WriteToStandardError(utf8Caption, utf8Text);
    return HeadlessAnswer(buttons);
}

}  // namespace

std::string WrapMessageText(std::string_view text, int columns) {
    const size_t limit = static_cast<size_t>(std::max(columns, 1));
    std::string out;
    size_t lineStart = 0;
    while (lineStart <= text.size()) {
        const size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        size_t used = 0;  // characters on the output line so far
        size_t at = 0;
        while (at < line.size()) {
            const size_t blank = std::min(line.find(' ', at), line.size());
            const std::string_view word = line.substr(at, blank - at);
            const size_t length = CountCharacters(word);
            if (used > 0 && used + 1 + length > limit) {
                out += '\n';
                used = 0;
            } else if (at > 0) {
                out += ' ';
                used += 1;
            }
            out += word;
            used += length;
            at = blank + 1;
        }
        if (lineEnd == text.size()) {
            break;
        }
        out += '\n';
        lineStart = lineEnd + 1;
    }
    return out;
}

int GetMessageBoxColumns(int screenWidth) {
    return std::clamp((screenWidth - kBoxMargins) / kBoxCharacterWidth, kBoxMinColumns, kBoxMaxColumns);
}

DesktopSize GetMessageBoxScreenSize() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return GetDesktopSize();
    }
    const DesktopSize size = GetDesktopSize();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return size;
}

int GetMessageBoxOwnerWidth() {
    // Only the main thread may touch the window.
    if (SDL_Window* window = IsMainThread() ? GetSdlWindow() : nullptr; window != nullptr) {
        const Uint32 flags = SDL_GetWindowFlags(window);
        int width = 0;
        SDL_GetWindowSize(window, &width, nullptr);
        if ((flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0 && width > 0) {
            return width;
        }
    }
    return GetDesktopSize().width;
}

std::string BreakAddress(std::string_view address, int columns) {
    const size_t limit = static_cast<size_t>(std::max(columns, 1));
    std::string out;
    size_t used = 0;  // characters on the output line so far
    size_t at = 0;
    while (at < address.size()) {
        // The part runs to the next separator, which it keeps, or up to the next escape.
        size_t end = at + 1;
        while (end < address.size() && address[end] != '%' && std::strchr("/?&=", address[end - 1]) == nullptr) {
            ++end;
        }
        std::string_view part = address.substr(at, end - at);
        at = end;
        while (!part.empty()) {
            if (used > 0 && used + CountCharacters(part) > limit) {
                out += '\n';
                used = 0;
            }
            // A part too long for a line of its own goes in line-wide pieces, never split inside a
            // character.
            size_t take = 0;
            size_t characters = 0;
            while (take < part.size() && (characters < limit - used || used + characters == 0)) {
                ++take;
                while (take < part.size() && (static_cast<unsigned char>(part[take]) & 0xC0) == 0x80) {
                    ++take;
                }
                ++characters;
            }
            out.append(part.substr(0, take));
            used += characters;
            part.remove_prefix(take);
        }
    }
    return out;
}

int GetMessageBoxLines(int screenHeight) {
    return std::max((screenHeight - kBoxVerticalChrome) / kBoxLineHeight, kBoxMinLines);
}

std::string CutMessageText(std::string_view text, int lines) {
    const size_t keep = static_cast<size_t>(std::max(lines, 2)) - 1;
    size_t end = 0;
    for (size_t kept = 0; kept < keep; ++kept) {
        end = text.find('\n', end);
        if (end == std::string_view::npos) {
            return std::string(text);
        }
        ++end;
    }
    std::string_view rest = text.substr(end);
    if (!rest.empty() && rest.back() == '\n') {
        rest.remove_suffix(1);
    }
    if (rest.find('\n') == std::string_view::npos) {
        return std::string(text);  // the last line fits in the place of the note
    }
    const size_t more = static_cast<size_t>(std::count(rest.begin(), rest.end(), '\n')) + 1;
    // At least two: a single one would have taken the note's place.
    return std::string(text.substr(0, end)) + "(" + std::to_string(more) + " more lines not shown)";
}

int ShowMessageBox(const char* caption, const char* text, int buttons) {
    return ShowBox(caption, text, buttons, SDL_MESSAGEBOX_INFORMATION);
}

void FatalExit(const char* caption, const char* text) {
    if (const FatalExitHook hook = g_fatalHook.load()) {
        hook(caption != nullptr ? caption : "", text != nullptr ? text : "");
        std::_Exit(-1);
    }
    // The display goes back to the desktop's mode first, so that the box can be seen.
    ReleaseDisplayForExit();
    ShowBox(caption, text, BoxOk, SDL_MESSAGEBOX_ERROR);
    ExitProcess(-1);
}

void ExitProcess(int code) {
    // No atexit handlers or static destructors: they could meet half-built engine state. The saves
    // already handed over are the player's: they end first.
    FinishBackgroundSaves();
    ReleaseDisplayForExit();
    std::fflush(nullptr);
    std::_Exit(code);
}

void SetFatalExitHook(FatalExitHook hook) { g_fatalHook.store(hook); }

void SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard guard(g_hookMutex);
    g_hook = std::move(hook);
}

}  // namespace platform
