// Archive mounting: the order of the program's archive, packages and folder zips, lookups through
// the mount trees, listings, rewrites through streams and the data-file helpers.
#include "engine/core/ArchiveManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FileSearch.h"
#include "engine/core/FileStream.h"
#include "engine/core/FileUtilities.h"
#include "engine/core/String.h"
#include "engine/core/ZipArchive.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "tests/engine/core/ZipTestBuilder.h"
#include "tests/support/TestEnvironment.h"

namespace {

using ziptest::Entry;

// Each test starts unmounted. SetUp points the program file at a name with no file behind it, so
// no archive can be found appended to it unless a test names a real one. TearDown undoes the
// mounts, the data folder and the program file.
class ArchiveManagerTest : public ::testing::Test {
protected:
    void SetUp() override { SetProgramFileForTests("no-such-program"); }
    void TearDown() override {
        UnmountArchives();
        SetDataFolder(".");
        SetProgramFileForTests(nullptr);
    }
};

// Returns the whole file as text, or "<fail>" when the open fails. That marker differs from every
// content the tests write.
std::string OpenAndRead(const char* name, uint32_t flags = kOpenRead) {
    CFileStream stream;
    if (!stream.Open(name, flags)) {
        return "<fail>";
    }
    std::string text(static_cast<size_t>(stream.GetSize()), '\0');
    // The buffer is sized from GetSize and then trimmed to the count Read actually returned.
    text.resize(stream.Read(text.data(), static_cast<uint32_t>(text.size())));
    return text;
}

// Lists matching names in the order CFoundFileList holds them. The tests compare that order
// exactly.
std::vector<std::string> List(const char* folder, const char* extension, int mode = kSearchSkipDashFolders) {
    CFileSearchSpec spec;
    spec.SetFolderAndExtension(folder, extension);
    spec.SetRecursive(mode);
    CFoundFileList found;
    found.Fill(spec);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < found.GetCount(); ++i) {
        names.emplace_back(found.GetName(i).GetText());
    }
    return names;
}

// With only a plain folder, nothing is mounted, yet the data folder is still recorded and disk
// reads go through it.
TEST_F(ArchiveManagerTest, NothingToMountLeavesTheDiskAlone) {
    testenv::WriteFile("Data/a.txt", "disk");
    MountArchives("Data");
    EXPECT_FALSE(AreArchivesMounted());
    EXPECT_STREQ(GetDataFolder(), "Data");
    EXPECT_EQ(OpenAndRead("a.txt"), "disk");
    EXPECT_EQ(CArchiveManager::Get()->GetTreeCount(), 0u);
}

// Only Data.ZIP is mounted, as one tree. y.txt exists only in Data.DAT, so its failure shows
// Data.DAT was ignored.
TEST_F(ArchiveManagerTest, DataZipIsPreferredToDataDat) {
    testenv::WriteFile("Data.ZIP", ziptest::Build({{"x.txt", "zip"}}));
    testenv::WriteFile("Data.DAT", ziptest::Build({{"x.txt", "dat"}, {"y.txt", "y"}}));
    MountArchives("Data");
    EXPECT_TRUE(AreArchivesMounted());
    EXPECT_EQ(CArchiveManager::Get()->GetTreeCount(), 1u);
    EXPECT_EQ(OpenAndRead("x.txt"), "zip");
    EXPECT_EQ(OpenAndRead("y.txt"), "<fail>");
}

// A lower-case data.dat is still found in place of Data.DAT.
TEST_F(ArchiveManagerTest, DataDatWhenThereIsNoDataZip) {
    testenv::WriteFile("data.dat", ziptest::Build({{"y.txt", "y"}}));
    MountArchives("Data");
    EXPECT_EQ(OpenAndRead("y.txt"), "y");
}

// The archive after 4096 filler bytes is mounted instead of Data.ZIP. The single tree is the
// program's, so z.txt from Data.ZIP is unreachable.
TEST_F(ArchiveManagerTest, ArchiveAppendedToTheProgramComesFirst) {
    std::string program(4096, '\x90');
    // AppendedAt builds offsets relative to the start of the program file and uses
    // kZipOwnEndRecordSignature.
    program += ziptest::Build({{"x.txt", "program"}},
                              ziptest::AppendedAt(static_cast<uint32_t>(program.size()), kZipOwnEndRecordSignature));
    testenv::WriteFile("game", program);
    testenv::WriteFile("Data.ZIP", ziptest::Build({{"x.txt", "zip"}, {"z.txt", "z"}}));
    SetProgramFileForTests((testenv::TestFolder() / "game").c_str());
    MountArchives("Data");
    EXPECT_EQ(CArchiveManager::Get()->GetTreeCount(), 1u);
    EXPECT_EQ(OpenAndRead("x.txt"), "program");
    EXPECT_EQ(OpenAndRead("z.txt"), "<fail>");
}

// Built without AppendedAt, the offsets count from the archive's own start. The program's archive
// is then refused, and with no Data.ZIP nothing mounts.
TEST_F(ArchiveManagerTest, ArchiveWithOffsetsFromItsOwnStartIsRefused) {
    std::string program(4096, '\x90');
    program += ziptest::Build({{"x.txt", "program"}});
    testenv::WriteFile("game", program);
    SetProgramFileForTests((testenv::TestFolder() / "game").c_str());
    MountArchives("Data");
    EXPECT_FALSE(AreArchivesMounted());
}

// c.QVD is not an archive and adds nothing.
TEST_F(ArchiveManagerTest, PackagesMountInNameOrderAndTheLastWins) {
    testenv::WriteFile("b.QVD", ziptest::Build({{"same.txt", "b"}}));
    testenv::WriteFile("A.qvd", ziptest::Build({{"same.txt", "A"}, {"onlyA.txt", "a"}}));
    testenv::WriteFile("c.QVD", "not an archive");
    testenv::WriteFile("Data.ZIP", ziptest::Build({{"same.txt", "zip"}, {"z.txt", "z"}}));
    MountArchives("Data");
    EXPECT_EQ(CArchiveManager::Get()->GetTreeCount(), 3u);
    // A.qvd sorts before b.QVD without regard to case. b.QVD, mounted last, answers same.txt ahead
    // of both A.qvd and Data.ZIP.
    EXPECT_EQ(OpenAndRead("same.txt"), "b");
    EXPECT_EQ(OpenAndRead("onlyA.txt"), "a");
    EXPECT_EQ(OpenAndRead("z.txt"), "z");
}

// All folder zips go into one tree, each mounted as a folder named after the zip without its
// extension.
TEST_F(ArchiveManagerTest, FolderZipsUnderTheDataFolder) {
    testenv::WriteFile("Data/Music/Extra.zip", ziptest::Build({{"Track.ogg", "track"}}));
    testenv::WriteFile("Data/Top.zip", ziptest::Build({{"t.txt", "top"}}));
    testenv::WriteFile("Data/-Dash/D.zip", ziptest::Build({{"d.txt", "dash"}}));
    testenv::WriteFile("Data/Cache/C.zip", ziptest::Build({{"c.txt", "cache"}}));
    testenv::WriteFile("Data/Dot.ted/In.zip", ziptest::Build({{"i.txt", "dotted"}}));
    testenv::WriteFile("Data/Sub/.zip", ziptest::Build({{"s.txt", "nameless"}}));
    MountArchives("Data");
    EXPECT_TRUE(AreArchivesMounted());
    ASSERT_EQ(CArchiveManager::Get()->GetTreeCount(), 1u);
    // A folder zip is not read before its first use.
    CArchiveFolder* music = CArchiveManager::Get()->GetTree(0)->FindChild("music", 5);
    ASSERT_NE(music, nullptr);
    CArchiveFolder* extra = music->FindChild("EXTRA", 5);
    ASSERT_NE(extra, nullptr);
    ASSERT_NE(extra->archive, nullptr);
    // The zip is mounted writable but not read until a lookup first reaches it.
    EXPECT_FALSE(extra->archive->IsLoaded());
    EXPECT_TRUE(extra->archive->IsWritable());
    EXPECT_STREQ(extra->archive->GetNamePrefix(), "Music/Extra/");
    EXPECT_EQ(OpenAndRead("Music/Extra/Track.ogg"), "track");
    EXPECT_TRUE(extra->archive->IsLoaded());
    // Backslashes and any letter case reach the same entry.
    EXPECT_EQ(OpenAndRead("music\\extra\\TRACK.OGG"), "track");
    // Entries are found only under the zip's own prefix, not at the root or in the parent folder.
    EXPECT_EQ(OpenAndRead("Track.ogg"), "<fail>");
    EXPECT_EQ(OpenAndRead("Music/Track.ogg"), "<fail>");
    EXPECT_EQ(OpenAndRead("Top/t.txt"), "top");
    // Zips are mounted in folders starting with a dash.
    EXPECT_EQ(OpenAndRead("-Dash/D/d.txt"), "dash");
    // Zips are not mounted from the Cache folder, from a folder whose name holds a dot, or from a
    // nameless ".zip".
    EXPECT_EQ(OpenAndRead("Cache/C/c.txt"), "<fail>");
    EXPECT_EQ(OpenAndRead("Dot.ted/In/i.txt"), "<fail>");
    EXPECT_EQ(OpenAndRead("Sub/s.txt"), "<fail>");
}

TEST_F(ArchiveManagerTest, DamagedFolderZipStopsAtFirstUse) {
    testenv::WriteFile("Data/Music/Bad.zip", "definitely not an archive, though its name says so");
    MountArchives("Data");
    EXPECT_TRUE(AreArchivesMounted());
    // Mounting succeeded because the zip is not read then. The first lookup reaches it and ends
    // the process with code 255 and this message. Dots are escaped because the message is a
    // regular expression.
    EXPECT_EXIT((void)OpenAndRead("Music/Bad/x.ogg"), ::testing::ExitedWithCode(255),
                "There is something wrong with Music/Bad\\.zip\\.  It may be an empty archive\\.");
}

TEST_F(ArchiveManagerTest, LookupOrderAcrossTreesAndTheDisk) {
    testenv::WriteFile("Data.ZIP", ziptest::Build({{"Music/Extra/all.txt", "Data.ZIP"},
                                                   {"Music/Extra/two.txt", "Data.ZIP"},
                                                   {"Music/Extra/one.txt", "Data.ZIP"},
                                                   {"Music/Extra/disk.txt", "Data.ZIP"}}));
    testenv::WriteFile("Pack.QVD", ziptest::Build({{"Music/Extra/all.txt", "package"},
                                                   {"Music/Extra/two.txt", "package"},
                                                   {"Music/Extra/disk.txt", "package"}}));
    testenv::WriteFile("Data/Music/Extra.zip", ziptest::Build({{"all.txt", "folder zip"}, {"disk.txt", "folder zip"}}));
    testenv::WriteFile("Data/Music/Extra/disk.txt", "disk");
    MountArchives("Data");
    EXPECT_EQ(CArchiveManager::Get()->GetTreeCount(), 3u);
    // When several sources hold a name, the folder zip wins over the package, and the package over
    // Data.ZIP.
    EXPECT_EQ(OpenAndRead("Music/Extra/all.txt"), "folder zip");
    EXPECT_EQ(OpenAndRead("Music/Extra/two.txt"), "package");
    EXPECT_EQ(OpenAndRead("Music/Extra/one.txt"), "Data.ZIP");
    // A disk file in the data folder is preferred even to the folder zip.
    EXPECT_EQ(OpenAndRead("Music/Extra/disk.txt"), "disk");
    // kOpenLiteral skips the archives, and no disk file exists at this literal path.
    EXPECT_EQ(OpenAndRead("Music/Extra/all.txt", kOpenRead | kOpenLiteral), "<fail>");
}

// A listed archive entry is read before a disk file of the bare name; unlisted, the disk file wins.
TEST_F(ArchiveManagerTest, ListingMarksDecideBetweenArchiveAndDisk) {
    testenv::WriteFile("Data.ZIP", ziptest::Build({{"Sounds/a.wav", "archive"}, {"Sounds/b.wav", "archive"}}));
    testenv::WriteFile("Sounds/a.wav", "bare disk name");
    testenv::WriteFile("Data/Sounds/b.wav", "data folder");
    MountArchives("Data");
    // Before any listing, the bare disk name Sounds/a.wav is opened ahead of the archive entry.
    EXPECT_EQ(OpenAndRead("Sounds/a.wav"), "bare disk name");
    EXPECT_EQ(List("Sounds/", "wav"), (std::vector<std::string>{"Sounds/b.wav", "Sounds/a.wav"}));
    // Listing marked the archive entry, so the archive is now read first. b.wav still comes from
    // the data folder.
    EXPECT_EQ(OpenAndRead("Sounds/a.wav"), "archive");
    EXPECT_EQ(OpenAndRead("Sounds/b.wav"), "data folder");
}

TEST_F(ArchiveManagerTest, ListingShowsDiskAndArchivesAsOneTree) {
    testenv::WriteFile("Data.ZIP", ziptest::Build({{"Music/one.ogg", "1"}, {"Music/-Cache/skip.ogg", "s"}}));
    testenv::WriteFile("Data/Music/Extra.zip", ziptest::Build({{"two.ogg", "2"}, {"Deeper/three.ogg", "3"}}));
    testenv::WriteFile("Data/Music/Other/Inner.zip", ziptest::Build({{"four.ogg", "4"}}));
    testenv::WriteFile("Data/Music/disk.ogg", "d");
    MountArchives("Data");
    // The default mode skips Music/-Cache. Disk files, Data.ZIP entries, folder zip entries with
    // their inner folders and a zip one folder deeper all appear together.
    EXPECT_EQ(List("Music/", "ogg"),
              (std::vector<std::string>{"Music/disk.ogg", "Music/Extra/Deeper/three.ogg", "Music/Extra/two.ogg",
                                        "Music/Other/Inner/four.ogg", "Music/one.ogg"}));
    // kSearchAllSubfolders under Music/Extra/ finds only the folder zip's entries, including those
    // in Deeper.
    EXPECT_EQ(List("Music/Extra/", "ogg", kSearchAllSubfolders),
              (std::vector<std::string>{"Music/Extra/Deeper/three.ogg", "Music/Extra/two.ogg"}));

    CFileSearchSpec folders;
    folders.SetFoldersOnly("Music/", false);
    folders.SetRecursive(kSearchFolderOnly);
    CFoundFileList found;
    found.Fill(folders);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < found.GetCount(); ++i) {
        names.emplace_back(found.GetName(i).GetText());
    }
    // Folders come from the disk, from folder zips and from archive paths. The folders-only search
    // keeps -Cache and returns names without a trailing slash.
    EXPECT_EQ(names, (std::vector<std::string>{"Music/Other", "Music/Extra", "Music/-Cache"}));
}

TEST_F(ArchiveManagerTest, CreatingAFileRewritesTheFolderZipEntry) {
    testenv::WriteFile("Data/Levels.zip", ziptest::Build({{"a.txt", "old a"}, {"b.txt", "old b"}, {"c.txt", "old c"}}));
    testenv::WriteFile("Data.ZIP", ziptest::Build({{"Levels/z.txt", "read only"}}));
    MountArchives("Data");
    {
        CFileStream stream;
        // The upper-case name matches the existing b.txt entry of the writable Levels zip. The
        // stream's scope ends before the reads, so closing it completes the write.
        ASSERT_TRUE(stream.Open("Levels/B.TXT", kOpenCreate | kOpenWrite));
        stream.WriteText("new b, longer than before");
    }
    EXPECT_EQ(OpenAndRead("Levels/b.txt"), "new b, longer than before");
    EXPECT_EQ(OpenAndRead("Levels/a.txt"), "old a");
    EXPECT_EQ(OpenAndRead("Levels/c.txt"), "old c");
    // The rewrite stays inside the zip; no disk file is made.
    EXPECT_FALSE(platform::PathExists("Data/Levels/B.TXT"));

    // A name no writable archive holds is created on disk.
    {
        CFileStream stream;
        // Levels/z.txt is held only by the read-only Data.ZIP, so it is created on disk.
        // kOpenCreateFolders makes Data/Levels for it.
        ASSERT_TRUE(stream.Open("Levels/z.txt", kOpenCreate | kOpenWrite | kOpenCreateFolders));
        stream.WriteText("disk");
    }
    EXPECT_EQ(testenv::ReadFile("Data/Levels/z.txt"), "disk");

    bool writable = false;
    EXPECT_TRUE(CArchiveManager::Get()->GetAttributes("Levels/a.txt", &writable));
    EXPECT_TRUE(writable);
    EXPECT_TRUE(IsDataFileWritable("Levels/a.txt", 0));
    // GetAttributes returns false for a name no archive holds.
    EXPECT_FALSE(CArchiveManager::Get()->GetAttributes("Levels/none.txt", &writable));

    UnmountArchives();
    CZipArchive reread;
    // After unmounting, the zip still has three entries, so b.txt was replaced rather than added
    // twice.
    ASSERT_TRUE(reread.Open("Data/Levels.zip", false, "/", false, kOpenLiteral));
    EXPECT_EQ(reread.GetEntryCount(), 3u);
}

TEST_F(ArchiveManagerTest, EntriesOfReadOnlyArchivesAreNotWritable) {
    testenv::WriteFile("Data.ZIP", ziptest::Build({{"r.txt", "r"}}));
    MountArchives("Data");
    bool writable = true;
    EXPECT_TRUE(CArchiveManager::Get()->GetAttributes("r.txt", &writable));
    EXPECT_FALSE(writable);
    EXPECT_FALSE(IsDataFileWritable("r.txt", 0));
    EXPECT_TRUE(DataFileExists("r.txt", 0));
    // kOpenLiteral bypasses the archives, and no disk file has this name.
    EXPECT_FALSE(DataFileExists("r.txt", kOpenLiteral));
    // The data-file helper and the manager both report the entry's DOS date and time converted by
    // DosDateTimeToFileTime.
    EXPECT_EQ(GetDataFileTime("r.txt", 0, kFileTimeLastWrite), DosDateTimeToFileTime(0x5A8F, 0x6000));
    EXPECT_EQ(CArchiveManager::Get()->GetFileTime("r.txt"), DosDateTimeToFileTime(0x5A8F, 0x6000));
}

TEST_F(ArchiveManagerTest, MountingTwiceEndsTheProcess) {
    testenv::WriteFile("Data.ZIP", ziptest::Build({{"x.txt", "x"}}));
    MountArchives("Data");
    // A second mount without unmounting ends the process with code 255. The empty pattern accepts
    // any message.
    EXPECT_EXIT(MountArchives("Data"), ::testing::ExitedWithCode(255), "");
}

TEST_F(ArchiveManagerTest, UnmountForgetsEveryArchive) {
    testenv::WriteFile("Data.ZIP", ziptest::Build({{"x.txt", "x"}}));
    MountArchives("Data");
    ASSERT_EQ(OpenAndRead("x.txt"), "x");
    UnmountArchives();
    EXPECT_FALSE(AreArchivesMounted());
    EXPECT_EQ(CArchiveManager::Get()->GetTreeCount(), 0u);
    // Archive entries are no longer reachable, and no disk file has this name.
    EXPECT_EQ(OpenAndRead("x.txt"), "<fail>");
}

TEST_F(ArchiveManagerTest, MountRulesForOtherCallers) {
    testenv::WriteFile("m.zip", ziptest::Build({{"x.txt", "x"}}));
    CArchiveManager* manager = CArchiveManager::Get();
    // Adding to the last tree needs one.
    EXPECT_FALSE(manager->Mount("m.zip", false, false, "A/", false, kOpenLiteral));
    ASSERT_TRUE(manager->Mount("m.zip", true, false, "A/B", false, kOpenLiteral));  // taken as "A/B/"
    // The lookup ignores case beneath the mount prefix.
    EXPECT_NE(manager->OpenFile("a/b/x.txt", kOpenRead), nullptr);
    // A failed mount leaves no folder behind.
    EXPECT_FALSE(manager->Mount("missing.zip", false, false, "C/D/", false, kOpenLiteral));
    // The first tree still has only the "A" folder, since the failed mount under C/D/ added none.
    EXPECT_EQ(manager->GetTree(0)->children.size(), 1u);
    manager->CloseAll();
}

TEST_F(ArchiveManagerTest, WholeFileHelpers) {
    SetDataFolder("Data");
    // Writing an empty file creates the Data folder, which the helpers below write into.
    testenv::WriteFile("Data/keep", "");
    EXPECT_TRUE(WriteWholeFile("whole.bin", "12345", 5));
    EXPECT_EQ(testenv::ReadFile("Data/whole.bin"), "12345");
    char buffer[8] = {};
    EXPECT_TRUE(ReadWholeFile("whole.bin", buffer, 5));
    EXPECT_STREQ(buffer, "12345");
    char untouched[8] = {};
    // ReadWholeFile succeeds only when the size asked for equals the file's size exactly. Here
    // that is 5, so both 4 and 6 fail.
    EXPECT_FALSE(ReadWholeFile("whole.bin", untouched, 4));
    EXPECT_FALSE(ReadWholeFile("whole.bin", untouched, 6));
    // Both failed reads left the buffer unchanged.
    EXPECT_STREQ(untouched, "");
    // Without kOpenCreateFolders the missing folders are not made, so the write fails.
    EXPECT_FALSE(WriteWholeFile("no/folder/x.bin", "1", 1));

    testenv::WriteFile("Data/shot00.tga", "0");
    testenv::WriteFile("Data/shot01.tga", "1");
    CString name;
    // shot00 and shot01 exist in the data folder, so the first free number is 02.
    MakeUniqueFileName(&name, "shot%02d.tga", 0);
    EXPECT_STREQ(name.GetText(), "shot02.tga");
    // With kOpenLiteral the names are checked outside the data folder, where neither exists, so 00
    // is free.
    MakeUniqueFileName(&name, "shot%02d.tga", kOpenLiteral);
    EXPECT_STREQ(name.GetText(), "shot00.tga");

    EXPECT_TRUE(IsDataFileWritable("whole.bin", 0));
    EXPECT_NE(GetDataFileTime("whole.bin", 0, kFileTimeLastWrite), 0u);
    // A missing file has a time of 0.
    EXPECT_EQ(GetDataFileTime("none.bin", 0, kFileTimeLastWrite), 0u);
    EXPECT_TRUE(DeleteDataFile("whole.bin", 0));
    EXPECT_FALSE(DataFileExists("whole.bin", 0));
    EXPECT_STREQ(GetCacheFolderName(), "Cache");
}

TEST_F(ArchiveManagerTest, ReplacingAFileWritesItWhole) {
    SetDataFolder("Data");
    testenv::WriteFile("Data/Pics/Old.tga", "old contents");
    // The lower-case name finds the existing Pics/Old.tga and overwrites it in place.
    ASSERT_TRUE(ReplaceDataFile("pics/old.tga", "new", 3, 0));
    EXPECT_EQ(testenv::ReadFile("Data/Pics/Old.tga"), "new");
    // Only the replaced file is left in the folder after the write.
    EXPECT_EQ(platform::FindEntries("Data/Pics/*").size(), 1u);

    // Folders are made only when asked; a write-protected file stays as it was.
    EXPECT_FALSE(ReplaceDataFile("New/Shot.tga", "x", 1, 0));
    EXPECT_TRUE(ReplaceDataFile("New/Shot.tga", "x", 1, kOpenCreateFolders));
    EXPECT_EQ(testenv::ReadFile("Data/New/Shot.tga"), "x");
    SetFileReadOnly("Data/Pics/Old.tga", true);
    // The write-protected file refuses the replacement and keeps its contents.
    EXPECT_FALSE(ReplaceDataFile("Pics/Old.tga", "again", 5, 0));
    EXPECT_EQ(testenv::ReadFile("Data/Pics/Old.tga"), "new");

    // An entry of a writable folder zip is rewritten through the archive.
    testenv::WriteFile("Data/Levels.zip", ziptest::Build({{"a.txt", "old a"}}));
    MountArchives("Data");
    // Because the folder zip is writable, the replacement goes into it rather than onto disk.
    ASSERT_TRUE(ReplaceDataFile("Levels/a.txt", "replaced", 8, 0));
    EXPECT_EQ(OpenAndRead("Levels/a.txt"), "replaced");
    EXPECT_FALSE(platform::PathExists("Data/Levels/a.txt"));
}

}  // namespace
