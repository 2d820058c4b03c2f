/*
 * Tests the profile calls: ReadProfileString and ReadProfileInt look up a key in a named section
 * and return the caller's default when the file, section or key is missing or unreadable, and
 * WriteProfileString replaces or adds one line and keeps the rest of the file byte for byte. Test
 * files come from testenv::WriteFile in the test folder, and bare file names resolve to the folder
 * in CAROMBLE_CONFIG_DIR. The cases cover parsing, line endings, refused names, permissions,
 * links, FIFOs and concurrent writers.
 */
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestEnvironment.h"

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Each line tries one parsing rule. "Show Frame Rate" appears under both [Options] and the later
// [OPTIONS], and "Orphan" sits before any section, so it belongs to none.
const char kSample[] =
    "; settings written by hand\n"
    "Orphan=before any section\n"
    "[Options]\n"
    "Show Frame Rate=1\n"
    "  Padded Key \t=   padded value \t \n"
    "Quoted=\"  spaced  \"\n"
    "Single='x'\n"
    "Mismatched=\"abc'\n"
    "Lonely=\"\n"
    "Empty=\n"
    "NoEquals\n"
    ";Commented=5\n"
    "Signed=-42\n"
    "Plus=+7\n"
    "Junk=12abc\n"
    "Letters=abc\n"
    "Sign Only=-\n"
    "Quoted Number=\" 15\"\n"
    "Wraps=4294967297\n"
    "Equals=a=b\n"
    "CrLf=yes\r\n"
    "[ Other Section ]  ; trailing comment\n"
    "Key=other\n"
    "[OPTIONS]\n"
    "Later=from second\n"
    "Show Frame Rate=2\n";

// `expected` is "<default>" where the lookup must fail and return the default passed in the loop
// below.
struct StringCase {
    const char* section;
    const char* key;
    const char* expected;
};

TEST(ProfileTest, ReadsStringsLikeTheProfileCalls) {
    std::string file = testenv::WriteFile("Sample.ini", kSample).string();
    // Two headers of one name are searched in file order as one section, so the first "Show Frame
    // Rate" (1) wins and "Later" is still found. Quotes go only when both ends match, so
    // Mismatched and Lonely keep theirs. The value runs from the first '=' to the end of the line,
    // with a trailing CR dropped.
    const StringCase cases[] = {
        {"Options", "Show Frame Rate", "1"},       // first of two sections of one name
        {"options", "SHOW FRAME RATE", "1"},       // case of section and key
        {" Options\t", " Show Frame Rate ", "1"},  // blanks around the asked names
        {"Options", "Padded Key", "padded value"},
        {"Options", "Quoted", "  spaced  "},  // one pair of quotes goes, the blanks inside stay
        {"Options", "Single", "x"},
        {"Options", "Mismatched", "\"abc'"},
        {"Options", "Lonely", "\""},
        {"Options", "Empty", ""},
        {"Options", "NoEquals", "<default>"},
        {"Options", "Commented", "<default>"},
        {"Options", ";Commented", "<default>"},
        {"Options", "Equals", "a=b"},
        {"Options", "CrLf", "yes"},
        {"Options", "Later", "from second"},  // the second [OPTIONS] adds keys
        {"Options", "Key", "<default>"},
        {"Other Section", "key", "other"},
        {"Missing", "Key", "<default>"},
        {"Options", "Orphan", "<default>"},
        {"", "Show Frame Rate", "<default>"},
        {"Options", "", "<default>"},
    };
    for (const StringCase& c : cases) {
        EXPECT_EQ(platform::ReadProfileString(file, c.section, c.key, "<default>"), c.expected)
            << "[" << c.section << "] " << c.key;
    }
    // A missing file reads as the default, whether named bare or by a relative path into a missing
    // folder.
    EXPECT_EQ(platform::ReadProfileString("Missing.ini", "Options", "Key", "fallback"), "fallback");
    EXPECT_EQ(platform::ReadProfileString("./Missing/Missing.ini", "Options", "Key", "fallback"), "fallback");
}

struct IntCase {
    const char* key;
    int expected;
};

TEST(ProfileTest, ReadsIntegersLikeTheProfileIntCall) {
    std::string file = testenv::WriteFile("Sample.ini", kSample).string();
    // Digits are read after an optional sign and stop at the first non-digit, so "12abc" gives 12.
    // No digit gives 0. The quotes and the leading blank of " 15" go first. 4294967297 wraps to
    // 4294967297 − 2^32 = 1. An empty value or a missing key gives the default 99.
    const IntCase cases[] = {
        {"Show Frame Rate", 1}, {"Signed", -42}, {"Plus", 7},   {"Junk", 12},     {"Letters", 0},  {"Sign Only", 0},
        {"Quoted Number", 15},  {"Wraps", 1},    {"Empty", 99}, {"NoEquals", 99}, {"Missing", 99}, {"Padded Key", 0},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(platform::ReadProfileInt(file, "Options", c.key, 99), c.expected) << c.key;
    }
    EXPECT_EQ(platform::ReadProfileInt("Missing.ini", "Options", "Signed", -5), -5);
}

struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

TEST(ProfileTest, WritesChangeOnlyTheOneLine) {
    // A replaced line keeps the key's spelling, the text up to the value and its own line end, and
    // loses trailing blanks. Added lines always end in CR LF. A new key goes after the section's
    // last entry, ahead of blank and comment lines. A new section gets a blank line before it
    // unless the file is empty or already ends in a blank line. A value is cut at its first line
    // break.
    const WriteCase cases[] = {
        {"replace keeps spelling, blanks after = and the line end", "; c\n[options]\nKEY = old  \n\n[Other]\nx=1\n",
         "Options", "key", "new", "; c\n[options]\nKEY = new\n\n[Other]\nx=1\n"},
        {"replace in a CR LF file", "[A]\r\nk=1\r\nj=2\r\n", "A", "K", "3", "[A]\r\nk=3\r\nj=2\r\n"},
        {"add after the section's last entry, before blanks and comments", "[A]\nx=1\n\n; about B\n[B]\ny=2\n", "A",
         "z", "3", "[A]\nx=1\nz=3\r\n\n; about B\n[B]\ny=2\n"},
        {"add to an empty section", "[A]\n[B]\n", "a", "k", "v", "[A]\nk=v\r\n[B]\n"},
        {"add after an unterminated last line", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\r\ny=2\r\n"},
        {"add to the first of two sections", "[A]\nx=1\n[B]\n[a]\nw=0\n", "A", "y", "2",
         "[A]\nx=1\ny=2\r\n[B]\n[a]\nw=0\n"},
        {"replace in the second section of a name", "[A]\nx=1\n[B]\n[a]\nw=0\n", "A", "w", "5",
         "[A]\nx=1\n[B]\n[a]\nw=5\n"},
        {"new section at the end, after a blank line", "[A]\nx=1\n", "B", "k", "v", "[A]\nx=1\n\r\n[B]\r\nk=v\r\n"},
        {"new section after an unterminated line", "; note", "B", "k", "v", "; note\r\n\r\n[B]\r\nk=v\r\n"},
        {"new section after a blank last line", "[A]\nx=1\n\n", "B", "k", "v", "[A]\nx=1\n\n[B]\r\nk=v\r\n"},
        {"names are written trimmed", "", " B ", " k\t", "v", "[B]\r\nk=v\r\n"},
        {"the value ends at a line break", "[A]\nx=1\n", "A", "x", "2\r\n[Evil]\r\ny=3", "[A]\nx=2\n"},
        {"an empty value", "[A]\nx=1\n", "A", "x", "", "[A]\nx=\n"},
        {"a key without = is not replaced", "[A]\nx\n", "A", "x", "1", "[A]\nx\nx=1\r\n"},
        {"comments are not keys", "[A]\n;x=1\n", "A", "x", "2", "[A]\nx=2\r\n;x=1\n"},
        {"bytes above 127 stay", "[A]\nn=\xE9t\xE9\n", "A", "n", "\xC0", "[A]\nn=\xC0\n"},
    };
    for (const WriteCase& c : cases) {
        // Each case starts from a fresh Write.ini holding `before`.
        std::string file = testenv::WriteFile("Write.ini", c.before).string();
        EXPECT_TRUE(platform::WriteProfileString(file, c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(testenv::ReadFile(file), c.after) << c.name;
    }
}

TEST(ProfileTest, FirstWriteCreatesTheFileAndReadsBack) {
    ASSERT_TRUE(platform::WriteProfileString("New.ini", "Options", "Show Frame Rate", "1"));
    fs::path created = fs::path(getenv("CAROMBLE_CONFIG_DIR")) / "New.ini";
    EXPECT_EQ(testenv::ReadFile(created), "[Options]\r\nShow Frame Rate=1\r\n");
    ASSERT_TRUE(platform::WriteProfileString("New.ini", "Options", "Quoted", "\"a b\""));
    ASSERT_TRUE(platform::WriteProfileString("New.ini", "Options", "Show Frame Rate", "0"));
    EXPECT_EQ(platform::ReadProfileString("New.ini", "OPTIONS", "quoted", ""), "a b");
    EXPECT_EQ(platform::ReadProfileInt("New.ini", "Options", "Show Frame Rate", 7), 0);
    // Replacing "Show Frame Rate" keeps its place, and the new key follows it.
    EXPECT_EQ(testenv::ReadFile(created), "[Options]\r\nShow Frame Rate=0\r\nQuoted=\"a b\"\r\n");
    EXPECT_FALSE(fs::exists(testenv::TestFolder() / "New.ini"));
}

TEST(ProfileTest, RefusesWritesThatCouldNotReadBack) {
    std::string file = testenv::WriteFile("Keep.ini", "[A]\nx=1\n").string();
    // Each pair is a section and key that either could not be found again on reading (empty,
    // blank, holding '=', ']' or a line break) or would break the file's layout; every write is
    // refused and the file stays unchanged.
    const char* const bad[][2] = {
        {"", "k"}, {"A", ""}, {" ", "k"}, {"A", "a=b"}, {"A]", "k"}, {"A\nB", "k"}, {"A", "k\rj"},
    };
    for (const auto& names : bad) {
        EXPECT_FALSE(platform::WriteProfileString(file, names[0], names[1], "v")) << names[0] << "/" << names[1];
    }
    EXPECT_FALSE(platform::WriteProfileString("", "A", "k", "v"));
    EXPECT_FALSE(platform::WriteProfileString("./No Such Folder/x.ini", "A", "k", "v"));
    EXPECT_EQ(testenv::ReadFile(file), "[A]\nx=1\n");
}

TEST(ProfileTest, ReadOnlyFileRefusesWritesButReads) {
    fs::path file = testenv::WriteFile("Locked.ini", "[A]\nx=1\n");
    // Clearing every write bit makes the save fail, while reading still works.
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_FALSE(platform::WriteProfileString(file.string(), "A", "x", "2"));
    EXPECT_EQ(platform::ReadProfileInt(file.string(), "A", "x", 0), 1);
    EXPECT_EQ(testenv::ReadFile(file), "[A]\nx=1\n");
}

TEST(ProfileTest, WritesKeepTheFilesPermissionsAndLeaveNoTemporaryFiles) {
    fs::path file = testenv::WriteFile("Mode.ini", "[A]\nx=1\n");
    // The mode is set to 0600 so the check after the write can tell whether the rewritten file
    // kept it.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    ASSERT_TRUE(platform::WriteProfileString(file.string(), "A", "x", "2"));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    int files = 0;
    // Mode.ini must be the only regular file left in the test folder after the save.
    for (const auto& entry : fs::directory_iterator(testenv::TestFolder())) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 1);
}

TEST(ProfileTest, ResolvesWindowsStyleNamesAndCase) {
    testenv::WriteFile("Sub/Caromble.CFG", "[Options]\nx=5\n");
    // Backslashes, doubled backslashes and a differing case of each path part still find
    // Sub/Caromble.CFG, and the write at 193 changes that same file.
    EXPECT_EQ(platform::ReadProfileInt(".\\sub\\caromble.cfg", "Options", "x", 0), 5);
    EXPECT_EQ(platform::ReadProfileInt(".\\\\SUB\\\\CAROMBLE.CFG", "Options", "x", 0), 5);
    ASSERT_TRUE(platform::WriteProfileString(".\\SUB\\caromble.cfg", "Options", "x", "6"));
    EXPECT_EQ(testenv::ReadFile("Sub/Caromble.CFG"), "[Options]\nx=6\n");
    EXPECT_EQ(platform::ResolveProfilePath("Bare.INI"), std::string(getenv("CAROMBLE_CONFIG_DIR")) + "/Bare.INI");
    // A name that starts with a folder does not go to the config directory; only its backslash
    // becomes '/'.
    EXPECT_EQ(platform::ResolveProfilePath(".\\New.cfg"), "./New.cfg");
}

TEST(ProfileTest, DamagedFilesReadAsDefaults) {
    // The length 19 keeps the leading NUL byte, which a plain C string would end at.
    std::string bytes("\0\xFF[\n=\n[]\n]=[\n[A\n=v\n", 19);
    std::string file = testenv::WriteFile("Damaged.ini", bytes).string();
    EXPECT_EQ(platform::ReadProfileString(file, "A", "x", "d"), "d");
    // A folder named like a settings file reads as the default and refuses writes.
    fs::create_directories(testenv::TestFolder() / "Folder.ini");
    EXPECT_EQ(platform::ReadProfileString("./Folder.ini", "A", "x", "d"), "d");
    EXPECT_FALSE(platform::WriteProfileString("./Folder.ini", "A", "x", "1"));
}

TEST(ProfileTest, ASettingsFileThatIsAFifoNeverBlocks) {
    // Nothing ever writes to the FIFO: opening it for reading the ordinary way would wait forever.
    const std::string file = (testenv::TestFolder() / "Fifo.ini").string();
    // The FIFO has no writer, so a read that waited for one would hang this test.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(platform::ReadProfileString(file, "A", "x", "d"), "d");
    EXPECT_EQ(platform::ReadProfileInt(file, "A", "x", 7), 7);
    EXPECT_FALSE(platform::WriteProfileString(file, "A", "x", "1"));
    EXPECT_TRUE(fs::is_fifo(file));
}

// Whoever may create files in the settings file's folder can put a link at its name: the save
// replaces the link with a file of its own and never writes the link's target. A FIFO there is
// never opened for writing: the save fails and the FIFO stays.
TEST(ProfileTest, ALinkOrAFifoAtTheNameNeverHasItsTargetWritten) {
    // The rest of this test runs three cases from the fresh folder "program". Only "a link to
    // another file" is saved through the link's contents, so `nameBytes` shows the target's bytes
    // with x changed, while the target itself stays as `targetBytes`.
    const fs::path folder = testenv::TestFolder();
    const std::string targetBytes = "root:x:0:0\n[Options]\nx=1\n";
    struct Case {
        const char* what;
        std::function<void(const fs::path& name, const fs::path& target)> place;
        bool saved;             // whether the save lands at the name
        const char* nameBytes;  // what the name then holds
    };
    const Case cases[] = {
        {"a link to another file",
         [](const fs::path& name, const fs::path& target) { fs::create_symlink(target, name); }, true,
         "root:x:0:0\n[Options]\nx=2\n"},
        {"a dangling link",
         [](const fs::path& name, const fs::path& target) { fs::create_symlink(target.string() + ".gone", name); },
         true, "[Options]\r\nx=2\r\n"},
        {"a FIFO", [](const fs::path& name, const fs::path&) { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); }, false,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing and recreating "program" keeps one case's link, FIFO or file from reaching the
        // next.
        fs::remove_all(folder / "program");
        fs::create_directories(folder / "program");
        const fs::path target = testenv::WriteFile("program/passwd", targetBytes);
        const fs::path name = folder / "program" / "Caromble.CFG";
        c.place(name, target);
        // A dangling link reads as an empty file, so the save writes the new section from scratch.
        EXPECT_EQ(platform::WriteProfileString(name.string(), "Options", "x", "2"), c.saved);
        // The target must be unchanged in every case, including the two that save.
        EXPECT_EQ(testenv::ReadFile(target), targetBytes);
        if (c.saved) {
            EXPECT_FALSE(fs::is_symlink(name));
            EXPECT_TRUE(fs::is_regular_file(name));
            EXPECT_EQ(testenv::ReadFile(name), c.nameBytes);
            EXPECT_EQ(platform::ReadProfileInt(name.string(), "Options", "x", 0), 2);
        } else {
            EXPECT_TRUE(fs::is_fifo(name));
        }
        int entries = 0;
        for (const auto& entry : fs::directory_iterator(folder / "program")) {
            (void)entry;
            ++entries;
        }
        // The count holds only `target` and `name`, so no other entry remains after the save.
        EXPECT_EQ(entries, 2);  // the target and the name: no temporary left
    }
}

// Four threads each add 25 keys to one file. A write that read the file while another thread was
// replacing it would drop that thread's key, so each of the 100 keys is read back at the end.
TEST(ProfileTest, ConcurrentWritesAllLand) {
    constexpr int kThreads = 4;
    constexpr int kKeys = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "Key " + std::to_string(t) + "-" + std::to_string(k);
                // "./Busy.ini" has a folder part, so it resolves to the working folder and not to
                // CAROMBLE_CONFIG_DIR.
                EXPECT_TRUE(platform::WriteProfileString("./Busy.ini", "Options", key, std::to_string(k)));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kKeys; ++k) {
            std::string key = "Key " + std::to_string(t) + "-" + std::to_string(k);
            // The section is asked for in lower case, which still finds [Options]; -1 would show a
            // key that never landed.
            EXPECT_EQ(platform::ReadProfileInt("./Busy.ini", "options", key, -1), k) << key;
        }
    }
}

}  // namespace
