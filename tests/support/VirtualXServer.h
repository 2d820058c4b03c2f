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
    // Starts a window manager on the server; ready once it has taken the root and carries out a
    // request to map a window (it shows a probe window, destroyed then). False, nothing left running,
    // when it never does.
    bool StartWindowManager(const char* program);  // e.g. "openbox"
    void EndWindowManager();
    void End();  // the window manager too
    // Holds the server still (SIGSTOP): it keeps its clients' connections and answers none of them
    // until Continue.
    void Stop();
    void Continue();
};

}  // namespace testenv
