#include "platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// Who owns a folder a case makes: the player (this process), root, or another user.
enum class Owner { Player, Root, Other };

// One folder of a case: its path below the case's own folder, its mode and its owner.
struct CaseFolder {
    const char* path;
    mode_t mode;
    Owner owner;
};

// How TMPDIR names the case's folder: as it is, or through a link to it.
enum class Reach { Direct, ThroughLink };
// Whether the private folder in it is given as one no other user can replace.
enum class Verdict { Given, Refused };

// A TMPDIR and what is said of the private folder in it.
struct ReplaceCase {
    const char* name;
    std::vector<CaseFolder> folders;  // made in this order
    const char* tmpdir;               // below the case's folder
    Reach reach;
    Verdict verdict;
};

constexpr uid_t kOtherUser = 4242;

uid_t UidOf(Owner owner) {
    switch (owner) {
        case Owner::Player: return geteuid();
        case Owner::Root: return 0;
        case Owner::Other: return kOtherUser;
    }
    return kOtherUser;
}

// Makes the case's folders in a folder of its own (the player's, closed to everyone else), points
// TMPDIR at the case's folder, and checks what is given.
void ExpectReplaceCase(const ReplaceCase& row, const std::string& folderName) {
    SCOPED_TRACE(row.name);
    const std::filesystem::path root = testenv::TestFolder() / folderName;
    ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
    for (const CaseFolder& folder : row.folders) {
        const std::filesystem::path path = root / folder.path;
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
        if (UidOf(folder.owner) != geteuid()) {
            ASSERT_EQ(chown(path.c_str(), UidOf(folder.owner), UidOf(folder.owner)), 0) << path;
        }
        ASSERT_EQ(chmod(path.c_str(), folder.mode), 0) << path;
    }
    std::filesystem::path tmpdir = root / row.tmpdir;
    if (row.reach == Reach::ThroughLink) {
        ASSERT_EQ(symlink(tmpdir.c_str(), (root / "link").c_str()), 0);
        tmpdir = root / "link";
    }
    setenv("TMPDIR", tmpdir.c_str(), 1);
    const std::string given = platform::GetPrivateTempFolderOthersCannotReplace();
    const std::string own = "caromble-" + std::to_string(geteuid());
    if (row.verdict == Verdict::Given) {
        EXPECT_EQ(given, (std::filesystem::canonical(tmpdir) / own).string() + "/");
        EXPECT_EQ(given.find("/link/"), std::string::npos) << given;
    } else {
        EXPECT_EQ(given, "");
    }
    // The private folder itself is made as before, whatever is said of its path.
    EXPECT_EQ(platform::GetPrivateTempFolder(), (tmpdir / own).string() + "/");
}

void ExpectReplaceCases(const std::vector<ReplaceCase>& rows, const std::string& prefix) {
    for (size_t i = 0; i < rows.size(); ++i) {
        ExpectReplaceCase(rows[i], prefix + std::to_string(i));
    }
}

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

// The folder for programs started after this process has ended is given by its resolved path, and
// only when no other user may rename an entry in it or any folder above it.
TEST_F(TempFolderTest, AFolderForLaterRunsIsGivenOnlyWhereNoOtherUserCanReplaceIt) {
    const std::vector<ReplaceCase> rows = {
        {"the player's own 0700 folder", {{"own", 0700, Owner::Player}}, "own", Reach::Direct, Verdict::Given},
        {"the player's 1777 folder", {{"shared", 01777, Owner::Player}}, "shared", Reach::Direct, Verdict::Given},
        {"a link to the player's own folder, given resolved",
         {{"own", 0700, Owner::Player}},
         "own",
         Reach::ThroughLink,
         Verdict::Given},
        {"a folder others may write in, without the sticky bit",
         {{"open", 0777, Owner::Player}},
         "open",
         Reach::Direct,
         Verdict::Refused},
        {"a folder its group may write in", {{"group", 0770, Owner::Player}}, "group", Reach::Direct, Verdict::Refused},
        {"the player's own folder below one others may write in",
         {{"open", 0777, Owner::Player}, {"open/own", 0700, Owner::Player}},
         "open/own",
         Reach::Direct,
         Verdict::Refused},
        {"a link to the player's own folder below one others may write in",
         {{"open", 0777, Owner::Player}, {"open/own", 0700, Owner::Player}},
         "open/own",
         Reach::ThroughLink,
         Verdict::Refused},
    };
    ExpectReplaceCases(rows, "case");
}

// Folders of root and of another user: making them takes root.
TEST_F(TempFolderTest, AFolderForLaterRunsIsRefusedBelowAnotherUsersFolder) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to make folders owned by root and by another user";
    }
    const std::vector<ReplaceCase> rows = {
        {"root's 1777 folder, as /tmp", {{"shared", 01777, Owner::Root}}, "shared", Reach::Direct, Verdict::Given},
        {"root's 0777 folder without the sticky bit",
         {{"open", 0777, Owner::Root}},
         "open",
         Reach::Direct,
         Verdict::Refused},
        {"a 1777 folder of another user", {{"theirs", 01777, Owner::Other}}, "theirs", Reach::Direct, Verdict::Refused},
        {"the player's folder in another user's 0755 folder",
         {{"theirs", 0755, Owner::Other}, {"theirs/own", 0700, Owner::Player}},
         "theirs/own",
         Reach::Direct,
         Verdict::Refused},
        {"a link to the player's folder in another user's 1777 folder",
         {{"theirs", 01777, Owner::Other}, {"theirs/own", 0700, Owner::Player}},
         "theirs/own",
         Reach::ThroughLink,
         Verdict::Refused},
    };
    ExpectReplaceCases(rows, "root-case");
}
