// The game program on a virtual X server that ends under it, its music playing on a real audio device.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/TestSwitches.h"
#include "tests/support/BuiltSet.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The exit code, -1000 - the signal for a killed process, or -1 when it has not ended by the limit
// (it is then killed).
int WaitUntil(pid_t pid, Clock::time_point limit) {
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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

// A virtual X server on a display of its own choice, ready once it has told its number.
struct VirtualServer {
    pid_t pid = -1;
    std::string display;

    bool Start() {
        int ends[2] = {-1, -1};
        if (pipe2(ends, O_CLOEXEC) != 0) {
            return false;
        }
        // The server writes its display number into the pipe's writing end, which it keeps.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> arguments = {"Xvfb", "-displayfd", "3",         "-screen",
                                              "0",    "640x480x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : arguments) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const bool started = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        std::string number;
        char c = 0;
        while (started && read(ends[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(ends[0]);
        display = ":" + number;
        return started && !number.empty();
    }
    void End() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
};

// What a game did when its server ended under it.
struct Ending {
    bool started = false;  // the game was seen running until the server ended
    int code = 0;
    bool ended = false;  // within the limit
    std::string report;  // its standard error
};

// Starts the game on a server of its own, its music on SDL's dummy audio device, and ends the server
// `delayMs` after the game's first present (`afterFirstPresent`) or after its start.
Ending EndServerUnderGame(int delayMs, bool afterFirstPresent) {
    Ending result;
    VirtualServer server;
    if (!server.Start()) {
        result.report = "no server";
        return result;
    }
    const std::string errorPath = (testenv::TestFolder() / "lost.txt").string();
    const pid_t pid =
        testenv::StartChildProcess({CAROMBLE_GAME_BINARY},
                                   {"DISPLAY=" + server.display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                    "CAROMBLE_WINDOWED=1", "CAROMBLE_NOTE_FIRST_PRESENT=1"},
                                   {.file = errorPath});
    if (pid <= 0) {
        server.End();
        result.report = "not started";
        return result;
    }
    if (afterFirstPresent) {
        // The first picture shown: the window is up and the start's music plays.
        const auto startLimit = Clock::now() + std::chrono::seconds(120);  // a hang guard only
        int status = 0;
        while (testenv::ReadFile(errorPath).find("first present") == std::string::npos &&
               waitpid(pid, &status, WNOHANG) == 0 && Clock::now() < startLimit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (testenv::ReadFile(errorPath).find("first present") == std::string::npos) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            server.End();
            result.report = testenv::ReadFile(errorPath);
            return result;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    result.started = waitpid(pid, nullptr, WNOHANG) == 0;
    server.End();
    const auto ended = Clock::now();
    result.code = WaitUntil(pid, ended + std::chrono::seconds(60));
    result.ended = Clock::now() - ended < std::chrono::seconds(60);
    result.report = testenv::ReadFile(errorPath);
    return result;
}

void ExpectNoSanitizerReport(const std::string& report) {
    EXPECT_EQ(report.find("Sanitizer"), std::string::npos) << report;
    EXPECT_EQ(report.find("runtime error"), std::string::npos) << report;
}

void ExpectTheNextStartRuns() {
    EXPECT_FALSE(testenv::GameLockIsHeld());
    const pid_t next = testenv::StartChildProcess({CAROMBLE_GAME_BINARY, "/exit"}, {},
                                                  {.file = (testenv::TestFolder() / "next.txt").string()});
    ASSERT_GT(next, 0);
    EXPECT_EQ(WaitUntil(next, Clock::now() + std::chrono::seconds(120)), 0)
        << testenv::ReadFile(testenv::TestFolder() / "next.txt");
}

bool CanRunOnVirtualServer() { return platform::AreTestSwitchesBuiltIn() && HasProgram("Xvfb"); }

// The X server ends under the game at moments spread over its logo and the main menu, its music
// playing: every run ends within seconds (the limit only guards against a hang) with code 1 and no
// sanitizer report, the lock let go, and the next start runs.
TEST(LostDisplayTest, TheServerEndingUnderThePlayingGameEndsItWithOneAndFreesTheNextStart) {
    if (!CanRunOnVirtualServer()) {
        GTEST_SKIP() << "needs Xvfb and the test switches (the game notes its first present only with them)";
    }
    ASSERT_TRUE(testenv::CopyBuiltSet());
    for (const int delayMs : {0, 150, 400, 800, 1500, 2500}) {
        SCOPED_TRACE("server ended " + std::to_string(delayMs) + " ms after the first present");
        const Ending ending = EndServerUnderGame(delayMs, true);
        ASSERT_TRUE(ending.started) << "the game showed nothing: " << ending.report;
        EXPECT_EQ(ending.code, 1) << ending.report;
        EXPECT_TRUE(ending.ended) << ending.report;
        ExpectNoSanitizerReport(ending.report);
        ExpectTheNextStartRuns();
    }
}

// The server ends while the game starts: while SDL connects, while the window is made, while the
// graphics driver sets up its renderer (which reads the server's replies unchecked and crashes once
// they stop). The game ends within seconds, never by a crash: with code 1 (the display lost) or,
// before its window could be made, -1 after "Can't allocate my window"; the lock goes with it. Where
// each moment falls depends on the machine; the runs stop once the game has shown its first picture.
TEST(LostDisplayTest, TheServerEndingWhileTheGameStartsEndsItWithoutACrash) {
    if (!CanRunOnVirtualServer()) {
        GTEST_SKIP() << "needs Xvfb and the test switches";
    }
    ASSERT_TRUE(testenv::CopyBuiltSet());
    for (int delayMs = 40; delayMs <= 1560; delayMs += 80) {
        SCOPED_TRACE("server ended " + std::to_string(delayMs) + " ms after the start");
        const Ending ending = EndServerUnderGame(delayMs, false);
        if (!ending.started) {
            FAIL() << "the game ended before its server did: " << ending.report;
        }
        EXPECT_TRUE(ending.code == 1 || ending.code == 255) << ending.code << "\n" << ending.report;
        EXPECT_TRUE(ending.ended) << ending.report;
        ExpectNoSanitizerReport(ending.report);
        EXPECT_FALSE(testenv::GameLockIsHeld());
        if (ending.report.find("first present") != std::string::npos) {
            break;
        }
    }
    ExpectTheNextStartRuns();
}

}  // namespace
