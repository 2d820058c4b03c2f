/*
 * Exercises the private run folders. CreatePrivateFolder makes an owner-only folder named
 * run-<pid>-... inside a HeldFolder and returns only its name; the removal calls take either that
 * parent and name or a plain path. RemoveAbandonedPrivateFolders scans a held parent and returns
 * how many run folders of ended processes owned by this user it removed. The file also covers
 * making a plain file owner-executable, choosing the data-home folder from XDG_DATA_HOME and HOME,
 * and a test-only no-exec mark that CanRunProgramsFrom obeys.
 */
#include "platform/PrivateFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Process.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// lstat reports a link itself rather than its target. On failure the test is marked failed and the
// zeroed mode is returned.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

// A private folder made in the held folder, by its path.
std::string MakePrivateFolderIn(const fs::path& parent) {
    const std::string name = platform::CreatePrivateFolder(platform::HeldFolder::Open(parent.string()));
    // An empty name means failure and is passed on. Otherwise the path ends in a slash, so callers
    // can append file names to it.
    return name.empty() ? name : (parent / name).string() + "/";
}

TEST(PrivateFolderTest, FreshFoldersAreOwnerOnlyAndUnique) {
    const platform::HeldFolder parent = platform::HeldFolder::Open(testenv::TestFolder().string());
    const std::string first = platform::CreatePrivateFolder(parent);
    const std::string second = platform::CreatePrivateFolder(parent);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.find('/'), std::string::npos);
    // The name starts with run- and this process's id, the same pattern the sweep of abandoned
    // folders reads back.
    EXPECT_EQ(first.rfind("run-" + std::to_string(getpid()) + "-", 0), 0u) << first;
    const std::string made = (testenv::TestFolder() / first).string();
    EXPECT_TRUE(S_ISDIR(ModeOf(made)));
    EXPECT_EQ(ModeOf(made) & 0777, 0700u);
    // A missing parent and a default HeldFolder both give an empty name.
    EXPECT_TRUE(MakePrivateFolderIn(testenv::TestFolder() / "missing").empty());
    EXPECT_TRUE(platform::CreatePrivateFolder(platform::HeldFolder()).empty());
}

TEST(PrivateFolderTest, OwnerExecutableModeOnPlainFilesOnly) {
    const std::string file = testenv::WriteFile("program", "#!/bin/sh\n").string();
    ASSERT_TRUE(platform::MakeOwnerExecutable(file));
    EXPECT_EQ(ModeOf(file) & 0777, 0700u);
    const std::string link = (testenv::TestFolder() / "link").string();
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    // A link to the same file is refused rather than followed, and so are a folder and a missing
    // path.
    EXPECT_FALSE(platform::MakeOwnerExecutable(link));
    EXPECT_FALSE(platform::MakeOwnerExecutable(testenv::TestFolder().string()));
    EXPECT_FALSE(platform::MakeOwnerExecutable(file + "-missing"));
}

TEST(PrivateFolderTest, RemovesOnlyEmptyFolders) {
    const std::string folder = MakePrivateFolderIn(testenv::TestFolder());
    testenv::WriteFile(folder + "inside", "x");
    EXPECT_FALSE(platform::RemoveEmptyFolder(folder));
    fs::remove(folder + "inside");
    EXPECT_TRUE(platform::RemoveEmptyFolder(folder));
    EXPECT_FALSE(fs::exists(folder));
    // Removing a folder that is already gone, or an empty path, reports false.
    EXPECT_FALSE(platform::RemoveEmptyFolder(folder));
    EXPECT_FALSE(platform::RemoveEmptyFolder(""));
}

TEST(PrivateFolderTest, DataHomeFollowsXdgWhenAbsolute) {
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(platform::GetDataHomeFolder(), "/data/home");
    setenv("XDG_DATA_HOME", "relative/data", 1);
    // A relative XDG_DATA_HOME is treated like an unset one and falls back to HOME plus
    // .local/share.
    EXPECT_EQ(platform::GetDataHomeFolder(), "/home/someone/.local/share");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform::GetDataHomeFolder(), "/home/someone/.local/share");
    if (oldHome != nullptr) {
        setenv("HOME", savedHome.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

// Folders of runs whose process is gone go with their content; those of running processes, our
// own and anything else stay.
TEST(PrivateFolderTest, RemovesTheFoldersOfEndedRunsOnly) {
    const fs::path parent = testenv::TestFolder() / "private";
    fs::create_directories(parent);
    // The child exits at once and is reaped, so its id names a process that has ended.
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string ended = "run-" + std::to_string(child) + "-abcdef";
    // WriteFile creates the run folder together with a file in it, so the sweep must remove
    // content too.
    testenv::WriteFile(parent / ended / "Setup12345.exe", "left behind");
    const std::string own = MakePrivateFolderIn(parent);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(fs::path(own).parent_path().filename().string().rfind("run-" + std::to_string(getpid()) + "-", 0), 0u);
    testenv::WriteFile(fs::path(own) / "Setup1.exe", "running");
    fs::create_directories(parent / "run-1-abcdef");  // init never ends
    // Names without the run- prefix, and a run- name whose id is not a number, are outside the
    // sweep.
    fs::create_directories(parent / ("other-" + std::to_string(child)));
    fs::create_directories(parent / "run-x-abcdef");

    // Only the ended run's folder goes, so the count is 1.
    EXPECT_EQ(platform::RemoveAbandonedPrivateFolders(platform::HeldFolder::Open(parent.string())), 1);
    EXPECT_FALSE(fs::exists(parent / ended));
    EXPECT_TRUE(fs::exists(fs::path(own) / "Setup1.exe"));
    EXPECT_TRUE(fs::exists(parent / "run-1-abcdef"));
    EXPECT_TRUE(fs::exists(parent / ("other-" + std::to_string(child))));
    EXPECT_TRUE(fs::exists(parent / "run-x-abcdef"));
    // A parent that cannot be opened sweeps nothing and returns 0.
    EXPECT_EQ(platform::RemoveAbandonedPrivateFolders(platform::HeldFolder::Open((parent / "missing").string())), 0);
}

// Another user's run folder is left alone, even when its process is gone.
TEST(PrivateFolderTest, OnlyThisUsersFoldersGo) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to create a folder owned by another user";
    }
    const fs::path parent = testenv::TestFolder() / "private";
    // The test counts on no process having either id, so both folders look abandoned and only
    // their owner tells them apart.
    testenv::WriteFile(parent / "run-999999999-mine" / "Setup1.exe", "ours");
    testenv::WriteFile(parent / "run-999999998-theirs" / "Setup2.exe", "theirs");
    // chown hands the second folder to an owner other than root, the user running the test.
    ASSERT_EQ(chown((parent / "run-999999998-theirs").c_str(), 4242, 4242), 0);
    EXPECT_EQ(platform::RemoveAbandonedPrivateFolders(platform::HeldFolder::Open(parent.string())), 1);
    EXPECT_FALSE(fs::exists(parent / "run-999999999-mine"));
    EXPECT_TRUE(fs::exists(parent / "run-999999998-theirs" / "Setup2.exe"));
}

// A private folder goes with whatever it holds; a link in it is removed, not followed.
TEST(PrivateFolderTest, RemovingAPrivateFolderTakesItsContent) {
    const platform::HeldFolder parent = platform::HeldFolder::Open(testenv::TestFolder().string());
    const std::string name = platform::CreatePrivateFolder(parent);
    ASSERT_FALSE(name.empty());
    const fs::path folder = testenv::TestFolder() / name;
    testenv::WriteFile(folder / "Setup1.exe.tmp", "part of a copy");
    testenv::WriteFile(folder / "inner" / "file", "what the installer left");
    testenv::WriteFile("outside", "stays");
    fs::create_symlink(testenv::TestFolder() / "outside", folder / "link");
    // A file link and a folder link both point outside the folder, the second at the test folder
    // itself. Following it would delete the whole test folder, and the check on outside shows
    // neither link was followed.
    fs::create_directory_symlink(testenv::TestFolder(), folder / "folder-link");
    EXPECT_TRUE(platform::RemovePrivateFolder(parent, name));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / "outside"), "stays");
}

TEST(PrivateFolderTest, NoExecFoldersCanBeMarked) {
    const std::string folder = testenv::TestFolder().string();
    const platform::HeldFolder held = platform::HeldFolder::Open(folder);
    EXPECT_TRUE(platform::CanRunProgramsFrom(held));
    // The mark is set with a trailing slash and cleared without one, so both spellings name the
    // same folder.
    platform::SetFolderNoExecForTests(folder + "/", true);
    EXPECT_FALSE(platform::CanRunProgramsFrom(held));
    platform::SetFolderNoExecForTests(folder, false);
    EXPECT_TRUE(platform::CanRunProgramsFrom(held));
    // A folder that cannot be opened counts as one that programs cannot run from.
    EXPECT_FALSE(platform::CanRunProgramsFrom(platform::HeldFolder::Open(folder + "/missing")));
}

}  // namespace
