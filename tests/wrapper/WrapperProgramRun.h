// Running the built wrapper and make-wrapper from the tests: standard output and error go to
// "stdout.txt" and "stderr.txt" in the test's folder.
#pragma once

#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/support/TestEnvironment.h"

extern char** environ;

namespace wrappertest {

struct ProgramRun {
    int exitCode = -1;  // -1000 less the signal for a program a signal ended; -1 when it did not start
    std::string errors;
    std::string output;
};

// A program's arguments as execve takes them, and the files its standard output and error go to.
struct ProgramStart {
    explicit ProgramStart(const std::vector<std::string>& arguments) : copies(arguments) {
        for (std::string& argument : copies) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
    }
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    std::vector<std::string> copies;
    std::vector<char*> argv;
    std::string outputPath = (testenv::TestFolder() / "stdout.txt").string();
    std::string errorPath = (testenv::TestFolder() / "stderr.txt").string();
};

// Starts the program; the process id, or -1.
inline pid_t StartProgram(const std::vector<std::string>& arguments) {
    const ProgramStart start(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, start.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, start.errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, start.argv[0], &actions, nullptr, start.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

inline ProgramRun WaitForProgram(pid_t pid) {
    ProgramRun run;
    if (pid < 0) {
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
    run.errors = testenv::ReadFile(testenv::TestFolder() / "stderr.txt");
    run.output = testenv::ReadFile(testenv::TestFolder() / "stdout.txt");
    return run;
}

inline ProgramRun RunProgram(const std::vector<std::string>& arguments) {
    return WaitForProgram(StartProgram(arguments));
}

}  // namespace wrappertest
