/*
 * Exercises the settings-file helpers and the registry helpers the engine keeps its options in.
 * The settings file is chosen by whether the program folder is writable. A bare file name is
 * written under the folder named by the config environment variable rather than next to the
 * program. Reads return their default when the file, section or key is missing or an argument is
 * null. Writes add a missing key after the existing ones with CRLF and leave other lines and their
 * endings untouched. Registry reads consult both the machine and user hives with per-type rules,
 * and registry writes try the machine hive before the user's.
 */
#include "engine/core/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/Registry.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using platform::RegistryHive;

// Registry key under which these tests store and read their values.
const char kKey[] = "SOFTWARE\\QuillonArcade\\2";

// Folder named by the config environment variable, where settings files given without a folder
// prefix are written.
fs::path ConfigFolder() { return std::getenv("CAROMBLE_CONFIG_DIR"); }

TEST(SettingsTest, StartsWithConfigIniAndOptions) {
    // The process starts pointed at this file and section until SetSettingsFileName changes them.
    EXPECT_STREQ(SettingsLocation.fileName, ".\\Config.INI");
    EXPECT_STREQ(SettingsLocation.section, "Options");
}

TEST(SettingsTest, ChoosesTheFileByWhetherTheProgramFolderIsWritable) {
    CString writable = ChooseSettingsFile("Caromble", true);
    // A writable program folder gives a name prefixed with the current folder; a read-only one
    // gives a bare name, which lands in the config folder.
    EXPECT_STREQ(writable.GetText(), ".\\\\Caromble.CFG");
    CString readOnly = ChooseSettingsFile("Caromble", false);
    EXPECT_STREQ(readOnly.GetText(), "CarombleCD.INI");

    WriteIniInt(writable.GetText(), "Options", "Show Frame Rate", 1);
    // Writing to a missing file creates it with the section header and the key, each line ended by
    // CRLF.
    EXPECT_EQ(testenv::ReadFile("Caromble.CFG"), "[Options]\r\nShow Frame Rate=1\r\n");
    WriteIniInt(readOnly.GetText(), "Options", "Show Frame Rate", 0);
    EXPECT_EQ(testenv::ReadFile(ConfigFolder() / "CarombleCD.INI"), "[Options]\r\nShow Frame Rate=0\r\n");
    // The bare name must not also produce a file next to the program.
    EXPECT_FALSE(fs::exists(testenv::TestFolder() / "CarombleCD.INI"));
}

TEST(SettingsTest, SetSettingsFileNameKeeps255Characters) {
    const SettingsLocationRecord before = SettingsLocation;
    SetSettingsFileName(".\\\\Caromble.CFG");
    EXPECT_STREQ(SettingsLocation.fileName, ".\\\\Caromble.CFG");
    std::string longName(300, 'n');
    SetSettingsFileName(longName.c_str());
    // Names longer than 255 characters are cut to their first 255, so the 300-character name keeps
    // 255.
    EXPECT_EQ(std::string(SettingsLocation.fileName), longName.substr(0, 255));
    SettingsLocation = before;  // the process's: the later tests read the file of a start
}

TEST(SettingsTest, SectionsSkipLeadingBlanks) {
    testenv::WriteFile("Game.CFG", "[Options]\r\nScreen Bit Depth=8\r\n");
    // Spaces, tabs and line breaks before the section name are skipped, and the match ignores
    // case.
    for (const char* section : {"Options", " Options", "\t\r\n Options", "OPTIONS"}) {
        EXPECT_EQ(ReadIniInt(".\\Game.CFG", section, "Screen Bit Depth", 16), 8) << section;
    }
    // A missing key or a missing file both return the given default.
    EXPECT_EQ(ReadIniInt(".\\Game.CFG", "Options", "Missing", 16), 16);
    EXPECT_EQ(ReadIniInt(".\\Missing.CFG", "Options", "Screen Bit Depth", 16), 16);
    // A section written with leading blanks still finds the existing section, and the new key goes
    // after the keys already there.
    WriteIniInt(".\\Game.CFG", "\t Options", "Use Legacy Color Mode2", 0);
    EXPECT_EQ(testenv::ReadFile("Game.CFG"), "[Options]\r\nScreen Bit Depth=8\r\nUse Legacy Color Mode2=0\r\n");
}

TEST(SettingsTest, IntegersAndFloatsUseTheirFormats) {
    const char* file = ".\\Game.CFG";
    WriteIniInt(file, "Options", "Negative", -12);
    WriteIniFloat(file, "Options", "Half", 0.5f);
    WriteIniFloat(file, "Options", "Tiny", 1e-7f);
    WriteIniFloat(file, "Options", "Third", 1.0f / 3.0f);
    EXPECT_EQ(testenv::ReadFile("Game.CFG"),
              "[Options]\r\nNegative=-12\r\nHalf=0.5\r\nTiny=1e-07\r\nThird=0.333333\r\n");
    EXPECT_EQ(ReadIniInt(file, "Options", "Negative", 0), -12);
    EXPECT_DOUBLE_EQ(ReadIniFloat(file, "Options", "Half", 2.0f), 0.5);
    EXPECT_DOUBLE_EQ(ReadIniFloat(file, "Options", "Tiny", 2.0f), 1e-7);
    EXPECT_DOUBLE_EQ(ReadIniFloat(file, "Options", "Missing", 1.0f), 1.0);
    // A missing key gives the default as "%g" prints it.
    EXPECT_DOUBLE_EQ(ReadIniFloat(file, "Options", "Missing", 0.123456789f), 0.123457);
}

TEST(SettingsTest, FloatTextIsReadByAtofFromNineteenCharacters) {
    testenv::WriteFile("Game.CFG",
                       "[Options]\nWord=abc\nLeading=2.5xyz\nLong=12345678901234567890123\nQuoted=\"0.25\"\n");
    // atof rules apply: text without digits gives 0, and letters after a number are ignored.
    EXPECT_DOUBLE_EQ(ReadIniFloat(".\\Game.CFG", "Options", "Word", 1.0f), 0.0);
    EXPECT_DOUBLE_EQ(ReadIniFloat(".\\Game.CFG", "Options", "Leading", 1.0f), 2.5);
    // Only the first 19 characters are parsed, so the 23-digit value reads as 1234567890123456789.
    EXPECT_DOUBLE_EQ(ReadIniFloat(".\\Game.CFG", "Options", "Long", 1.0f), 1234567890123456789.0);
    // The quotes around the value are removed before parsing; otherwise atof would give 0.
    EXPECT_DOUBLE_EQ(ReadIniFloat(".\\Game.CFG", "Options", "Quoted", 1.0f), 0.25);
}

TEST(SettingsTest, StringsTakeTheirDefaultFromTheBuffer) {
    testenv::WriteFile("Game.CFG", "[Controls]\nFire=1,2,3,4\nLong=" + std::string(300, 'x') + "\n");
    // Whatever the buffer already holds serves as the default when the key is missing.
    char buffer[16] = "default";
    ReadIniString(".\\Game.CFG", "Controls", "Missing", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "default");
    ReadIniString(".\\Game.CFG", "Controls", "Fire", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "1,2,3,4");
    ReadIniString(".\\Game.CFG", "Controls", "Long", buffer, sizeof buffer);
    // A value longer than the buffer is cut to size - 1 characters plus the NUL, so 15 of the 300
    // survive here.
    EXPECT_EQ(std::string(buffer), std::string(15, 'x'));
    char tiny[1] = {'z'};
    // A one-byte buffer has room only for the terminator.
    ReadIniString(".\\Game.CFG", "Controls", "Fire", tiny, 1);
    EXPECT_EQ(tiny[0], '\0');
    // An unterminated default is read only as far as the buffer goes.
    char full[4] = {'a', 'b', 'c', 'd'};
    ReadIniString(".\\Game.CFG", "Controls", "Missing", full, sizeof full);
    EXPECT_STREQ(full, "abc");

    CString text("kept");
    // A missing key keeps the CString's current text as the default.
    ReadIniCString(".\\Game.CFG", "Controls", "Missing", &text);
    EXPECT_STREQ(text.GetText(), "kept");
    ReadIniCString(".\\Game.CFG", "Controls", "Fire", &text);
    EXPECT_STREQ(text.GetText(), "1,2,3,4");
    ReadIniCString(".\\Game.CFG", "Controls", "Long", &text);
    // CString reads stop at 255 characters of the 300 stored.
    EXPECT_EQ(std::string(text.GetText()), std::string(255, 'x'));

    WriteIniString(".\\Game.CFG", "Controls", "Fire", "5,6,7,8");
    WriteIniString(".\\Game.CFG", "Controls", "Jump", "9,0,0,0");
    // The updated key keeps its LF ending; only the newly appended key is written with CRLF.
    EXPECT_EQ(testenv::ReadFile("Game.CFG"),
              "[Controls]\nFire=5,6,7,8\nLong=" + std::string(300, 'x') + "\nJump=9,0,0,0\r\n");
}

TEST(SettingsTest, WritesClearTheReadOnlyAttribute) {
    // The comment line and the LF endings show that a write changes nothing but the value.
    fs::path file = testenv::WriteFile("Game.CFG", "; mine\n[Options]\nShow Frame Rate=0\n");
    // Replacing the mode drops every write bit, so the write has to add the owner's back.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
    WriteIniInt(".\\Game.CFG", "Options", "Show Frame Rate", 1);
    EXPECT_EQ(testenv::ReadFile(file), "; mine\n[Options]\nShow Frame Rate=1\n");
    // Only the write bit is added; the other bits stay.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A link at the settings file's name is replaced by the save, read-only target or not: the target keeps
// its bytes and its mode, and a dangling link's target is never made.
TEST(SettingsTest, ALinkAtTheNameIsReplacedAndItsTargetKeepsItsBytesAndMode) {
    const std::string targetBytes = "[Options]\r\nShow Frame Rate=0\r\n";
    const fs::perms writable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const struct {
        const char* what;
        bool targetExists;
        fs::perms mode;
    } cases[] = {
        {"a link to a settings file", true, writable},
        {"a link to a read-only settings file", true, readOnly},
        {"a dangling link", false, writable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty elsewhere folder and no file at the settings name.
        fs::remove_all(testenv::TestFolder() / "elsewhere");
        fs::remove(testenv::TestFolder() / "Caromble.CFG");
        fs::create_directories(testenv::TestFolder() / "elsewhere");
        const fs::path target = testenv::TestFolder() / "elsewhere" / "Caromble.CFG";
        if (c.targetExists) {
            testenv::WriteFile(target, targetBytes);
            fs::permissions(target, c.mode, fs::perm_options::replace);
        }
        // The settings name becomes a link to target, whether or not target exists.
        fs::create_symlink(target, testenv::TestFolder() / "Caromble.CFG");

        // The write lands on the name itself: afterwards the name is a regular file holding the
        // new value, no longer a link.
        WriteIniInt(".\\Caromble.CFG", "Options", "Show Frame Rate", 1);
        EXPECT_EQ(ReadIniInt(".\\Caromble.CFG", "Options", "Show Frame Rate", 7), 1);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(testenv::TestFolder() / "Caromble.CFG")));
        if (c.targetExists) {
            EXPECT_EQ(testenv::ReadFile(target), targetBytes);
            EXPECT_EQ(fs::status(target).permissions(), c.mode);
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        }
    }
}

TEST(SettingsTest, NullArgumentsAreHarmless) {
    char buffer[8] = "d";
    // A null file or section returns the default without touching any file.
    EXPECT_EQ(ReadIniInt(nullptr, "Options", "k", 3), 3);
    EXPECT_EQ(ReadIniInt(".\\Game.CFG", nullptr, "k", 3), 3);
    ReadIniString(".\\Game.CFG", "Options", nullptr, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "d");
    ReadIniString(".\\Game.CFG", "Options", "k", nullptr, 8);
    WriteIniString(".\\Game.CFG", "Options", "k", nullptr);
    WriteIniInt(".\\Game.CFG", nullptr, "k", 1);
    // None of the null-argument writes may create the file.
    EXPECT_FALSE(fs::exists(testenv::TestFolder() / "Game.CFG"));
    // A null key reads as 0, and a null found pointer is accepted.
    EXPECT_EQ(RegReadDword(nullptr, "ChannelID", nullptr), 0);
    EXPECT_FALSE(RegWriteString(kKey, nullptr, "x"));
}

TEST(SettingsTest, RegReadDwordLetsTheMachineWin) {
    bool found = true;
    // Before any value exists, the read gives 0 and sets found to false.
    EXPECT_EQ(RegReadDword(kKey, "ChannelID", &found), 0);
    EXPECT_FALSE(found);

    ASSERT_TRUE(platform::RegistrySetDword(RegistryHive::CurrentUser, kKey, "ChannelID", 4));
    EXPECT_EQ(RegReadDword(kKey, "ChannelID", &found), 4);
    EXPECT_TRUE(found);

    ASSERT_TRUE(platform::RegistrySetDword(RegistryHive::LocalMachine, kKey, "ChannelID", 0xFFFFFFFFu));
    // Once the machine hive holds the value it wins over the user's 4, and the name matches
    // regardless of case; 0xFFFFFFFF reads back as -1.
    EXPECT_EQ(RegReadDword(kKey, "channelid", &found), -1);
    EXPECT_TRUE(found);
    EXPECT_EQ(RegReadDword(kKey, "ChannelID", nullptr), -1);

    // The type is not checked, but a value longer than 4 bytes does not fit the buffer.
    ASSERT_TRUE(platform::RegistrySetString(RegistryHive::LocalMachine, kKey, "Short", "ab"));
    ASSERT_TRUE(platform::RegistrySetString(RegistryHive::LocalMachine, kKey, "Long", "abcd"));
    // "ab" plus its NUL is 3 bytes, which fits the 4-byte buffer, so the string reads back as a
    // number.
    EXPECT_EQ(RegReadDword(kKey, "Short", &found), 0x6261);
    EXPECT_TRUE(found);
    // "abcd" plus its NUL needs 5 bytes, so the read fails and reports not found.
    EXPECT_EQ(RegReadDword(kKey, "Long", &found), 0);
    EXPECT_FALSE(found);
}

TEST(SettingsTest, RegReadStringPrefersTheUserAndSkipsOtherTypesAndEmptyValues) {
    bool found = true;
    // With nothing stored, the read gives empty text and found false.
    EXPECT_STREQ(RegReadString(kKey, "ChannelName", &found).GetText(), "");
    EXPECT_FALSE(found);

    ASSERT_TRUE(platform::RegistrySetString(RegistryHive::LocalMachine, kKey, "ChannelName", "Machine"));
    EXPECT_STREQ(RegReadString(kKey, "ChannelName", &found).GetText(), "Machine");
    EXPECT_TRUE(found);
    ASSERT_TRUE(platform::RegistrySetString(RegistryHive::CurrentUser, kKey, "ChannelName", "User"));
    // With both hives holding a string, the user's value wins; the name matches regardless of
    // case.
    EXPECT_STREQ(RegReadString(kKey, "CHANNELNAME", &found).GetText(), "User");
    EXPECT_TRUE(found);
    EXPECT_STREQ(RegReadString(kKey, "ChannelName", nullptr).GetText(), "User");

    // A DWORD or a value without data under the user does not hide the machine's string.
    ASSERT_TRUE(platform::RegistrySetDword(RegistryHive::CurrentUser, kKey, "ChannelName", 5));
    EXPECT_STREQ(RegReadString(kKey, "ChannelName", &found).GetText(), "Machine");
    EXPECT_TRUE(found);
    ASSERT_TRUE(
        platform::RegistrySetValue(RegistryHive::CurrentUser, kKey, "ChannelName", platform::RegistryString, ""));
    EXPECT_STREQ(RegReadString(kKey, "ChannelName", &found).GetText(), "Machine");
    ASSERT_TRUE(platform::RegistrySetValue(RegistryHive::LocalMachine, kKey, "ChannelName", platform::RegistryDword,
                                           std::string(4, '\0')));
    EXPECT_STREQ(RegReadString(kKey, "ChannelName", &found).GetText(), "");
    EXPECT_FALSE(found);

    // An empty text still has its NUL, so it is a value; one without its NUL ends at its size.
    ASSERT_TRUE(platform::RegistrySetString(RegistryHive::LocalMachine, kKey, "Blank", ""));
    EXPECT_STREQ(RegReadString(kKey, "Blank", &found).GetText(), "");
    EXPECT_TRUE(found);
    ASSERT_TRUE(platform::RegistrySetValue(RegistryHive::LocalMachine, kKey, "Raw", platform::RegistryString, "xyz"));
    EXPECT_STREQ(RegReadString(kKey, "Raw", &found).GetText(), "xyz");
}

TEST(SettingsTest, RegWriteGoesToTheMachineElseTheUser) {
    // The machine hive is writable here, so the value lands there and not under the user.
    EXPECT_TRUE(RegWriteString("SOFTWARE\\Quillon Entertainment\\Caromble", "InstallPath", "/games/caromble"));
    EXPECT_TRUE(platform::RegistryQueryValue(RegistryHive::LocalMachine, "SOFTWARE\\Quillon Entertainment\\Caromble",
                                             "InstallPath"));
    EXPECT_FALSE(platform::RegistryQueryValue(RegistryHive::CurrentUser, "SOFTWARE\\Quillon Entertainment\\Caromble",
                                              "InstallPath"));

    // With the machine hive read-only, writes fall back to the user hive and still report success.
    platform::SetRegistryHiveReadOnlyForTests(RegistryHive::LocalMachine, true);
    EXPECT_TRUE(RegWriteString(kKey, "ChannelName", "Partner"));
    EXPECT_TRUE(RegWriteDword(kKey, "ChannelID", static_cast<uint32_t>(-1)));
    EXPECT_FALSE(platform::RegistryQueryValue(RegistryHive::LocalMachine, kKey, "ChannelName"));
    bool found = false;
    EXPECT_STREQ(RegReadString(kKey, "ChannelName", &found).GetText(), "Partner");
    // The -1 written as a DWORD reads back from the user hive.
    EXPECT_EQ(RegReadDword(kKey, "ChannelID", &found), -1);
    EXPECT_TRUE(found);

    platform::SetRegistryHiveReadOnlyForTests(RegistryHive::CurrentUser, true);
    // With both hives read-only, every write fails.
    EXPECT_FALSE(RegWriteString(kKey, "ChannelName", "Other"));
    EXPECT_FALSE(RegWriteDword(kKey, "ChannelID", 3));
    // Both hives are made writable again so later tests can store values.
    platform::SetRegistryHiveReadOnlyForTests(RegistryHive::LocalMachine, false);
    platform::SetRegistryHiveReadOnlyForTests(RegistryHive::CurrentUser, false);
}

TEST(SettingsTest, DamagedRegistryStoreReadsAsNotFound) {
    // The machine store holds malformed values, and reads treat them as absent.
    testenv::WriteFile(platform::GetRegistryStorePath(RegistryHive::LocalMachine),
                       "[SOFTWARE\\QuillonArcade\\2]\nChannelID=dword:12x\nChannelName=sz:%Z\n\xFF\xFE");
    bool found = true;
    EXPECT_EQ(RegReadDword(kKey, "ChannelID", &found), 0);
    EXPECT_FALSE(found);
    EXPECT_STREQ(RegReadString(kKey, "ChannelName", &found).GetText(), "");
    EXPECT_FALSE(found);
    // A write still succeeds over the damaged store and reads back its value.
    EXPECT_TRUE(RegWriteDword(kKey, "ChannelID", 8));
    EXPECT_EQ(RegReadDword(kKey, "ChannelID", &found), 8);
}

}  // namespace
