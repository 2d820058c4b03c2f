// A virtual X server for the tests that end or hold the display under a program.
#include "tests/support/VirtualXServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <random>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testenv {

namespace {

// A display number from a wide range of high ones, as left to the server it would take the lowest free
// one: a test whose server ended would then see another test's server come up at the number its
// program still connects to.
int DrawDisplayNumber() {
    static std::mt19937 draws{std::random_device{}()};
    return std::uniform_int_distribution<int>(1000, 29999)(draws);
}

constexpr std::chrono::seconds kEndGrace{10};

// True once the child has ended (it is left to be reaped); false when it still runs after the time, or
// when the kernel gives no descriptor of a process to wait on (then the server is killed as it stands).
bool EndsWithin(pid_t child, std::chrono::milliseconds limit) {
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (handle < 0) {
        return false;
    }
    // The process's descriptor becomes readable when it ends.
    pollfd ended{handle, POLLIN, 0};
    int ready = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        ready = poll(&ended, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    } while (ready < 0 && errno == EINTR);
    close(handle);
    return ready > 0;
}

}  // namespace

bool VirtualXServer::Start() {
    // A number another server holds makes this one end at once, telling nothing: another is drawn.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (StartAt(DrawDisplayNumber())) {
            return true;
        }
    }
    return false;
}

bool VirtualXServer::StartAt(int number) {
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    // The server writes its display number into the pipe's writing end, which it keeps, once it is ready.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> arguments = {
        "Xvfb", ":" + std::to_string(number), "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const bool started = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::string told;
    char c = 0;
    while (started && read(ends[0], &c, 1) == 1 && c != '\n') {
        told += c;
    }
    close(ends[0]);
    if (!started) {
        pid = -1;
        return false;
    }
    if (told.empty()) {
        End();
        return false;
    }
    display = ":" + told;
    return true;
}

void VirtualXServer::Stop() {
    if (pid > 0) {
        kill(pid, SIGSTOP);
    }
}

void VirtualXServer::Continue() {
    if (pid > 0) {
        kill(pid, SIGCONT);
    }
}

// Asked to end, the server removes its socket and its lock file; killed, it leaves both behind. One
// that does not end within the grace is killed: the grace only guards against a server that hangs.
void VirtualXServer::End() {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    kill(pid, SIGCONT);  // a held server takes the request only once it runs again
    if (!EndsWithin(pid, kEndGrace)) {
        kill(pid, SIGKILL);
    }
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
}

}  // namespace testenv
