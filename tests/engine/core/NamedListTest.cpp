/*
 * Tests lookups in named record tables. It covers sorted search, unsorted scans, matching on the
 * part after the last slash or backslash, static tables with alternate names, the flat tree
 * adapter, the not-found report and its fatal variant, value lists and the shared message name
 * list. ProbingTable logs every index its searches read, so a test can check the order of probes
 * as well as the result.
 */
#include "engine/core/NamedList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SystemHelpers.h"
#include "engine/core/ValueNameList.h"

namespace {

// The table walks records by sizeof(Record), so the name must come first and the payload after it.
struct Record {
    char name[24];
    int payload;
};

// A record table that remembers which entries its searches looked at.
class ProbingTable : public CNamedRecordTable {
public:
    // The base is built empty because records is not constructed until after the base; Set then
    // hands over the filled array.
    ProbingTable(bool sorted, const std::vector<Record>& entries)
        : CNamedRecordTable(false, sizeof(Record), 0, nullptr, nullptr), records(entries) {
        // An empty-named record closes the array; it is not counted, and an unsorted scan stops on
        // it.
        records.push_back(Record{"", 0});
        Set(sorted, sizeof(Record), static_cast<int>(entries.size()), records.data(), nullptr);
    }
    const char* GetName(int i) const override {
        // Each name read is logged here; probes is mutable because GetName is const.
        probes.push_back(i);
        return CNamedRecordTable::GetName(i);
    }
    const char* GetListName() const override { return listName; }
    const char* GetFolderName() const override { return folderName; }

    std::vector<Record> records;
    mutable std::vector<int> probes;
    const char* listName = nullptr;
    const char* folderName = nullptr;
};

// Builds records with a zero payload; snprintf cuts a name to the 23 characters that fit.
std::vector<Record> Names(std::initializer_list<const char*> names) {
    std::vector<Record> records;
    for (const char* name : names) {
        Record record{};
        std::snprintf(record.name, sizeof record.name, "%s", name);
        records.push_back(record);
    }
    return records;
}

TEST(NamedListTest, SortedTableFindsWithOneProbeSequenceThenByFileName) {
    // Three sorted entries: the search starts at the middle, index 1, and "ship" matches it
    // ignoring case, so it makes one probe.
    ProbingTable table(true, Names({"Alien", "Ship", "Zebra"}));
    EXPECT_EQ(table.Find("ship", -1), 1);
    EXPECT_EQ(table.probes, std::vector<int>{1});

    // Only the part after the last slash is compared, so "x/Ship" still finds index 1.
    EXPECT_EQ(table.Find("x/Ship", -1), 1);
    EXPECT_EQ(table.Find("Whale", -1), -1);

    // A stored name with a folder matches too, and a backslash counts as a separator like a slash.
    ProbingTable folders(true, Names({"Alien", "Enemies/Ship", "Zebra"}));
    EXPECT_EQ(folders.Find("Ship", -1), 1);
    EXPECT_EQ(folders.Find("Other\\ship", -1), 1);
}

TEST(NamedListTest, BinarySearchProbesTheHintAndStartsBangNamesAtTheFront) {
    ProbingTable table(true, Names({"!Top", "Alpha", "Beta", "Gamma", "Zeta"}));
    // With the hint at 3, "Gamma" is found on the first probe.
    EXPECT_EQ(table.BinarySearch("Gamma", 3), 3);
    EXPECT_EQ(table.probes, std::vector<int>{3});

    table.probes.clear();
    // A name starting with '!' is looked for from index 0, ignoring the hint of 4.
    EXPECT_EQ(table.BinarySearch("!Top", 4), 0);
    EXPECT_EQ(table.probes, std::vector<int>{0});

    // A hint outside the entries starts in the middle.
    table.probes.clear();
    // Five entries, so a bad hint falls back to index 5/2 = 2, which is "Beta".
    EXPECT_EQ(table.BinarySearch("Beta", 77), 2);
    EXPECT_EQ(table.probes, std::vector<int>{2});
}

TEST(NamedListTest, UnsortedTableTriesTheHintThenScansToTheEmptyRecord) {
    ProbingTable table(false, Names({"One", "Two", "Three"}));
    // The unsorted table reads the hint first; with -1 it scans from the start.
    EXPECT_EQ(table.Find("three", 2), 2);
    EXPECT_EQ(table.Find("TWO", -1), 1);
    EXPECT_EQ(table.Find("Four", -1), -1);
    // A hint of 5 lies past the three entries, yet the scan still finds "one" at 0.
    EXPECT_EQ(table.FindString(CString("one"), 5), 0);
    EXPECT_STREQ(table.CNamedRecordTable::GetName(2), "Three");
    // Index 3 is the closing record, whose empty name reads back as nullptr.
    EXPECT_EQ(table.CNamedRecordTable::GetName(3), nullptr);  // the empty closing record
    EXPECT_EQ(table.CNamedRecordTable::GetName(4), nullptr);

    // A table with no data and a count of 0 finds nothing.
    CNamedRecordTable empty(false, sizeof(Record), 0, nullptr, nullptr);
    EXPECT_EQ(empty.Find("One", -1), -1);
}

TEST(NamedListTest, StaticTableMatchesAlternateNamesButNeverCStrings) {
    // Each entry holds a name, an optional alternate name and a value; a null name ends the table,
    // so the count is 3.
    static const CStaticNameEntry entries[] = {
        {"Normal", nullptr, 10}, {"Additive", "Add", 20}, {"Shadow", "Dark", 30}, {nullptr, nullptr, 0}};
    CStaticNameTable table(entries);
    EXPECT_EQ(table.GetCount(), 3);
    EXPECT_EQ(table.Find("additive", -1), 1);
    // "dark" matches only the alternate name of entry 2.
    EXPECT_EQ(table.Find("dark", -1), 2);
    EXPECT_EQ(table.Find("Blend/Shadow", -1), 2);
    EXPECT_EQ(table.Find("Light", -1), -1);
    // FindString finds nothing here, though Find matches "Normal".
    EXPECT_EQ(table.FindString(CString("Normal"), -1), -1);
    EXPECT_EQ(table.GetValue(2), 30);
}

TEST(NamedListTest, AdapterShowsAFlatTree) {
    CNamedValueList names;
    names.Add("A", 1);
    names.Add("B", 2);
    names.Add("C", 3);
    CNamedListAdapter adapter(&names);
    // The list itself is the root, -1, and each entry is a leaf directly under it.
    EXPECT_EQ(adapter.GetRoot(), -1);
    EXPECT_EQ(adapter.GetItemText(-1), nullptr);  // the list has no name
    EXPECT_EQ(adapter.GetChildCount(-1), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(adapter.GetChild(-1, i), i);
        EXPECT_EQ(adapter.GetChildCount(i), 0);
        EXPECT_EQ(adapter.GetChild(i, 0), -1);
        EXPECT_EQ(adapter.GetParent(i), -1);
    }
    EXPECT_STREQ(adapter.GetItemText(1), "B");
    EXPECT_EQ(adapter.GetList(), &names);
    EXPECT_TRUE(adapter.IsItemAvailable(0));
}

// The report names the item, the list and its folder, up to ten entries and the file that referred
// to it.
TEST(NamedListTest, ReportNamesListFolderFirstTenEntriesAndSource) {
    std::vector<Record> records;
    for (int i = 0; i < 12; ++i) {
        Record record{};
        std::snprintf(record.name, sizeof record.name, "Brick%d", i);
        records.push_back(record);
    }
    ProbingTable table(false, records);
    table.listName = "Bricks";
    table.folderName = "Bricks/Types";
    // The scope sets the last opened file, which the report quotes as its source.
    CLastFileOpenedScope scope("Layouts/One.txt:Brick Type");

    std::string expected =
        "The game is looking for some data or a file but can not find it.  The item we are looking for is "
        "\"Glass\" which should be in the \"Bricks\" list located in the \"Bricks/Types\" folder"
        "\r\n\r\nThat list does contain the following items but \"Glass\" is missing:";
    // Twelve entries exist, but only 0 to 9 are listed, followed by " ...".
    for (int i = 0; i < 10; ++i) {
        expected += "\r\n " + std::to_string(i) + ") Brick" + std::to_string(i);
    }
    expected += "\r\n ...";
    const std::string source = "\"Layouts/One.txt:Brick Type\"";
    expected += "\r\n\r\nThe item was referenced by " + source;
    expected += "\r\n\r\nThis could mean:";
    expected += "\r\n\r\n   A) You recently got a new file, some art or a new proram EXE, possible " + source +
                ", and the new file requires some other new file, \"Glass\", to make them work.  You should be able "
                "to get these other files by doing a get.  It is also possable that someone else did not check these "
                "files in yet.  If doing a get doesn't fix the problem them find out who changed " +
                source + " and ask them to add the new \"Glass\" files.";
    expected += "\r\n\r\n or";
    expected += "\r\n\r\n   B) You (or someone else) deleted \"Glass\" but it is being used by " + source +
                ".  You need to un-delete \"Glass\" or manually edit the text for " + source +
                " to make it no longer reference \"Glass\"";
    EXPECT_EQ(std::string(BuildNotFoundReport(table, "Glass").GetText()), expected);
}

TEST(NamedListTest, ReportForAnEmptyListWithoutSource) {
    // With no list name only the folder is named, and an empty source reads "an unknown source"
    // but is quoted as "" in both causes.
    ProbingTable table(false, {});
    table.folderName = "Sounds";
    LastFileOpened() = "";
    const std::string report = BuildNotFoundReport(table, "Boom").GetText();
    EXPECT_NE(report.find("\"Boom\" which should be in the \"Sounds\" folder\r\n\r\n***List contains no items*** "
                          "\r\n\r\nThe item was referenced by an unknown source\r\n\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("possible \"\", and the new file"), std::string::npos);
    EXPECT_NE(report.find("being used by \"\".  You need"), std::string::npos);

    // A folder named like the list is not repeated.
    table.listName = "sounds";
    const std::string same = BuildNotFoundReport(table, "Boom").GetText();
    EXPECT_NE(same.find("\"Boom\" which should be in the \"sounds\" list\r\n"), std::string::npos);
}

// FindOrFail returns the index on a hit; on a miss it exits with code 255 and prints the report
// after "Fatal Not Found Error: ".
TEST(NamedListDeathTest, FindOrFailStopsWithTheReport) {
    ProbingTable table(false, Names({"Alpha"}));
    EXPECT_EQ(table.FindOrFail("alpha", -1), 0);
    EXPECT_EXIT((void)table.FindOrFail("Omega", -1), ::testing::ExitedWithCode(255),
                "Fatal Not Found Error: The game is looking for some data or a file but can not find it\\.  The item "
                "we are looking for is \"Omega\"");
    EXPECT_EXIT((void)table.FindOrFailString(CString("Omega"), -1), ::testing::ExitedWithCode(255),
                "Fatal Not Found Error: .*\r\n 0\\) Alpha");
}

TEST(NamedListTest, ValueListsFindByNameValueAndFileName) {
    CStringFloatValueList presets;
    // Add returns the new index.
    EXPECT_EQ(presets.Add("Half", 0.5f), 0);
    EXPECT_EQ(presets.Add("Quarter", 0.25f), 1);
    EXPECT_EQ(presets.Add("Sub/Full", 1.0f), 2);
    EXPECT_EQ(presets.Find("QUARTER", -1), 1);
    // "Full" matches "Sub/Full" through its part after the slash.
    EXPECT_EQ(presets.Find("Full", -1), 2);
    EXPECT_EQ(presets.FindString(CString("x/full"), 0), 2);
    EXPECT_EQ(presets.FindValue(0.25f), 1);
    // FindValue needs an exact match, so 0.3 finds nothing.
    EXPECT_EQ(presets.FindValue(0.3f), -1);

    // The copy keeps its own entries. Swap(0,2) gives Sub/Full, Quarter, Half, and RemoveAt(1)
    // leaves Sub/Full, Half, so value 1 is 0.5.
    CStringFloatValueList copy(presets);
    presets.Swap(0, 2);
    presets.RemoveAt(1);
    EXPECT_EQ(presets.GetCount(), 2);
    EXPECT_STREQ(presets.GetName(0), "Sub/Full");
    EXPECT_EQ(presets.GetValue(1), 0.5f);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_STREQ(copy.GetName(0), "Half");

    CStringInt64ValueList times;
    // AddName appends the name with a zero value.
    EXPECT_EQ(times.AddName("Never"), 0);
    EXPECT_EQ(times.GetValue(0), 0);
    times.Clear();
    EXPECT_EQ(times.GetCount(), 0);
}

TEST(NamedListTest, MessageNamesAreFoundCaseInsensitivelyOrAppended) {
    // The message name list is shared, so the test works from whatever index the first name gets.
    const int first = FindOrAddMessageName("GammaChanged");
    EXPECT_EQ(FindOrAddMessageName("gammachanged"), first);
    const int second = FindOrAddMessageName("ScreenModeChanged");
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(GetMessageNameList().GetValue(second), 0);
}

}  // namespace
