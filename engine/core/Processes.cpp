// Programs and documents started through the platform layer.
#include "engine/core/Processes.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/LocalizedString.h"
#include "engine/core/MessageBoxes.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"

namespace {
const CLocalizedString g_openByHandCaption("Open By Hand", "box caption: nothing on this computer opens the page");
const CLocalizedString g_openByHandText("No program was found to open this page. Please open it by hand:",
                                        "the file or web address follows on a line of its own");
}  // namespace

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
    const std::string target = platform::DocumentTarget(fileOrAddress);
    if (target.empty()) {
        return false;
    }
    if (platform::HasDocumentOpener()) {
        BringDesktopToFront();
        if (platform::OpenDocument(fileOrAddress)) {
            return true;
        }
    }
    // Without a program to open it the player still learns what to open. A box breaks its lines at
    // blanks only and its text cannot be copied: the address comes in lines broken at its separators,
    // as wide as the game's window the box stands over, and whole on standard error.
    const std::string intro = g_openByHandText.GetText().GetText();
    std::fprintf(stderr, "%s\n%s\n", intro.c_str(), target.c_str());
    std::fflush(stderr);
    const int columns = platform::GetMessageBoxColumns(platform::GetMessageBoxOwnerWidth());
    const std::string text =
        platform::WrapMessageText(intro, columns) + "\n\n" + platform::BreakAddress(target, columns);
    ShowMessageBox(g_openByHandCaption.GetText().GetText(), text.c_str());
    return false;
}
