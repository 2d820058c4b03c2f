// File-name lists: filling from a search, the play orders, preferred names and paths.
#include "engine/core/FileNameList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileSearch.h"
#include "engine/core/FileStream.h"
#include "engine/core/ResourceFolderTree.h"
#include "tests/engine/core/ZipTestBuilder.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Each test sets the program file and points the data folder at Data. TearDown unmounts archives
// and restores both settings, so no test carries state into the next.
class FileNameListTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramFileForTests("no-such-program");
        SetDataFolder("Data");
    }
    void TearDown() override {
        UnmountArchives();
        SetDataFolder(".");
        SetProgramFileForTests(nullptr);
    }

    // Names must end in ogg or wav under Music/ or any of its subfolders; Notes.txt is left out by
    // this filter.
    static CFileSearchSpec MusicSpec() {
        CFileSearchSpec spec;
        spec.SetFolder("Music/");
        spec.AddExtension("ogg");
        spec.AddExtension("wav");
        spec.SetRecursive(kSearchAllSubfolders);
        return spec;
    }

    static void WriteTracks(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            // Each track's content is its own name, so a file's size equals the length of its
            // name.
            testenv::WriteFile("Data/Music/" + name, name);
        }
    }

    static std::vector<std::string> Take(CFileNameList& list, int n) {
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            // Next(nullptr) asks for the next entry with no preferred name; a null result is
            // recorded as "<null>".
            const char* name = list.Next(nullptr);
            names.emplace_back(name != nullptr ? name : "<null>");
        }
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(FileNameListTest, NamesAreRelativeToTheFolderAndFoundOrderRepeats) {
    WriteTracks({"One.ogg", "Two.wav", "Sub/Three.ogg", "Notes.txt"});
    CFileNameList list;
    ASSERT_EQ(list.Fill(MusicSpec(), CFileNameList::kOrderAsFound, nullptr, 0), 3);
    EXPECT_STREQ(list.GetFolder(), "Music/");
    Names found;
    for (int i = 0; i < list.GetCount(); ++i) {
        found.emplace_back(list.GetNameAt(i));
    }
    // As-found order depends on the file system, so only the sorted names are compared.
    Names sorted = found;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (Names{"One.ogg", "Sub/Three.ogg", "Two.wav"}));
    // One.ogg holds its 7-character name, and Find ignores case.
    EXPECT_EQ(list.GetValueAt(list.Find("one.OGG", -1)), 7u);  // the file's size

    Names twice = found;
    twice.insert(twice.end(), found.begin(), found.end());
    // Six calls go through the found order twice, and the current name is the last one returned.
    EXPECT_EQ(Take(list, 6), twice);
    EXPECT_STREQ(list.GetCurrentName(), found[2].c_str());

    // Find matches a bare file name against the entry in a subfolder.
    EXPECT_EQ(list.Find("three.ogg", -1), list.Find("Sub/Three.ogg", -1));  // by file name
    EXPECT_EQ(list.GetName(3), nullptr);
    EXPECT_EQ(list.GetName(-1), nullptr);
    EXPECT_FALSE(list.IsFilling());

    auto* tree = dynamic_cast<CResourceFolderTree*>(list.GetFolderTree());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetChildCount(tree->GetRoot()), 3);  // two tracks and the folder Sub
}

TEST_F(FileNameListTest, SortedOrdersStartAtTheFirstPlace) {
    WriteTracks({"b.ogg", "C.ogg", "a.ogg"});
    CFileNameList list;
    ASSERT_EQ(list.Fill(MusicSpec(), CFileNameList::kOrderByName, nullptr, 0), 3);
    // No name has been played yet, so there is no current name.
    EXPECT_EQ(list.GetCurrentName(), nullptr);
    EXPECT_EQ(Take(list, 4), (Names{"a.ogg", "b.ogg", "C.ogg", "a.ogg"}));

    // The comparator reverses case-insensitive order, so C.ogg comes first and the pass wraps back
    // to it.
    const auto reverse = [](const char* a, const char* b) { return CompareNoCase(b, a); };
    ASSERT_EQ(list.Fill(MusicSpec(), CFileNameList::kOrderByCompare, reverse, 0), 3);
    EXPECT_EQ(Take(list, 4), (Names{"C.ogg", "b.ogg", "a.ogg", "C.ogg"}));
}

TEST_F(FileNameListTest, APreferredNamePlaysNextAndTheRestFollow) {
    WriteTracks({"a.ogg", "b.ogg", "c.ogg", "d.ogg"});
    CFileNameList list;
    ASSERT_EQ(list.Fill(MusicSpec(), CFileNameList::kOrderByName, nullptr, 0), 4);
    EXPECT_STREQ(list.Next(nullptr), "a.ogg");
    EXPECT_STREQ(list.Next("C.OGG"), "c.ogg");
    // A name already played comes back at once; the pass goes on where it was.
    EXPECT_STREQ(list.Next("a.ogg"), "a.ogg");
    EXPECT_EQ(Take(list, 3), (Names{"b.ogg", "d.ogg", "c.ogg"}));
    // An unknown preferred name is ignored, and the next entry, a, plays.
    EXPECT_STREQ(list.Next("unknown.ogg"), "a.ogg");
    Names order;
    for (int32_t entry : list.GetPlayOrder()) {
        order.emplace_back(list.GetNameAt(entry));
    }
    // Each preferred name was moved to the current place in the order, leaving c, a, b, d, so the
    // wrapped pass began with c.
    EXPECT_EQ(order, (Names{"c.ogg", "a.ogg", "b.ogg", "d.ogg"}));
}

TEST_F(FileNameListTest, AShuffledPassNeverStartsWithTheLastName) {
    WriteTracks({"a.ogg", "b.ogg", "c.ogg"});
    CFileNameList list;
    ASSERT_EQ(list.Fill(MusicSpec(), CFileNameList::kOrderShuffled, nullptr, 0), 3);
    std::string last;
    // Forty passes of three give many reshuffles. Each pass holds every name once, and its first
    // name differs from the last name of the pass before.
    for (int pass = 0; pass < 40; ++pass) {
        Names names = Take(list, 3);
        EXPECT_NE(names[0], last) << "pass " << pass;
        last = names[2];
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (Names{"a.ogg", "b.ogg", "c.ogg"})) << "pass " << pass;
    }

    // One name repeats for ever.
    testenv::WriteFile("Data/Solo/only.ogg", "x");
    CFileSearchSpec solo;
    solo.SetFolderAndExtension("Solo/", "ogg");
    // With one name the shuffle has no other choice, so that name repeats.
    ASSERT_EQ(list.Fill(solo, CFileNameList::kOrderShuffled, nullptr, 0), 1);
    EXPECT_EQ(Take(list, 3), (Names{"only.ogg", "only.ogg", "only.ogg"}));
}

TEST_F(FileNameListTest, PathsJoinTheFolderInOneSharedBuffer) {
    WriteTracks({"a.ogg"});
    CFileNameList list;
    ASSERT_EQ(list.Fill(MusicSpec(), CFileNameList::kOrderAsFound, nullptr, 0), 1);
    // Each path is checked before the next path call, since all of them share one buffer.
    EXPECT_STREQ(list.NextPath(nullptr), "Music/a.ogg");
    EXPECT_STREQ(list.GetPathAt(0), "Music/a.ogg");
    EXPECT_EQ(list.GetPathAt(1), nullptr);
    const char* made = list.MakePath("x.wav");
    EXPECT_STREQ(made, "Music/x.wav");

    CFileSearchSpec nothing;
    nothing.SetFolderAndExtension("Silence/", "ogg");
    // Refilling with a search that finds nothing empties the list, clearing a.ogg from the earlier
    // fill.
    EXPECT_EQ(list.Fill(nothing, CFileNameList::kOrderShuffled, nullptr, 0), 0);
    EXPECT_EQ(list.Next(nullptr), nullptr);
    EXPECT_EQ(list.NextPath(nullptr), nullptr);
    EXPECT_EQ(list.GetCurrentName(), nullptr);
}

TEST_F(FileNameListTest, ArchiveNamesFollowTheDiskNamesWithoutDuplicates) {
    testenv::WriteFile("Data/Music/Extra/Disk.ogg", "disk");
    testenv::WriteFile("Data/Music/Extra/Both.ogg", "disk");
    // Extra.zip sits beside the folder Extra, and its entries are listed under Extra/; Both.ogg
    // exists both on disk and in the archive.
    testenv::WriteFile("Data/Music/Extra.zip", ziptest::Build({{"Both.ogg", "zip"}, {"Zip.ogg", "zip"}}));
    MountArchives("Data");
    ASSERT_TRUE(AreArchivesMounted());
    CFileNameList list;
    // There are three names, not four: Both.ogg appears once among the first two, and Zip.ogg, the
    // archive's only new name, follows them.
    ASSERT_EQ(list.Fill(MusicSpec(), CFileNameList::kOrderAsFound, nullptr, 0), 3);
    EXPECT_STREQ(list.GetNameAt(2), "Extra/Zip.ogg");
    Names disk{list.GetNameAt(0), list.GetNameAt(1)};
    std::sort(disk.begin(), disk.end());
    EXPECT_EQ(disk, (Names{"Extra/Both.ogg", "Extra/Disk.ogg"}));
}

}  // namespace
