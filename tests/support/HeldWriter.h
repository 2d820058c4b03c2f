// The program's background writer held between two saves, as a writer that has not begun the next save
// yet: a test queues a save behind it and lets it go once the end it checks waits for the saves. And the
// threads of this process, and what one of them waits in.
#pragma once

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/BackgroundWriter.h"

namespace testenv {

// The threads of this process, by id.
inline std::set<pid_t> ThreadsOfThisProcess() {
    std::set<pid_t> threads;
    for (const auto& each : std::filesystem::directory_iterator("/proc/self/task")) {
        threads.insert(static_cast<pid_t>(std::stoi(each.path().filename().string())));
    }
    return threads;
}

// The system call a thread of this process sleeps in; -1 while it runs.
inline long SystemCallOfThread(pid_t thread) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long call = -1;
    file >> call;
    return call;
}

// Whether a thread of this process sleeps in a wait on a lock or a condition.
inline bool WaitsOnALock(pid_t thread) { return SystemCallOfThread(thread) == SYS_futex; }

// Whether a thread of this process sleeps in a timed sleep.
inline bool SleepsATime(pid_t thread) {
    const long call = SystemCallOfThread(thread);
    return call == SYS_nanosleep || call == SYS_clock_nanosleep;
}

// How often a thread of this process has gone to sleep; -1 when it cannot be read.
inline long SleepsOfThread(pid_t thread) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/status");
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            return std::stol(line.substr(line.find(':') + 1));
        }
    }
    return -1;
}

inline std::atomic<bool> g_writerHeld{false};
inline std::atomic<bool> g_writerLetGo{false};

// Holds the thread it runs on until it is let go.
inline void HoldTheWriter(int /*signal*/) {
    g_writerHeld.store(true);
    while (!g_writerLetGo.load()) {
        timespec rest{0, 1000000};
        nanosleep(&rest, nullptr);
    }
}

// Starts the program's background writer with a save of its own (`first`) and holds its thread between
// two saves, outside any save's step. A process without a writer's thread of its own ends with 5.
inline void HoldTheWriterBetweenSaves(const std::filesystem::path& first) {
    const std::set<pid_t> before = ThreadsOfThisProcess();
    platform::SaveFileInBackground(first.string(), "first");
    platform::FinishBackgroundSaves();
    pid_t writer = 0;
    for (const pid_t each : ThreadsOfThisProcess()) {
        if (before.count(each) == 0) {
            writer = each;
        }
    }
    if (writer == 0) {
        std::_Exit(5);
    }
    struct sigaction hold {};
    hold.sa_handler = HoldTheWriter;
    sigaction(SIGUSR2, &hold, nullptr);
    syscall(SYS_tgkill, getpid(), writer, SIGUSR2);
    while (!g_writerHeld.load()) {
        timespec rest{0, 1000000};
        nanosleep(&rest, nullptr);
    }
}

inline void LetTheWriterGo() { g_writerLetGo.store(true); }

}  // namespace testenv
