#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>

#include "platform/Process.h"
#include "tests/support/ScopedMoveSeam.h"
#include "tests/support/SlowLookups.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

std::string Contents(const std::string& path) {
    platform::File file;
    if (!file.Open(path, platform::File::Mode::Read)) {
        return "<missing>";
    }
    std::string text(static_cast<size_t>(file.Size()), '\0');
    text.resize(file.Read(text.data(), text.size()));
    return text;
}

// The input's bytes land after the output's, each seen once in order; an input of another size than
// stated, a missing input and a missing output are told apart.
TEST(FileSystemTest, AppendFileContentsCopiesAndShowsEveryByte) {
    std::string input(3u << 20, '\0');
    for (size_t i = 0; i < input.size(); ++i) {
        input[i] = static_cast<char>(i * 7 + i / 4096);
    }
    testenv::WriteFile("in.bin", input);
    testenv::WriteFile("out.bin", "head");
    std::string seen;
    const auto see = [&seen](const void* bytes, size_t n) { seen.append(static_cast<const char*>(bytes), n); };
    EXPECT_EQ(platform::AppendFileContents("out.bin", "in.bin", input.size(), see), platform::AppendResult::Done);
    EXPECT_EQ(seen, input);
    EXPECT_EQ(testenv::ReadFile("out.bin"), "head" + input);
    EXPECT_EQ(platform::AppendFileContents("out.bin", "in.bin", input.size() + 1, see),
              platform::AppendResult::Changed);
    EXPECT_EQ(platform::AppendFileContents("out.bin", "in.bin", input.size() - 1, see),
              platform::AppendResult::Changed);
    EXPECT_EQ(platform::AppendFileContents("out.bin", "missing.bin", 1, see), platform::AppendResult::ReadFailed);
    EXPECT_EQ(platform::AppendFileContents("missing/out.bin", "in.bin", input.size(), see),
              platform::AppendResult::WriteFailed);
}

}  // namespace

TEST(FileSystemTest, ResolvesEachPartIgnoringCaseWithEitherSeparator) {
    testenv::WriteFile("Data/Music/Track.OGG", "x");
    struct Case {
        const char* given;
        const char* resolved;
    };
    const Case cases[] = {
        {"Data/Music/Track.OGG", "Data/Music/Track.OGG"},
        {"data/music/track.ogg", "Data/Music/Track.OGG"},
        {"DATA\\MUSIC\\TRACK.ogg", "Data/Music/Track.OGG"},
        {"data//music/./track.ogg", "Data/Music/./Track.OGG"},
        {"data/music/missing/new.txt", "Data/Music/missing/new.txt"},
        {"data/Missing/music", "Data/Missing/music"},
        {"c:data/music", "Data/Music"},
        {"1:data", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ResolvePath(c.given), c.resolved) << c.given;
    }
    const std::string absolute = testenv::TestFolder().string() + "/DATA/music";
    EXPECT_EQ(platform::ResolvePath(absolute), testenv::TestFolder().string() + "/Data/Music");
}

TEST(FileSystemTest, ExactNameWinsOverOtherCases) {
    testenv::WriteFile("a.txt", "lower");
    testenv::WriteFile("A.txt", "upper");
    EXPECT_EQ(Contents("A.txt"), "upper");
    EXPECT_EQ(Contents("a.txt"), "lower");
    EXPECT_EQ(platform::ResolvePath("a.TXT"), "A.txt");  // the smallest of the case variants
}

// A name whose lookup the system did not answer (a failing disk, a loop of links) is no absent name: no
// entry of another case stands in for it, in any part of a path, and its open fails with the system's
// own reason.
TEST(FileSystemTest, ANameWhoseLookupFailedIsNotMatchedInAnotherCase) {
    testenv::WriteFile("disk/good", "77");
    testenv::WriteFile("disk/GOOD", "88");
    testenv::WriteFile("loop/GOOD", "88");
    fs::create_symlink("good", "loop/good");  // a link to itself
    struct Case {
        const char* path;
        int error;
    };
    for (const Case& c : {Case{"disk/good", EIO}, Case{"loop/good", ELOOP}}) {
        SCOPED_TRACE(c.path);
        testenv::SlowLookups failing("good", std::chrono::milliseconds(0), std::chrono::milliseconds(0));
        if (c.error == EIO) {
            failing.FailWith(EIO);  // only the lookups: the open goes to the disk
        }
        EXPECT_EQ(platform::ResolvePath(c.path), c.path);
        EXPECT_EQ(platform::ResolvePath(std::string(c.path) + "/below"), std::string(c.path) + "/below");
        platform::File file;
        errno = 0;
        EXPECT_FALSE(file.Open(c.path, platform::File::Mode::Read));
        EXPECT_EQ(errno, c.error);
    }
    // Answered, the name is itself, and a name absent as written is still found in another case.
    EXPECT_EQ(Contents("disk/good"), "77");
    EXPECT_EQ(Contents("disk/Good"), "88");
}

TEST(FileSystemTest, FileReadsWritesSeeksAndTruncates) {
    platform::File file;
    ASSERT_TRUE(file.Open("f.bin", platform::File::Mode::Create));
    EXPECT_EQ(file.Write("abcdef", 6), 6u);
    ASSERT_TRUE(file.Seek(1, platform::File::Origin::Start));
    char two[2];
    EXPECT_EQ(file.Read(two, 2), 2u);  // a read right after a write
    EXPECT_EQ(std::string(two, 2), "bc");
    EXPECT_EQ(file.Write("XY", 2), 2u);  // a write right after a read
    EXPECT_EQ(file.Tell(), 5);
    EXPECT_EQ(file.Size(), 6);
    EXPECT_TRUE(file.Truncate(3));
    EXPECT_EQ(file.Size(), 3);
    EXPECT_EQ(file.Tell(), 5);
    EXPECT_TRUE(file.Truncate(8));
    EXPECT_EQ(file.Size(), 8);
    EXPECT_FALSE(file.Seek(-1, platform::File::Origin::Start));
    file.Close();
    EXPECT_EQ(Contents("F.BIN"), std::string("abc\0\0\0\0\0", 8));
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.Read(two, 2), 0u);
}

// An unbuffered file makes the system's calls on its descriptor and gives each failure to its caller:
// a call failing once is said with its errno and the next one is answered; a read that answers no bytes
// ends the read early with no error; a bad spot gives the bytes before it, then the disk's refusal.
TEST(FileSystemTest, AnUnbufferedFileGivesEachFailedCallToItsCaller) {
    testenv::WriteFile("disc.bin", "abcdefgh");
    struct Failing {
        ~Failing() {
            platform::FailFileCallForTests("", platform::FileCall::Open, 0, 0);
            platform::SetBadSpotForTests(-1);
        }
    } failing;
    const auto failNext = [](platform::FileCall call, int error) {
        platform::FailFileCallForTests("disc.bin", call, 1, error);
    };
    platform::File file;
    for (const platform::FileCall call : {platform::FileCall::Open, platform::FileCall::Size}) {
        failNext(call, EIO);  // the opening, or its look at what the file is
        errno = 0;
        EXPECT_FALSE(file.Open("disc.bin", platform::File::Mode::Read));
        EXPECT_EQ(errno, EIO);
    }
    ASSERT_TRUE(file.Open("disc.bin", platform::File::Mode::Read));
    ASSERT_TRUE(file.SetUnbuffered());
    failNext(platform::FileCall::Size, EIO);
    EXPECT_EQ(file.Size(), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(file.Size(), 8);
    failNext(platform::FileCall::Seek, EIO);
    EXPECT_FALSE(file.Seek(2, platform::File::Origin::Start));
    EXPECT_EQ(errno, EIO);
    EXPECT_TRUE(file.Seek(2, platform::File::Origin::Start));
    char bytes[8];
    failNext(platform::FileCall::Read, EIO);
    EXPECT_EQ(file.Read(bytes, 4), 0u);
    EXPECT_EQ(errno, EIO);
    ASSERT_EQ(file.Read(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "cdef");
    failNext(platform::FileCall::Read, 0);
    errno = 0;
    EXPECT_EQ(file.Read(bytes, 2), 0u);
    EXPECT_EQ(errno, 0);
    ASSERT_EQ(file.Read(bytes, 4), 2u);  // the file's own end
    EXPECT_EQ(std::string(bytes, 2), "gh");
    EXPECT_FALSE(platform::IsFileCallFailurePendingForTests());
    platform::SetBadSpotForTests(5);
    ASSERT_TRUE(file.Seek(0, platform::File::Origin::Start));
    errno = 0;
    ASSERT_EQ(file.Read(bytes, 8), 5u);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(std::string(bytes, 5), "abcde");
    // It reads only: writes are refused, and a file opened to write is never unbuffered.
    EXPECT_EQ(file.Write("x", 1), 0u);
    EXPECT_FALSE(file.Truncate(1));
    file.Close();
    EXPECT_EQ(testenv::ReadFile("disc.bin"), "abcdefgh");
    ASSERT_TRUE(file.Open("disc.bin", platform::File::Mode::Update));
    EXPECT_FALSE(file.SetUnbuffered());
}

TEST(FileSystemTest, ModesNeedWhatTheyPromise) {
    platform::File file;
    EXPECT_FALSE(file.Open("missing.txt", platform::File::Mode::Read));
    EXPECT_FALSE(file.Open("missing.txt", platform::File::Mode::Update));
    EXPECT_FALSE(file.Open("no/such/folder/x.txt", platform::File::Mode::Create));
    fs::create_directories(testenv::TestFolder() / "folder");
    EXPECT_FALSE(file.Open("folder", platform::File::Mode::Read));
    EXPECT_FALSE(file.Open("FOLDER", platform::File::Mode::Create));

    testenv::WriteFile("keep.txt", "12345");
    ASSERT_TRUE(file.Open("KEEP.TXT", platform::File::Mode::Update));
    EXPECT_EQ(file.Write("ab", 2), 2u);
    file.Close();
    EXPECT_EQ(Contents("keep.txt"), "ab345");
}

TEST(FileSystemTest, ReadOnlyFilesAndFoldersRefuseChanges) {
    testenv::WriteFile("locked/old.txt", "old");
    testenv::WriteFile("ro.txt", "ro");
    fs::permissions(testenv::TestFolder() / "ro.txt", fs::perms::owner_write, fs::perm_options::remove);
    platform::File file;
    EXPECT_FALSE(file.Open("ro.txt", platform::File::Mode::Create));
    EXPECT_FALSE(file.Open("ro.txt", platform::File::Mode::Update));
    EXPECT_TRUE(file.Open("ro.txt", platform::File::Mode::Read));
    file.Close();
    EXPECT_FALSE(platform::RemoveFile("ro.txt"));
    EXPECT_FALSE(platform::IsFileWritable("ro.txt"));

    fs::permissions(testenv::TestFolder() / "locked", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(file.Open("locked/new.txt", platform::File::Mode::Create));
    EXPECT_FALSE(platform::CreateFolders("locked/sub"));
    EXPECT_FALSE(platform::RemoveFile("locked/old.txt"));
    EXPECT_TRUE(file.Open("locked/old.txt", platform::File::Mode::Create));  // the file itself is writable
    file.Close();
    fs::permissions(testenv::TestFolder() / "locked", fs::perms::owner_write, fs::perm_options::add);

    fs::create_directories(testenv::TestFolder() / "marked");
    platform::SetFolderNotWritableForTests((testenv::TestFolder() / "marked").string(), true);
    EXPECT_FALSE(file.Open("Marked/new.txt", platform::File::Mode::Create));
    platform::SetFolderNotWritableForTests((testenv::TestFolder() / "marked").string(), false);
    EXPECT_TRUE(file.Open("Marked/new.txt", platform::File::Mode::Create));
}

TEST(FileSystemTest, FolderAndFileOperations) {
    EXPECT_TRUE(platform::CreateFolders("p/q/r"));
    EXPECT_TRUE(platform::IsFolder("P/Q/R"));
    EXPECT_FALSE(platform::CreateFolders("P\\q\\R"));  // already there
    testenv::WriteFile("p/file.txt", "abc");
    EXPECT_TRUE(platform::PathExists("P/FILE.txt"));
    EXPECT_EQ(platform::GetFileSize("p\\File.txt"), 3);
    EXPECT_EQ(platform::GetFileSize("p/q"), -1);
    EXPECT_TRUE(platform::RenameFile("P/File.TXT", "p/q/moved.txt"));
    EXPECT_FALSE(platform::PathExists("p/file.txt"));
    EXPECT_TRUE(platform::RemoveFile("P/Q/MOVED.TXT"));
    EXPECT_FALSE(platform::RemoveFile("p/q/moved.txt"));
    EXPECT_FALSE(platform::RemoveFile("p/q"));  // folders are not files
}

// A move never replaces what holds the new name, on every file system the move meets: with the rename
// without replacing, with second links only (the old name removed once the new one is made), and with
// neither (the name checked free just before the rename). A link moves as itself, its target untouched.
// With either of the first two, an entry made at the name between the check and the move is kept too;
// with neither, nothing can keep it.
TEST(FileSystemTest, MoveWithoutReplacingKeepsWhatHoldsTheName) {
    const fs::path root = testenv::TestFolder();
    const struct {
        platform::MoveRefusal refusal;
        bool keepsANameMadeDuringTheMove;
    } cases[] = {
        {platform::MoveRefusal::None, true},
        {platform::MoveRefusal::NoReplaceRename, true},
        {platform::MoveRefusal::NoReplaceAndLink, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.refusal));
        const testenv::ScopedMoveSeam refusal(platform::MoveSeamForTests{c.refusal, nullptr});
        std::error_code error;
        testenv::WriteFile("old.txt", "the record");
        EXPECT_EQ(platform::MoveWithoutReplacing("old.txt", "new.txt", &error), platform::MoveResult::Moved);
        EXPECT_FALSE(error);
        EXPECT_FALSE(fs::exists(fs::symlink_status(root / "old.txt")));
        EXPECT_EQ(testenv::ReadFile(root / "new.txt"), "the record");

        testenv::WriteFile("target.txt", "the target");
        fs::create_symlink("target.txt", root / "link");
        EXPECT_EQ(platform::MoveWithoutReplacing("link", "moved-link", &error), platform::MoveResult::Moved);
        EXPECT_FALSE(fs::exists(fs::symlink_status(root / "link")));
        ASSERT_TRUE(fs::is_symlink(root / "moved-link"));
        EXPECT_EQ(fs::read_symlink(root / "moved-link"), "target.txt");
        EXPECT_EQ(testenv::ReadFile(root / "target.txt"), "the target");

        testenv::WriteFile("taken.txt", "there before");
        EXPECT_EQ(platform::MoveWithoutReplacing("new.txt", "taken.txt", &error), platform::MoveResult::NameTaken);
        EXPECT_FALSE(error);
        EXPECT_EQ(testenv::ReadFile(root / "taken.txt"), "there before");
        EXPECT_EQ(testenv::ReadFile(root / "new.txt"), "the record");

        if (c.keepsANameMadeDuringTheMove) {
            const testenv::ScopedMoveSeam seam(testenv::MakeNameDuringFirstMove(c.refusal, "made meanwhile"));
            EXPECT_EQ(platform::MoveWithoutReplacing("new.txt", "made.txt", &error), platform::MoveResult::NameTaken);
            EXPECT_FALSE(error);
            EXPECT_EQ(testenv::ReadFile(root / "made.txt"), "made meanwhile");
            EXPECT_EQ(testenv::ReadFile(root / "new.txt"), "the record");
        }
        for (const char* name : {"new.txt", "taken.txt", "made.txt", "target.txt", "moved-link"}) {
            fs::remove(root / name);
        }
    }
}

// A move that cannot finish leaves the old name holding the file and no new name: a second link whose
// old name cannot be removed goes again, and a folder that takes no new files refuses the move.
TEST(FileSystemTest, MoveWithoutReplacingThatFailsLeavesTheOldNameAlone) {
    const fs::path root = testenv::TestFolder();
    testenv::WriteFile("old.txt", "the record");
    std::error_code error;
    {
        const testenv::ScopedMoveSeam seam(platform::MoveSeamForTests{platform::MoveRefusal::UnlinkAfterLink, nullptr});
        EXPECT_EQ(platform::MoveWithoutReplacing("old.txt", "new.txt", &error), platform::MoveResult::Failed);
    }
    EXPECT_EQ(error, std::errc::operation_not_permitted);
    EXPECT_EQ(testenv::ReadFile(root / "old.txt"), "the record");
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "new.txt")));

    platform::SetFolderNotWritableForTests(root.string(), true);
    EXPECT_EQ(platform::MoveWithoutReplacing("old.txt", "new.txt", &error), platform::MoveResult::Failed);
    platform::SetFolderNotWritableForTests(root.string(), false);
    EXPECT_EQ(error, std::errc::permission_denied);
    EXPECT_EQ(testenv::ReadFile(root / "old.txt"), "the record");
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "new.txt")));
}

// The write probe never writes through what holds its name: the entry goes (never its target) and
// the probe is made new; what cannot go without losing something makes the probe fail.
TEST(FileSystemTest, WriteProbeRemovesTheEntryInItsPlaceNeverItsTarget) {
    const fs::path root = testenv::TestFolder();
    const fs::path precious = root / "precious.txt";
    const fs::path probe = root / "Probe.dat";
    struct Case {
        const char* what;
        void (*place)(const fs::path& probe, const fs::path& precious);
        bool probed;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&, const fs::path&) {}, true},
        {"a file a killed probe left", [](const fs::path& p, const fs::path&) { testenv::WriteFile(p, "left"); }, true},
        {"a link to a file", [](const fs::path& p, const fs::path& target) { fs::create_symlink(target, p); }, true},
        {"a link to nothing",
         [](const fs::path& p, const fs::path& target) { fs::create_symlink(target.string() + ".new", p); }, true},
        {"a link to a folder",
         [](const fs::path& p, const fs::path& target) { fs::create_directory_symlink(target.parent_path(), p); },
         true},
        {"a second name of the file",
         [](const fs::path& p, const fs::path& target) { fs::create_hard_link(target, p); }, true},
        {"a FIFO", [](const fs::path& p, const fs::path&) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, true},
        {"an empty folder", [](const fs::path& p, const fs::path&) { fs::create_directory(p); }, true},
        {"a folder with a file", [](const fs::path& p, const fs::path&) { testenv::WriteFile(p / "kept.txt", "k"); },
         false},
        {"a read-only file",
         [](const fs::path& p, const fs::path&) {
             testenv::WriteFile(p, "ro");
             fs::permissions(p, fs::perms::owner_write, fs::perm_options::remove);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testenv::WriteFile(precious, "precious bytes");
        c.place(probe, precious);
        // The name is matched as every game file name is: case ignored.
        EXPECT_EQ(platform::ProbeNewFile((root / "PROBE.DAT").string()), c.probed);
        EXPECT_EQ(Contents(precious.string()), "precious bytes");
        EXPECT_FALSE(fs::exists(root / "precious.txt.new"));
        EXPECT_EQ(fs::exists(fs::symlink_status(probe)), !c.probed);
        if (!c.probed) {
            fs::permissions(probe, fs::perms::owner_write, fs::perm_options::add);
            fs::remove_all(probe);
        }
    }
    platform::SetFolderNotWritableForTests(root.string(), true);
    EXPECT_FALSE(platform::ProbeNewFile((root / "Probe.dat").string()));
    platform::SetFolderNotWritableForTests(root.string(), false);
    EXPECT_FALSE(fs::exists(probe));
}
