// Saving a file: the bytes written beside and renamed over the old file, nothing written for the same
// bytes, the mode kept, leftovers of killed saves removed, and every failure leaving the old file
// whole without a temporary. Reading never blocks on a FIFO.
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/TestSwitches.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// The names of the files in the folder (its subfolders left out).
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_directory()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The folder of the failing saves: in this test's own folder, new at every run of the test.
std::string SavesFolder() { return (testenv::TestFolder() / "saves").string(); }

// "0640" and the like.
std::string Octal(fs::perms mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

ino_t InodeOf(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(AtomicFileTest, SavesNewAndChangedFilesAndLeavesTheSameBytesAlone) {
    const fs::path file = testenv::TestFolder() / "Saved.dat";
    ASSERT_TRUE(platform::WriteFileAtomically(file.string(), "first"));
    EXPECT_EQ(testenv::ReadFile(file), "first");
    const ino_t first = InodeOf(file);
    ASSERT_TRUE(platform::WriteFileAtomically(file.string(), "first"));
    EXPECT_EQ(InodeOf(file), first);  // not written again
    ASSERT_TRUE(platform::WriteFileAtomically(file.string(), std::string(200000, 'x')));
    EXPECT_EQ(testenv::ReadFile(file), std::string(200000, 'x'));
    EXPECT_NE(InodeOf(file), first);
    EXPECT_EQ(FilesIn(testenv::TestFolder()), std::vector<std::string>{"Saved.dat"});
}

TEST(AtomicFileTest, KeepsTheModeAndTheLinkedFile) {
    const fs::path file = testenv::WriteFile("Mode.dat", "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(platform::WriteFileAtomically(file.string(), "new"));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    fs::create_symlink("Mode.dat", testenv::TestFolder() / "Link.dat");
    ASSERT_TRUE(platform::WriteFileAtomically((testenv::TestFolder() / "Link.dat").string(), "through the link"));
    EXPECT_TRUE(fs::is_symlink(testenv::TestFolder() / "Link.dat"));
    EXPECT_EQ(testenv::ReadFile(file), "through the link");
}

// A file system that keeps no modes (the kernel's FAT-like mounts, a FUSE one) refuses to set one: the save lands with
// the mode the temporary was made with, the old file's bits less the umask, so never wider than the old file's. Any
// other failure of that step abandons the save.
TEST(AtomicFileTest, AFileSystemThatRefusesToSetTheModeTakesTheSaveWithoutWideningIt) {
    struct Case {
        int error;
        bool lands;
    };
    const Case cases[] = {{ENOSYS, true}, {EOPNOTSUPP, true}, {EPERM, true}, {EIO, false}};
    const fs::perms modes[] = {fs::perms::owner_read | fs::perms::owner_write,
                               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read};
    const mode_t umaskBefore = umask(022);  // as most users have it: 0666 would become 0644
    const fs::path file = testenv::TestFolder() / "Stats.dat";
    for (const Case& c : cases) {
        for (const fs::perms mode : modes) {
            SCOPED_TRACE(std::string(strerrorname_np(c.error)) + ", mode " + Octal(mode));
            testenv::WriteFile("Stats.dat", "old");
            fs::permissions(file, mode);
            platform::SetModeRefusalForTests(c.error);
            const bool saved = platform::WriteFileAtomically(file.string(), "new");
            platform::SetModeRefusalForTests(0);
            EXPECT_EQ(saved, c.lands);
            EXPECT_EQ(testenv::ReadFile(file), c.lands ? "new" : "old");
            EXPECT_EQ(Octal(fs::status(file).permissions()), Octal(mode));
            EXPECT_EQ(FilesIn(testenv::TestFolder()), std::vector<std::string>{"Stats.dat"});
        }
    }
    umask(umaskBefore);
}

// The temporary is made with the file's bits and the owner's read and write, whatever the file's mode:
// callers open it again by its name. The tests run as root, whom no mode stops, so the mode itself is
// looked at.
TEST(AtomicFileTest, TheTemporaryIsTheOwnersToReadAndWriteWhateverTheFilesMode) {
    using fs::perms;
    const perms modes[] = {perms::none, perms::owner_read, perms::owner_read | perms::group_read | perms::others_read,
                           perms::owner_write | perms::group_read};
    const mode_t umaskBefore = umask(022);
    const fs::path file = testenv::TestFolder() / "Locked.dat";
    for (const perms mode : modes) {
        SCOPED_TRACE("mode " + Octal(mode));
        testenv::WriteFile("Locked.dat", "old");
        fs::permissions(file, mode);
        platform::FileReplacement replacement(file.string());
        ASSERT_TRUE(replacement.Create());
        EXPECT_EQ(Octal(fs::status(replacement.GetTemporaryPath()).permissions()),
                  Octal(mode | perms::owner_read | perms::owner_write));
        replacement.Abandon();
        fs::permissions(file, perms::owner_read | perms::owner_write);
    }
    umask(umaskBefore);
    EXPECT_EQ(FilesIn(testenv::TestFolder()), std::vector<std::string>{"Locked.dat"});
}

// Told to, a save replaces a link at the name: the target keeps its bytes, and the leftovers that go
// are those beside the name, never those beside the target.
TEST(AtomicFileTest, AReplacedLinkLeavesItsTargetAndWhatLiesBesideIt) {
    fs::create_directories(testenv::TestFolder() / "elsewhere");
    const fs::path target = testenv::WriteFile("elsewhere/Theirs.dat", "theirs");
    testenv::WriteFile("elsewhere/Theirs.dat.tmp999999-0", "beside the target");
    testenv::WriteFile("Mine.dat.tmp999999-0", "cut");
    const fs::path name = testenv::TestFolder() / "Mine.dat";
    fs::create_symlink(target, name);
    ASSERT_TRUE(platform::WriteFileAtomically(name.string(), "mine", platform::LinkAtName::Replace));
    EXPECT_FALSE(fs::is_symlink(name));
    EXPECT_EQ(testenv::ReadFile(name), "mine");
    EXPECT_EQ(testenv::ReadFile(target), "theirs");
    EXPECT_EQ(FilesIn(testenv::TestFolder()), std::vector<std::string>{"Mine.dat"});
    EXPECT_EQ(FilesIn(testenv::TestFolder() / "elsewhere"),
              (std::vector<std::string>{"Theirs.dat", "Theirs.dat.tmp999999-0"}));
}

TEST(AtomicFileTest, LeftoversOfKilledSavesGoAndALiveSaveKeepsItsTemporary) {
    const fs::path file = testenv::WriteFile("Caromble.CFG", "old");
    testenv::WriteFile("Caromble.CFG.tmp999999-0", "cut");
    testenv::WriteFile("Caromble.CFG.tmp999999-12", "cut");
    testenv::WriteFile("Caromble.CFG.tmpx-1", "not ours");
    testenv::WriteFile("Other.CFG.tmp999999-0", "another file's");
    // A save still running holds a lock on its temporary.
    const fs::path live = testenv::WriteFile("Caromble.CFG.tmp1-7", "being written");
    const int held = open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    ASSERT_TRUE(platform::WriteFileAtomically(file.string(), "old"));  // unchanged: the leftovers go anyway
    EXPECT_EQ(FilesIn(testenv::TestFolder()),
              (std::vector<std::string>{"Caromble.CFG", "Caromble.CFG.tmp1-7", "Caromble.CFG.tmpx-1",
                                        "Other.CFG.tmp999999-0"}));
    close(held);
    ASSERT_TRUE(platform::WriteFileAtomically(file.string(), "new"));
    EXPECT_FALSE(fs::exists(live));
}

// Every way a save can fail leaves the old file whole (or none, when there was none) and no temporary.
TEST(AtomicFileTest, AFailedSaveLeavesTheOldFileWholeAndNoTemporary) {
    struct FailureCase {
        const char* what;
        bool existing;
        void (*arrange)();
        void (*undo)();
    };
    const std::string folder = SavesFolder();
    const FailureCase cases[] = {
        {"a folder without its write bit", true, [] { platform::SetFolderNotWritableForTests(SavesFolder(), true); },
         [] { platform::SetFolderNotWritableForTests(SavesFolder(), false); }},
        {"a full disk on the first write", true, [] { platform::SetDiskSpaceForTests(10, false); },
         [] { platform::SetDiskSpaceForTests(-1, false); }},
        {"a full disk seen only at the end", true, [] { platform::SetDiskSpaceForTests(70000, true); },
         [] { platform::SetDiskSpaceForTests(-1, false); }},
        {"a full disk, new file", false, [] { platform::SetDiskSpaceForTests(0, false); },
         [] { platform::SetDiskSpaceForTests(-1, false); }},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path file = fs::path(folder) / "Stats.dat";
        if (c.existing) {
            testenv::WriteFile("saves/Stats.dat", "old and whole");
        }
        c.arrange();
        const bool saved = platform::WriteFileAtomically(file.string(), std::string(150000, 'n'));
        c.undo();
        EXPECT_FALSE(saved);
        EXPECT_EQ(FilesIn(folder), c.existing ? std::vector<std::string>{"Stats.dat"} : std::vector<std::string>{});
        if (c.existing) {
            EXPECT_EQ(testenv::ReadFile(file), "old and whole");
        }
    }
}

// The test build's switch fails a chosen step of a chosen file's saves, as a full disk or a read-only
// file system would.
TEST(AtomicFileTest, TheFaultSwitchFailsTheChosenStep) {
    if (!platform::AreTestSwitchesBuiltIn()) {
        GTEST_SKIP() << "this build does not honour the test switches";
    }
    const fs::path file = testenv::WriteFile("Channel.dat", "old");
    // Steps: open, two writes (64 KiB each at most), sync, rename, the folder's sync.
    for (const char* setting : {"channel.dat:1:erofs", "Channel.dat:2:enospc", "Channel.dat:3:enospc",
                                "Channel.dat:4:erofs", "Channel.dat:5:erofs"}) {
        SCOPED_TRACE(setting);
        setenv("CAROMBLE_SAVE_FAULT", setting, 1);
        EXPECT_FALSE(platform::WriteFileAtomically(file.string(), std::string(100000, 'n')));
        unsetenv("CAROMBLE_SAVE_FAULT");
        EXPECT_EQ(testenv::ReadFile(file), "old");
        EXPECT_EQ(FilesIn(testenv::TestFolder()), std::vector<std::string>{"Channel.dat"});
    }
    setenv("CAROMBLE_SAVE_FAULT", "Other.dat:1:erofs", 1);
    EXPECT_TRUE(platform::WriteFileAtomically(file.string(), "new"));
    unsetenv("CAROMBLE_SAVE_FAULT");
    EXPECT_EQ(testenv::ReadFile(file), "new");
}

// A full disk stays full: the failing step's later saves of the file fail too, and other files' go
// through. The versions switch keeps each version a save puts in place.
TEST(AtomicFileTest, TheFaultSwitchKeepsTheDiskFullAndTheVersionsSwitchKeepsEachVersion) {
    if (!platform::AreTestSwitchesBuiltIn()) {
        GTEST_SKIP() << "this build does not honour the test switches";
    }
    const fs::path file = testenv::WriteFile("Caromble.CFG", "old");
    const fs::path other = testenv::WriteFile("Stats.dat", "old");
    setenv("CAROMBLE_SAVE_FAULT", "Caromble.CFG:2:enospc", 1);
    EXPECT_FALSE(platform::WriteFileAtomically(file.string(), "first"));
    EXPECT_FALSE(platform::WriteFileAtomically(file.string(), "second"));
    EXPECT_TRUE(platform::WriteFileAtomically(other.string(), "new"));
    unsetenv("CAROMBLE_SAVE_FAULT");
    EXPECT_EQ(testenv::ReadFile(file), "old");
    EXPECT_EQ(FilesIn(testenv::TestFolder()), (std::vector<std::string>{"Caromble.CFG", "Stats.dat"}));

    const fs::path versions = testenv::TestFolder() / "versions";
    fs::create_directories(versions);
    setenv("CAROMBLE_SAVE_VERSIONS", versions.c_str(), 1);
    EXPECT_TRUE(platform::WriteFileAtomically(file.string(), "first"));
    EXPECT_TRUE(platform::WriteFileAtomically(file.string(), "first"));  // unchanged: not saved
    EXPECT_TRUE(platform::WriteFileAtomically(file.string(), "second"));
    unsetenv("CAROMBLE_SAVE_VERSIONS");
    std::vector<std::pair<int, std::string>> kept;
    for (const std::string& name : FilesIn(versions)) {
        ASSERT_EQ(name.substr(name.find('-')), "-Caromble.CFG");
        kept.emplace_back(std::stoi(name), testenv::ReadFile(versions / name));
    }
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].second, "first");
    EXPECT_EQ(kept[1].second, "second");
    EXPECT_EQ(testenv::ReadFile(file), "second");
}

TEST(AtomicFileTest, AnAbandonedReplacementRemovesItsTemporary) {
    const fs::path file = testenv::WriteFile("Setup.exe", "old");
    {
        platform::FileReplacement replacement(file.string());
        ASSERT_TRUE(replacement.Create());
        ASSERT_TRUE(replacement.Write("half"));
        EXPECT_TRUE(fs::exists(replacement.GetTemporaryPath()));
    }
    EXPECT_EQ(testenv::ReadFile(file), "old");
    EXPECT_EQ(FilesIn(testenv::TestFolder()), std::vector<std::string>{"Setup.exe"});
}

// A FIFO where a game file should be is refused at once instead of hanging the program.
TEST(AtomicFileTest, AFifoInAFilesPlaceIsRefusedWithoutBlocking) {
    const fs::path fifo = testenv::TestFolder() / "Local.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string bytes;
    EXPECT_EQ(platform::ReadFileBounded(fifo.string(), 1000, &bytes), platform::FileReadResult::Failed);
    for (platform::File::Mode mode :
         {platform::File::Mode::Read, platform::File::Mode::Update, platform::File::Mode::Create}) {
        platform::File file;
        EXPECT_FALSE(file.Open(fifo.string(), mode));
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
