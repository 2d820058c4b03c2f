// Programs and documents started through the platform layer.
#include "engine/core/Processes.h"

#include <string>
#include <vector>

#include "engine/core/MessageBoxes.h"
#include "platform/Process.h"

bool StartProgram(const char* program, const char* argument, int hidden, platform::ProcessHandle* process,
                  const char* folder) {
    if (process != nullptr) {
        *process = 0;
    }
    if (program == nullptr || program[0] == '\0') {
        return false;
    }
    // The program is always a file path, and paths take "\" as "/".
    std::string path = program;
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::vector<std::string> arguments{path};
    if (argument != nullptr) {
        arguments.emplace_back(argument);
    }
    return platform::SpawnProcess(arguments, folder, process);
}

bool IsProcessRunning(platform::ProcessHandle process) { return platform::IsProcessRunning(process); }

bool OpenWithShell(const char* fileOrAddress) {
    BringDesktopToFront();
    return platform::OpenDocument(fileOrAddress);
}
