// A virtual X server for the tests that end or hold the display under a program.
#include "tests/support/VirtualXServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <random>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TestEnvironment.h"

// After the tests' own headers, whose names Xlib's macros would take.
#include <X11/Xlib.h>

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

bool VirtualXServer::StartWindowManager(const char* program) {
    ::Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) {
        return false;
    }
    // On this server, and what it keeps of its own (settings, a log) in the test's folder.
    const std::string home = (TestFolder() / "window-manager").string();
    std::vector<std::string> variables = {"DISPLAY=" + display, "HOME=" + home, "XDG_CONFIG_HOME=" + home,
                                          "XDG_CACHE_HOME=" + home, "XDG_DATA_HOME=" + home};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("HOME=", 0) != 0 && text.rfind("XDG_", 0) != 0) {
            variables.push_back(text);
        }
    }
    std::vector<char*> envp;
    for (std::string& v : variables) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&wmPid, program, &actions, nullptr, argv, envp.data()) != 0) {
        wmPid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    const Atom selection = XInternAtom(connection, "WM_S0", False);
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool ready = false;
    while (wmPid > 0 && !ready) {
        ready = XGetSelectionOwner(connection, selection) != None;
        if (ready) {
            break;
        }
        if (waitpid(wmPid, nullptr, WNOHANG) != 0) {
            wmPid = -1;  // it ended
        } else if (std::chrono::steady_clock::now() > guard) {
            EndWindowManager();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    XCloseDisplay(connection);
    return ready;
}

void VirtualXServer::EndWindowManager() {
    if (wmPid > 0) {
        kill(wmPid, SIGKILL);
        waitpid(wmPid, nullptr, 0);
        wmPid = -1;
    }
}

// Asked to end, the server removes its socket and its lock file; killed, it leaves both behind. One
// that does not end within the grace is killed: the grace only guards against a server that hangs.
void VirtualXServer::End() {
    EndWindowManager();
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
