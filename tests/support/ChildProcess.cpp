#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "tests/support/TestEnvironment.h"

namespace testenv {

ChildStrings::ChildStrings(std::vector<std::string> from) : strings(std::move(from)) {
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
}

ChildStrings ChildEnvironment(const std::vector<std::string>& variables,
                              const std::function<bool(std::string_view entry)>& leaveOut) {
    std::vector<std::string> all = variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry = *e;
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(variables.begin(), variables.end(), [&](const std::string& v) {
            return std::string_view(v).substr(0, v.find('=') + 1) == name;
        });
        if (!replaced && !leaveOut(entry)) {
            all.emplace_back(entry);
        }
    }
    return ChildStrings(std::move(all));
}

pid_t StartChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& variables,
                        const ChildErrors& errors) {
    if (arguments.empty()) {
        return -1;
    }
    ChildStrings argv(arguments);
    ChildStrings env = ChildEnvironment(variables, [](std::string_view) { return false; });
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (errors.descriptor >= 0) {
        posix_spawn_file_actions_adddup2(&actions, errors.descriptor, 2);
    } else if (!errors.file.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, errors.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv.Get()[0], &actions, &attributes, argv.Get(), env.Get()) != 0) {
        pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitForChildUntil(pid_t pid, SteadyClock::time_point limit) {
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 || (ended < 0 && errno == EINTR)) {
        if (SteadyClock::now() > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended < 0) {
        return -2;  // reaped before: its status is not known here
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
}

bool HasProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const std::string folder = rest.substr(0, rest.find(':'));
        if (access((folder + "/" + name).c_str(), X_OK) == 0) {
            return true;
        }
        rest = rest.find(':') == std::string::npos ? "" : rest.substr(rest.find(':') + 1);
    }
    return false;
}

bool GameLockIsHeld() {
    for (const auto& entry : std::filesystem::directory_iterator(TestFolder())) {
        if (entry.path().filename().string().rfind("VantorCurrentlyRunningMutex", 0) != 0) {
            continue;
        }
        const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (!held) {
            flock(fd, LOCK_UN);
        }
        close(fd);
        if (held) {
            return true;
        }
    }
    return false;
}

namespace {

// The processor time the process has had so far (its threads' together), in clock ticks; -1 when it
// cannot be read.
long ProcessorTicks(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The name, in parentheses, may hold blanks: the fields are counted from its end, the state third.
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return -1;
    }
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    long ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number >= 14) {  // the time in user mode, then in the kernel
            ticks += std::strtol(field.c_str(), nullptr, 10);
        }
    }
    return ticks;
}

// Whether the child has ended; it is left unreaped.
bool HasEnded(pid_t pid) {
    siginfo_t ended{};
    return waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0;
}

// A start on a busy machine gets some processor time every few seconds (its splash's waits too); one
// that had none for this long waits on something that does not come.
constexpr auto kLongestStill = std::chrono::seconds(30);
// Only against a start that keeps working without ending: a lone start of the test build took 107 s at
// load 43. Within the 600 s a test has under ctest, with room for what the test did before.
constexpr auto kLongestStart = std::chrono::seconds(300);

// As WaitForChildUntil, for as long as the child works: it is killed once it has had no processor time
// for kLongestStill, or has not ended within kLongestStart; `hang` then says which.
int WaitForChildWhileItWorks(pid_t pid, std::string& hang) {
    const SteadyClock::time_point started = SteadyClock::now();
    SteadyClock::time_point worked = started;
    long ticks = ProcessorTicks(pid);
    while (!HasEnded(pid)) {
        const SteadyClock::time_point now = SteadyClock::now();
        if (const long seen = ProcessorTicks(pid); seen != ticks) {
            ticks = seen;
            worked = now;
        }
        if (now - worked > kLongestStill) {
            hang = "it had no processor time for " + std::to_string(kLongestStill.count()) + " s";
        } else if (now - started > kLongestStart) {
            hang = "it had not ended after " + std::to_string(kLongestStart.count()) + " s";
        }
        if (!hang.empty()) {
            return WaitForChildUntil(pid, now);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return WaitForChildUntil(pid, SteadyClock::now() + std::chrono::seconds(1));
}

}  // namespace

void ExpectTheNextStartRuns() {
    EXPECT_FALSE(GameLockIsHeld());
    const std::filesystem::path errors = TestFolder() / "next.txt";
    const pid_t next = StartChildProcess({CAROMBLE_GAME_BINARY, "/exit"}, {}, {.file = errors.string()});
    ASSERT_GT(next, 0);
    // A loaded machine makes the start slow; only a hang makes it stand still.
    std::string hang;
    EXPECT_EQ(WaitForChildWhileItWorks(next, hang), 0) << hang << "\n" << ReadFile(errors);
}

}  // namespace testenv
