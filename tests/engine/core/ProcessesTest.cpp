#include "engine/core/Processes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "platform/WindowPresenter.h"
#include "tests/support/ScopedVariable.h"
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

namespace {

struct Box {
    std::string caption;
    std::string text;
};

// What a box names after its blank line, which it may break into lines of its width: the lines
// joined again, and the longest of them.
struct Named {
    std::string joined;
    size_t longest = 0;
};

Named NamedIn(const std::string& text) {
    Named named;
    const size_t blank = text.find("\n\n");
    if (blank == std::string::npos) {
        return named;
    }
    const std::string shown = text.substr(blank + 2);
    for (size_t at = 0; at <= shown.size();) {
        const size_t end = std::min(shown.find('\n', at), shown.size());
        named.joined += shown.substr(at, end - at);
        named.longest = std::max(named.longest, end - at);
        at = end + 1;
    }
    return named;
}

}  // namespace

// With a desktop opener on PATH the target goes to it as one argument and nothing is said; without
// one the player gets a box naming the address, or the file by its absolute path, to open by hand.
TEST(ProcessesTest, ShellOpeningWithoutAnOpenerNamesTheTargetInABox) {
    std::vector<Box> boxes;
    platform::SetMessageBoxHook([&boxes](const char* caption, const char* text, int) {
        boxes.push_back({caption, text});
        return platform::ResultOk;
    });
    testenv::WriteFile("readme.htm", "<html></html>");
    const std::string readme = (testenv::TestFolder() / "readme.htm").string();
    const std::filesystem::path empty = testenv::TestFolder() / "empty";
    std::filesystem::create_directories(empty);
    {
        const testenv::ScopedVariable path("PATH", empty.string().c_str());
        EXPECT_FALSE(platform::HasDocumentOpener());
        const size_t columns = static_cast<size_t>(platform::GetMessageBoxColumns(platform::GetDesktopSize().width));
        const struct {
            const char* text;
            std::string named;
        } cases[] = {{"https://example.com/get?id=1", "https://example.com/get?id=1"}, {"readme.htm", readme}};
        for (const auto& c : cases) {
            boxes.clear();
            EXPECT_FALSE(OpenWithShell(c.text)) << c.text;
            ASSERT_EQ(boxes.size(), 1u) << c.text;
            EXPECT_EQ(boxes[0].caption, "Open By Hand");
            // A file's path as long as the box is wide comes in lines too (a long TMPDIR makes one).
            const Named named = NamedIn(boxes[0].text);
            EXPECT_EQ(named.joined, c.named) << boxes[0].text;
            EXPECT_LE(named.longest, columns) << boxes[0].text;
        }
        // An address longer than a box's line comes in whole lines, nothing of it cut off.
        boxes.clear();
        const std::string longAddress = "https://example.com/redirect?dest_url=" + std::string(300, 'a');
        EXPECT_FALSE(OpenWithShell(longAddress.c_str()));
        ASSERT_EQ(boxes.size(), 1u);
        const Named named = NamedIn(boxes[0].text);
        EXPECT_EQ(named.joined, longAddress);
        EXPECT_LE(named.longest, columns);
        // What is refused stays refused without a word.
        boxes.clear();
        EXPECT_FALSE(OpenWithShell("missing.htm"));
        EXPECT_FALSE(OpenWithShell("javascript:alert(1)"));
        EXPECT_TRUE(boxes.empty());
    }

    // A stand-in opener records its arguments and then says it is done.
    const std::filesystem::path bin = testenv::TestFolder() / "bin";
    testenv::WriteFile("bin/xdg-open",
                       "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.args.tmp\"\n/bin/mv \"$0.args.tmp\" \"$0.args\"\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    {
        const testenv::ScopedVariable path("PATH", (empty.string() + ":" + bin.string()).c_str());
        EXPECT_TRUE(platform::HasDocumentOpener());
        boxes.clear();
        EXPECT_TRUE(OpenWithShell("readme.htm"));
        // The opener runs on its own; the test waits for its record (the per-test limit guards a hang).
        while (!std::filesystem::exists(bin / "xdg-open.args")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(testenv::ReadFile("bin/xdg-open.args"), readme + "|");
        EXPECT_TRUE(boxes.empty());
    }
    platform::SetMessageBoxHook(nullptr);
}

// The update rows' pages go through a redirect address that carries the partner and the build. With
// no opener its box stands over the game's window: the address comes in lines no wider than that
// window, each broken after a separator or before an escape, and whole on standard error.
TEST(ProcessesTest, AnAddressToOpenByHandBreaksAtItsSeparatorsAndIsWholeOnStandardError) {
    const std::string address =
        "https://www.example.com/cgi-bin/redirect.cgi?dest_url=https%3A%2F%2Fdownloads.example.com%2Fmodules%2F"
        "Caromble%5FUpdate%2Ezip&handel=7_1234";
    std::vector<Box> boxes;
    platform::SetMessageBoxHook([&boxes](const char* caption, const char* text, int) {
        boxes.push_back({caption, text});
        return platform::ResultOk;
    });
    platform::SetDesktopSizeForTesting(1920, 1080);
    ASSERT_TRUE(platform::CreateGameWindow("Caromble"));
    const std::filesystem::path empty = testenv::TestFolder() / "empty";
    std::filesystem::create_directories(empty);
    {
        const testenv::ScopedVariable path("PATH", empty.string().c_str());
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(OpenWithShell(address.c_str()));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("\n" + address + "\n"), std::string::npos) << said;
    }
    platform::DestroyGameWindow();
    platform::SetDesktopSizeForTesting(0, 0);
    platform::SetMessageBoxHook(nullptr);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Open By Hand");
    const size_t start = boxes[0].text.find("\n\n");
    ASSERT_NE(start, std::string::npos);
    const std::string shown = boxes[0].text.substr(start + 2);
    const size_t columns = static_cast<size_t>(platform::GetMessageBoxColumns(640));
    ASSERT_LT(columns, address.size());
    std::string joined;
    for (size_t at = 0; at <= shown.size();) {
        const size_t end = std::min(shown.find('\n', at), shown.size());
        const std::string line = shown.substr(at, end - at);
        EXPECT_LE(line.size(), columns) << line;
        if (end < shown.size()) {
            const char last = line.back();
            const char next = shown[end + 1];
            EXPECT_TRUE(last == '/' || last == '?' || last == '&' || last == '=' || next == '%')
                << line << " | " << shown.substr(end + 1);
        }
        joined += line;
        at = end + 1;
    }
    EXPECT_EQ(joined, address);
    // The text before the address fits the window as well.
    for (size_t at = 0; at < start;) {
        const size_t end = std::min(boxes[0].text.find('\n', at), start);
        EXPECT_LE(end - at, columns);
        at = end + 1;
    }
}

// The desktop opens a page under a game that covers the display: such a game goes to the task bar
// before the page is handed on. A game in a window stays where it is.
TEST(ProcessesTest, AGameCoveringTheDisplayStepsAsideBeforeAPageOpens) {
    ASSERT_TRUE(platform::CreateGameWindow("Caromble"));
    std::vector<uint32_t> minimisedBeforeOpening;
    platform::SetOpenDocumentHook([&minimisedBeforeOpening](const std::string&) {
        minimisedBeforeOpening.push_back(platform::GetMinimiseCountForTests());
        return true;
    });
    const uint32_t start = platform::GetMinimiseCountForTests();
    ASSERT_FALSE(platform::IsWindowFullScreen());
    EXPECT_TRUE(OpenWithShell("https://example.com/windowed"));
    platform::WindowPresenter::ApplyWindowState({640, 480, 16}, true);
    ASSERT_TRUE(platform::IsWindowFullScreen());
    EXPECT_TRUE(OpenWithShell("https://example.com/full-screen"));
    platform::SetOpenDocumentHook(nullptr);
    platform::DestroyGameWindow();
    EXPECT_EQ(minimisedBeforeOpening, (std::vector<uint32_t>{start, start + 1}));
}
