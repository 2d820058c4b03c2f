// The end's watch, on a short limit: a main thread that never takes the request (its line naming a wait for
// a hidden window or another process's lock where the wait is marked so), one that takes it late
// (busy, or its watch held), one that saves on a slow disk, one held after its exit save (made or
// failed), and a healthy one, after a request and after a close; a box of a close that waits for its
// answer, and one held when a request comes; a save's real sync held long, a queued save on a disk slow to look its
// file up, a registry value and a settings value saved on such a disk when a request comes, a registry value waiting
// for another process's hold on the store, a queued save the writer has not begun when the time runs out, a save's
// step begun after it ran out, a process stopped again and again, and a request that comes while the watch waits for
// one.
#include "platform/EndRequestWatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/BackgroundWriter.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/TerminationSignals.h"
#include "platform/TestSwitches.h"
#include "tests/support/HeldWriter.h"
#include "tests/support/SlowLookups.h"
#include "tests/support/TestEnvironment.h"

namespace {

constexpr std::chrono::milliseconds kShortLimit{300};
// The limit of a child that must end its own way: its end (the queued saves, the exit handlers, a leak
// check) may wait for a processor many times on a busy machine, and the waits of a sleeping thread count.
constexpr std::chrono::milliseconds kBusyMachineLimit{2000};
// The watch sleeps this long at least between two looks.
constexpr std::chrono::milliseconds kWatchLook{10};
// Looks that, were each counted, would add up to many limits.
constexpr long kLooksOfManyLimits = 4 * (kShortLimit / kWatchLook);
// How long a child that must end on the watch's limit may take before it counts as hung (SIGALRM ends
// it): a watch that is never woken fails the test here, not at the test's time limit.
constexpr unsigned kHangGuardSeconds = 10;

// ThreadSanitizer sleeps a second at the exit (atexit_sleep_ms) for the other threads to finish, and
// that sleep would count against the watch's short limit: the death tests' children go without it.
class EndRequestWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* options = std::getenv("TSAN_OPTIONS");
        hadOptions = options != nullptr;
        savedOptions = hadOptions ? options : "";
        setenv("TSAN_OPTIONS", (savedOptions.empty() ? "" : savedOptions + ":").append("atexit_sleep_ms=0").c_str(), 1);
    }
    void TearDown() override {
        if (hadOptions) {
            setenv("TSAN_OPTIONS", savedOptions.c_str(), 1);
        } else {
            unsetenv("TSAN_OPTIONS");
        }
    }

private:
    bool hadOptions = false;
    std::string savedOptions;
};

// How the end begins: a termination request, or a close (the main thread's own, without a request).
enum class Ending { Request, Close };

// What the main thread does after the request or as its close, as far as it gets.
enum class MainThread {
    NeverTakesIt,          // held from the start, as in a display that does not answer
    AwaitsAHiddenWindow,   // held from the start in a wait for a window the window manager keeps hidden
    AwaitsTheLock,         // held from the start in a wait for another process's lock on the settings
    BusyForLong,           // at work for many limits (a long start-up on a busy machine), then takes it
    ItsWatchHeld,          // sleeps while the watch itself is held for many limits, then takes it
    SavesOnASlowDisk,      // takes it, its exit save's step takes many limits, then ends
    HeldAfterItsExitSave,  // takes it, saves, then is held in the window's teardown
    HeldAfterAFailedSave,  // takes it, its exit save fails, then is held (the box that says so, say)
    FailsThenHeldLater,    // takes it, its exit save fails, then is held in the window's teardown
    EndsAtOnce,            // takes it, saves and ends
};

[[noreturn]] void HoldForGood() {
    for (;;) {
        pause();
    }
}

using testenv::ThreadsOfThisProcess;

// The watch's thread: the one WatchEndRequests starts; and its limit.
pid_t g_watchThread = 0;
std::chrono::milliseconds g_limit = kShortLimit;

void StartTheWatch(std::chrono::milliseconds limit) {
    const std::set<pid_t> before = ThreadsOfThisProcess();
    g_limit = limit;
    platform::WatchEndRequests(limit);
    for (const pid_t each : ThreadsOfThisProcess()) {
        if (before.count(each) == 0) {
            g_watchThread = each;
        }
    }
}

// In a death test's child: the termination signals caught, the watch started, and the child ended by
// SIGALRM should it not end by the hang guard's time.
void StartTheGuardedWatch(std::chrono::milliseconds limit = kShortLimit, unsigned guardSeconds = kHangGuardSeconds) {
    alarm(guardSeconds);
    platform::CatchTerminationSignals();
    StartTheWatch(limit);
}

// Longer than the watch's limit, by half of it: what a phase that must not count lasts.
std::chrono::milliseconds ManyLimits() { return g_limit + g_limit / 2; }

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

// Whether the thread sleeps in a timed sleep (a save's step held on its slow disk sleeps so).
using testenv::SleepsATime;

// Whether the watch sleeps between its looks (its time runs), rather than waiting for a request.
bool TheWatchLooks() { return SleepsATime(g_watchThread); }

// Whether the watch sleeps in a wait on a lock or a semaphore: for a request before its time runs, for
// the queued saves once it has run out.
bool TheWatchWaits() { return testenv::WaitsOnALock(g_watchThread); }

// How often the watch has gone to sleep.
long SleepsOfTheWatch() { return testenv::SleepsOfThread(g_watchThread); }

template <typename Reached>
void WaitFor(Reached reached) {
    while (!reached()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Waits until the watch sleeps in its wait for a request; answers how often it has gone to sleep by then.
long SleepsOfTheWatchWaitingForARequest() {
    WaitFor(TheWatchWaits);
    return SleepsOfTheWatch();
}

// Waits until the watch has gone to sleep `looks` more times from now on.
void WaitForLooks(long looks) {
    const long sleeps = SleepsOfTheWatch();
    WaitFor([&] { return SleepsOfTheWatch() >= sleeps + looks; });
}

// Waits until the watch has made a whole look from now on: it has slept twice more.
void WaitForAWholeLook() { WaitForLooks(2); }

std::atomic<bool> g_watchLetGo{false};
std::atomic<std::chrono::milliseconds> g_watchHeldFor{};

// Holds the thread it runs on for g_watchHeldFor, as a leak check at the exit holds every other thread,
// a processor that is not free holds a thread that is ready, and a stop from the terminal holds all.
void HoldTheWatch(int /*signal*/) {
    const auto held = std::chrono::duration_cast<std::chrono::nanoseconds>(g_watchHeldFor.load());
    timespec rest{static_cast<time_t>(held.count() / 1000000000), static_cast<long>(held.count() % 1000000000)};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
    g_watchLetGo.store(true);
}

// Holds the watch `holds` times for `each` once its time runs, while the main thread sleeps, as a held
// one does, until the watch has had its look after the last; between two holds it makes a whole look.
void HoldTheWatchForLong(int holds, std::chrono::milliseconds each) {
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
        g_watchHeldFor.store(each);
        for (int held = 0; held < holds; ++held) {
            g_watchLetGo.store(false);
            syscall(SYS_tgkill, getpid(), g_watchThread, SIGUSR1);
            WaitFor([] { return g_watchLetGo.load(); });
            WaitForAWholeLook();  // since the hold
        }
        (void)!write(wake[1], "x", 1);
    });
    char woken = 0;
    while (read(wake[0], &woken, 1) < 0 && errno == EINTR) {
    }
    holder.join();
    close(wake[0]);
    close(wake[1]);
}

[[noreturn]] void RunMainThread(MainThread main, Ending ending = Ending::Request) {
    if (ending == Ending::Close) {
        platform::NoteEndBegun();  // as the window's close does: the watch's time runs from here
    }
    if (main == MainThread::NeverTakesIt) {
        HoldForGood();
    }
    if (main == MainThread::AwaitsAHiddenWindow || main == MainThread::AwaitsTheLock) {
        const platform::WaitUnderWay waiting(main == MainThread::AwaitsAHiddenWindow ? platform::Awaited::HiddenWindow
                                                                                     : platform::Awaited::SettingsLock);
        HoldForGood();
    }
    if (main == MainThread::BusyForLong) {
        const auto until = std::chrono::steady_clock::now() + ManyLimits();
        while (std::chrono::steady_clock::now() < until) {
        }
    }
    if (main == MainThread::ItsWatchHeld) {
        HoldTheWatchForLong(1, ManyLimits());
    }
    platform::NoteEndBegun();
    if (main == MainThread::SavesOnASlowDisk) {
        const platform::SaveStepUnderWay slowSync;
        std::this_thread::sleep_for(ManyLimits());
    }
    if (main == MainThread::HeldAfterAFailedSave || main == MainThread::FailsThenHeldLater) {
        platform::NoteExitSaveFailed();
    }
    if (main == MainThread::HeldAfterAFailedSave) {
        HoldForGood();
    }
    platform::NoteExitSaveMade();
    if (main == MainThread::HeldAfterItsExitSave || main == MainThread::FailsThenHeldLater) {
        HoldForGood();
    }
    platform::FinishBackgroundSaves();
    std::exit(0);
}

// Lets the writer held between saves go once the main thread waits for the saves (its own end) or the
// watch does (its time ran out, since it was woken from its wait for a request, `asleep`).
void LetTheWriterGoOnceTheSavesAreWaitedFor(long asleep) {
    const pid_t main = static_cast<pid_t>(syscall(SYS_gettid));
    std::thread([asleep, main] {
        WaitFor([&] { return testenv::WaitsOnALock(main) || (SleepsOfTheWatch() > asleep && TheWatchWaits()); });
        testenv::LetTheWriterGo();
    }).detach();
}

// A request comes, or the window is closed, with a save queued (held on its disk until the request,
// where the test switches are built in; for a close, which makes no request, the writer is held between
// two saves until the end waits for it): whatever the main thread does, the process ends, the queued
// save landed whole; the watch's line says which end it was. A child that must end its own way has a
// limit a busy machine keeps.
TEST_F(EndRequestWatchTest, TheProgramEndsWithItsQueuedSaveLandedHoweverTheMainThreadFares) {
    const char* const notTaken =
        "the end request was not taken within 0.3 s \\(the display or a disk does not answer\\): the exit save ";
    const char* const notClosed =
        "the game did not close within 0.3 s \\(the display or a disk does not answer\\): the exit save ";
    const char* const notTakenHidden =
        "the end request was not taken within 0.3 s \\(the window manager keeps the game's window hidden\\): ";
    const char* const notTakenLocked =
        "the end request was not taken within 0.3 s \\(another process holds the settings' lock\\): ";
    const char* const notEnded =
        "the game did not end within 0.3 s of its exit save \\(the display or a disk does not answer\\): ";
    const struct {
        const char* what;
        Ending ending;
        MainThread main;
        int code;
        const char* line;  // none: the main thread's own end, without the watch's line
        const char* lineEnd = "";
    } cases[] = {
        {"never takes it", Ending::Request, MainThread::NeverTakesIt, 1, notTaken, "was not made"},
        {"waits for a hidden window", Ending::Request, MainThread::AwaitsAHiddenWindow, 1, notTakenHidden,
         "the exit save was not made"},
        {"waits for the settings' lock", Ending::Request, MainThread::AwaitsTheLock, 1, notTakenLocked,
         "the exit save was not made"},
        {"held after its exit save failed", Ending::Request, MainThread::HeldAfterAFailedSave, 1, notTaken, "failed\n"},
        {"busy for long", Ending::Request, MainThread::BusyForLong, 0, nullptr},
        {"its watch held for long", Ending::Request, MainThread::ItsWatchHeld, 0, nullptr},
        {"saves on a slow disk", Ending::Request, MainThread::SavesOnASlowDisk, 0, nullptr},
        {"held after its exit save", Ending::Request, MainThread::HeldAfterItsExitSave, 0, notEnded,
         "its saves are made"},
        {"held in its end after its exit save failed", Ending::Request, MainThread::FailsThenHeldLater, 0, notEnded,
         "the exit save failed, its other saves are made"},
        {"ends at once", Ending::Request, MainThread::EndsAtOnce, 0, nullptr},
        {"a close held before its exit save", Ending::Close, MainThread::NeverTakesIt, 1, notClosed, "was not made"},
        {"a close held after its exit save failed", Ending::Close, MainThread::HeldAfterAFailedSave, 1, notClosed,
         "failed\n"},
        {"a close held after its exit save", Ending::Close, MainThread::HeldAfterItsExitSave, 0, notEnded,
         "its saves are made"},
        {"a close held in its end after its exit save failed", Ending::Close, MainThread::FailsThenHeldLater, 0,
         notEnded, "the exit save failed, its other saves are made"},
        {"a close that ends at once", Ending::Close, MainThread::EndsAtOnce, 0, nullptr},
    };
    SCOPED_TRACE(platform::AreTestSwitchesBuiltIn() ? "the save held until the request" : "the save not held");
    const std::filesystem::path file = testenv::TestFolder() / "Queued.dat";
    const std::string queued(100000, 'q');
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        testenv::WriteFile("Queued.dat", "before");
        EXPECT_EXIT(
            {
                StartTheGuardedWatch(each.line != nullptr ? kShortLimit : kBusyMachineLimit);
                if (each.ending == Ending::Request) {
                    setenv("CAROMBLE_SAVE_FAULT", "Queued.dat:1:hold", 1);
                    platform::SaveFileInBackground(file.string(), queued);
                    kill(getpid(), SIGTERM);
                } else {
                    testenv::HoldTheWriterBetweenSaves(testenv::TestFolder() / "First.dat");
                    platform::SaveFileInBackground(file.string(), queued);
                    LetTheWriterGoOnceTheSavesAreWaitedFor(SleepsOfTheWatchWaitingForARequest());
                }
                RunMainThread(each.main, each.ending);
            },
            ::testing::ExitedWithCode(each.code),
            each.line != nullptr ? ::testing::Matcher<const std::string&>(
                                       ::testing::ContainsRegex(std::string(each.line) + each.lineEnd))
                                 : ::testing::Not(::testing::HasSubstr("does not answer")));
        EXPECT_TRUE(testenv::ReadFile(file) == queued) << "the queued save did not land whole";
    }
}

// A box of a close (its exit save failed) waits for the player's answer while the watch looks for many
// limits: no request was made, so the box stays until it is answered, and the game ends its own way.
TEST_F(EndRequestWatchTest, ABoxRaisedDuringACloseStaysUntilItIsAnswered) {
    EXPECT_EXIT(
        {
            StartTheGuardedWatch();
            const long asleep = SleepsOfTheWatchWaitingForARequest();
            bool answered = false;
            platform::SetMessageBoxHook([&](const char*, const char*, int) {
                // The player reads it, the main thread asleep in the wait for the box's process.
                WaitFor([&] { return SleepsOfTheWatch() > asleep; });  // the close woke the watch
                WaitForLooks(kLooksOfManyLimits);
                answered = true;
                return platform::ResultOk;
            });
            platform::NoteEndBegun();  // as the window's close does
            platform::NoteExitSaveFailed();
            platform::ShowMessageBox("Error", "The statistics could not be saved.");
            platform::NoteExitSaveMade();
            platform::FinishBackgroundSaves();
            std::exit(answered && !platform::IsTerminationRequested() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("does not answer")));
}

// The same box, held (its display does not answer), when a request comes: nobody may be there to answer
// it, so from the request on its time counts, and the program ends on the limit with the watch's line.
// Were it still not counted, the process would outlive many limits.
TEST_F(EndRequestWatchTest, ABoxOfACloseCountsFromARequestOn) {
    EXPECT_EXIT(
        {
            StartTheGuardedWatch();
            const long asleep = SleepsOfTheWatchWaitingForARequest();
            platform::SetMessageBoxHook([&](const char*, const char*, int) {
                int outlived[2];
                if (pipe(outlived) != 0) {
                    std::_Exit(4);
                }
                std::thread([asleep, outlived] {
                    WaitFor([&] { return SleepsOfTheWatch() > asleep; });  // the close woke the watch
                    WaitForAWholeLook();
                    kill(getpid(), SIGTERM);
                    WaitForLooks(kLooksOfManyLimits);
                    (void)!write(outlived[1], "x", 1);
                }).detach();
                // The main thread asleep in the wait for the box's process, which never ends.
                char woken = 0;
                while (read(outlived[0], &woken, 1) < 0 && errno == EINTR) {
                }
                std::_Exit(5);  // the box outlived many limits after the request
                return platform::ResultOk;
            });
            platform::NoteEndBegun();  // as the window's close does
            platform::NoteExitSaveFailed();
            platform::ShowMessageBox("Error", "The statistics could not be saved.");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(1),
        ::testing::ContainsRegex("the end request was not taken within 0\\.3 s \\(the display or a disk does not "
                                 "answer\\): the exit save failed"));
}

// A save queued when the end begins, on a disk that holds its first lookup of the file longer than the
// limit (a stalled disk: 8 s of the game's 5 s, scaled with the limit): the end waits for it whole, from
// that first look at the file on, with the watch's time standing still, and the program ends its own way
// with the save landed, after a request and after a close.
TEST_F(EndRequestWatchTest, AQueuedSaveOnADiskSlowToLookTheFileUpLandsAndTheProgramEndsItsOwnWay) {
    const std::filesystem::path file = testenv::TestFolder() / "Queued.dat";
    const std::string queued(1000, 'q');
    for (const Ending ending : {Ending::Request, Ending::Close}) {
        SCOPED_TRACE(ending == Ending::Request ? "a request" : "a close");
        testenv::WriteFile("Queued.dat", "before");
        EXPECT_EXIT(
            {
                StartTheGuardedWatch(kBusyMachineLimit);
                static const testenv::SlowLookups stalled("Queued.dat", kBusyMachineLimit * 8 / 5,
                                                          std::chrono::milliseconds(0));
                platform::SaveFileInBackground(file.string(), queued);
                if (ending == Ending::Request) {
                    kill(getpid(), SIGTERM);
                }
                std::atexit([] { std::fprintf(stderr, "lookups that waited: %d\n", testenv::SlowLookups::Waited()); });
                RunMainThread(MainThread::EndsAtOnce, ending);
            },
            ::testing::ExitedWithCode(0),
            ::testing::AllOf(::testing::ContainsRegex("lookups that waited: [1-9]"),
                             ::testing::Not(::testing::HasSubstr("does not answer"))));
        EXPECT_TRUE(testenv::ReadFile(file) == queued) << "the queued save did not land whole";
    }
}

// Once the slow disk holds the first lookup of its file, a termination request comes.
void RequestDuringTheFirstLookup() {
    std::thread([] {
        WaitFor([] { return testenv::SlowLookups::Waited() > 0; });
        kill(getpid(), SIGTERM);
    }).detach();
}

// The main thread's exit save after the request: the process ends its own way, 0 when both saves were
// stored.
[[noreturn]] void EndWithTheExitSave(bool earlierSaveStored) {
    platform::NoteEndBegun();
    const bool saved = platform::WriteFileAtomically((testenv::TestFolder() / "Exit.dat").string(), "exit");
    platform::NoteExitSaveMade();
    platform::FinishBackgroundSaves();
    std::exit(earlierSaveStored && saved ? 0 : 3);
}

// A registry value and a settings value saved by the main thread on a disk that holds their file's first
// lookup longer than the limit (8 s of the game's 5 s, scaled) and every later one 0.5 s, a request
// coming during that first lookup: the watch waits for the save from its first look at the file (the
// read of the old file and its mode among them) on, and the program ends its own way, the value and
// the exit save stored.
TEST_F(EndRequestWatchTest, AValueSavedOnADiskSlowToLookItsFileUpWhenARequestComesIsStoredWithTheExitSave) {
    static const char* const kKey = "Software\\Slow";
    const struct {
        const char* what;
        const char* file;
        bool (*set)(const char* name, const char* text);
        std::string (*get)(const char* name);
    } values[] = {
        {"a registry value", "registry-hkcu.ini",
         [](const char* name, const char* text) {
             return platform::RegistrySetString(platform::RegistryHive::CurrentUser, kKey, name, text);
         },
         [](const char* name) {
             const auto value = platform::RegistryQueryValue(platform::RegistryHive::CurrentUser, kKey, name);
             return value.has_value() ? std::string(value->data.c_str()) : std::string();
         }},
        {"a settings value", "Slow.ini",
         [](const char* name, const char* text) {
             return platform::WriteProfileString("Slow.ini", "Options", name, text);
         },
         [](const char* name) { return platform::ReadProfileString("Slow.ini", "Options", name, ""); }},
    };
    const std::filesystem::path exitSave = testenv::TestFolder() / "Exit.dat";
    for (const auto& each : values) {
        SCOPED_TRACE(each.what);
        ASSERT_TRUE(each.set("Old", "old"));  // the save reads the old file first
        std::filesystem::remove(exitSave);
        EXPECT_EXIT(
            {
                StartTheGuardedWatch(kBusyMachineLimit);
                static const testenv::SlowLookups slow(each.file, kBusyMachineLimit * 8 / 5,
                                                       std::chrono::milliseconds(500));
                RequestDuringTheFirstLookup();
                const bool stored = each.set("Value", "stored");
                std::fprintf(stderr, "lookups that waited: %d\n", testenv::SlowLookups::Waited());
                EndWithTheExitSave(stored);
            },
            ::testing::ExitedWithCode(0),
            ::testing::AllOf(::testing::ContainsRegex("lookups that waited: [1-9]"),
                             ::testing::Not(::testing::HasSubstr("does not answer"))));
        EXPECT_EQ(each.get("Value"), "stored") << "the value was lost";
        EXPECT_EQ(each.get("Old"), "old");
        EXPECT_EQ(testenv::ReadFile(exitSave), "exit") << "the exit save was not made";
    }
}

// The registry store's folder held by another process's lock (another copy of the game, or the wrapper,
// writing the store) when a request comes: that wait is no disk call of the save, so it counts as any
// wait does and the program ends on the limit, its line naming the lock. Were it a step of the save, the
// watch's time would stand still for as long as the other holds the lock: here for good, until the hang
// guard.
TEST_F(EndRequestWatchTest, ARegistryValueWaitingForAnotherProcesssHoldOnTheStoreEndsOnTheLimit) {
    EXPECT_EXIT(
        {
            StartTheGuardedWatch();
            // Another open of the folder is another holder, as another process's is.
            const int folder = open(platform::GetConfigFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder < 0 || flock(folder, LOCK_EX) != 0) {
                std::_Exit(4);
            }
            kill(getpid(), SIGTERM);
            (void)platform::RegistrySetString(platform::RegistryHive::CurrentUser, "Software\\Slow", "Value", "held");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(1),
        ::testing::HasSubstr("the end request was not taken within 0.3 s (another process holds the settings' "
                             "lock): the exit save was not made"));
}

// Whether a temporary of the file beside it holds `size` bytes: the save has written them all.
bool ATemporaryHolds(const std::filesystem::path& file, std::uintmax_t size) {
    const std::string prefix = file.filename().string() + ".tmp";
    for (const auto& each : std::filesystem::directory_iterator(file.parent_path())) {
        std::error_code error;
        if (each.path().filename().string().rfind(prefix, 0) == 0 && std::filesystem::file_size(each, error) == size) {
            return true;
        }
    }
    return false;
}

// The exit save's own sync, on a disk slow for many limits (held until then), while the main thread
// sleeps in it and nothing else runs: the save's step stops the watch's time, the save lands whole and
// the game ends its own way.
TEST_F(EndRequestWatchTest, AnExitSaveWhoseSyncIsSlowLandsWholeAndTheGameEndsItsOwnWay) {
    if (!platform::AreTestSwitchesBuiltIn()) {
        GTEST_SKIP() << "needs the test switches (a save's step held)";
    }
    const std::filesystem::path file = testenv::TestFolder() / "Exit.dat";
    const std::string exitSave(1000, 'e');
    testenv::WriteFile("Exit.dat", "before");
    EXPECT_EXIT(
        {
            StartTheGuardedWatch();
            const long asleep = SleepsOfTheWatchWaitingForARequest();
            kill(getpid(), SIGTERM);
            WaitFor([&] { return SleepsOfTheWatch() > asleep; });  // woken: the request is taken
            platform::NoteEndBegun();
            // The third step of the save is its sync (after the temporary's opening and its one write):
            // held until there is a request again, which the disk gives once the watch has looked for
            // many limits with the main thread inside it.
            platform::SetTerminationRequestedForTests(false);
            setenv("CAROMBLE_SAVE_FAULT", "Exit.dat:3:hold", 1);
            std::thread disk([&] {
                WaitFor([&] { return ATemporaryHolds(file, exitSave.size()); });
                WaitForLooks(kLooksOfManyLimits);
                platform::SetTerminationRequestedForTests(true);
            });
            const bool saved = platform::WriteFileAtomically(file.string(), exitSave);
            platform::NoteExitSaveMade();
            disk.join();
            std::exit(saved ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("does not answer")));
    EXPECT_TRUE(testenv::ReadFile(file) == exitSave) << "the exit save did not land whole";
}

// The time runs out while a save is queued that the writer has not begun (its thread held between two
// saves): the watch waits for it, so it lands whole before the process ends. The writer goes on only
// once the watch waits for it.
TEST_F(EndRequestWatchTest, ASaveTheWriterHasNotBegunWhenTheTimeRunsOutLandsBeforeTheEnd) {
    const std::filesystem::path file = testenv::TestFolder() / "Queued.dat";
    const std::string queued(100000, 'q');
    testenv::WriteFile("Queued.dat", "before");
    EXPECT_EXIT(
        {
            StartTheGuardedWatch();
            testenv::HoldTheWriterBetweenSaves(testenv::TestFolder() / "First.dat");
            platform::SaveFileInBackground(file.string(), queued);
            const long asleep = SleepsOfTheWatchWaitingForARequest();
            std::thread letGo([asleep] {
                // Woken by the request, its waits are for the saves.
                WaitFor([&] { return SleepsOfTheWatch() > asleep && TheWatchWaits(); });
                testenv::LetTheWriterGo();
            });
            letGo.detach();
            kill(getpid(), SIGTERM);
            HoldForGood();
        },
        ::testing::ExitedWithCode(1), ::testing::HasSubstr("the end request was not taken within 0.3 s"));
    EXPECT_TRUE(testenv::ReadFile(file) == queued) << "the queued save did not land whole";
}

// The time runs out while the main thread sleeps; only then does it begin its exit save, whose rename
// waits on a slow disk (held until there is a request again) while the watch lands the queued saves: the
// watch waits for the step under way, so that the exit save lands whole before the process ends.
TEST_F(EndRequestWatchTest, ASaveStepBegunAfterTheTimeRanOutEndsBeforeTheProcess) {
    if (!platform::AreTestSwitchesBuiltIn()) {
        GTEST_SKIP() << "needs the test switches (a save's step held)";
    }
    const std::filesystem::path file = testenv::TestFolder() / "Exit.dat";
    const std::string exitSave(1000, 'e');
    testenv::WriteFile("Exit.dat", "before");
    EXPECT_EXIT(
        {
            StartTheGuardedWatch();
            testenv::HoldTheWriterBetweenSaves(testenv::TestFolder() / "First.dat");
            platform::SaveFileInBackground((testenv::TestFolder() / "Queued.dat").string(), "queued");
            const long asleep = SleepsOfTheWatchWaitingForARequest();
            kill(getpid(), SIGTERM);
            WaitFor([&] { return SleepsOfTheWatch() > asleep && TheWatchWaits(); });  // the time ran out
            // The steps of the save: the temporary's opening, its one write, the sync, then the rename.
            platform::SetTerminationRequestedForTests(false);
            setenv("CAROMBLE_SAVE_FAULT", "Exit.dat:4:hold", 1);
            const pid_t main = static_cast<pid_t>(syscall(SYS_gettid));
            std::thread disk([&] {
                WaitFor([&] { return ATemporaryHolds(file, exitSave.size()) && SleepsATime(main); });
                testenv::LetTheWriterGo();
                // The queued saves landed, the watch waits for the rename under way.
                WaitFor([] { return !TheWatchWaits() && TheWatchLooks(); });
                platform::SetTerminationRequestedForTests(true);
            });
            disk.detach();
            (void)platform::WriteFileAtomically(file.string(), exitSave);
            HoldForGood();
        },
        ::testing::ExitedWithCode(1), ::testing::HasSubstr("the end request was not taken within 0.3 s"));
    EXPECT_TRUE(testenv::ReadFile(file) == exitSave) << "the exit save did not land whole";
    EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / "Queued.dat"), "queued");
}

// How often, and for how long, the watch is held again and again (a game stopped from its terminal and
// continued, again and again): each hold is longer than any one look may count, and all of them
// together longer than the limit, as each would count were a look's time not bounded more tightly.
constexpr int kHolds = 10;
constexpr std::chrono::milliseconds kHeld{300};
static_assert(kHolds * kHeld > kBusyMachineLimit + kBusyMachineLimit / 4);

// The watch is held again and again while the main thread sleeps before taking the request: each hold
// counts for one look at most, so the holds together, longer than the limit, do not end the game; it
// ends its own way.
TEST_F(EndRequestWatchTest, AWatchHeldAgainAndAgainCountsOneLookForEachHold) {
    EXPECT_EXIT(
        {
            StartTheGuardedWatch(kBusyMachineLimit, 60);
            kill(getpid(), SIGTERM);
            HoldTheWatchForLong(kHolds, kHeld);
            RunMainThread(MainThread::EndsAtOnce);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("does not answer")));
}

// A request that comes while the watch already sleeps in its wait for one wakes it: the program ends
// on the limit. A watch left asleep would leave the process to its hang guard.
TEST_F(EndRequestWatchTest, ARequestThatComesWhileTheWatchWaitsForOneWakesIt) {
    EXPECT_EXIT(
        {
            StartTheGuardedWatch();
            WaitFor(TheWatchWaits);
            kill(getpid(), SIGTERM);
            HoldForGood();
        },
        ::testing::ExitedWithCode(1), ::testing::HasSubstr("the end request was not taken within 0.3 s"));
}

// The watch's thread that cannot be made (a limit of processes reached; the test switch stands for it)
// ends the start at once with 1 and a line saying so, where it used to end in std::terminate.
TEST(EndRequestWatchStartTest, AWatchThatCannotBeMadeEndsTheStartWithALineSayingSo) {
    if (!platform::AreTestSwitchesBuiltIn()) {
        GTEST_SKIP() << "this build does not honour the test switches (the unmade thread)";
    }
    EXPECT_EXIT(
        {
            alarm(kHangGuardSeconds);
            setenv("CAROMBLE_UNMADE_WATCH_THREAD", "end", 1);
            platform::WatchEndRequests();
            _exit(0);
        },
        ::testing::ExitedWithCode(1),
        "The game cannot start: no thread can be made to watch a request to end it \\(Resource temporarily "
        "unavailable\\)\\.");
}

}  // namespace
