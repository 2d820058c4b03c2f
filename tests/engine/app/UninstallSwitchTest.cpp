// The uninstall switch: the uninstall programs are copied out of the data before the program ends.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/app/Application.h"
#include "engine/core/ArchiveManager.h"
#include "engine/core/CommandLine.h"
#include "platform/TempFolder.h"
#include "tests/engine/core/ZipTestBuilder.h"
#include "tests/support/TestEnvironment.h"

namespace {

class UninstallApplication : public CApplication {
public:
    UninstallApplication() : CApplication(1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 12.0f, nullptr, nullptr, nullptr) {}
    bool IsInMainMenu() override { return false; }
};

class UninstallSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The copies go to the private temporary folder, kept inside the test's own folder.
        std::filesystem::create_directories(testenv::TestFolder() / "tmp");
        chmod((testenv::TestFolder() / "tmp").c_str(), 0700);
        setenv("TMPDIR", (testenv::TestFolder() / "tmp").c_str(), 1);
        SetProgramFileForTests("no-such-program");
        SetCommandLine("Caromble.exe REMOVE");
    }
    void TearDown() override {
        SetCommandLine("");
        SetProgramFileForTests(nullptr);
        unsetenv("TMPDIR");
    }
};

TEST_F(UninstallSwitchTest, CopiesTheUninstallFilesAndEndsWithZero) {
    testenv::WriteFile("Data.ZIP",
                       ziptest::Build({{"RemoveSw.exe", "the uninstaller"}, {"DeleteMe.exe", "the deleter"}}));
    testenv::WriteFile("Data/Remove.txt", "what gets removed");
    EXPECT_EXIT({ UninstallApplication app; }, ::testing::ExitedWithCode(0), "");

    const std::filesystem::path temp = platform::GetPrivateTempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(testenv::ReadFile(temp / "RemoveSw.exe"), "the uninstaller");
    EXPECT_EQ(testenv::ReadFile(temp / "DeleteMe.exe"), "the deleter");
    EXPECT_EQ(testenv::ReadFile("Remove.txt"), "what gets removed");
}

TEST_F(UninstallSwitchTest, NothingElseIsCopiedWithoutTheUninstaller) {
    testenv::WriteFile("Data/DeleteMe.exe", "the deleter");
    testenv::WriteFile("Data/Remove.txt", "what gets removed");
    EXPECT_EXIT({ UninstallApplication app; }, ::testing::ExitedWithCode(0), "");

    const std::filesystem::path temp = platform::GetPrivateTempFolder();
    EXPECT_FALSE(std::filesystem::exists(temp / "DeleteMe.exe"));
    EXPECT_FALSE(std::filesystem::exists(testenv::TestFolder() / "Remove.txt"));
}

// Where TMPDIR leads for one uninstall: the folder "outer" (of its mode) holds the player's own
// folder "outer/base"; TMPDIR is one of the two, or a link to it.
enum class Reach { Direct, ThroughLink };
// Whether the programs are copied there and started.
enum class Use { Used, Refused };

struct UninstallBase {
    const char* name;
    mode_t outerMode;
    const char* tmpdir;
    Reach reach;
    Use use;
};

void PrintTo(const UninstallBase& base, std::ostream* out) { *out << base.name; }

class UninstallSwitchBaseTest : public UninstallSwitchTest, public ::testing::WithParamInterface<UninstallBase> {};

// The uninstall in a process that takes in every process left behind by it (the started program
// among them) and waits for each to end, so whatever was started has done its work on return.
void RunUninstallAndWhatItStarts() {
    EXPECT_EXIT(
        {
            alarm(120);  // guards against a hang only
            if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
                std::_Exit(97);
            }
            const pid_t game = fork();
            if (game == 0) {
                UninstallApplication app;
                std::_Exit(98);
            }
            int status = 0;
            const bool ended = game > 0 && waitpid(game, &status, 0) == game;
            while (wait(nullptr) > 0 || errno == EINTR) {
            }
            std::_Exit(ended && WIFEXITED(status) ? WEXITSTATUS(status) : 99);
        },
        ::testing::ExitedWithCode(0), "");
}

// Started after the game has ended, the programs go only to a folder no other user can replace,
// reached by its resolved path; elsewhere nothing is copied or started, and the end is the same.
TEST_P(UninstallSwitchBaseTest, TheProgramsGoOnlyToAFolderNoOtherUserCanReplace) {
    const UninstallBase& base = GetParam();
    const std::filesystem::path outer = testenv::TestFolder() / "outer";
    std::filesystem::create_directories(outer / "base");
    ASSERT_EQ(chmod(outer.c_str(), base.outerMode), 0);
    ASSERT_EQ(chmod((outer / "base").c_str(), 0700), 0);
    std::filesystem::path tmpdir = testenv::TestFolder() / base.tmpdir;
    if (base.reach == Reach::ThroughLink) {
        // A death test's child runs the test again up to its statement, in the same folder.
        const bool linked = symlink(tmpdir.c_str(), (testenv::TestFolder() / "link").c_str()) == 0 || errno == EEXIST;
        ASSERT_TRUE(linked);
        tmpdir = testenv::TestFolder() / "link";
    }
    setenv("TMPDIR", tmpdir.c_str(), 1);

    // A copy keeps the mode of the file it lands on: a runnable DeleteMe.exe already there lets the
    // start be seen. Either program notes its start in "started".
    const std::string started = (testenv::TestFolder() / "started").string();
    const std::string folder = platform::GetPrivateTempFolder();
    ASSERT_FALSE(folder.empty());
    const std::string planted = "#!/bin/sh\nprintf planted > '" + started + "'\n";
    testenv::WriteFile(folder + "DeleteMe.exe", planted);
    ASSERT_EQ(chmod((folder + "DeleteMe.exe").c_str(), 0700), 0);
    const std::string deleter = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$1\" > '" + started + "'\n";
    testenv::WriteFile("Data.ZIP", ziptest::Build({{"RemoveSw.exe", "the uninstaller"}, {"DeleteMe.exe", deleter}}));
    testenv::WriteFile("Data/Remove.txt", "what gets removed");

    RunUninstallAndWhatItStarts();

    const std::string resolved = std::filesystem::canonical(folder).string() + "/";
    if (base.use == Use::Used) {
        EXPECT_EQ(testenv::ReadFile(resolved + "RemoveSw.exe"), "the uninstaller");
        EXPECT_EQ(testenv::ReadFile(resolved + "DeleteMe.exe"), deleter);
        EXPECT_EQ(testenv::ReadFile("Remove.txt"), "what gets removed");
        EXPECT_EQ(testenv::ReadFile(started), resolved + "DeleteMe.exe\n" + resolved + "RemoveSw.exe\n");
    } else {
        EXPECT_FALSE(std::filesystem::exists(resolved + "RemoveSw.exe"));
        EXPECT_EQ(testenv::ReadFile(resolved + "DeleteMe.exe"), planted);
        EXPECT_FALSE(std::filesystem::exists(testenv::TestFolder() / "Remove.txt"));
        EXPECT_FALSE(std::filesystem::exists(started));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bases, UninstallSwitchBaseTest,
    ::testing::Values(UninstallBase{"OwnFolder", 0700, "outer", Reach::Direct, Use::Used},
                      UninstallBase{"LinkToOwnFolder", 0700, "outer/base", Reach::ThroughLink, Use::Used},
                      UninstallBase{"FolderOthersMayWriteIn", 0777, "outer", Reach::Direct, Use::Refused},
                      UninstallBase{"LinkBelowAFolderOthersMayWriteIn", 0777, "outer/base", Reach::ThroughLink,
                                    Use::Refused}),
    [](const ::testing::TestParamInfo<UninstallBase>& row) { return row.param.name; });

}  // namespace
