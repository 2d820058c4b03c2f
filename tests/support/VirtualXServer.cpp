// A virtual X server for the tests that end or hold the display under a program.
#include "tests/support/VirtualXServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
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

// Whether a window manager has taken the server's root: some client redirects the requests to map its
// children (what the server tells of the root's event masks is every client's together).
bool RootIsRedirected(::Display* display) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, DefaultRootWindow(display), &attributes) != 0 &&
           (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

bool IsShown(::Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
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

// Asks the child to end (a server then removes its socket and its lock file; killed, it leaves both
// behind) and reaps it. One that does not end within the grace is killed: the grace only guards against
// a child that hangs. A held child takes the request only once it runs again.
void EndChild(pid_t child) {
    kill(child, SIGTERM);
    kill(child, SIGCONT);
    if (!EndsWithin(child, kEndGrace)) {
        kill(child, SIGKILL);
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

bool VirtualXServer::StartWindowManager(const char* program) {
    if (pid <= 0 || wmPid > 0) {
        return false;
    }
    ::Display* display = XOpenDisplay(this->display.c_str());
    if (display == nullptr) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // What the window manager keeps (openbox's log and sessions) goes into the test's folder.
    const std::string home = (TestFolder() / "window-manager").string();
    std::vector<std::string> variables = {"DISPLAY=" + this->display,
                                          "HOME=" + home,
                                          "XDG_CONFIG_HOME=" + home + "/config",
                                          "XDG_CACHE_HOME=" + home + "/cache",
                                          "XDG_DATA_HOME=" + home + "/data",
                                          "XDG_STATE_HOME=" + home + "/state"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view name(*entry, std::strcspn(*entry, "="));
        if (name != "DISPLAY" && name != "HOME" && !name.starts_with("XDG_")) {
            variables.emplace_back(*entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& v : variables) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    const bool started = posix_spawnp(&wmPid, program, &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) {
        wmPid = -1;
        XCloseDisplay(display);
        return false;
    }
    // A guard against a window manager that hangs before it takes the root; it tells no event of its own.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto waitFor = [&](const auto& seen) {
        while (!seen()) {
            if (waitpid(wmPid, nullptr, WNOHANG) != 0) {
                wmPid = -1;  // it ended
                return false;
            }
            if (std::chrono::steady_clock::now() > guard) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    };
    // Ready once it carries out a map request: a probe window asked to be mapped is shown. One that has
    // only just taken the root may leave a request unread until another event comes to it (a game's
    // window would then wait for good), so the probe asks again, each time another event.
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
    auto again = std::chrono::steady_clock::now();
    const auto probeShown = [&] {
        if (IsShown(display, probe)) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= again) {
            XMapWindow(display, probe);
            XFlush(display);
            again = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        }
        return false;
    };
    const bool ready = waitFor([&] { return RootIsRedirected(display); }) && waitFor(probeShown);
    XDestroyWindow(display, probe);
    XSync(display, False);
    XCloseDisplay(display);
    if (!ready) {
        EndWindowManager();
    }
    return ready;
}

void VirtualXServer::EndWindowManager() {
    if (wmPid > 0) {
        EndChild(wmPid);
        wmPid = -1;
    }
}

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

void VirtualXServer::End() {
    EndWindowManager();
    if (pid > 0) {
        EndChild(pid);
        pid = -1;
    }
}

}  // namespace testenv
