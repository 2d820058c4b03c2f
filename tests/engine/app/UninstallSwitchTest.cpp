// The uninstall switch: the uninstall programs are copied out of the data before the program ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace
