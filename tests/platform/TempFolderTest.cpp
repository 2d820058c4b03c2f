#include "platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/HiddenProc.h"
#include "tests/support/TestEnvironment.h"

namespace {

std::string ExpectedFolder() { return (testenv::TestFolder() / ("caromble-" + std::to_string(geteuid()))).string(); }

void ExpectPrivate(const std::string& folder) {
    struct stat info {};
    ASSERT_EQ(lstat(folder.c_str(), &info), 0) << folder;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    EXPECT_EQ(info.st_uid, geteuid()) << folder;
}

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        hadTmpDir = old != nullptr;
        oldTmpDir = hadTmpDir ? old : "";
        setenv("TMPDIR", testenv::TestFolder().c_str(), 1);
    }
    void TearDown() override {
        if (hadTmpDir) {
            setenv("TMPDIR", oldTmpDir.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

private:
    bool hadTmpDir = false;
    std::string oldTmpDir;
};

}  // namespace

TEST_F(TempFolderTest, CreatesAPrivateFolderOfOurOwn) {
    std::string folder = platform::GetPrivateTempFolder();
    EXPECT_EQ(folder, ExpectedFolder() + "/");
    ExpectPrivate(ExpectedFolder());
    EXPECT_EQ(platform::GetPrivateTempFolder(), folder);
}

TEST_F(TempFolderTest, TightensALooseFolderOfOurOwn) {
    ASSERT_EQ(mkdir(ExpectedFolder().c_str(), 0700), 0);
    ASSERT_EQ(chmod(ExpectedFolder().c_str(), 0777), 0);
    EXPECT_EQ(platform::GetPrivateTempFolder(), ExpectedFolder() + "/");
    ExpectPrivate(ExpectedFolder());
}

TEST_F(TempFolderTest, APlantedLinkIsNotFollowed) {
    std::filesystem::create_directories("elsewhere");
    ASSERT_EQ(chmod("elsewhere", 0700), 0);
    ASSERT_EQ(symlink((testenv::TestFolder() / "elsewhere").c_str(), ExpectedFolder().c_str()), 0);
    std::string folder = platform::GetPrivateTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder, ExpectedFolder() + "/");
    EXPECT_EQ(folder.rfind(ExpectedFolder() + "-", 0), 0u) << folder;
    ExpectPrivate(folder.substr(0, folder.size() - 1));
    // Asked again, the same substitute comes back rather than a new one each time.
    EXPECT_EQ(platform::GetPrivateTempFolder(), folder);
}

TEST_F(TempFolderTest, SomeoneElsesFolderIsNotUsed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to create a folder owned by another user";
    }
    ASSERT_EQ(mkdir(ExpectedFolder().c_str(), 0700), 0);
    ASSERT_EQ(chown(ExpectedFolder().c_str(), 4242, 4242), 0);
    std::string folder = platform::GetPrivateTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder, ExpectedFolder() + "/");
    ExpectPrivate(folder.substr(0, folder.size() - 1));
}

TEST_F(TempFolderTest, AFileInTheWayIsNotUsed) {
    testenv::WriteFile(ExpectedFolder(), "not a folder");
    std::string folder = platform::GetPrivateTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder, ExpectedFolder() + "/");
}

// The runtime folder may be shared (mode 1777, as root may be given): it is only read, and the
// files to run go into a private folder of our own inside it.
TEST_F(TempFolderTest, TheRuntimeFolderGetsAFolderOfOurOwnAndKeepsItsMode) {
    const std::filesystem::path runtime = testenv::TestFolder() / "runtime";
    std::filesystem::create_directories(runtime);
    ASSERT_EQ(chmod(runtime.c_str(), 01777), 0);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string own = (runtime / ("caromble-" + std::to_string(geteuid()))).string();
    EXPECT_EQ(platform::GetPrivateRuntimeFolder(), own + "/");
    ExpectPrivate(own);
    struct stat info {};
    ASSERT_EQ(stat(runtime.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 01777u);

    // A link planted under our name is not followed; a file as the runtime folder gives none.
    std::filesystem::remove(own);
    std::filesystem::create_directories("elsewhere");
    ASSERT_EQ(symlink((testenv::TestFolder() / "elsewhere").c_str(), own.c_str()), 0);
    const std::string substitute = platform::GetPrivateRuntimeFolder();
    EXPECT_EQ(substitute.rfind(own + "-", 0), 0u) << substitute;
    testenv::WriteFile("not-a-folder", "x");
    setenv("XDG_RUNTIME_DIR", (testenv::TestFolder() / "not-a-folder").c_str(), 1);
    EXPECT_EQ(platform::GetPrivateRuntimeFolder(), "");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(platform::GetPrivateRuntimeFolder(), "");
}

// Asked only to look, nothing is made; a runtime folder of another user gets no folder of ours.
TEST_F(TempFolderTest, TheRuntimeFolderIsLookedInWithoutMakingAndOnlyWhenOurs) {
    const std::filesystem::path runtime = testenv::TestFolder() / "runtime";
    std::filesystem::create_directories(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string own = (runtime / ("caromble-" + std::to_string(geteuid()))).string();
    EXPECT_EQ(platform::GetPrivateRuntimeFolder(false), "");
    EXPECT_TRUE(std::filesystem::is_empty(runtime));
    EXPECT_EQ(platform::GetPrivateRuntimeFolder(), own + "/");
    EXPECT_EQ(platform::GetPrivateRuntimeFolder(false), own + "/");
    if (geteuid() == 0) {
        std::filesystem::remove(own);
        ASSERT_EQ(chown(runtime.c_str(), 4242, 4242), 0);
        EXPECT_EQ(platform::GetPrivateRuntimeFolder(), "");
        EXPECT_TRUE(std::filesystem::is_empty(runtime));
    }
    unsetenv("XDG_RUNTIME_DIR");
}

// The held folder is the one checked: whatever is put under its name afterwards, its path leads to
// the folder checked, for this process and for a program it starts.
TEST_F(TempFolderTest, AHeldFolderIsReachedThroughItsDescriptorOnly) {
    platform::PrivateFolderFailure failure;
    const platform::HeldFolder held = platform::HoldPrivateTempFolder(&failure);
    ASSERT_TRUE(held.IsHeld()) << failure.error;
    EXPECT_EQ(held.GetName(), ExpectedFolder() + "/");
    EXPECT_TRUE(held.IsReachable());
    std::filesystem::rename(ExpectedFolder(), testenv::TestFolder() / "moved");
    ASSERT_EQ(mkdir(ExpectedFolder().c_str(), 0700), 0);
    testenv::WriteFile(std::filesystem::path(held.GetPath()) / "inside", "x");
    EXPECT_TRUE(std::filesystem::exists(testenv::TestFolder() / "moved" / "inside"));
    EXPECT_TRUE(std::filesystem::is_empty(ExpectedFolder()));
    EXPECT_EQ(held.GetPathForChildren(),
              "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(held.GetDescriptor()) + "/");
    EXPECT_TRUE(std::filesystem::exists(held.GetPathForChildren() + "inside"));
}

// Where /proc is not mounted no path leads through the descriptor: the folder is refused, as one
// that cannot be used, rather than reached by its name; the name alone is still given.
TEST_F(TempFolderTest, WithoutProcTheHeldFolderIsRefused) {
    if (!testenv::CanHideProc()) {
        GTEST_SKIP() << "needs a mount namespace of its own (root) to hide /proc";
    }
    EXPECT_EXIT(
        {
            if (!testenv::HideProc()) {
                _exit(2);
            }
            platform::PrivateFolderFailure failure;
            const bool held = platform::HoldPrivateTempFolder(&failure).IsHeld();
            const bool named = platform::GetPrivateTempFolder() == ExpectedFolder() + "/";
            const bool said =
                failure.unreachable && failure.parent == testenv::TestFolder().string() && failure.error == ENOENT;
            _exit(!held && named && said ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
