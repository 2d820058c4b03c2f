// The game program on a virtual X server that ends under it, its music playing on a real audio device.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/TestSwitches.h"
#include "tests/support/BuiltSet.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/StandInZenity.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualXServer.h"

namespace {

using Clock = testenv::SteadyClock;
using testenv::ExpectTheNextStartRuns;
using testenv::HasProgram;

// What a game did when its server ended under it.
struct Ending {
    bool started = false;  // the game was seen running until the server ended
    int code = 0;
    bool ended = false;  // within the limit
    std::string report;  // its standard error
};

// The video driver the game starts on: SDL's x11 driver, or the one SDL chooses itself, with no
// Wayland display and an empty runtime folder so that no live session can open a window in its place.
enum class Driver { X11, LeftToSdl };

// The zenity on the game's PATH, which SDL shows a box through where its own could not come: none, or one
// that cannot open the display, as a display that is gone leaves it.
std::vector<std::string> GameVariables(const std::string& display, Driver driver,
                                       testenv::Zenity zenity = testenv::Zenity::Missing) {
    std::vector<std::string> variables = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "CAROMBLE_WINDOWED=1",
                                          "CAROMBLE_NOTE_FIRST_PRESENT=1", testenv::ZenityPath(zenity)};
    if (driver == Driver::X11) {
        variables.emplace_back("SDL_VIDEODRIVER=x11");
    } else {
        const std::filesystem::path runtime = testenv::TestFolder() / "runtime";
        std::filesystem::create_directories(runtime);
        variables.insert(variables.end(),
                         {"SDL_VIDEODRIVER=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=" + runtime.string()});
    }
    return variables;
}

// Starts the game on a server of its own, its music on SDL's dummy audio device, and ends the server
// `delayMs` after the game's first present (`afterFirstPresent`) or after its start.
Ending EndServerUnderGame(int delayMs, bool afterFirstPresent, Driver driver = Driver::X11,
                          testenv::Zenity zenity = testenv::Zenity::Missing) {
    Ending result;
    testenv::VirtualXServer server;
    if (!server.Start()) {
        result.report = "no server";
        return result;
    }
    const std::string errorPath = (testenv::TestFolder() / "lost.txt").string();
    const pid_t pid = testenv::StartChildProcess({CAROMBLE_GAME_BINARY}, GameVariables(server.display, driver, zenity),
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
    result.code = testenv::WaitForChildUntil(pid, ended + std::chrono::seconds(60));
    result.ended = Clock::now() - ended < std::chrono::seconds(60);
    result.report = testenv::ReadFile(errorPath);
    return result;
}

void ExpectNoSanitizerReport(const std::string& report) {
    EXPECT_EQ(report.find("Sanitizer"), std::string::npos) << report;
    EXPECT_EQ(report.find("runtime error"), std::string::npos) << report;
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

// Ends the server under starting games at moments from `firstMs` on, `stepMs` apart, up to `lastMs`:
// each game ends within seconds, never by a crash: with code 1 (the display lost) or, before its
// window could be made, -1 after "Can't allocate my window"; the lock goes with it (the next start
// runs). Where each moment falls depends on the machine; the runs stop once the game has shown its
// first picture. Every other run has a zenity on PATH, which cannot show the fatal box either.
void EndServerUnderStartingGames(Driver driver, int firstMs, int stepMs, int lastMs) {
    for (int delayMs = firstMs; delayMs <= lastMs; delayMs += stepMs) {
        const testenv::Zenity zenity =
            (delayMs - firstMs) / stepMs % 2 == 0 ? testenv::Zenity::Missing : testenv::Zenity::CannotOpenDisplay;
        SCOPED_TRACE("server ended " + std::to_string(delayMs) + " ms after the start, " + testenv::ZenityName(zenity));
        const Ending ending = EndServerUnderGame(delayMs, false, driver, zenity);
        if (!ending.started) {
            FAIL() << "the game ended before its server did: " << ending.report;
        }
        EXPECT_TRUE(ending.code == 1 || ending.code == 255) << ending.code << "\n" << ending.report;
        if (ending.code == 255) {
            EXPECT_NE(ending.report.find("Can't allocate my window"), std::string::npos) << ending.report;
        }
        EXPECT_TRUE(ending.ended) << ending.report;
        ExpectNoSanitizerReport(ending.report);
        EXPECT_FALSE(testenv::GameLockIsHeld());
        if (ending.report.find("first present") != std::string::npos) {
            break;
        }
    }
    ExpectTheNextStartRuns();
}

// The server ends while the game starts on SDL's x11 driver: while SDL connects, while the window is
// made, while the graphics driver sets up its renderer (which reads the server's replies unchecked and
// crashes once they stop).
TEST(LostDisplayTest, TheServerEndingWhileTheGameStartsEndsItWithoutACrash) {
    if (!CanRunOnVirtualServer()) {
        GTEST_SKIP() << "needs Xvfb and the test switches";
    }
    ASSERT_TRUE(testenv::CopyBuiltSet());
    EndServerUnderStartingGames(Driver::X11, 40, 80, 1560);
}

// The same with the driver left to SDL, as a player starts the game: a server gone before SDL's x11
// driver connects leaves SDL only its offscreen driver, which must not run a game nobody sees.
TEST(LostDisplayTest, TheServerEndingWhileTheGameStartsOnTheDriverSdlChoosesEndsIt) {
    if (!CanRunOnVirtualServer()) {
        GTEST_SKIP() << "needs Xvfb and the test switches";
    }
    ASSERT_TRUE(testenv::CopyBuiltSet());
    EndServerUnderStartingGames(Driver::LeftToSdl, 40, 40, 2000);
}

// A display named where no server runs (a closed X forwarding, a desktop that ended): the start ends at
// once with the window's report, which names the display, and the next start runs. A zenity on PATH
// cannot show the fatal box either: its line is there all the same.
TEST(LostDisplayTest, ADisplayWithoutAServerEndsTheStartWithTheWindowsReport) {
    ASSERT_TRUE(testenv::CopyBuiltSet());
    for (const testenv::Zenity zenity : {testenv::Zenity::Missing, testenv::Zenity::CannotOpenDisplay}) {
        SCOPED_TRACE(testenv::ZenityName(zenity));
        const std::string display = testenv::UnusedXDisplay();
        const std::string errorPath = (testenv::TestFolder() / "missing.txt").string();
        const pid_t pid = testenv::StartChildProcess(
            {CAROMBLE_GAME_BINARY}, GameVariables(display, Driver::LeftToSdl, zenity), {.file = errorPath});
        ASSERT_GT(pid, 0);
        EXPECT_EQ(testenv::WaitForChildUntil(pid, Clock::now() + std::chrono::seconds(60)), 255);
        const std::string report = testenv::ReadFile(errorPath);
        EXPECT_NE(report.find("No display answered (DISPLAY=" + display + ")"), std::string::npos) << report;
        EXPECT_NE(report.find("FATAL ERROR: Can't allocate my window"), std::string::npos) << report;
        ExpectNoSanitizerReport(report);
        ExpectTheNextStartRuns();
    }
}

}  // namespace
