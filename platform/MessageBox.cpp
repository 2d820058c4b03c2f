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

// A box's text is drawn in a font up to about 10 pixels wide a character in a path (8 in prose), with
// margins of about 23 pixels on either side and a window manager's border around; past about 72
// characters a line is hard to follow anyway.
constexpr int kBoxCharacterWidth = 10;
constexpr int kBoxMargins = 96;
constexpr int kBoxMaxColumns = 72;
constexpr int kBoxMinColumns = 20;
// Lines are 23 pixels apart (the font's height and 2); the box's padding and its button row take 130
// more. SDL puts the box a third of the way down the room it leaves, and a window manager that frames it
// moves it down by about 40 more (openbox and i3 on a 640 x 480 screen): the box keeps half as much again
// and a frame's border free.
constexpr int kBoxLineHeight = 23;
constexpr int kBoxVerticalChrome = 130 + 70;
constexpr int kBoxMinLines = 3;
// What stands for the middle of a word cut short.
constexpr std::string_view kLeftOut = "...";

size_t CountCharacters(std::string_view text) {
    size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

size_t CountLines(std::string_view text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1; }

// The length in bytes of the first count characters of the text.
size_t BytesOfCharacters(std::string_view text, size_t count) {
    size_t at = 0;
    for (size_t characters = 0; at < text.size() && characters < count; ++characters) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
            ++at;
        }
    }
    return at;
}

// The text with each word longer than keep characters cut to keep, its start and end kept about
// evenly around kLeftOut.
std::string ShortenLongWords(std::string_view text, size_t keep) {
    std::string out;
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const std::string_view word = text.substr(at, end - at);
        const size_t length = CountCharacters(word);
        if (length > keep && keep > kLeftOut.size()) {
            const size_t head = (keep - kLeftOut.size() + 1) / 2;
            const size_t tail = keep - kLeftOut.size() - head;
            out.append(word.substr(0, BytesOfCharacters(word, head)));
            out.append(kLeftOut);
            out.append(word.substr(BytesOfCharacters(word, length - tail)));
        } else {
            out.append(word);
        }
        if (end < text.size()) {
            out += text[end];
        }
        at = end + 1;
    }
    return out;
}

// Appends the address to out, whose last line holds used characters already, in lines of at most limit
// characters broken only after a separator or before an escape (a part longer than a line is cut at its
// end); returns the characters on the last line then.
size_t AppendBrokenAddress(std::string& out, std::string_view address, size_t limit, size_t used) {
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
                if (!out.empty() && out.back() == ' ') {
                    out.pop_back();  // the blank before a word that starts on the next line after all
                }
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
    return used;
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

// A box's own text: a name the file system gave (a path) is UTF-8 already, and stays as it is named;
// every other text is the game's, in Windows-1252.
std::string BoxTextToUtf8(const char* text) { return IsUtf8BeyondAscii(text) ? std::string(text) : Cp1252ToUtf8(text); }

// The hook's answer, or the box's; 0 when no box could be shown, kNoButtonChosen when it ended without a
// button. Sets toldWhole once the whole text went to standard error, as a box that had to leave some of it
// out does first.
int ShowHookedOrSdlBox(const MessageBoxHook& hook, const char* caption, const char* text,
                       const std::string& utf8Caption, const std::string& utf8Text, int buttons, Uint32 flags,
                       bool& toldWhole) {
    if (hook) {
        return hook(caption, text, buttons);
    }
    // A long line would make the box wider than the screen and push its start off the left edge.
    // A box taller than the screen would put its button out of reach.
    const DesktopSize screen = GetMessageBoxScreenSize();
    const int columns = GetMessageBoxColumns(screen.width);
    const std::string fitted = FitMessageText(utf8Text, columns, GetMessageBoxLines(screen.height));
    if (fitted != WrapMessageText(utf8Text, columns)) {
        WriteToStandardError(utf8Caption, utf8Text);
        toldWhole = true;
    }
    return ShowSdlBox(utf8Caption, fitted, buttons, flags);
}

int ShowBox(const char* caption, const char* text, int buttons, Uint32 flags) {
    caption = caption != nullptr ? caption : "";
    text = text != nullptr ? text : "";
    const MessageBoxHook hook = CurrentHook();
    const std::string utf8Caption = BoxTextToUtf8(caption);
    const std::string utf8Text = BoxTextToUtf8(text);
    bool toldWhole = false;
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
            const int chosen =
                ShowHookedOrSdlBox(hook, caption, text, utf8Caption, utf8Text, buttons, flags, toldWhole);
            if (!IsTerminationRequested() && (hook || chosen > 0)) {
                return chosen;
            }
            unanswered = IsTerminationRequested() || chosen == kNoButtonChosen;
        }
        if (unanswered) {
            if (!toldWhole) {
                WriteToStandardError(utf8Caption, utf8Text);
            }
            return DismissAnswer(buttons);
        }
    }
    if (!toldWhole) {
        WriteToStandardError(utf8Caption, utf8Text);
    }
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
            // A word longer than a line (a path) goes on from where the line is, broken where it may be.
            const bool broken = length > limit;
            if (used > 0 && used + 1 + length > limit && !(broken && used + 1 < limit)) {
                out += '\n';
                used = 0;
            } else if (at > 0) {
                out += ' ';
                used += 1;
            }
            used = broken ? AppendBrokenAddress(out, word, limit, used) : (out += word, used + length);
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

std::string FitMessageText(std::string_view text, int columns, int lines) {
    const size_t limit = static_cast<size_t>(std::max(columns, 1));
    std::string fitted = WrapMessageText(text, columns);
    // Words longer than a line give way in their middle, a line at a time, until the text fits or each
    // takes a line; only then is the text cut at its end.
    size_t longest = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find_first_of(" \n", at), text.size());
        longest = std::max(longest, CountCharacters(text.substr(at, end - at)));
        at = end + 1;
    }
    for (size_t keep = longest; keep > limit && CountLines(fitted) > static_cast<size_t>(std::max(lines, 1));) {
        keep = std::max(keep - std::min(keep, limit), limit);
        fitted = WrapMessageText(ShortenLongWords(text, keep), columns);
    }
    return CutMessageText(fitted, lines);
}

int GetMessageBoxColumns(int screenWidth) {
    return std::clamp((screenWidth - kBoxMargins) / kBoxCharacterWidth, kBoxMinColumns, kBoxMaxColumns);
}

DesktopSize GetMessageBoxScreenSize() {
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    DesktopSize size = GetDesktopSize();
    // What panels and docks leave of the screen the box comes up on: the game's window's while it
    // stands over it, otherwise the first, where a box without a parent goes.
    SDL_Window* window = IsMainThread() ? GetSdlWindow() : nullptr;
    const int index = window != nullptr ? std::max(SDL_GetWindowDisplayIndex(window), 0) : 0;
    SDL_Rect usable{};
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDisplayUsableBounds(index, &usable) == 0 && usable.w > 0 &&
        usable.h > 0) {
        size.width = std::min(size.width, usable.w);
        size.height = std::min(size.height, usable.h);
    }
    if (started) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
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
    std::string out;
    AppendBrokenAddress(out, address, static_cast<size_t>(std::max(columns, 1)), 0);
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
