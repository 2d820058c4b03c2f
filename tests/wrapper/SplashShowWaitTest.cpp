// The installer wrapper's splash under a window manager of the test's own that never carries out the
// request to show it: the run ends with a line of its own instead of waiting unseen for good, and a
// termination signal ends the wait at once; nothing is copied or run either way.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/wait.h>

#include "platform/TestSwitches.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"
#include "tests/wrapper/WrapperProgramRun.h"
#include "tests/wrapper/WrapperTestSupport.h"

// After the tests' own headers, whose names Xlib's macros would take.
#include "tests/support/TestWindowManager.h"

namespace {

namespace fs = std::filesystem;
using testenv::SteadyClock;

// The exit code, or -1 when the program has not ended by the limit (it is then killed and reaped).
int WaitUntil(pid_t pid, SteadyClock::time_point limit) {
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (SteadyClock::now() > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
}

// The switch that names a thread of the splash's watch that cannot be made (the fixture skips without the
// test switches).
constexpr const char* kUnmadeThread = "CAROMBLE_UNMADE_WATCH_THREAD";

class SplashShowWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::AreTestSwitchesBuiltIn() || std::system("command -v Xvfb > /dev/null") != 0) {
            GTEST_SKIP() << "needs Xvfb and the test switches (the wait's limit)";
        }
        folder = testenv::TestFolder();
        fs::create_directories(folder / "tmp");
        fs::create_directories(folder / "package");
        fs::copy_file(RECORDING_INSTALLER, folder / "package" / "Setup.exe");
        testenv::WriteFile(fs::path("package") / "settings.txt",
                           wrappertest::Settings({"SPLASH_TIME=200", "SHOW_PROGRESS_BAR=TRUE"}));
        const wrappertest::ProgramRun made = wrappertest::RunProgram(
            {MAKE_WRAPPER_BINARY, PARCELO_BINARY, (folder / "package").string(), "-o", program.string()});
        ASSERT_EQ(made.exitCode, 0) << made.errors;
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override { server.End(); }

    // The wrapper on the server, the splash's limit as given; -1 when it did not start.
    pid_t StartOnTheServer(const char* limit) {
        const testenv::ScopedVariable display("DISPLAY", server.display.c_str());
        const testenv::ScopedVariable driver("SDL_VIDEODRIVER", "x11");
        const testenv::ScopedVariable shortened("CAROMBLE_WINDOW_SHOW_LIMIT", limit);
        const testenv::ScopedVariable data("XDG_DATA_HOME", (folder / "data").c_str());
        const testenv::ScopedVariable temporary("TMPDIR", (folder / "tmp").c_str());
        const testenv::ScopedVariable leaks("ASAN_OPTIONS", "detect_leaks=0");  // the OpenGL driver's blocks
        return wrappertest::StartProgram({program.string()});
    }

    // The wrapper on the server under a window manager that never shows its splash, until it asked to
    // be shown; -1 when it did not start or never asked.
    pid_t StartUnshown(const testenv::TestWindowManager& manager, const char* limit) {
        const pid_t pid = StartOnTheServer(limit);
        if (pid < 0) {
            return -1;
        }
        const SteadyClock::time_point guard = SteadyClock::now() + std::chrono::seconds(120);
        while (manager.FirstRequest() == SteadyClock::time_point()) {
            if (SteadyClock::now() > guard || waitpid(pid, nullptr, WNOHANG) != 0) {
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return pid;
    }

    void ExpectNothingInstalled() const {
        EXPECT_FALSE(fs::exists(folder / "installer-record.txt"));
        for (const auto& entry : fs::recursive_directory_iterator(folder / "tmp")) {
            EXPECT_NE(entry.path().extension(), ".exe") << "left behind: " << entry.path();
        }
    }

    fs::path folder;
    fs::path program = testenv::TestFolder() / "wrapped-setup";
    testenv::VirtualXServer server;
};

// The limit (4 s here, 60 s for players) passes with the request never read: the run ends with the 0
// the wrapper ends every run with, and its own line, having asked again. It must have ended 30 s after
// the first request.
TEST_F(SplashShowWaitTest, ASplashNeverShownEndsTheRunWithALineSayingSo) {
    const testenv::TestWindowManager manager(server, testenv::MapManner::Never);
    ASSERT_TRUE(manager.Ready());
    const pid_t pid = StartUnshown(manager, "4000");
    ASSERT_GT(pid, 0) << testenv::ReadFile(folder / "stderr.txt");
    const int code = WaitUntil(pid, manager.FirstRequest() + std::chrono::seconds(30));
    EXPECT_EQ(code, 0);
    EXPECT_GE(manager.RequestsCome(), 2) << "the wrapper asked again to be shown";
    EXPECT_EQ(testenv::ReadFile(folder / "stderr.txt"),
              "The window manager did not show the installer's window within 4 s of the request: nothing is "
              "installed.\n");
    ExpectNothingInstalled();
}

// A termination signal while the splash waits to be shown ends the run at once with 0, as it ends the
// wrapper's boxes; the limit (60 s) is far off. It must have ended 30 s after the signal.
TEST_F(SplashShowWaitTest, ATerminationSignalEndsTheWaitForTheSplash) {
    const testenv::TestWindowManager manager(server, testenv::MapManner::Never);
    ASSERT_TRUE(manager.Ready());
    const pid_t pid = StartUnshown(manager, "60000");
    ASSERT_GT(pid, 0) << testenv::ReadFile(folder / "stderr.txt");
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const int code = WaitUntil(pid, SteadyClock::now() + std::chrono::seconds(30));
    EXPECT_EQ(code, 0) << testenv::ReadFile(folder / "stderr.txt");
    EXPECT_EQ(testenv::ReadFile(folder / "stderr.txt"), "");
    ExpectNothingInstalled();
}

// A thread of the splash's watch that cannot be made (a limit of processes reached; the test switch stands
// for it): the run ends before the splash is asked for, with the wrapper's line and the 0 it ends with
// after any failure of its own; nothing is copied or run. It must have ended within 120 s.
TEST_F(SplashShowWaitTest, AWatchThatCannotBeMadeEndsTheRunWithALineSayingSo) {
    for (const char* thread : {"asker", "counter"}) {
        SCOPED_TRACE(thread);
        const testenv::ScopedVariable unmade(kUnmadeThread, thread);
        const pid_t pid = StartOnTheServer("60000");
        ASSERT_GT(pid, 0);
        const int code = WaitUntil(pid, SteadyClock::now() + std::chrono::seconds(120));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(testenv::ReadFile(folder / "stderr.txt"),
                  "The installer's window cannot be shown: no thread can be made to watch the request to show it "
                  "(Resource temporarily unavailable): nothing is installed.\n");
        ExpectNothingInstalled();
    }
}

}  // namespace
