// Parcelo's entry: the command line, the order of its steps and its messages.
#pragma once

#include "engine/core/String.h"

class CZipLiteArchive;
struct CWrapperSettings;

// The web address named in the advice below every error.
inline constexpr const char* kStoreWebAddress = "https://www.quillonarcade.example/support";
// The line "/i" shows for a whole package whose checks cover the program part too. make-wrapper
// finds it in a wrapper program that reads such checks, and refuses one without it.
inline constexpr const char* kProgramCheckedLine = "Checks: every entry is whole, and so is the program\n";

// Runs the wrapper over the whole command line; always 0.
int WrapperWinMain(const char* commandLine);

// Stores the command line and reads its switches ("/?", "/i", "/verysilent"); false when the
// program is to end at once.
bool ParseWrapperCommandLine(const char* commandLine);

void ShowWrapperUsage();
// The entries and the settings of the wrapped archive, in a box.
void ShowWrappedFileInfo();
// Hides the splash window, then shows the message with the advice to download again, or, with a
// reason (what failed on this machine and what to do about it), that reason.
void ShowWrapperError(const char* message, const char* reason = nullptr);
// The text of ShowWrapperError for the message and reason.
CString FormatWrapperError(const char* message, const char* reason = nullptr);

// The running program file opened as the archive: null, or the error to show when it could not be
// (*reason then says what failed on this machine: the program's own path unknown without /proc, or a call
// on the file that the system refused).
[[nodiscard]] const char* OpenOwnArchive(CZipLiteArchive& archive, CString* reason);

// What the lookup of "settings.txt" found.
enum class SettingsEntry { Read, Absent, Unreadable };
// Reads "settings.txt" into the record. Unreadable, the record untouched, once a read of the archive
// has failed: the entry may be there all the same, and a run without it would record no partner.
[[nodiscard]] SettingsEntry ReadSettingsEntry(CZipLiteArchive& archive, CWrapperSettings& settings);

// Ends the process at once with the code.
[[noreturn]] void ExitWrapper(int code);
