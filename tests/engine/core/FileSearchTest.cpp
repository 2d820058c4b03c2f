/*
 * Tests how FindFiles, CountFiles, ListFiles and the found-file sinks walk folders under the data
 * folder as a CFileSearchSpec describes. The fixture points the data folder at "Data" before each
 * test and puts "." back afterwards. Tests that need a tree write their files with Touch, run a
 * search through Find or the counting and listing functions, and compare the names reported, in
 * order. The cases cover spec defaults, the sub-folder modes, skipped dot, dash and cache folders,
 * case-insensitive matching, folder searches, literal paths, recorded sizes and times, duplicate
 * names, and names that end the process.
 */
#include "engine/core/FileSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/FileUtilities.h"
#include "tests/support/TestEnvironment.h"

namespace {

class FileSearchTest : public ::testing::Test {
protected:
    // SetDataFolder is shared state, so TearDown restores "." and a test cannot leave its data
    // folder to the next one.
    void SetUp() override { SetDataFolder("Data"); }
    void TearDown() override { SetDataFolder("."); }

    // Paths are relative to the test folder, so "Data/..." lands under the data folder. The
    // default content is one byte; FileValuesCarrySizeAndWriteTime passes "12345" to get a size of
    // 5.
    static void Touch(const std::string& relative, const std::string& bytes = "x") {
        testenv::WriteFile(relative, bytes);
    }

    // The names FindFiles reports, in order.
    static std::vector<std::string> Find(const CFileSearchSpec& spec, uint32_t flags = 0) {
        CFoundFileList list;
        const uint32_t count = FindFiles(&list, spec, flags);
        // Every test that uses Find also checks that the count FindFiles returns matches what it
        // put in the list.
        EXPECT_EQ(count, list.GetCount());
        std::vector<std::string> names;
        for (uint32_t i = 0; i < list.GetCount(); ++i) {
            names.push_back(list.GetName(i).GetText());
        }
        return names;
    }

    // The mode is passed through unchecked, so a test can hand in a value outside the named
    // constants, such as 7.
    static CFileSearchSpec Files(const char* folder, const char* extension, int32_t mode) {
        CFileSearchSpec spec;
        spec.SetFolderAndExtension(folder, extension);
        spec.SetRecursive(mode);
        return spec;
    }
};

using Names = std::vector<std::string>;

// A fresh spec skips dash folders, searches for files, reports full names and has an empty folder,
// prefix and extension list. Of the six extensions added, only the first five are kept. The
// leading dot of ".a" is stripped to "a". SetFoldersOnly switches to a folder search with the
// prefix "-" and replaces the list with one empty extension. SetFolderAndExtension switches back
// and leaves only "wav".
TEST_F(FileSearchTest, SpecStartsAsResourceListsWantItAndKeepsFiveExtensions) {
    CFileSearchSpec spec;
    EXPECT_EQ(spec.GetRecursive(), kSearchSkipDashFolders);
    EXPECT_EQ(spec.GetKind(), kSearchFiles);
    EXPECT_EQ(spec.GetBareNames(), 0);
    EXPECT_STREQ(spec.GetFolder(), "");
    EXPECT_STREQ(spec.GetNamePrefix(), "");
    EXPECT_EQ(spec.GetExtensionCount(), 0u);
    for (const char* extension : {".a", "b", "c", "d", "e", "f"}) {
        spec.AddExtension(extension);
    }
    ASSERT_EQ(spec.GetExtensionCount(), 5u);
    EXPECT_STREQ(spec.GetExtension(0).GetText(), "a");
    EXPECT_STREQ(spec.GetExtension(4).GetText(), "e");

    spec.SetFoldersOnly("Resources/", true);
    EXPECT_EQ(spec.GetKind(), kSearchFolders);
    EXPECT_STREQ(spec.GetNamePrefix(), "-");
    ASSERT_EQ(spec.GetExtensionCount(), 1u);
    EXPECT_TRUE(spec.GetExtension(0).IsEmpty());

    spec.SetFolderAndExtension("Sounds/", ".wav");
    EXPECT_EQ(spec.GetKind(), kSearchFiles);
    EXPECT_STREQ(spec.GetFolder(), "Sounds/");
    EXPECT_STREQ(spec.GetNamePrefix(), "");
    ASSERT_EQ(spec.GetExtensionCount(), 1u);
    EXPECT_STREQ(spec.GetExtension(0).GetText(), "wav");
}

// The tree has one dash folder and two levels of plain sub-folders. Skip-dash mode descends into
// Sub and Sub/Deeper but not -Cache. All-subfolders mode also enters -Cache. Folder-only mode, and
// mode 7, list x.Brick alone. Matching "Brick" also takes "brick" and "BRICK".
TEST_F(FileSearchTest, SubFolderModesAndDashFolders) {
    Touch("Data/Resources/x.Brick");
    Touch("Data/Resources/-Cache/y.Brick");
    Touch("Data/Resources/Sub/z.brick");
    Touch("Data/Resources/Sub/Deeper/w.BRICK");
    EXPECT_EQ(Find(Files("Resources/", "Brick", kSearchSkipDashFolders)),
              (Names{"Resources/x.Brick", "Resources/Sub/z.brick", "Resources/Sub/Deeper/w.BRICK"}));
    EXPECT_EQ(Find(Files("Resources/", "Brick", kSearchAllSubfolders)),
              (Names{"Resources/x.Brick", "Resources/-Cache/y.Brick", "Resources/Sub/z.brick",
                     "Resources/Sub/Deeper/w.BRICK"}));
    EXPECT_EQ(Find(Files("Resources/", "Brick", kSearchFolderOnly)), (Names{"Resources/x.Brick"}));
    EXPECT_EQ(Find(Files("Resources/", "Brick", 7)), (Names{"Resources/x.Brick"}));
}

// A file whose name starts with a dot is skipped. A folder with a dot anywhere in its name is
// skipped too: ".git" and also "v1.0". Both recursive modes give the same two names.
TEST_F(FileSearchTest, DottedFoldersAndDotNamesAreNeverSearched) {
    Touch("Data/a.txt");
    Touch("Data/.hidden.txt");
    Touch("Data/v1.0/b.txt");
    Touch("Data/.git/c.txt");
    Touch("Data/plain/d.txt");
    for (int32_t mode : {kSearchAllSubfolders, kSearchSkipDashFolders}) {
        EXPECT_EQ(Find(Files("", "txt", mode)), (Names{"a.txt", "plain/d.txt"}));
    }
}

// When zip, in any case, is the only extension, folders named Cache in any case are skipped in
// both recursive modes. Adding "ZIP" as a second extension turns that off, and all three archives
// are found. Each archive matches both extensions yet is listed once, because the list drops
// repeated names.
TEST_F(FileSearchTest, ZipSearchSkipsCacheFoldersOnlyWhenZipIsTheOneExtension) {
    Touch("Data/Music/Extra.zip");
    Touch("Data/Cache/Frames.zip");
    Touch("Data/Music/cache/Old.ZIP");
    EXPECT_EQ(Find(Files("", "zip", kSearchSkipDashFolders)), (Names{"Music/Extra.zip"}));
    EXPECT_EQ(Find(Files("", "ZIP", kSearchAllSubfolders)), (Names{"Music/Extra.zip"}));
    CFileSearchSpec two = Files("", "zip", kSearchSkipDashFolders);
    two.AddExtension("ZIP");
    EXPECT_EQ(Find(two), (Names{"Cache/Frames.zip", "Music/Extra.zip", "Music/cache/Old.ZIP"}));
    // Other searches enter the cache folders too.
    Touch("Data/Cache/a.txt");
    // The txt search finds Cache/a.txt but not the archives, so this check is unaffected by the
    // earlier files.
    EXPECT_EQ(Find(Files("", "txt", kSearchSkipDashFolders)), (Names{"Cache/a.txt"}));
}

// The extension is compared, ignoring case, with the part after the last dot. So x.y.tga matches,
// while c.Tga.bak has the extension "bak" and does not. An empty extension takes every file,
// including noext.
TEST_F(FileSearchTest, ExtensionsMatchIgnoringCaseAndEmptyOneMatchesAll) {
    Touch("Data/F/a.TGA");
    Touch("Data/F/b.tga");
    Touch("Data/F/c.Tga.bak");
    Touch("Data/F/noext");
    Touch("Data/F/x.y.tga");
    EXPECT_EQ(Find(Files("F/", "tga", kSearchFolderOnly)), (Names{"F/a.TGA", "F/b.tga", "F/x.y.tga"}));
    EXPECT_EQ(Find(Files("F/", "", kSearchFolderOnly)),
              (Names{"F/a.TGA", "F/b.tga", "F/c.Tga.bak", "F/noext", "F/x.y.tga"}));
}

// A dash-prefixed folder search reports folders whose names start with "-", at any depth, reaching
// -Tanker through Big. The file -file.txt is not a folder and is not reported. Bare names drop the
// folder path. With the prefix turned off and folder-only mode, every direct sub-folder of Ships
// is listed, but not Big/-Tanker.
TEST_F(FileSearchTest, FolderSearchesWithDashPrefixAndBareNames) {
    Touch("Data/Ships/-Cruiser/a.Frame");
    Touch("Data/Ships/Big/-Tanker/b.Frame");
    Touch("Data/Ships/Plain/c.Frame");
    Touch("Data/Ships/-file.txt");
    CFileSearchSpec spec;
    spec.SetFoldersOnly("Ships/", true);
    EXPECT_EQ(Find(spec), (Names{"Ships/-Cruiser", "Ships/Big/-Tanker"}));
    spec.SetBareNames(true);
    EXPECT_EQ(Find(spec), (Names{"-Cruiser", "-Tanker"}));
    spec.SetFoldersOnly("Ships/", false);
    spec.SetBareNames(false);
    spec.SetRecursive(kSearchFolderOnly);
    EXPECT_EQ(Find(spec), (Names{"Ships/-Cruiser", "Ships/Big", "Ships/Plain"}));
}

// The folder "resources/" is found on disk as "Resources". The reported name keeps the spec's
// spelling for the searched folder and the disk spelling for everything below it.
TEST_F(FileSearchTest, FolderIsFoundIgnoringCaseAndNamesFollowTheSpec) {
    Touch("Data/Resources/Space/Nebula.Background");
    EXPECT_EQ(Find(Files("resources/", "background", kSearchSkipDashFolders)),
              (Names{"resources/Space/Nebula.Background"}));
}

// With kOpenLiteral the folder is taken as given rather than under the data folder. An absolute
// folder yields absolute names. "Elsewhere/" resolves from the same place Touch writes to and
// keeps its relative form. Without the flag, Elsewhere is looked for under Data, which has none,
// so nothing is found.
TEST_F(FileSearchTest, LiteralFolderReportsFullPaths) {
    Touch("Elsewhere/a.txt");
    const std::string folder = testenv::TestFolder().string() + "/Elsewhere/";
    EXPECT_EQ(Find(Files(folder.c_str(), "txt", kSearchFolderOnly), kOpenLiteral), (Names{folder + "a.txt"}));
    EXPECT_EQ(Find(Files("Elsewhere/", "txt", kSearchFolderOnly), kOpenLiteral), (Names{"Elsewhere/a.txt"}));
    EXPECT_TRUE(Find(Files("Elsewhere/", "txt", kSearchFolderOnly)).empty());
}

// With the data folder at ".", a "./" folder is kept as a prefix in the names. An empty folder
// gives the names alone. "QVD" matches "qvd" as well.
TEST_F(FileSearchTest, DataFolderDotReportsPlainRelativeNames) {
    SetDataFolder(".");
    Touch("One.QVD");
    Touch("two.qvd");
    EXPECT_EQ(Find(Files("./", "QVD", kSearchFolderOnly)), (Names{"./One.QVD", "./two.qvd"}));
    EXPECT_EQ(Find(Files("", "QVD", kSearchFolderOnly)), (Names{"One.QVD", "two.qvd"}));
}

TEST_F(FileSearchTest, FileValuesCarrySizeAndWriteTime) {
    Touch("Data/V/a.bin", "12345");
    Touch("Data/V/-Dir/keep.bin");
    // The stamp is written as the last write time and must come back unchanged in the record.
    const uint64_t stamp = 131000000001234567ull;
    ASSERT_TRUE(SetFileTimes("Data/V/a.bin", stamp, kSetLastWriteTime));
    CFoundFileList list;
    // Fill returns the number of records it made. The one file at the top of V is a.bin, five
    // bytes long.
    ASSERT_EQ(list.Fill(Files("V/", "bin", kSearchFolderOnly)), 1u);
    EXPECT_EQ(list.GetRecord(0).size, 5u);
    EXPECT_EQ(list.GetRecord(0).writeTime, stamp);

    CFileSearchSpec folders;
    folders.SetFoldersOnly("V/", true);
    // V holds one folder, -Dir, so the default dash-prefixed folder search finds exactly it.
    // Folder records carry zero size and zero write time.
    ASSERT_EQ(list.Fill(folders), 1u);
    EXPECT_EQ(list.GetRecord(0).size, 0u);
    EXPECT_EQ(list.GetRecord(0).writeTime, 0u);
}

TEST_F(FileSearchTest, ListDropsDuplicatesWhileCountKeepsThem) {
    Touch("Data/D/a.txt");
    Touch("Data/D/b.txt");
    CFileSearchSpec spec = Files("D/", "txt", kSearchFolderOnly);
    // With "txt" and "TXT", each of the two files is matched twice. The counting path reports all
    // four matches, while the listing sink keeps two distinct names.
    spec.AddExtension("TXT");  // finds every name a second time
    EXPECT_EQ(CountFiles(spec, 0), 4u);
    // ListFiles takes the base of a contiguous block of fixed-width slots: here 8 slots of 32
    // bytes. Slots it does not fill stay zero.
    char slots[8][32] = {};
    EXPECT_EQ(ListFiles(spec, &slots[0][0], 32, 8, 0), 2u);
    EXPECT_STREQ(slots[0], "D/a.txt");
    EXPECT_STREQ(slots[1], "D/b.txt");
    EXPECT_EQ(slots[2][0], 0);
    // Names past the maximum are dropped.
    char one[1][32] = {};
    EXPECT_EQ(ListFiles(spec, &one[0][0], 32, 1, 0), 1u);
    EXPECT_STREQ(one[0], "D/a.txt");
}

// The slot sink refuses a name equal to a stored one when case is ignored, so only two names are
// kept. The counting sink accepts every name, repeats included.
TEST_F(FileSearchTest, SlotSinkComparesNamesIgnoringCase) {
    char slots[4][16] = {};
    CFileSlotSink sink(&slots[0][0], 16, 4);
    EXPECT_TRUE(sink.AddIfNew("Music/A.ogg", {}));
    EXPECT_FALSE(sink.AddIfNew("music/a.OGG", {}));
    EXPECT_TRUE(sink.AddIfNew("Music/b.ogg", {}));
    EXPECT_EQ(sink.GetCount(), 2u);
    CFileCountSink counter;
    EXPECT_TRUE(counter.AddIfNew("a", {}));
    EXPECT_TRUE(counter.AddIfNew("a", {}));
    EXPECT_EQ(counter.GetCount(), 2u);
}

// A slot of 8 bytes holds up to 7 characters plus the terminator, so "1234567" fits exactly.
TEST_F(FileSearchTest, NameFillingItsSlotExactlyIsAccepted) {
    char slots[1][8] = {};
    CFileSlotSink sink(&slots[0][0], 8, 1);
    sink.Add("1234567", {});
    EXPECT_STREQ(slots[0], "1234567");
}

using FileSearchDeathTest = FileSearchTest;

// "L/long.txt" has 10 characters and the slots allow 7, so listing it ends the process with exit
// code 255 and the quoted message. A suite named with DeathTest is run by gtest before the other
// suites.
TEST_F(FileSearchDeathTest, NameLongerThanItsSlotIsFatal) {
    Touch("Data/L/long.txt");
    char slots[2][8] = {};
    EXPECT_EXIT(ListFiles(Files("L/", "txt", kSearchFolderOnly), &slots[0][0], 8, 2, 0), ::testing::ExitedWithCode(255),
                "Illegal file name.*\"L/long.txt\" is an illegal file name because it is more than 7 characters long");
}

// A tilde in the name of a file the search would take is fatal even when the names are only
// counted.
TEST_F(FileSearchDeathTest, TildeInADiskNameIsFatal) {
    Touch("Data/T/b~1.txt");
    EXPECT_EXIT(CountFiles(Files("T/", "txt", kSearchFolderOnly), 0), ::testing::ExitedWithCode(255),
                "\"b~1.txt\" is an illegal file name because it contains a tilde character");
}

// b~1.dat does not match "txt", so its tilde is never checked, and the count is 1.
TEST_F(FileSearchTest, TildeOnlyMattersForNamesTheSearchTakes) {
    Touch("Data/T/b~1.dat");
    Touch("Data/T/a.txt");
    EXPECT_EQ(CountFiles(Files("T/", "txt", kSearchFolderOnly), 0), 1u);
}

}  // namespace
