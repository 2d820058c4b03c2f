// The end's watch, on a short limit: a main thread that never takes the request, one that takes it and
// saves on a slow disk, one held after its exit save, and a healthy one.
#include "platform/EndRequestWatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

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
    SavesOnASlowDisk,      // takes it, its exit save's step takes many limits, then ends
    HeldAfterItsExitSave,  // takes it, saves, then is held in the window's teardown
    EndsAtOnce,            // takes it, saves and ends
};

[[noreturn]] void HoldForGood() {
    for (;;) {
        pause();
    }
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
                platform::WatchEndRequests(kShortLimit);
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
