// The game program as a whole, started as its own process.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/TestSwitches.h"
#include "tests/support/BuiltSet.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

struct GameRun {
    pid_t pid = -1;
    std::string errorPath;
};

// Standard error goes to the file, or to the descriptor given.
GameRun Start(const std::vector<std::string>& arguments, const std::string& errorFile, int errorTo = -1) {
    std::vector<std::string> argv = {CAROMBLE_GAME_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    GameRun run;
    run.errorPath = (testenv::TestFolder() / errorFile).string();
    run.pid = testenv::StartChildProcess(argv, {}, {.file = run.errorPath, .descriptor = errorTo});
    EXPECT_GT(run.pid, 0) << "cannot start " << argv[0];
    return run;
}

int Wait(const GameRun& run) {
    int status = 0;
    waitpid(run.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
}

// The program shows its logo and splash from the sample content.
void BuildSet() { ASSERT_TRUE(testenv::CopyBuiltSet()); }

TEST(GameProgramTest, ExitSwitchLoadsAndEndsWithZero) {
    BuildSet();
    GameRun run = Start({"/exit"}, "stderr.txt");
    EXPECT_EQ(Wait(run), 0) << testenv::ReadFile(run.errorPath);
}

// Every brick type and particle generator file, with its bytes.
std::vector<std::pair<std::filesystem::path, std::string>> GameplayObjectFiles() {
    std::vector<std::pair<std::filesystem::path, std::string>> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(testenv::TestFolder() / "Data/Resources")) {
        if (item.path().extension() == ".Brick" || item.path().extension() == ".PGen") {
            files.emplace_back(item.path(), testenv::ReadFile(item.path()));
        }
    }
    return files;
}

TEST(GameProgramTest, ExitSwitchLoadsEveryBrickTypeAndGeneratorWithoutRewritingThem) {
    BuildSet();
    const auto before = GameplayObjectFiles();
    EXPECT_GE(before.size(), 21u + 15u);
    GameRun run = Start({"/exit"}, "stderr.txt");
    ASSERT_EQ(Wait(run), 0) << testenv::ReadFile(run.errorPath);
    for (const auto& [path, bytes] : before) {
        EXPECT_EQ(testenv::ReadFile(path), bytes) << path;
    }
}

TEST(GameProgramTest, ABrickTypeNamingAMissingGeneratorEndsWithTheNotFoundReport) {
    BuildSet();
    const std::filesystem::path file = testenv::TestFolder() / "Data/Resources/Bricks/Normal.Brick";
    std::string text = testenv::ReadFile(file);
    const std::string::size_type at = text.find("Break Particle Gen=Brick Break");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string("Break Particle Gen=Brick Break").size(), "Break Particle Gen=No Such Burst");
    testenv::WriteFile("Data/Resources/Bricks/Normal.Brick", text);
    GameRun run = Start({"/exit"}, "stderr.txt");
    EXPECT_EQ(Wait(run), 255);
    const std::string report = testenv::ReadFile(run.errorPath);
    EXPECT_NE(report.find("No Such Burst"), std::string::npos) << report;
    EXPECT_NE(report.find("Particle Generators"), std::string::npos) << report;
}

TEST(GameProgramTest, NoCompressionUsesOnlyTheCachesANormalStartWrote) {
    BuildSet();
    // A fresh set has sources only: without compression the lists name caches, and there are none.
    GameRun fresh = Start({"/NoCompression", "/exit"}, "fresh.txt");
    EXPECT_EQ(Wait(fresh), 255);
    EXPECT_NE(testenv::ReadFile(fresh.errorPath).find("CompanyLogo"), std::string::npos);

    GameRun normal = Start({"/exit"}, "normal.txt");
    ASSERT_EQ(Wait(normal), 0) << testenv::ReadFile(normal.errorPath);
    GameRun cached = Start({"/NoCompression", "/exit"}, "cached.txt");
    EXPECT_EQ(Wait(cached), 0) << testenv::ReadFile(cached.errorPath);
}

TEST(GameProgramTest, SecondCopyIsRefusedWhileTheFirstRuns) {
    BuildSet();
    GameRun first = Start({}, "first.txt");
    // However long a busy machine takes to start it, the first copy either takes the lock or ends.
    bool held = false;
    int status = 0;
    while (!(held = testenv::GameLockIsHeld()) && waitpid(first.pid, &status, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(held) << "the first copy ended first: " << testenv::ReadFile(first.errorPath);

    GameRun second = Start({"/exit"}, "second.txt");
    EXPECT_EQ(Wait(second), 255);
    EXPECT_NE(testenv::ReadFile(second.errorPath)
                  .find("Program Already Running: This program is already running.  Switch to its window to "
                        "continue playing."),
              std::string::npos);

    // The first copy is unaffected and ends with 0 when its window is closed.
    kill(first.pid, SIGTERM);
    EXPECT_EQ(Wait(first), 0) << testenv::ReadFile(first.errorPath);
}

// Waits until the first copy holds its lock, or has ended.
bool WaitForTheLock(const GameRun& run) {
    int status = 0;
    while (!testenv::GameLockIsHeld()) {
        if (waitpid(run.pid, &status, WNOHANG) != 0) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A termination signal ends the game as closing its window does, with 0, its lock let go for the next
// start; also where its standard error is a pipe whose reader is gone (the game notes its first
// present there). A closed terminal or a logout sends SIGHUP. That the saves land first is the entry
// tests' to show, with a save held in the queue.
TEST(GameProgramTest, ATerminationSignalEndsTheGameWithZeroAndLetsTheNextStartRun) {
    BuildSet();
    const struct {
        const char* what;
        int signal;
        bool brokenPipe;
    } senders[] = {
        {"SIGTERM", SIGTERM, false},
        {"SIGINT", SIGINT, false},
        {"SIGHUP", SIGHUP, false},
        {"SIGTERM, standard error a pipe without reader", SIGTERM, true},
        {"SIGHUP, standard error a pipe without reader", SIGHUP, true},
    };
    // The first present is noted only where the test switches are built in; the signal comes once
    // the game holds its lock either way.
    SCOPED_TRACE(platform::AreTestSwitchesBuiltIn() ? "first present noted" : "first present not noted");
    setenv("CAROMBLE_NOTE_FIRST_PRESENT", "1", 1);
    for (const auto& sender : senders) {
        SCOPED_TRACE(sender.what);
        int ends[2] = {-1, -1};
        if (sender.brokenPipe) {
            ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        }
        GameRun run = Start({}, "signalled.txt", ends[1]);
        if (sender.brokenPipe) {
            close(ends[0]);  // the reader goes before the game writes its line
            close(ends[1]);
        }
        ASSERT_TRUE(WaitForTheLock(run)) << testenv::ReadFile(run.errorPath);
        kill(run.pid, sender.signal);
        EXPECT_EQ(Wait(run), 0) << (sender.brokenPipe ? "" : testenv::ReadFile(run.errorPath));
        GameRun next = Start({"/exit"}, "next.txt");
        EXPECT_EQ(Wait(next), 0) << testenv::ReadFile(next.errorPath);
    }
    unsetenv("CAROMBLE_NOTE_FIRST_PRESENT");
}

}  // namespace
