#include "engine/core/SystemHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/String.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "tests/support/TestEnvironment.h"

TEST(SystemHelpersTest, FlagSwitchesMatchAnywhereButMustEndInABlank) {
    struct Case {
        const char* commandLine;
        const char* name;
        bool expected;
    };
    const Case cases[] = {
        {"game.exe /EXIT", "/exit", true},
        {"a /exit", "/exit", true},
        {"a /exits", "/exit", false},
        {"a /exits /exit", "/exit", false},  // only the first occurrence counts
        {"a/exit", "/exit", true},           // not only at word starts
        {"/exit\tmore", "/exit", true},
        {"/exit\r\n", "/exit", true},
        {"/SkipMovies /NoCompression", "/nocompression", true},
        {"/SkipMovies /NoCompression", "/skipmovies", true},
        {"", "/exit", false},
        {"/ex", "/exit", false},
    };
    for (const Case& c : cases) {
        SetCommandLine(c.commandLine);
        EXPECT_STREQ(GetCommandLine(), c.commandLine);
        EXPECT_EQ(HasCommandLineSwitch(c.name), c.expected) << "'" << c.commandLine << "' " << c.name;
    }
}

TEST(SystemHelpersTest, NumberSwitchesReadTheValueAfterTheName) {
    struct Case {
        const char* commandLine;
        const char* name;
        int expected;
    };
    const Case cases[] = {
        {"/ScreenWidth 800", "/ScreenWidth", 800},
        {"/screenwidth \"1024\"", "/ScreenWidth", 1024},
        {"/ScreenWidth", "/ScreenWidth", 640},
        {"/ScreenWidth   ", "/ScreenWidth", 640},
        {"", "/ScreenWidth", 640},
        {"/ScreenWidth \"1024", "/ScreenWidth", 1024},  // unclosed quote: to the first blank
        {"/ScreenWidth \"1024 x\"", "/ScreenWidth", 1024},
        {"/ScreenWidth\t1280 /ScreenHeight 960", "/ScreenHeight", 960},
        {"/ScreenWidth\t1280 /ScreenHeight 960", "/ScreenWidth", 1280},
        {"/ScreenWidth -5", "/ScreenWidth", -5},
        {"/ScreenWidth abc", "/ScreenWidth", 0},  // read as atoi reads it
        {"/ScreenWidth800", "/ScreenWidth", 800},
        {"/ScreenWidth 99999999999", "/ScreenWidth", INT_MAX},
    };
    for (const Case& c : cases) {
        SetCommandLine(c.commandLine);
        EXPECT_EQ(GetCommandLineNumber(c.name, 640), c.expected) << "'" << c.commandLine << "' " << c.name;
    }
}

TEST(SystemHelpersTest, PathsSplitIntoFolderAndBaseName) {
    char buffer[64];
    EXPECT_TRUE(ExtractFolderPart("C:\\Games\\Game.exe", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "C:\\Games\\");
    EXPECT_TRUE(ExtractFolderPart("/opt/caromble/game", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "/opt/caromble/");
    EXPECT_FALSE(ExtractFolderPart("game", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "");

    EXPECT_TRUE(ExtractBaseName("C:\\Games\\My Game.exe", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "My");
    EXPECT_TRUE(ExtractBaseName("/opt/caromble/caromble.bin", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "caromble");
    EXPECT_TRUE(ExtractBaseName("game", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "game");

    // An answer that does not fit leaves an empty, terminated buffer.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(ExtractBaseName("/bin/caromble", small, sizeof(small)));
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(ExtractFolderPart("/opt/caromble/game", small, sizeof(small)));
    EXPECT_STREQ(small, "");
}

TEST(SystemHelpersTest, ProgramFolderNameAndPath) {
    char buffer[4096];
    ASSERT_TRUE(GetProgramFolder(buffer, sizeof(buffer)));
    EXPECT_EQ(std::filesystem::path(buffer), testenv::TestFolder() / "");
    EXPECT_EQ(buffer[std::strlen(buffer) - 1], '/');

    ASSERT_TRUE(GetModulePath(buffer, sizeof(buffer)));
    EXPECT_EQ(std::filesystem::path(buffer).filename(), "core_tests");
    ASSERT_TRUE(GetProgramBaseName(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "core_tests");

    char small[3];
    EXPECT_FALSE(GetModulePath(small, sizeof(small)));
    EXPECT_STREQ(small, "");
}

TEST(SystemHelpersTest, CurrentFolderMovesToTheProgram) {
    ASSERT_EQ(chdir("/"), 0);
    SetCurrentFolderToProgram();
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(testenv::TestFolder()));
}

TEST(SystemHelpersTest, TempFolderIsPrivateAndEndsWithASeparator) {
    const char* old = std::getenv("TMPDIR");
    const std::string oldTmpDir = old != nullptr ? old : "";
    setenv("TMPDIR", testenv::TestFolder().c_str(), 1);
    char buffer[4096];
    bool found = GetTempFolder(buffer, sizeof(buffer));
    char small[8];
    bool foundInSmall = GetTempFolder(small, sizeof(small));
    if (old != nullptr) {
        setenv("TMPDIR", oldTmpDir.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    ASSERT_TRUE(found);
    std::string expected = (testenv::TestFolder() / ("caromble-" + std::to_string(geteuid())) / "").string();
    EXPECT_EQ(buffer, expected);
    auto permissions = std::filesystem::status(buffer).permissions();
    EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all);

    EXPECT_FALSE(foundInSmall);
    EXPECT_STREQ(small, "");
}

TEST(SystemHelpersTest, MessageBoxesShowCaptionAndTextWithAnOkButton) {
    std::vector<std::string> shown;
    platform::SetMessageBoxHook([&](const char* caption, const char* text, int buttons) {
        shown.push_back(std::string(caption) + "|" + text + "|" + std::to_string(buttons));
        return int(platform::ResultOk);
    });
    ShowMessageBox("BAD SCREEN MODE", "Text one");
    ShowPlainMessageBox("Error", "Text two");
    platform::SetMessageBoxHook(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"BAD SCREEN MODE|Text one|0", "Error|Text two|0"}));
}

TEST(SystemHelpersTest, CloseMessageReachesTheQueue) {
    PostCloseMessage();
    platform::Message message;
    bool sawClose = false;
    while (platform::PeekMessage(message)) {
        sawClose = sawClose || message.type == platform::MessageType::Close;
    }
    EXPECT_TRUE(sawClose);
}

TEST(SystemHelpersTest, DesktopBitDepthIsADisplayDepth) {
    int bits = GetDesktopBitDepth();
    EXPECT_TRUE(bits == 8 || bits == 16 || bits == 24 || bits == 32) << bits;
}

TEST(SystemHelpersTest, StartedProgramsRunWithTheirOneArgument) {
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

TEST(SystemHelpersTest, RunningQueryFollowsAStartedProgram) {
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

TEST(SystemHelpersTest, ProgramsThatCannotStartReportFailure) {
    platform::ProcessHandle process = 99;
    EXPECT_FALSE(StartProgram("/nonexistent/DeleteMe.exe", "x", 1, &process, nullptr));
    EXPECT_EQ(process, 0u);
    EXPECT_FALSE(StartProgram(nullptr, nullptr, 0, &process, nullptr));
    EXPECT_FALSE(StartProgram("", nullptr, 0, nullptr, nullptr));
}

TEST(SystemHelpersTest, ShellOpensOnlyAddressesAndExistingFiles) {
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

TEST(SystemHelpersTest, MulDivRoundsHalfAwayFromZero) {
    struct Case {
        int number, multiplier, divisor, expected;
    };
    const Case cases[] = {
        {10, 3, 2, 15},
        {1, 3, 2, 2},    // 1.5
        {-1, 3, 2, -2},  // -1.5
        {1, -3, 2, -2},
        {-1, -3, 2, 2},
        {1, 3, -2, -2},
        {-1, 3, -2, 2},
        {1, 1, 2, 1},  // 0.5
        {5, 1, 3, 2},  // 1.67
        {4, 1, 3, 1},  // 1.33
        {-4, 1, 3, -1},
        {-5, 1, 3, -2},
        {-1, 1, 3, 0},
        {0, -3, 2, 0},
        {7, 1, 0, -1},  // no divisor
        {0, 0, 0, -1},
        {INT_MAX, 2, 2, INT_MAX},  // the product needs 64 bits
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, 1, 2, -1073741824},
        {-INT_MAX, 1, 1, -INT_MAX},
        {INT_MAX, 2, 1, -1},  // too large
        {INT_MIN, -1, 1, -1},
        {INT_MIN, 1, 1, -1},  // a magnitude of 2^31 counts as overflow
        {INT_MIN, INT_MIN, INT_MIN, -1},
        {INT_MIN, INT_MIN, INT_MAX, -1},
        {1000000, 1000000, 1000, 1000000000},
        {-1000000, 1000000, -3, -1},  // 333333333333
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDiv(c.number, c.multiplier, c.divisor), c.expected)
            << c.number << " * " << c.multiplier << " / " << c.divisor;
    }
    EXPECT_EQ(MulDivShift(5, 4, 3), 10);   // 5 * 8 / 4
    EXPECT_EQ(MulDivShift(3, 2, 36), 24);  // the shift is taken modulo 32
    EXPECT_EQ(MulDivShift(7, 1, 0), 7);
    EXPECT_EQ(MulDivShift(1, 0, 4), -1);
}

TEST(SystemHelpersTest, TickCount24KeepsTheLow24BitsOfTheDrivenTick) {
    platform::DriveClock(1000, 0);
    const uint32_t start = GetTickCount24();
    EXPECT_EQ(start, platform::TickCount() & 0xFFFFFFu);
    platform::AdvanceCounter(0x1000000);  // 2^24 ms later the 24-bit tick is where it was
    EXPECT_EQ(GetTickCount24(), start);
    platform::AdvanceCounter(5);
    EXPECT_EQ(GetTickCount24(), (start + 5) & 0xFFFFFFu);
    platform::AdvanceCounter(0xFFFFFF);
    EXPECT_EQ(GetTickCount24(), (start + 4) & 0xFFFFFFu);
    EXPECT_LE(GetTickCount24(), 0xFFFFFFu);
    platform::ReleaseClock();
}

TEST(SystemHelpersTest, VersionTextsAndUserAgent) {
    EXPECT_EQ(GetBuildNumber(), 67);
    CString text;
    GetProductName(&text);
    EXPECT_STREQ(text.GetText(), "Caromble");
    GetVersionBuildText(&text);
    EXPECT_STREQ(text.GetText(), "1.4 Build 67");
    GetFullVersionText(&text);
    EXPECT_STREQ(text.GetText(), "Caromble Version 1.4 Build 67");
}

TEST(SystemHelpersTest, BlankHelpers) {
    for (char c : {'\t', ' ', '\r', '\n', '\0'}) {
        EXPECT_TRUE(IsBlankChar(c)) << int(c);
    }
    for (char c : {'a', '\v', '\f', '\xA0'}) {
        EXPECT_FALSE(IsBlankChar(c)) << int(c);
    }
    EXPECT_TRUE(IsBlankText(""));
    EXPECT_TRUE(IsBlankText(" \t\r\n"));
    EXPECT_FALSE(IsBlankText(" \t x"));

    char text[] = " \t\r\nvalue rest";
    EXPECT_EQ(SkipBlanks(text), text + 4);
    EXPECT_STREQ(SkipBlanks(static_cast<const char*>("   ")), "");
    EXPECT_STREQ(FindBlank("value rest"), " rest");
    EXPECT_STREQ(FindBlank("value\trest"), "\trest");
    EXPECT_STREQ(FindBlank("value"), "");
}

TEST(SystemHelpersTest, InPlaceTextEdits) {
    char digits[] = "a1b2-c3 ";
    KeepOnlyChars(digits, "0123456789");
    EXPECT_STREQ(digits, "123");

    char upper[] = "abz{AZ\xE9";
    ToUpperAscii(upper);
    EXPECT_STREQ(upper, "ABZ{AZ\xE9");

    char url[] = "HTTP://example.com/";
    StripPrefixNoCase(url, "http://");
    EXPECT_STREQ(url, "example.com/");
    char other[] = "example.com";
    StripPrefixNoCase(other, "http://");
    EXPECT_STREQ(other, "example.com");

    EXPECT_EQ(DuplicateText(nullptr), nullptr);
    char* copy = DuplicateText("copy me");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "copy me");
    std::free(copy);
}

TEST(SystemHelpersTest, CaseInsensitiveSearchUsesTheAsciiFold) {
    const char* text = "Main Menu Advertisement 2";
    EXPECT_EQ(FindTextNoCase(text, "ADVERTISEMENT"), text + 10);
    EXPECT_EQ(FindTextNoCase(text, "main"), text);
    EXPECT_EQ(FindTextNoCase(text, " 2"), text + 23);
    EXPECT_EQ(FindTextNoCase(text, "2 "), nullptr);
    EXPECT_EQ(FindTextNoCase(text, ""), text);
    EXPECT_EQ(FindTextNoCase("Caf\xC9", "caf\xE9"), nullptr);  // only ASCII letters fold
    EXPECT_EQ(FindTextNoCase(static_cast<const char*>(nullptr), "x"), nullptr);
    char writable[] = "abcABC";
    EXPECT_EQ(FindTextNoCase(writable, "cab"), writable + 2);
}

TEST(SystemHelpersTest, HexEncodingAndDecoding) {
    uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
    HexDecode(bytes, "0aFf", sizeof(bytes));
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 0x33);  // untouched
    char text[9];
    HexEncode(text, bytes, 2);
    EXPECT_STREQ(text, "0AFF");
    HexEncode(text, nullptr, 0);
    EXPECT_STREQ(text, "");

    uint8_t limited[4] = {0, 0, 0, 0};
    HexDecode(limited, "0102030405", 2);  // at most maxBytes
    EXPECT_EQ(limited[0], 1);
    EXPECT_EQ(limited[1], 2);
    EXPECT_EQ(limited[2], 0);
    HexDecode(limited, "ABC", 4);  // an odd digit is dropped
    EXPECT_EQ(limited[0], 0xAB);
    EXPECT_EQ(limited[1], 2);

    const uint8_t all[] = {0x00, 0x7F, 0x80, 0xC3, 0xFE};
    char encoded[11];
    HexEncode(encoded, all, 5);
    EXPECT_STREQ(encoded, "007F80C3FE");
    uint8_t decoded[5] = {};
    HexDecode(decoded, encoded, 5);
    EXPECT_EQ(std::memcmp(decoded, all, 5), 0);
}
