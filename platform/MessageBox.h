// Message boxes and the fatal-error exit. With a display a real box is shown; headless the
// caption and text go to standard error.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/Desktop.h"

namespace platform {

enum MessageBoxButtons { BoxOk = 0, BoxOkCancel = 1, BoxYesNo = 4 };
enum MessageBoxResult { ResultOk = 1, ResultCancel = 2, ResultYes = 6, ResultNo = 7 };

// Caption and text are Windows-1252, but for a text that is well-formed UTF-8 beyond ASCII: a name the
// file system gave, shown as it is named. Returns the button chosen (ResultOk headless).
int ShowMessageBox(const char* caption, const char* text, int buttons = BoxOk);

// The text with its lines broken at blanks so that none is longer than columns characters (UTF-8
// sequences count once); a word longer than that goes on from where the line is, broken as BreakAddress
// breaks it. Line ends stay.
std::string WrapMessageText(std::string_view text, int columns);
// The text as a box shows it in lines of at most columns characters, and at most lines of them: where
// wrapped it takes more, the words longer than a line give way in their middle ("..."), down to a line
// each, before the text is cut at its end (CutMessageText).
std::string FitMessageText(std::string_view text, int columns, int lines);
// The longest line a box shows on a screen of that width, in characters.
int GetMessageBoxColumns(int screenWidth);
// The most lines of text a box shows on a screen of that height, its button and title included.
int GetMessageBoxLines(int screenHeight);
// The size of the screen a box comes up on, less what panels and docks take, asked of the display even
// before the video system runs.
DesktopSize GetMessageBoxScreenSize();
// The width a box may take: the game's window while it shows (a box comes up centred over it),
// otherwise the desktop's.
int GetMessageBoxOwnerWidth();
// A web address or path in lines of at most columns characters, broken only after a separator
// ("/", "?", "&", "=") or before an escape ("%"); a part longer than a line is cut at its end.
std::string BreakAddress(std::string_view address, int columns);
// The text cut to at most lines lines (at least 2): the last one shown then says how many more
// there were.
std::string CutMessageText(std::string_view text, int lines);

// Shows the box, then ends the process with exit code -1.
[[noreturn]] void FatalExit(const char* caption, const char* text);

// A harness that must survive fatal reports (the fuzzing and replay drivers) sets a hook that leaves
// by throwing; it is called instead of the box and the exit. A hook that returns ends the process.
using FatalExitHook = void (*)(const char* caption, const char* text);
void SetFatalExitHook(FatalExitHook hook);

// Ends the process at once with the code (no destructors of the engine run), once the saves handed to
// the background writer are done.
[[noreturn]] void ExitProcess(int code);

// Tests may watch every box; the hook's result is returned instead of showing anything.
using MessageBoxHook = std::function<int(const char* caption, const char* text, int buttons)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace platform
