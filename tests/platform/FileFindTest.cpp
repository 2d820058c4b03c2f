/*
 * Tests the find-pattern matcher and the folder listing built on it. MatchFindPattern is checked
 * against a table of pattern and name pairs. FindEntries is checked against files written into the
 * test folder. Together they show that the folder part of a pattern resolves ignoring case and
 * with either separator, that entries sort ignoring case, and that each entry carries its kind,
 * size and write time.
 */
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace {

using Names = std::vector<std::string>;

// In the table, "*." matches only dotless names, a trailing "*.*" also accepts dotless names,
// letters compare ignoring case, "?" takes exactly one character, and an empty pattern matches
// nothing.
TEST(FindPatternTest, WindowsRulesOnNames) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.*", "abc", true},
        {"*.*", "a.b", true},
        {"*.", "abc", true},
        {"*.", "a.b", false},
        {"*.", "a.", false},
        {"*.Brick", "x.Brick", true},
        {"*.brick", "X.BRICK", true},
        {"*.BRICK", "x.bRiCk", true},
        {"*.Brick", "a.b.Brick", true},
        {"*.b", "a.b.c", false},
        {"*.Brick", "x.Bricks", false},
        {"*.Brick", "Brick", false},
        {"*.Brick", "xBrick", false},
        {"-*.*", "-Cache", true},
        {"-*.*", "Cache", false},
        {"-*.*", "-a.b", true},
        {"*.zip", "Extra.ZIP", true},
        {"a?c.txt", "aBc.TXT", true},
        {"a?c.txt", "ac.txt", false},
        {"*.t*", "a.txt", true},
        {"*.t*", "a", false},
        {"Name.txt", "NAME.TXT", true},
        {"Name.txt", "Name.txt2", false},
        {"*", "a.b", true},
        {"", "a", false},
        {"*a*b", "xxaxxbxb", true},
        {"*a*b", "xxaxxbxc", false},
    };
    for (const Case& c : cases) {
        // The pattern and name are streamed so that a failing row names itself.
        EXPECT_EQ(platform::MatchFindPattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
    }
}

TEST(FindPatternTest, EntriesAreSortedIgnoringCase) {
    for (const char* name : {"b.txt", "A.txt", "c.TXT", "_x.txt", "a.txt.bak"}) {
        testenv::WriteFile(std::string("dir/") + name, "");
    }
    std::vector<std::string> names;
    for (const platform::FindEntry& entry : platform::FindEntries("DIR/*.txt")) {
        names.push_back(entry.name);
    }
    // Lowercased, "_" (0x5F) sorts before "a" (0x61), so "_x.txt" comes first; "a.txt.bak" fails
    // "*.txt".
    EXPECT_EQ(names, (Names{"_x.txt", "A.txt", "b.txt", "c.TXT"}));
    // A pattern ending in a separator has no name part and lists nothing.
    EXPECT_TRUE(platform::FindEntries("dir/").empty());
    EXPECT_TRUE(platform::FindEntries("missing/*.*").empty());
}

TEST(FindPatternTest, EntriesCarryKindSizeAndWriteTime) {
    testenv::WriteFile("dir/a.bin", "12345");
    testenv::WriteFile("dir/sub/x", "");
    ASSERT_TRUE(platform::SetFileTimes("dir/a.bin", 130000000000000001ull, false, false, true));
    const std::vector<platform::FindEntry> entries = platform::FindEntries("dir\\*.*");
    // Only two entries are listed: "sub/x" stays unlisted because the listing does not descend
    // into "sub".
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "a.bin");
    EXPECT_FALSE(entries[0].isFolder);
    EXPECT_EQ(entries[0].size, 5u);
    EXPECT_EQ(entries[0].writeTime, 130000000000000001ull);
    EXPECT_EQ(entries[1].name, "sub");
    EXPECT_TRUE(entries[1].isFolder);
    // A folder entry reports size zero.
    EXPECT_EQ(entries[1].size, 0u);
}

}  // namespace
