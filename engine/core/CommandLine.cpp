// The command line text and switch lookups.
#include "engine/core/CommandLine.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/String.h"
#include "engine/core/TextHelpers.h"

namespace {

// A function-local static is built on first use, so it does not depend on the order in which
// statics are initialised.
CString& CommandLineText() {
    static CString text;
    return text;
}

// atoi's reading, saturated instead of undefined when the digits overflow.
int ReadInt(const std::string& text) {
    // strtol skips leading blanks, takes a sign, and stops at the first non-digit. Text with no
    // digits reads as 0, not as the caller's default.
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

}  // namespace

void SetCommandLine(const char* text) { CommandLineText() = text != nullptr ? text : ""; }

const char* GetCommandLine() {
    const char* text = CommandLineText().GetText();
    return text != nullptr ? text : "";
}

bool HasCommandLineSwitch(const char* name) {
    if (name == nullptr) {
        return false;
    }
    const char* found = FindTextNoCase(GetCommandLine(), name);
    // The character after the match must end the switch, so "-w" is not found in "-width". With
    // "-width -w" the answer is false, because only the first occurrence is tested.
    return found != nullptr && IsBlankChar(found[std::strlen(name)]);
}

int GetCommandLineNumber(const char* name, int defaultValue) {
    if (name == nullptr) {
        return defaultValue;
    }
    const char* found = FindTextNoCase(GetCommandLine(), name);
    if (found == nullptr) {
        return defaultValue;
    }
    // No blank is needed after the name: both "-size 640" and "-size640" read 640.
    const char* value = SkipBlanks(found + std::strlen(name));
    if (*value == '\0') {
        return defaultValue;
    }
    const char* end = nullptr;
    // A quoted value ends at its closing quote, or at the next blank when the quote is never
    // closed.
    if (*value == '"') {
        ++value;
        end = std::strchr(value, '"');
        if (end == nullptr) {
            end = FindBlank(value);
        }
    } else {
        end = FindBlank(value);
    }
    return ReadInt(std::string(value, end));
}

std::string JoinArguments(int argc, char** argv) {
    std::string commandLine;
    // argv[0], the program itself, is left out of the joined line.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            commandLine += ' ';
        }
        const std::string argument = argv[i];
        if (argument.find(' ') != std::string::npos) {
            commandLine += '"' + argument + '"';
        } else {
            commandLine += argument;
        }
    }
    return commandLine;
}
