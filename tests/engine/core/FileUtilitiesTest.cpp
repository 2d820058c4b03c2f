/*
 * Tests the engine's path-text helpers and file utilities against real files made through the test
 * environment, then checks the results with std::filesystem. The path tests only rewrite strings;
 * the file tests create folders, change read-only flags, and set and read file times, all through
 * names relative to the current folder. The time tests tie three clocks together: stamps set on a
 * file, the system file time, and packed DOS date and time words converted through
 * platform::LocalTime.
 */
#include "engine/core/FileUtilities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "engine/core/String.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Starts the output as "old" so each expectation also shows that JoinPath replaces the whole text
// instead of appending to it.
std::string Joined(const char* folder, const char* name) {
    CString out("old");
    JoinPath(&out, folder, name);
    return out.GetText();
}

TEST(PathTextTest, JoinPathInsertsOneSlashOnlyWhereNeeded) {
    EXPECT_EQ(Joined("", "a"), "a");
    EXPECT_EQ(Joined(nullptr, "a"), "a");
    // A folder that already ends in either separator is kept as it is; only a bare folder, as in
    // "x", gets a forward slash.
    EXPECT_EQ(Joined("x\\", "a"), "x\\a");
    EXPECT_EQ(Joined("x/", "a"), "x/a");
    EXPECT_EQ(Joined("x", "a"), "x/a");
    EXPECT_EQ(Joined("x", "/a"), "x//a");  // the name is taken as it is

    CString out;
    // The extension and the suffix follow the name with no separator: "Cache/F" + "/" + "N" +
    // ".Frame" + "2".
    JoinPathWithExtensions(&out, "Cache/F", "N", ".Frame", "2");
    EXPECT_STREQ(out.GetText(), "Cache/F/N.Frame2");

    CString path("C:\\Temp");
    // Only a folder with no separator at its end gets a backslash; "Temp/" below keeps its slash
    // and gains nothing.
    AppendPathBackslash(&path, "RemoveSw.exe");
    EXPECT_STREQ(path.GetText(), "C:\\Temp\\RemoveSw.exe");
    path = "Temp/";
    AppendPathBackslash(&path, "a");
    EXPECT_STREQ(path.GetText(), "Temp/a");
    path = "Data";
    // AppendPath joins with a forward slash each time, so two calls build "Data/Music/x.ogg".
    AppendPath(&path, "Music");
    AppendPath(&path, "x.ogg");
    EXPECT_STREQ(path.GetText(), "Data/Music/x.ogg");
}

TEST(PathTextTest, FileNamePartAndFolder) {
    // The name part starts after the last slash or backslash, whichever comes later; a path ending
    // in a separator has an empty name.
    EXPECT_STREQ(GetFileNamePart("a/b\\c.txt"), "c.txt");
    EXPECT_STREQ(GetFileNamePart("a\\b/c"), "c");
    EXPECT_STREQ(GetFileNamePart("plain"), "plain");
    EXPECT_STREQ(GetFileNamePart("dir/"), "");
    // A null path yields a fixed message text, not null, so the result can still be printed.
    EXPECT_STREQ(GetFileNamePart(nullptr), "In Path Name Null!");

    CString name;
    CString directory("x");
    // SplitPath gives the name the same message and empties the directory, which starts as "x" to
    // show that it is overwritten.
    SplitPath(static_cast<const char*>(nullptr), &directory, &name);
    EXPECT_STREQ(name.GetText(), GetFileNamePart(nullptr));
    EXPECT_TRUE(directory.IsEmpty());

    char buffer[32] = "a/b\\c.txt";
    // Truncation keeps the final separator and cuts what follows it; with no separator the text
    // becomes empty, and a null pointer is accepted.
    TruncateToFolder(buffer);
    EXPECT_STREQ(buffer, "a/b\\");
    char plain[8] = "abc";
    TruncateToFolder(plain);
    EXPECT_STREQ(plain, "");
    TruncateToFolder(static_cast<char*>(nullptr));
    CString text("Data/Music/x.ogg");
    TruncateToFolder(&text);
    EXPECT_STREQ(text.GetText(), "Data/Music/");
    text = "x.ogg";
    TruncateToFolder(&text);
    EXPECT_TRUE(text.IsEmpty());
}

TEST(PathTextTest, Extensions) {
    EXPECT_STREQ(GetFileExtension("a.b.c"), ".c");
    const char* none = "abc";
    // With no dot the returned pointer is the string's terminator, three characters into "abc", so
    // it is never null.
    EXPECT_EQ(GetFileExtension(none), none + 3);
    // The returned pointer aims into this writable buffer, so storing a terminator there cuts the
    // extension off and "x.tga" becomes "x".
    char writable[8] = "x.tga";
    *GetFileExtension(writable) = 0;
    EXPECT_STREQ(writable, "x");

    struct Case {
        const char* name;
        const char* extension;
        const char* expected;
    };
    // Only the last dot is replaced. With no dot the extension is appended, an empty extension
    // drops the old one together with its dot, and a trailing dot counts as an empty extension.
    for (const Case& c : {Case{"a.b.c", ".d", "a.b.d"}, Case{"abc", ".d", "abc.d"}, Case{"a.b", "", "a"},
                          Case{"x.", ".tga", "x.tga"}}) {
        CString name(c.name);
        ReplaceFileExtension(&name, c.extension);
        EXPECT_STREQ(name.GetText(), c.expected) << c.name;
    }
}

TEST(FileUtilitiesTest, CreateFolderPathMakesEveryMissingParent) {
    // Every missing folder along the path is made, and true comes back only when something new was
    // made. An existing path, a component that is a file, an empty path and null all give false.
    EXPECT_TRUE(CreateFolderPath("p/q/r"));
    EXPECT_TRUE(fs::is_directory("p/q/r"));
    EXPECT_FALSE(CreateFolderPath("p/q/r"));  // exists already
    // Backslashes and a trailing separator work as forward slashes do.
    EXPECT_TRUE(CreateFolderPath("p\\s\\t\\"));
    EXPECT_TRUE(fs::is_directory("p/s/t"));
    testenv::WriteFile("file", "");
    // A plain file in the way cannot become a folder, so nothing under it can be made.
    EXPECT_FALSE(CreateFolderPath("file/sub"));
    EXPECT_FALSE(CreateFolderPath(""));
    EXPECT_FALSE(CreateFolderPath(nullptr));
}

TEST(FileUtilitiesTest, FileExistsFindsFilesFoldersAndPatterns) {
    testenv::WriteFile("Dir/Shot00.tga", "");
    EXPECT_TRUE(FileExists("Dir/Shot00.tga"));
    // The match ignores case in both the folder name and the file name.
    EXPECT_TRUE(FileExists("dir/shot00.TGA"));
    EXPECT_TRUE(FileExists("Dir"));
    // A wildcard pattern succeeds when at least one entry in the folder matches it.
    EXPECT_TRUE(FileExists("Dir/*.tga"));
    EXPECT_TRUE(FileExists("Dir\\*.*"));
    EXPECT_FALSE(FileExists("Dir/*.bmp"));
    EXPECT_FALSE(FileExists("Dir/Shot01.tga"));
    // A trailing separator makes the name fail even though Dir itself exists.
    EXPECT_FALSE(FileExists("Dir/"));
    EXPECT_FALSE(FileExists(""));
}

TEST(FileUtilitiesTest, MakeUniquePathTakesTheFirstFreeNumber) {
    testenv::WriteFile("shot00.tga", "");
    testenv::WriteFile("shot01.tga", "");
    CString out;
    // The pattern is filled with 0, 1, 2 in turn until no file of that name exists. With shot00
    // and shot01 present the first free name is shot02, and a fresh pattern stops at 0.
    EXPECT_TRUE(MakeUniquePath(&out, "shot%02d.tga"));
    EXPECT_STREQ(out.GetText(), "shot02.tga");
    EXPECT_TRUE(MakeUniquePath(&out, "new%d.tga"));
    EXPECT_STREQ(out.GetText(), "new0.tga");
}

// A pattern without a number used to search for ever once its one name existed.
TEST(FileUtilitiesTest, MakeUniquePathGivesUpOnAPatternWithoutNumber) {
    CString out;
    // A pattern without a number names just one path: it is returned while free, and once that
    // file exists the call fails and leaves the output empty.
    EXPECT_TRUE(MakeUniquePath(&out, "fixed.tga"));
    EXPECT_STREQ(out.GetText(), "fixed.tga");
    testenv::WriteFile("fixed.tga", "");
    EXPECT_FALSE(MakeUniquePath(&out, "fixed.tga"));
    EXPECT_TRUE(out.IsEmpty());
}

TEST(FileUtilitiesTest, ReadOnlyAttributeAndWritablePaths) {
    testenv::WriteFile("Data/a.txt", "x");
    EXPECT_FALSE(IsFileReadOnly("Data/a.txt"));
    EXPECT_FALSE(IsFileReadOnly("Data/missing.txt"));
    EXPECT_TRUE(IsPathWritable("Data/a.txt"));
    // The path is matched without regard to case, so "data/A.txt" reaches the file written as
    // "Data/a.txt"; read-only also makes the file unwritable.
    SetFileReadOnly("data/A.txt", true);
    EXPECT_TRUE(IsFileReadOnly("Data/a.txt"));
    EXPECT_FALSE(IsPathWritable("Data/a.txt"));
    SetFileReadOnly("Data/a.txt", false);
    EXPECT_FALSE(IsFileReadOnly("Data/a.txt"));
    SetFileReadOnly("Data/missing.txt", true);  // ignored
    EXPECT_FALSE(fs::exists("Data/missing.txt"));

    // For a path that does not exist yet the answer depends on its folder. An existing folder,
    // matched in any case and with either separator, is writable; a missing folder or an empty
    // path is not.
    EXPECT_TRUE(IsPathWritable("Data/new.txt"));
    EXPECT_TRUE(IsPathWritable("data\\new.txt"));
    EXPECT_TRUE(IsPathWritable("new.txt"));  // the current folder
    EXPECT_FALSE(IsPathWritable("Nowhere/new.txt"));
    EXPECT_FALSE(IsPathWritable(""));
    // The platform hook marks the absolute Data folder as not writable, which IsPathWritable must
    // honour for new files in it; the mark is cleared again before the test ends.
    platform::SetFolderNotWritableForTests((testenv::TestFolder() / "Data").string(), true);
    EXPECT_FALSE(IsPathWritable("Data/new.txt"));
    platform::SetFolderNotWritableForTests((testenv::TestFolder() / "Data").string(), false);
}

TEST(FileTimeTest, LastWriteAndLastAccessRoundTripExactly) {
    testenv::WriteFile("Data/t.bin", "abc");
    // Each stamp must come back exactly to the unit. Setting the last access time, through a path
    // in different case, must leave the last write time alone.
    for (uint64_t stamp : {131234567890123457ull, 116444736000000001ull, 116444735999999999ull, 133000000000000000ull,
                           150000000000009999ull}) {
        SCOPED_TRACE(stamp);
        ASSERT_TRUE(SetFileTimes("Data/t.bin", stamp, kSetLastWriteTime));
        EXPECT_EQ(GetFileTimeOfKind("Data/t.bin", kFileTimeLastWrite), stamp);
        EXPECT_EQ(GetFileTimeOfKind("Data/t.bin", 0), stamp);  // any other kind is the last write
        ASSERT_TRUE(SetFileTimes("data/T.bin", stamp + 3, kSetLastAccessTime));
        EXPECT_EQ(GetFileTimeOfKind("Data/t.bin", kFileTimeLastAccess), stamp + 3);
        EXPECT_EQ(GetFileTimeOfKind("Data/t.bin", kFileTimeLastWrite), stamp);
    }
    // Both flags together set both times in one call.
    ASSERT_TRUE(SetFileTimes("Data/t.bin", 132000000000000007ull, kSetLastAccessTime | kSetLastWriteTime));
    EXPECT_EQ(GetFileTimeOfKind("Data/t.bin", kFileTimeLastAccess), 132000000000000007ull);
    EXPECT_EQ(GetFileTimeOfKind("Data/t.bin", kFileTimeLastWrite), 132000000000000007ull);
    EXPECT_TRUE(SetFileTimes("Data/t.bin", 1, 0));  // nothing asked, nothing changed
    EXPECT_EQ(GetFileTimeOfKind("Data/t.bin", kFileTimeLastWrite), 132000000000000007ull);
}

TEST(FileTimeTest, CreationTimeCannotBeSetAndReadsAsLastWrite) {
    testenv::WriteFile("t.bin", "abc");
    // The last write time is set first, so the failing calls below can be shown not to change it.
    ASSERT_TRUE(SetFileTimes("t.bin", 131000000000000000ull, kSetLastWriteTime));
    // Any request that includes the creation time fails, even when combined with a kind that can
    // be set, and then nothing is written. Reading the creation time gives the last write time
    // instead.
    EXPECT_FALSE(SetFileTimes("t.bin", 132000000000000000ull, kSetCreationTime));
    EXPECT_FALSE(SetFileTimes("t.bin", 132000000000000000ull, kSetCreationTime | kSetLastWriteTime));
    EXPECT_EQ(GetFileTimeOfKind("t.bin", kFileTimeLastWrite), 131000000000000000ull);
    EXPECT_EQ(GetFileTimeOfKind("t.bin", kFileTimeCreation), 131000000000000000ull);
}

TEST(FileTimeTest, MissingFilesFoldersAndReadOnlyFiles) {
    // Zero is returned whenever a time cannot be read: a missing file, a folder or a null name.
    // Setting fails on missing files, folders and read-only files.
    EXPECT_EQ(GetFileTimeOfKind("missing.bin", kFileTimeLastWrite), 0u);
    EXPECT_FALSE(SetFileTimes("missing.bin", 131000000000000000ull, kSetLastWriteTime));
    fs::create_directories("Folder");
    EXPECT_EQ(GetFileTimeOfKind("Folder", kFileTimeLastWrite), 0u);
    EXPECT_FALSE(SetFileTimes("Folder", 131000000000000000ull, kSetLastWriteTime));
    testenv::WriteFile("ro.bin", "abc");
    SetFileReadOnly("ro.bin", true);
    EXPECT_FALSE(SetFileTimes("ro.bin", 131000000000000000ull, kSetLastWriteTime));
    // The failed set must leave the read-only file's time as it was.
    EXPECT_NE(GetFileTimeOfKind("ro.bin", kFileTimeLastWrite), 131000000000000000ull);
    EXPECT_EQ(GetFileTimeOfKind(nullptr, kFileTimeLastWrite), 0u);
}

// A local time as DOS date and time words.
std::pair<uint16_t, uint16_t> DosWords(const platform::LocalTime& local) {
    // The year counts from 1980 in the top seven bits, the month takes four bits and the day five;
    // the time word holds hours in five bits, minutes in six and seconds halved in five. For
    // 2001-02-03 the date is (21 << 9) | (2 << 5) | 3 = 10819.
    return {static_cast<uint16_t>(((local.year - 1980) << 9) | (local.month << 5) | local.day),
            static_cast<uint16_t>((local.hour << 11) | (local.minute << 5) | (local.second / 2))};
}

// A local time as a count of seconds, every day 86400 of them.
int64_t LocalSeconds(const platform::LocalTime& local) {
    using namespace std::chrono;
    // Days since 1970-01-01 are taken from the calendar date, then the time of day is added as
    // seconds. No zone or daylight offset is applied, so only differences between two such values
    // mean anything.
    const sys_days day{year{local.year} / local.month / local.day};
    return day.time_since_epoch().count() * 86400 + local.hour * 3600 + local.minute * 60 + local.second;
}

TEST(FileTimeTest, SystemTimeAndDosWordsAgree) {
    // A margin of this many file-time units is allowed between the file's write stamp and the
    // clock readings taken around the write.
    constexpr uint64_t kSecond = 10000000;
    const uint64_t before = GetSystemFileTime();
    testenv::WriteFile("now.bin", "");
    const uint64_t written = GetFileTimeOfKind("now.bin", kFileTimeLastWrite);
    EXPECT_LE(written, GetSystemFileTime() + kSecond);
    EXPECT_GE(written + kSecond, before);

    // The words hold the local time of now, and read back they show that local time again. They need
    // not name now itself: in the hour repeated when the clocks go back they name two instants, and
    // the conversion takes whichever the C library picks.
    uint16_t date = 0;
    uint16_t time = 0;
    // The words are taken before now is read and store the seconds halved, so the shown time can
    // only trail now; the check below bounds that gap under four seconds.
    GetDosDateTimeNow(&date, &time);
    platform::LocalTime now;
    ASSERT_TRUE(platform::FileTimeToLocalTime(GetSystemFileTime(), &now));
    platform::LocalTime shown;
    ASSERT_TRUE(platform::FileTimeToLocalTime(DosDateTimeToFileTime(date, time), &shown));
    // Read back and packed again, the words must come out unchanged.
    EXPECT_EQ(DosWords(shown), (std::pair{date, time}));
    const int64_t behind = LocalSeconds(now) - LocalSeconds(shown);
    EXPECT_GE(behind, 0);
    EXPECT_LT(behind, 4);  // DOS times count in steps of two seconds

    // 2001-02-03 04:05:06 local time.
    const uint16_t someDate = static_cast<uint16_t>(((2001 - 1980) << 9) | (2 << 5) | 3);
    // Seconds are stored halved: 3 in the low bits reads back as second 6.
    const uint16_t someTime = static_cast<uint16_t>((4 << 11) | (5 << 5) | 3);
    platform::LocalTime local;
    ASSERT_TRUE(platform::FileTimeToLocalTime(DosDateTimeToFileTime(someDate, someTime), &local));
    EXPECT_EQ(local.year, 2001);
    EXPECT_EQ(local.month, 2);
    EXPECT_EQ(local.day, 3);
    EXPECT_EQ(local.hour, 4);
    EXPECT_EQ(local.minute, 5);
    EXPECT_EQ(local.second, 6);

    // A field out of range makes the conversion return zero instead of a time.
    EXPECT_EQ(DosDateTimeToFileTime(static_cast<uint16_t>((21 << 9) | (13 << 5) | 1), 0), 0u);  // month 13
    EXPECT_EQ(DosDateTimeToFileTime(static_cast<uint16_t>((21 << 9) | (1 << 5)), 0), 0u);       // day 0
    EXPECT_EQ(DosDateTimeToFileTime(someDate, static_cast<uint16_t>(24 << 11)), 0u);            // hour 24
}

TEST(FileUtilitiesTest, TempFileNamesAreNewEmptyFiles) {
    // The private folder the names lie in is made in the test's own folder, which goes with the test.
    const testenv::ScopedVariable tmpdir("TMPDIR", testenv::TestFolder().c_str());
    CString first;
    CString second;
    // Each call returns nonzero on success and creates a distinct empty file whose name begins
    // with "Car", taken from the prefix, and ends in ".tmp".
    EXPECT_NE(MakeTempFileName(&first, "Caromble"), 0u);
    EXPECT_NE(MakeTempFileName(&second, "Caromble"), 0u);
    EXPECT_NE(first.Compare(second), 0);
    const std::string name = GetFileNamePart(first);
    EXPECT_EQ(name.rfind("Car", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    ASSERT_TRUE(fs::exists(first.GetText()));
    EXPECT_EQ(fs::file_size(first.GetText()), 0u);
    fs::remove(first.GetText());
    fs::remove(second.GetText());
}

}  // namespace
