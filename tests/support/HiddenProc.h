// Hiding /proc from a test's child process, as on a system where it is not mounted.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv {

// Hides /proc from this process in a mount namespace of its own (an empty folder mounted over it);
// false where that cannot be had (no root, or a container that keeps mount namespaces to itself).
// Call it in a child process only: the whole process loses /proc.
inline bool HideProc() {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
}

// Whether a child process can hide /proc from itself; tests that need it skip when not.
inline bool CanHideProc() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(HideProc() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testenv
