// The built programs the tests start as child processes: their argument and environment vectors, and
// a start as from a terminal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace testenv {

// Strings with the null-ended vector of pointers to them that posix_spawn takes; the pointers stay
// good as long as the object, moved or not.
class ChildStrings {
public:
    explicit ChildStrings(std::vector<std::string> strings);
    ChildStrings(const ChildStrings&) = delete;
    ChildStrings& operator=(const ChildStrings&) = delete;
    ChildStrings(ChildStrings&&) = default;

    char** Get() { return pointers.data(); }

private:
    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

// The variables ("NAME=value") over the inherited environment, less the inherited entries that
// leaveOut names.
ChildStrings ChildEnvironment(const std::vector<std::string>& variables,
                              const std::function<bool(std::string_view entry)>& leaveOut);

// Where a started child's standard error goes: a file, made afresh, or a descriptor of ours; with
// neither it is ours.
struct ChildErrors {
    std::string file;
    int descriptor = -1;
};

// Starts arguments[0] (looked up on PATH when it holds no "/") with the variables over the inherited
// environment, as from a terminal: SIGINT, SIGTERM and SIGHUP at their default actions, whatever runs
// the tests (the programs keep a signal ignored that they were started with ignored). The process
// id, or -1 when it could not start.
pid_t StartChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& variables,
                        const ChildErrors& errors);

using SteadyClock = std::chrono::steady_clock;

// The exit code, -1000 - the signal for a killed process, -1 when it has not ended by the limit (it is
// then killed), or -2 when it was reaped before (by a wait elsewhere) and its status is lost.
int WaitForChildUntil(pid_t pid, SteadyClock::time_point limit);

// Whether a program of that name is on PATH.
bool HasProgram(const char* name);

// Whether a game started in the test folder holds its single-instance lock (a file there whose lock
// this process cannot take).
bool GameLockIsHeld();

// After a game that ended badly: its lock is free, and the next start (with "/exit") ends with 0. The
// start is waited for while it works, however slowly a loaded machine runs it; one that has had no
// processor time for 30 s, or has not ended within 300 s, is hung.
void ExpectTheNextStartRuns();

}  // namespace testenv
