// The game program's main: connects the layers, then joins the arguments into one command line,
// as the entry expects it.
#include <string>

#include "engine/app/GameWindow.h"
#include "engine/core/CommandLine.h"
#include "shell/ProgramHooks.h"

int main(int argc, char** argv) {
    ConnectProgramHooks();
    const std::string commandLine = JoinArguments(argc, argv);
    return WinMain(commandLine.c_str());
}
