// A virtual X server (Xvfb) that a test starts, ends or holds still under the programs it starts.
#pragma once

#include <sys/types.h>

#include <string>

namespace testenv {

// A virtual X server on a display number drawn at random from a wide range, ready once it has told
// its number.
struct VirtualXServer {
    pid_t pid = -1;
    std::string display;  // ":N"
    pid_t wmPid = -1;

    bool Start();
    bool StartAt(int number);
    void End();  // the window manager too
    // Starts a window manager on the server (the program looked up on PATH); false when it ended or
    // never took the root.
    bool StartWindowManager(const char* program);  // ready once the WM has taken the root (owns the WM_S0 selection)
    void EndWindowManager();
    // Holds the server still (SIGSTOP): it keeps its clients' connections and answers none of them
    // until Continue.
    void Stop();
    void Continue();
};

}  // namespace testenv
