// The game program's main: joins the arguments into one command line, as the entry expects it.
#include <string>

#include "engine/core/app/GameWindow.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            commandLine += ' ';
        }
        std::string argument = argv[i];
        if (argument.find(' ') != std::string::npos) {
            commandLine += '"' + argument + '"';
        } else {
            commandLine += argument;
        }
    }
    return WinMain(commandLine.c_str());
}
