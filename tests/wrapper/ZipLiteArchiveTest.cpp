/*
 * Tests of CZipLiteArchive on packages that ziplite::BuildWrapped lays out as program bytes, entry
 * blocks, a directory of records and a 12-byte trailer, each written under the test folder and
 * opened by path. They cover opening, validating, listing, lookup that ignores case, and copying
 * to memory or to a file with progress. They also apply damage to the layout and check that a full
 * or unwritable disk leaves the destination alone. The entry list's growth and removal are tested
 * too, and RecordProgress shares g_progress with the progress test.
 */
#include "wrapper/ZipLiteArchive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "tests/support/TestEnvironment.h"
#include "tests/wrapper/WrapperTestSupport.h"
#include "wrapper/ZipLiteFormat.h"

namespace {

using wrappertest::Patch32;
using wrappertest::Read32;
using ziplite::Entry;

// Placed before the archive, so the first entry block starts at kProgram.size(), which the "entry
// magic" damage patches.
const std::string kProgram =
    "\x7f"
    "ELF pretend program bytes";

// A distinct name gives a separate file when one test opens a second archive.
std::string WriteArchive(const std::string& bytes, const char* name = "wrapped") {
    return testenv::WriteFile(name, bytes).string();
}

// Directory order settings.txt, Setup.exe, Channel.dat (indices 0 to 2); records are 12 fixed
// bytes plus the name and its NUL: 25, 22 and 24 bytes.
std::vector<Entry> ThreeEntries() {
    return {{"settings.txt", "CHANNEL_ID=4\r\n"}, {"Setup.exe", std::string(3000, 'x')}, {"Channel.dat", "abc"}};
}

// A refused copy yields "<missing>", which differs from any real content, the empty one included.
std::string MemoryContent(CZipLiteArchive& archive, const char* name) {
    CMemoryFileBuf buffer;
    if (!archive.CopyEntryToMemory(name, buffer)) {
        return "<missing>";
    }
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), static_cast<size_t>(buffer.GetSize()));
}

// Global because the progress callback is a plain function pointer that cannot capture; each use
// clears it first.
std::vector<float> g_progress;
int RecordProgress(float remaining) {
    g_progress.push_back(remaining);
    return 0;
}

TEST(ZipLiteArchiveTest, ListsAndCopiesAValidArchive) {
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(WriteArchive(ziplite::BuildWrapped(kProgram, ThreeEntries())).c_str()));
    EXPECT_TRUE(archive.Validate());
    EXPECT_EQ(archive.GetEntryCount(), 3);
    EXPECT_STREQ(archive.GetEntryName(1).GetText(), "Setup.exe");
    EXPECT_EQ(archive.GetEntrySize(1), 3000u);
    // An index past the last entry answers an empty name rather than failing.
    EXPECT_STREQ(archive.GetEntryName(3).GetText(), "");

    CZipLiteEntryList list;
    ASSERT_EQ(archive.ListEntries(list), 3);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_STREQ(list.GetName(0).GetText(), "settings.txt");
    EXPECT_STREQ(list.GetName(2).GetText(), "Channel.dat");
    EXPECT_EQ(list.GetSize(2), 3u);

    // Lookup ignores case: "SETTINGS.TXT" finds settings.txt.
    EXPECT_EQ(MemoryContent(archive, "SETTINGS.TXT"), "CHANNEL_ID=4\r\n");
    EXPECT_EQ(MemoryContent(archive, "channel.dat"), "abc");
    // The missing folders out/deeper are made by the copy.
    ASSERT_TRUE(archive.CopyEntryToFile("setup.exe", "out/deeper/Setup.exe", nullptr));
    EXPECT_EQ(testenv::ReadFile("out/deeper/Setup.exe"), std::string(3000, 'x'));
    // No ".partial" file remains beside a finished copy.
    EXPECT_FALSE(std::filesystem::exists(testenv::TestFolder() / "out/deeper/Setup.exe.partial"));

    auto trailer = archive.ReadTrailer();
    ASSERT_NE(trailer, nullptr);
    EXPECT_EQ(trailer->GetMagic(), kZipLiteTrailerMagic);
    auto record = archive.ReadDirectoryRecord(*trailer, 2);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetName(), "Channel.dat");
    // 12 fixed bytes (length at 0, data offset at 4, size at 8), 11 name bytes, 1 NUL.
    EXPECT_EQ(record->GetLength(), 12u + 11u + 1u);
    // Index 3 and -1 both lie outside 0 to 2, so no record is read.
    EXPECT_EQ(archive.ReadDirectoryRecord(*trailer, 3), nullptr);
    EXPECT_EQ(archive.ReadDirectoryRecord(*trailer, -1), nullptr);
}

TEST(ZipLiteArchiveTest, CountZeroValidatesWithoutEntries) {
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(WriteArchive(ziplite::BuildWrapped(kProgram, {})).c_str()));
    EXPECT_TRUE(archive.Validate());
    CZipLiteEntryList list;
    EXPECT_EQ(archive.ListEntries(list), 0);
    EXPECT_EQ(list.GetCount(), 0);
    // With no entries, any name is absent and the copy fails.
    EXPECT_FALSE(archive.CopyEntryToFile("a", "a", nullptr));
}

TEST(ZipLiteArchiveTest, OpenRefusesAMissingFile) {
    CZipLiteArchive archive;
    EXPECT_FALSE(archive.Open("no-such-file"));
    // A failed open leaves nothing to validate and a count of 0.
    EXPECT_FALSE(archive.Validate());
    EXPECT_EQ(archive.GetEntryCount(), 0);
}

// The archive is the file at the path given (the system's name of the wrapper's own file): a file of
// the name in another case never stands in for it.
TEST(ZipLiteArchiveTest, OpensTheExactPathAndNoOtherCase) {
    WriteArchive(ziplite::BuildWrapped(kProgram, ThreeEntries()), "folder/Wrapped");
    CZipLiteArchive archive;
    // The read error is ENOENT, since no file has exactly this name.
    EXPECT_FALSE(archive.Open("folder/wrapped"));
    EXPECT_EQ(archive.GetReadError(), ENOENT);
    EXPECT_EQ(archive.GetEntryCount(), 0);
    ASSERT_TRUE(archive.Open("folder/Wrapped"));
    EXPECT_EQ(archive.GetEntryCount(), 3);
}

// Each damage applied to a valid archive of the three entries, whose layout is:
// program, blocks, directory (records of 25, 22 and 24 bytes), trailer.
struct Damage {
    const char* what;
    void (*apply)(std::string& bytes);
};

// The trailer is magic at size - 12, count at size - 8 and directory offset at size - 4.
size_t DirectoryOffset(const std::string& bytes) { return Read32(bytes, bytes.size() - 4); }

// The first record at the directory offset is settings.txt's. "count above the directory's room":
// 6 records of at least 13 bytes need 78 bytes, more than the 71 (25 + 22 + 24). "count past the
// last record": 4 records would fit, but the walk meets the trailer after three.
const Damage kDamages[] = {
    {"shorter than a trailer", [](std::string& bytes) { bytes = bytes.substr(0, 11); }},
    {"trailer magic", [](std::string& bytes) { Patch32(bytes, bytes.size() - 12, 0xFE03D186); }},
    {"truncated by one byte", [](std::string& bytes) { bytes.pop_back(); }},
    {"entry magic", [](std::string& bytes) { Patch32(bytes, kProgram.size(), 0x10B3AF53); }},
    {"record length 12", [](std::string& bytes) { Patch32(bytes, DirectoryOffset(bytes), 12); }},
    {"record length past the trailer",
     [](std::string& bytes) { Patch32(bytes, DirectoryOffset(bytes), static_cast<uint32_t>(bytes.size())); }},
    {"record length 0xFFFFFFFF", [](std::string& bytes) { Patch32(bytes, DirectoryOffset(bytes), 0xFFFFFFFF); }},
    {"name without NUL",
     [](std::string& bytes) {
         // The last record starts 12 trailer bytes plus its own 24 before the end; its byte 23 (12
         // + 11 name bytes) is the NUL.
         const size_t last = bytes.size() - 12 - 24;  // "Channel.dat" record
         bytes[last + 23] = 'x';
     }},
    {"data offset past the trailer",
     [](std::string& bytes) { Patch32(bytes, DirectoryOffset(bytes) + 4, static_cast<uint32_t>(bytes.size())); }},
    {"data size into the directory",
     [](std::string& bytes) {
         // Size from the first block to the file's end, so the data would run over the directory
         // and trailer.
         Patch32(bytes, DirectoryOffset(bytes) + 8, static_cast<uint32_t>(bytes.size() - kProgram.size()));
     }},
    {"data size 0xFFFFFFFF", [](std::string& bytes) { Patch32(bytes, DirectoryOffset(bytes) + 8, 0xFFFFFFFF); }},
    {"count above the directory's room", [](std::string& bytes) { Patch32(bytes, bytes.size() - 8, 6); }},
    {"count past the last record", [](std::string& bytes) { Patch32(bytes, bytes.size() - 8, 4); }},
    {"count 0x7FFFFFFF", [](std::string& bytes) { Patch32(bytes, bytes.size() - 8, 0x7FFFFFFF); }},
    {"directory offset past the trailer",
     [](std::string& bytes) { Patch32(bytes, bytes.size() - 4, static_cast<uint32_t>(bytes.size())); }},
};

TEST(ZipLiteArchiveTest, RefusesEveryDamage) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        std::string bytes = ziplite::BuildWrapped(kProgram, ThreeEntries());
        damage.apply(bytes);
        CZipLiteArchive archive;
        // Open accepts every damaged file, even the 11-byte one; the damage shows only at Validate
        // and ListEntries.
        ASSERT_TRUE(archive.Open(WriteArchive(bytes).c_str()));
        EXPECT_FALSE(archive.Validate());
        CZipLiteEntryList list;
        EXPECT_EQ(archive.ListEntries(list), 0);
        EXPECT_EQ(list.GetCount(), 0);
        // Whatever the walk still reaches stays inside the file.
        (void)MemoryContent(archive, "Channel.dat");
        (void)archive.CopyEntryToFile("Channel.dat", "copy.dat", nullptr);
    }
}

TEST(ZipLiteArchiveTest, RefusesMoreThan1024Entries) {
    // 1025 records with the same name "e": duplicates are accepted, and only the count passes the
    // 1024 limit.
    std::vector<Entry> entries(1025, Entry{"e", ""});
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(WriteArchive(ziplite::BuildWrapped(kProgram, entries)).c_str()));
    EXPECT_FALSE(archive.Validate());
    entries.pop_back();
    ASSERT_TRUE(archive.Open(WriteArchive(ziplite::BuildWrapped(kProgram, entries), "second").c_str()));
    EXPECT_TRUE(archive.Validate());
    EXPECT_EQ(archive.GetEntryCount(), 1024);
}

TEST(ZipLiteArchiveTest, CaseDuplicatesFindTheFirstInDirectoryOrder) {
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(
        WriteArchive(ziplite::BuildWrapped(kProgram, {{"Read.Me", "first"}, {"read.me", "second"}})).c_str()));
    // Both spellings find "first": the earliest record wins whatever the case.
    EXPECT_EQ(MemoryContent(archive, "read.me"), "first");
    EXPECT_EQ(MemoryContent(archive, "READ.ME"), "first");
}

TEST(ZipLiteArchiveTest, ProgressFollowsTheMebibyteChunks) {
    struct Case {
        uint32_t size;
        std::vector<float> calls;
    };
    // The callback gets the share still to copy after each 1 MiB chunk. For 0 bytes there is no
    // call. For 1048576 bytes one chunk leaves 0. For 1048577 bytes the first chunk leaves 1 of
    // 1048577 bytes, then 0.
    const Case cases[] = {
        {0, {}},
        {1u << 20, {0.0f}},
        {(1u << 20) + 1, {1.0f / 1048577.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        CZipLiteArchive archive;
        ASSERT_TRUE(archive.Open(
            WriteArchive(ziplite::BuildWrapped(kProgram, {{"big.exe", std::string(c.size, 'b')}})).c_str()));
        g_progress.clear();
        ASSERT_TRUE(archive.CopyEntryToFile("big.exe", "big.out", RecordProgress));
        EXPECT_EQ(g_progress, c.calls);
        EXPECT_EQ(std::filesystem::file_size(testenv::TestFolder() / "big.out"), c.size);
    }
}

TEST(ZipLiteArchiveTest, AMissingNameLeavesTheDestinationAlone) {
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(WriteArchive(ziplite::BuildWrapped(kProgram, {{"a.txt", "a"}})).c_str()));
    // A missing name makes no file at the destination.
    EXPECT_FALSE(archive.CopyEntryToFile("Channel.dat", "absent.dat", nullptr));
    EXPECT_FALSE(std::filesystem::exists(testenv::TestFolder() / "absent.dat"));
    testenv::WriteFile("kept.dat", "partner");
    // An existing file of the destination's name keeps its bytes.
    EXPECT_FALSE(archive.CopyEntryToFile("Channel.dat", "kept.dat", nullptr));
    EXPECT_EQ(testenv::ReadFile("kept.dat"), "partner");
    CMemoryFileBuf buffer;
    EXPECT_FALSE(archive.CopyEntryToMemory("Channel.dat", buffer));
}

TEST(ZipLiteArchiveTest, AFailedWriteLeavesTheDestinationAlone) {
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(WriteArchive(ziplite::BuildWrapped(kProgram, {{"a.txt", "new"}})).c_str()));
    testenv::WriteFile("locked/a.txt", "old");
    const std::string folder = (testenv::TestFolder() / "locked").string();
    // The folder is made writable again before the checks, so the setting does not reach later
    // tests.
    platform::SetFolderNotWritableForTests(folder, true);
    EXPECT_FALSE(archive.CopyEntryToFile("a.txt", (folder + "/a.txt").c_str(), nullptr));
    platform::SetFolderNotWritableForTests(folder, false);
    EXPECT_EQ(testenv::ReadFile("locked/a.txt"), "old");
    EXPECT_FALSE(std::filesystem::exists(folder + "/a.txt.partial"));
}

// A full disk: the copy fails whether the loss shows at a write or only at the close, leaves no cut
// file behind and never replaces the file that was there.
TEST(ZipLiteArchiveTest, AFullDiskFailsTheCopyAndKeepsTheOldFile) {
    // space is the bytes the platform lets be written; failAtClose moves the loss to the close.
    struct DiskCase {
        const char* what;
        int64_t space;
        bool failAtClose;
        bool existing;
    };
    // First case: the data is kCopyChunk + 4371 bytes, so the first chunk fits and the last 4371
    // bytes overrun the 4096 left.
    const DiskCase cases[] = {
        {"the last chunk's write fails", CZipLiteArchive::kCopyChunk + 4096, false, false},
        {"only the close fails", 4096, true, false},
        {"nothing can be written", 0, false, false},
        {"a partner file already there, close fails", 100, true, true},
        {"a partner file already there, write fails", 100, false, true},
    };
    const std::string bytes(CZipLiteArchive::kCopyChunk + 4371, 'z');
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(WriteArchive(ziplite::BuildWrapped(kProgram, {{"Setup.exe", bytes}})).c_str()));
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path out = testenv::TestFolder() / "full" / "Setup.exe";
        std::filesystem::remove_all(out.parent_path());
        if (c.existing) {
            testenv::WriteFile("full/Setup.exe", "good partner file");
        }
        platform::SetDiskSpaceForTests(c.space, c.failAtClose);
        const bool copied = archive.CopyEntryToFile("Setup.exe", out.c_str(), nullptr);
        // -1 restores unlimited space before any check.
        platform::SetDiskSpaceForTests(-1, false);
        EXPECT_FALSE(copied);
        EXPECT_EQ(std::filesystem::exists(out), c.existing);
        if (c.existing) {
            EXPECT_EQ(testenv::ReadFile("full/Setup.exe"), "good partner file");
        }
        EXPECT_FALSE(std::filesystem::exists(out.string() + ".partial"));
    }
    // After the failed copies, the same open archive still copies once space is back.
    EXPECT_TRUE(archive.CopyEntryToFile("Setup.exe", (testenv::TestFolder() / "room.exe").c_str(), nullptr));
    EXPECT_EQ(std::filesystem::file_size(testenv::TestFolder() / "room.exe"), bytes.size());
}

TEST(ZipLiteArchiveTest, EntryStartReadsAtMostTheEntry) {
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(WriteArchive(ziplite::BuildWrapped(kProgram, {{"a", "M"}, {"b", "MZ.."}})).c_str()));
    char start[2] = {};
    // The count is the smaller of the entry's size and the buffer: "a" holds 1 byte, "b" holds 4
    // cut to 2, and absent "c" gives 0.
    EXPECT_EQ(archive.ReadEntryStart("a", start, 2), 1u);
    EXPECT_EQ(archive.ReadEntryStart("b", start, 2), 2u);
    EXPECT_EQ(archive.ReadEntryStart("c", start, 2), 0u);
}

TEST(ZipLiteEntryListTest, GrowsByAFifthAndRemoves) {
    CZipLiteEntryList list;
    std::vector<int> capacities;
    for (int i = 0; i < 12; ++i) {
        auto* info = new ZipLiteEntryInfo;
        info->name.Format("entry %d", i);
        info->size = static_cast<uint32_t>(i);
        list.Add(info);
        capacities.push_back(list.GetCapacity());
    }
    // The sequence fits capacity + max(1, capacity / 5): 9 to 10, then 10 to 12.
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 12}));
    list.RemoveAt(0);
    // Index 50 is past the end and changes nothing, so 11 entries remain.
    list.RemoveAt(50);
    EXPECT_EQ(list.GetCount(), 11);
    EXPECT_STREQ(list.GetName(0).GetText(), "entry 1");
    // Entries shifted down after removing entry 0, so index 10 holds "entry 11" with size 11.
    EXPECT_EQ(list.GetSize(10), 11u);
    EXPECT_STREQ(list.GetName(11).GetText(), "");
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    // RemoveAll drops the capacity as well as the count.
    EXPECT_EQ(list.GetCapacity(), 0);
}

}  // namespace
