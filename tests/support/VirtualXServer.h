// A virtual X server (Xvfb) that a test starts, ends or holds still under the programs it starts, and
// the wait for a started program's end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace testenv {

using SteadyClock = std::chrono::steady_clock;

// The exit code, -1000 - the signal for a killed process, or -1 when it has not ended by the limit
// (it is then killed).
int WaitForChildUntil(pid_t pid, SteadyClock::time_point limit);

// Whether a program of that name is on PATH.
bool HasProgram(const char* name);

// A virtual X server on a display number drawn at random from a wide range, ready once it has told
// its number.
struct VirtualXServer {
    pid_t pid = -1;
    std::string display;  // ":N"

    bool Start();
    bool StartAt(int number);
    void End();
    // Holds the server still (SIGSTOP): it keeps its clients' connections and answers none of them
    // until Continue.
    void Stop();
    void Continue();
};

}  // namespace testenv
