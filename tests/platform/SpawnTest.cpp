/*
 * Tests the process launcher. SpawnProcess starts a program from an argument list, optionally in a
 * given folder, and returns a handle. WaitForProcess, IsProcessRunning and CloseProcessHandle work
 * on that handle until it is closed. The tests cover exit codes, arguments passed verbatim, the
 * child's descriptors and signal handling, refused input, the reaping of children started without
 * a handle, and which texts IsOpenableDocument and OpenDocument accept.
 */
#include "platform/Spawn.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TestEnvironment.h"

namespace {

// Spawns the program, waits for it, closes the handle and returns the exit code. It uses EXPECT
// rather than ASSERT, so a failing step still lets the caller compare the code.
int RunToEnd(const std::vector<std::string>& arguments, const char* folder = nullptr) {
    platform::ProcessHandle handle = 0;
    EXPECT_TRUE(platform::SpawnProcess(arguments, folder, &handle));
    EXPECT_NE(handle, 0u);
    // If WaitForProcess never sets the code, -100 is returned, which matches no expected exit
    // code.
    int code = -100;
    EXPECT_TRUE(platform::WaitForProcess(handle, &code));
    platform::CloseProcessHandle(handle);
    return code;
}

}  // namespace

TEST(SpawnTest, ExitCodesComeBackThroughTheHandle) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    // A child killed by a signal reports 128 plus the signal number, as shells do. SIGTERM is 15,
    // so it reports 143.
    const Case cases[] = {
        {{"/bin/true"}, 0},
        {{"/bin/false"}, 1},
        {{"/bin/sh", "-c", "exit 3"}, 3},
        {{"sh", "-c", "exit 7"}, 7},  // found on PATH
        {{"/bin/sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunToEnd(c.arguments), c.exitCode) << c.arguments.back();
    }
}

TEST(SpawnTest, ArgumentsReachTheProgramVerbatim) {
    const std::string tricky = "$(touch pwned); `touch pwned2` \"quoted\" 'single' a\\b *";
    // The text reaches the script as $1 ("sh" is $0), and printf writes it without a newline. If
    // the text were read by a shell, the touch commands would create the pwned files.
    EXPECT_EQ(RunToEnd({"/bin/sh", "-c", "printf '%s' \"$1\" > out.txt", "sh", tricky}), 0);
    EXPECT_EQ(testenv::ReadFile("out.txt"), tricky);
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned2"));
}

TEST(SpawnTest, RunsInTheGivenFolder) {
    std::filesystem::create_directories("sub");
    EXPECT_EQ(RunToEnd({"/bin/sh", "-c", "pwd -P > where.txt"}, "sub"), 0);
    std::string where = testenv::ReadFile("sub/where.txt");
    // pwd -P prints the resolved path, so it is compared with the canonical path of sub.
    EXPECT_EQ(where, std::filesystem::canonical("sub").string() + "\n");
}

TEST(SpawnTest, ChildInheritsOnlyTheStandardDescriptors) {
    int fd = open("held.txt", O_CREAT | O_WRONLY, 0600);  // deliberately without close-on-exec
    ASSERT_GE(fd, 3);
    // The script exits with 1 if the child can still see the parent's descriptor number in its own
    // /proc fd list.
    const std::string script = "test -e /proc/$$/fd/" + std::to_string(fd) + " && exit 1; exit 0";
    EXPECT_EQ(RunToEnd({"/bin/sh", "-c", script}), 0);
    close(fd);
}

TEST(SpawnTest, ChildStartsWithDefaultSignalHandling) {
    // Ignored signals stay ignored across exec unless reset. A 128 + SIGTERM result therefore
    // shows that the child runs with the default handling restored.
    std::signal(SIGTERM, SIG_IGN);
    EXPECT_EQ(RunToEnd({"/bin/sh", "-c", "kill -TERM $$; exit 0"}), 128 + SIGTERM);
}

TEST(SpawnTest, FailuresStartNothing) {
    // This is an argument with an embedded NUL byte, which cannot be passed as a C string.
    std::string withZero("a\0b", 3);
    const std::vector<std::vector<std::string>> cases = {
        {}, {""}, {"/nonexistent/program"}, {"no-such-program-anywhere"}, {"/bin/sh", withZero},
    };
    for (const auto& arguments : cases) {
        // Each failure must reset the handle from 77 to 0.
        platform::ProcessHandle handle = 77;
        EXPECT_FALSE(platform::SpawnProcess(arguments, nullptr, &handle));
        EXPECT_EQ(handle, 0u);
    }
    platform::ProcessHandle handle = 77;
    EXPECT_FALSE(platform::SpawnProcess({"/bin/true"}, "/nonexistent/folder", &handle));
    EXPECT_EQ(handle, 0u);
}

TEST(SpawnTest, RunningQueryFollowsTheProcess) {
    platform::ProcessHandle handle = 0;
    ASSERT_TRUE(
        platform::SpawnProcess({"/bin/sh", "-c", "while [ ! -e go ]; do sleep 0.01; done; exit 5"}, nullptr, &handle));
    EXPECT_TRUE(platform::IsProcessRunning(handle));
    // Asking twice shows that the query does not consume the running state.
    EXPECT_TRUE(platform::IsProcessRunning(handle));
    testenv::WriteFile("go", "");
    int code = 0;
    EXPECT_TRUE(platform::WaitForProcess(handle, &code));
    EXPECT_EQ(code, 5);
    EXPECT_FALSE(platform::IsProcessRunning(handle));
    // The finished process keeps its code until the handle is closed.
    code = 0;
    EXPECT_TRUE(platform::WaitForProcess(handle, &code));
    EXPECT_EQ(code, 5);
    platform::CloseProcessHandle(handle);
    // Once the handle is closed, it is unknown, and both queries fail.
    EXPECT_FALSE(platform::IsProcessRunning(handle));
    EXPECT_FALSE(platform::WaitForProcess(handle, &code));
}

TEST(SpawnTest, UnknownHandlesAreNotRunning) {
    EXPECT_FALSE(platform::IsProcessRunning(0));
    EXPECT_FALSE(platform::IsProcessRunning(123456));
    int code = 0;
    EXPECT_FALSE(platform::WaitForProcess(123456, &code));
    // Closing an unknown handle must simply return.
    platform::CloseProcessHandle(123456);
}

TEST(SpawnTest, BackgroundChildrenAreReaped) {
    // No handle is asked for, so nothing can wait on this child.
    ASSERT_TRUE(platform::SpawnProcess({"/bin/true"}, nullptr, nullptr));
    // Any later call reaps it; peek (without reaping) until no child of ours is left (a real process:
    // 100 s at the least before the test gives up, however loaded the machine).
    for (int i = 0; i < 100000; ++i) {
        platform::IsProcessRunning(0);
        siginfo_t info{};
        // WNOWAIT leaves any finished child in place. ECHILD means that this process has no
        // children left at all.
        if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD) {
            return;
        }
        usleep(1000);
    }
    FAIL() << "the background child was never reaped";
}

TEST(SpawnTest, OnlyAddressesAndExistingFilesAreOpenable) {
    testenv::WriteFile("readme.htm", "<html></html>");
    std::filesystem::create_directories("docs");
    const std::string absolute = (testenv::TestFolder() / "readme.htm").string();
    struct Case {
        std::string text;
        bool openable;
    };
    // Only http, https and file addresses, in any letter case and without spaces, quotes,
    // backticks, control bytes or non-ASCII bytes, are accepted, along with existing files and
    // folders. /dev/null exists yet is refused, and a leading dash is refused.
    const Case cases[] = {
        {"http://www.example.com/", true},
        {"https://www.example.com/update?version=1.4&build=67#top", true},
        {"HTTP://EXAMPLE.COM", true},
        {"file:///usr/share/doc/index.html", true},
        {"http://example.com/%20escaped", true},
        {"readme.htm", true},
        {absolute, true},
        {"docs", true},
        {"", false},
        {"ftp://example.com/file", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"smb://server/share", false},
        {"http:example.com", false},
        {"http://example.com/a b", false},
        {"http://example.com/\"quote", false},
        {"http://example.com/`cmd`", false},
        {"http://example.com/\n", false},
        {"http://example.com/\xE9", false},
        {"--help", false},
        {"missing.htm", false},
        {"/dev/null", false},
        {std::string("readme.htm\0x", 12), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::IsOpenableDocument(c.text), c.openable) << c.text;
    }
}

TEST(SpawnTest, OpenDocumentRefusesWhatIsNotOpenable) {
    // A null text and each text IsOpenableDocument refuses are refused here as well, so nothing is
    // started.
    EXPECT_FALSE(platform::OpenDocument(nullptr));
    EXPECT_FALSE(platform::OpenDocument("javascript:alert(1)"));
    EXPECT_FALSE(platform::OpenDocument("ftp://example.com/"));
    EXPECT_FALSE(platform::OpenDocument("missing.htm"));
    EXPECT_FALSE(platform::OpenDocument("-h"));
}
