/*
 * Checks the helpers that split a path into its folder and base name, find the running program's
 * folder, path and base name, move the working folder to the program, and make a per-user temp
 * folder. Each helper fills a caller's buffer and returns false when the answer does not fit,
 * leaving that buffer empty and terminated. The program-folder checks compare against the test
 * environment's folder. The temp check points TMPDIR there and puts it back before asserting, so a
 * failed assertion leaves the environment as it was found.
 */
#include "engine/core/ProgramFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tests/support/TestEnvironment.h"

TEST(ProgramFoldersTest, PathsSplitIntoFolderAndBaseName) {
    char buffer[64];
    EXPECT_TRUE(ExtractFolderPart("C:\\Games\\Game.exe", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "C:\\Games\\");
    EXPECT_TRUE(ExtractFolderPart("/opt/caromble/game", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "/opt/caromble/");
    // A name without any separator has no folder part, so the call answers false and leaves an
    // empty buffer.
    EXPECT_FALSE(ExtractFolderPart("game", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "");

    EXPECT_TRUE(ExtractBaseName("C:\\Games\\My Game.exe", buffer, sizeof(buffer)));
    // The base name stops at the first space as well as at the extension, so a name with a space
    // keeps only its first word.
    EXPECT_STREQ(buffer, "My");
    EXPECT_TRUE(ExtractBaseName("/opt/caromble/caromble.bin", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "caromble");
    EXPECT_TRUE(ExtractBaseName("game", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "game");

    // An answer that does not fit leaves an empty, terminated buffer.
    char small[4] = {'x', 'x', 'x', 'x'};
    // This base name needs 9 bytes with its NUL, more than the 4 available, so the old contents
    // are cleared as well.
    EXPECT_FALSE(ExtractBaseName("/bin/caromble", small, sizeof(small)));
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(ExtractFolderPart("/opt/caromble/game", small, sizeof(small)));
    EXPECT_STREQ(small, "");
}

TEST(ProgramFoldersTest, ProgramFolderNameAndPath) {
    char buffer[4096];
    ASSERT_TRUE(GetProgramFolder(buffer, sizeof(buffer)));
    // Appending an empty component gives the expected path a trailing separator, so the comparison
    // requires the folder to end with one.
    EXPECT_EQ(std::filesystem::path(buffer), testenv::TestFolder() / "");
    EXPECT_EQ(buffer[std::strlen(buffer) - 1], '/');

    ASSERT_TRUE(GetModulePath(buffer, sizeof(buffer)));
    EXPECT_EQ(std::filesystem::path(buffer).filename(), "core_tests");
    ASSERT_TRUE(GetProgramBaseName(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "core_tests");

    char small[3];
    // Three bytes cannot hold any module path, so the call fails and clears the buffer.
    EXPECT_FALSE(GetModulePath(small, sizeof(small)));
    EXPECT_STREQ(small, "");
}

TEST(ProgramFoldersTest, CurrentFolderMovesToTheProgram) {
    // Starting from the root makes the move visible, and canonical resolves any links in the test
    // folder so both sides compare as real paths.
    ASSERT_EQ(chdir("/"), 0);
    SetCurrentFolderToProgram();
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(testenv::TestFolder()));
}

TEST(ProgramFoldersTest, TempFolderIsPrivateAndEndsWithASeparator) {
    const char* old = std::getenv("TMPDIR");
    const std::string oldTmpDir = old != nullptr ? old : "";
    setenv("TMPDIR", testenv::TestFolder().c_str(), 1);
    char buffer[4096];
    // The results are taken while TMPDIR points at the test folder, but they are only asserted
    // after it is restored, so a failure cannot leave TMPDIR changed.
    bool found = GetTempFolder(buffer, sizeof(buffer));
    char small[8];
    bool foundInSmall = GetTempFolder(small, sizeof(small));
    if (old != nullptr) {
        setenv("TMPDIR", oldTmpDir.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    ASSERT_TRUE(found);
    // The expected folder is TMPDIR, then the prefix joined to the effective user id, then a
    // trailing separator; for example, euid 1000 gives <test folder>/<prefix>1000/.
    std::string expected = (testenv::TestFolder() / ("caromble-" + std::to_string(geteuid())) / "").string();
    EXPECT_EQ(buffer, expected);
    auto permissions = std::filesystem::status(buffer).permissions();
    // Only the owner's read, write and search bits may be set, so no other user can reach the
    // folder.
    EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all);

    EXPECT_FALSE(foundInSmall);
    EXPECT_STREQ(small, "");
}
