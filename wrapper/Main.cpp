// Parcelo's main: joins the arguments into one command line, as the entry expects it.
#include <string>

#include "engine/core/CommandLine.h"
#include "wrapper/WrapperStart.h"

int main(int argc, char** argv) {
    const std::string commandLine = JoinArguments(argc, argv);
    return WrapperWinMain(commandLine.c_str());
}
