#include "engine/core/Processes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

TEST(ProcessesTest, StartedProgramsRunWithTheirOneArgument) {
    testenv::WriteFile("folder/script.sh", "exit 3\n");
    platform::ProcessHandle process = 0;
    ASSERT_TRUE(StartProgram("/bin/sh", "script.sh", 1, &process, "folder"));
    ASSERT_NE(process, 0u);
    int code = 0;
    ASSERT_TRUE(platform::WaitForProcess(process, &code));
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(IsProcessRunning(process));
    platform::CloseProcessHandle(process);

    // A blank inside the argument does not split it.
    testenv::WriteFile("my script.sh", "exit 4\n");
    ASSERT_TRUE(StartProgram("/bin/sh", "my script.sh", 0, &process, nullptr));
    ASSERT_TRUE(platform::WaitForProcess(process, &code));
    EXPECT_EQ(code, 4);
    platform::CloseProcessHandle(process);

    // Without an argument the program gets none; "\" in its path is a separator.
    ASSERT_TRUE(StartProgram("\\bin\\true", nullptr, 0, &process, nullptr));
    ASSERT_TRUE(platform::WaitForProcess(process, &code));
    EXPECT_EQ(code, 0);
    platform::CloseProcessHandle(process);
}

TEST(ProcessesTest, RunningQueryFollowsAStartedProgram) {
    testenv::WriteFile("wait.sh", "while [ ! -e go ]; do sleep 0.01; done\n");
    platform::ProcessHandle process = 0;
    ASSERT_TRUE(StartProgram("/bin/sh", "wait.sh", 0, &process, nullptr));
    EXPECT_TRUE(IsProcessRunning(process));
    testenv::WriteFile("go", "");
    int code = -1;
    ASSERT_TRUE(platform::WaitForProcess(process, &code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsProcessRunning(process));
    platform::CloseProcessHandle(process);
}

TEST(ProcessesTest, ProgramsThatCannotStartReportFailure) {
    platform::ProcessHandle process = 99;
    EXPECT_FALSE(StartProgram("/nonexistent/DeleteMe.exe", "x", 1, &process, nullptr));
    EXPECT_EQ(process, 0u);
    EXPECT_FALSE(StartProgram(nullptr, nullptr, 0, &process, nullptr));
    EXPECT_FALSE(StartProgram("", nullptr, 0, nullptr, nullptr));
}

TEST(ProcessesTest, ShellOpensOnlyAddressesAndExistingFiles) {
    const char* refused[] = {"javascript:alert(1)",
                             "ftp://example.com/",
                             "mailto:a@example.com",
                             "missing.htm",
                             "http://example.com/a b",
                             "--help",
                             ""};
    for (const char* text : refused) {
        EXPECT_FALSE(OpenWithShell(text)) << text;
    }
    EXPECT_FALSE(OpenWithShell(nullptr));
}

// What the shell would open goes to the hook, as one whole target: an existing file by its absolute
// path (blanks and a leading dash kept inside it), an address as it stands; refused texts never reach it.
TEST(ProcessesTest, ShellOpeningGoesToTheHookAsOneTarget) {
    std::vector<std::string> opened;
    platform::SetOpenDocumentHook([&opened](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    testenv::WriteFile("read me; rm -rf x.htm", "<html></html>");
    testenv::WriteFile("-help.htm", "<html></html>");
    EXPECT_TRUE(OpenWithShell("read me; rm -rf x.htm"));
    EXPECT_TRUE(OpenWithShell("-help.htm"));
    EXPECT_TRUE(OpenWithShell("https://example.com/a?b=1"));
    EXPECT_FALSE(OpenWithShell("missing.htm"));
    EXPECT_FALSE(OpenWithShell("javascript:alert(1)"));
    platform::SetOpenDocumentHook(nullptr);
    EXPECT_EQ(opened,
              (std::vector<std::string>{(testenv::TestFolder() / "read me; rm -rf x.htm").string(),
                                        (testenv::TestFolder() / "-help.htm").string(), "https://example.com/a?b=1"}));
}
