// The command line and its switches.
#pragma once

#include <string>

// The program's arguments joined into one command line, blank-separated; an argument holding a
// blank stands in double quotes.
std::string JoinArguments(int argc, char** argv);

// A switch is found case-insensitively anywhere in the text; only its first
// occurrence is examined.
void SetCommandLine(const char* text);
const char* GetCommandLine();
// The first occurrence of name is followed by the end of the text or a tab, blank, CR or LF.
bool HasCommandLineSwitch(const char* name);
// The number after the first occurrence of name (blanks skipped; may stand in double quotes);
// the default when name is absent or nothing follows it.
int GetCommandLineNumber(const char* name, int defaultValue);
