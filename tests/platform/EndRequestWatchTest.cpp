// The end's watch, on a short limit: a main thread that never takes the request, one that takes it late
// (busy, or its watch held), one that saves on a slow disk, one held after its exit save, and a
// healthy one.
#include "platform/EndRequestWatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/BackgroundWriter.h"
#include "platform/TerminationSignals.h"
#include "platform/TestSwitches.h"
#include "tests/support/TestEnvironment.h"

namespace {

constexpr std::chrono::milliseconds kShortLimit{300};

// What the main thread does after the request, as far as it gets.
enum class MainThread {
    NeverTakesIt,          // held from the start, as in a display that does not answer
    BusyForLong,           // at work for many limits (a long start-up on a busy machine), then takes it
    ItsWatchHeld,          // sleeps while the watch itself is held for many limits, then takes it
    SavesOnASlowDisk,      // takes it, its exit save's step takes many limits, then ends
    HeldAfterItsExitSave,  // takes it, saves, then is held in the window's teardown
    EndsAtOnce,            // takes it, saves and ends
};

[[noreturn]] void HoldForGood() {
    for (;;) {
        pause();
    }
}

// The threads of this process, by id.
std::set<pid_t> ThreadsOfThisProcess() {
    std::set<pid_t> threads;
    for (const auto& each : std::filesystem::directory_iterator("/proc/self/task")) {
        threads.insert(static_cast<pid_t>(std::stoi(each.path().filename().string())));
    }
    return threads;
}

// The watch's thread: the one WatchEndRequests starts.
pid_t g_watchThread = 0;

void StartTheWatch() {
    const std::set<pid_t> before = ThreadsOfThisProcess();
    platform::WatchEndRequests(kShortLimit);
    for (const pid_t each : ThreadsOfThisProcess()) {
        if (before.count(each) == 0) {
            g_watchThread = each;
        }
    }
}

std::string ThreadFile(pid_t thread, const char* name) {
    return "/proc/self/task/" + std::to_string(thread) + "/" + name;
}

// Whether a thread sleeps: the state letter of its stat line ("id (name) state ...").
bool Sleeps(pid_t thread) {
    std::ifstream file(ThreadFile(thread, "stat"));
    std::string line;
    std::getline(file, line);
    const size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
}

// Whether the watch sleeps between its looks (its time runs), rather than waiting for a request.
bool TheWatchLooks() {
    std::ifstream file(ThreadFile(g_watchThread, "syscall"));
    long call = -1;
    file >> call;
    return call == SYS_nanosleep || call == SYS_clock_nanosleep;
}

// How often the watch has gone to sleep.
long SleepsOfTheWatch() {
    std::ifstream file(ThreadFile(g_watchThread, "status"));
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            return std::stol(line.substr(line.find(':') + 1));
        }
    }
    return -1;
}

template <typename Reached>
void WaitFor(Reached reached) {
    while (!reached()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Waits until the watch has made a whole look from now on: it has slept twice more.
void WaitForAWholeLook() {
    const long sleeps = SleepsOfTheWatch();
    WaitFor([&] { return SleepsOfTheWatch() >= sleeps + 2; });
}

std::atomic<bool> g_watchLetGo{false};

// Holds the thread it runs on for many limits, as a leak check at the exit holds every other thread
// and as a processor that is not free holds a thread that is ready.
void HoldTheWatch(int /*signal*/) {
    const auto held = std::chrono::duration_cast<std::chrono::nanoseconds>(kShortLimit * 4);
    timespec rest{static_cast<time_t>(held.count() / 1000000000), static_cast<long>(held.count() % 1000000000)};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
    g_watchLetGo.store(true);
}

// Holds the watch for many limits once its time runs, while the main thread sleeps, as a held one
// does, until the watch has had its look after it.
void HoldTheWatchForLong() {
    platform::FinishBackgroundSaves();  // no save's step under way meanwhile
    const pid_t main = static_cast<pid_t>(syscall(SYS_gettid));
    int wake[2];
    ASSERT_EQ(pipe(wake), 0);
    std::thread holder([&] {
        WaitFor([&] { return Sleeps(main) && TheWatchLooks(); });
        WaitForAWholeLook();  // since the saves landed
        struct sigaction hold {};
        hold.sa_handler = HoldTheWatch;
        sigaction(SIGUSR1, &hold, nullptr);
        syscall(SYS_tgkill, getpid(), g_watchThread, SIGUSR1);
        WaitFor([] { return g_watchLetGo.load(); });
        WaitForAWholeLook();  // since the hold
        (void)!write(wake[1], "x", 1);
    });
    char woken = 0;
    while (read(wake[0], &woken, 1) < 0 && errno == EINTR) {
    }
    holder.join();
    close(wake[0]);
    close(wake[1]);
}

[[noreturn]] void RunMainThread(MainThread main) {
    if (main == MainThread::NeverTakesIt) {
        HoldForGood();
    }
    if (main == MainThread::BusyForLong) {
        const auto until = std::chrono::steady_clock::now() + kShortLimit * 4;
        while (std::chrono::steady_clock::now() < until) {
        }
    }
    if (main == MainThread::ItsWatchHeld) {
        HoldTheWatchForLong();
    }
    platform::NoteEndBegun();
    if (main == MainThread::SavesOnASlowDisk) {
        const platform::SaveStepUnderWay slowSync;
        std::this_thread::sleep_for(kShortLimit * 4);
    }
    platform::NoteExitSaveMade();
    if (main == MainThread::HeldAfterItsExitSave) {
        HoldForGood();
    }
    platform::FinishBackgroundSaves();
    std::exit(0);
}

// A request comes with a save queued (held on its disk until the request, where the test switches
// are built in): whatever the main thread does, the process ends, the queued save landed whole; the
// watch's line says which end it was.
TEST(EndRequestWatchTest, TheProgramEndsWithItsQueuedSaveLandedHoweverTheMainThreadFares) {
    const struct {
        const char* what;
        MainThread main;
        int code;
        const char* line;  // none: the main thread's own end, without the watch's line
    } cases[] = {
        {"never takes it", MainThread::NeverTakesIt, 1,
         "the end request was not taken within 0.3 s \\(the display does not answer\\): the exit save was not made"},
        {"busy for long", MainThread::BusyForLong, 0, nullptr},
        {"its watch held for long", MainThread::ItsWatchHeld, 0, nullptr},
        {"saves on a slow disk", MainThread::SavesOnASlowDisk, 0, nullptr},
        {"held after its exit save", MainThread::HeldAfterItsExitSave, 0,
         "the game did not end within 0.3 s of its exit save \\(the display does not answer\\): its saves are made"},
        {"ends at once", MainThread::EndsAtOnce, 0, nullptr},
    };
    SCOPED_TRACE(platform::AreTestSwitchesBuiltIn() ? "the save held until the request" : "the save not held");
    const std::filesystem::path file = testenv::TestFolder() / "Queued.dat";
    const std::string queued(100000, 'q');
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        testenv::WriteFile("Queued.dat", "before");
        EXPECT_EXIT(
            {
                platform::CatchTerminationSignals();
                StartTheWatch();
                setenv("CAROMBLE_SAVE_FAULT", "Queued.dat:1:hold", 1);
                platform::SaveFileInBackground(file.string(), queued);
                kill(getpid(), SIGTERM);
                RunMainThread(each.main);
            },
            ::testing::ExitedWithCode(each.code),
            each.line != nullptr ? ::testing::Matcher<const std::string&>(::testing::ContainsRegex(each.line))
                                 : ::testing::Not(::testing::HasSubstr("the display does not answer")));
        EXPECT_TRUE(testenv::ReadFile(file) == queued) << "the queued save did not land whole";
    }
}

}  // namespace
