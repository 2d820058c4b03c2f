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

    bool Start();
    bool StartAt(int number);
    void End();
    // Holds the server still (SIGSTOP): it keeps its clients' connections and answers none of them
    // until Continue.
    void Stop();
    void Continue();
};

}  // namespace testenv
