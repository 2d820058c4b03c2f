/*
 * Tests the wrapper's partner values: the registry key path and the install folders, the channel
 * values the wrapper writes and the game reads back, copying the partner file out of a package
 * while disk calls fail, and the helpers that pick and name the installer entry. The fixture
 * points XDG_DATA_HOME at the test's data folder so the folder functions resolve under it. It also
 * makes the LocalMachine hive writable again afterwards, because one test makes it read-only.
 */
#include "wrapper/PartnerValues.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Settings.h"
#include "platform/Registry.h"
#include "tests/support/TestEnvironment.h"
#include "tests/wrapper/WrapperTestSupport.h"
#include "wrapper/InstallerRun.h"
#include "wrapper/WrapperSettings.h"
#include "wrapper/ZipLiteEntryList.h"

namespace {

class PartnerValuesTest : public ::testing::Test {
protected:
    // With no usable ProgramFilesDir value in the registry, GetProgramFilesFolder falls back to
    // this folder, as KeyPathAndFolders checks.
    void SetUp() override { setenv("XDG_DATA_HOME", (testenv::TestFolder() / "data").c_str(), 1); }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        // Restored even when a test fails midway, so a read-only machine hive never leaks into the
        // tests that follow.
        platform::SetRegistryHiveReadOnlyForTests(platform::RegistryHive::LocalMachine, false);
    }
};

TEST_F(PartnerValuesTest, KeyPathAndFolders) {
    // The application id is appended in decimal, and a negative id is kept as written.
    EXPECT_STREQ(GetStoreApplicationKeyPath(2).GetText(), "SOFTWARE\\QuillonArcade\\2");
    EXPECT_STREQ(GetStoreApplicationKeyPath(-1).GetText(), "SOFTWARE\\QuillonArcade\\-1");
    const std::string data = (testenv::TestFolder() / "data").string();
    EXPECT_EQ(std::string(GetProgramFilesFolder().GetText()), data);
    EXPECT_EQ(std::string(GetStoreFolder().GetText()), data + "/QuillonArcade");
    EXPECT_EQ(std::string(GetChannelFolder(-1).GetText()), data + "/QuillonArcade/Channels/-1");

    // An empty ProgramFilesDir value counts as unset and still yields the data folder.
    ASSERT_TRUE(platform::RegistrySetString(platform::RegistryHive::LocalMachine,
                                            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", ""));
    EXPECT_EQ(std::string(GetProgramFilesFolder().GetText()), data);
    // A non-empty value replaces the base, so channel 4 resolves to
    // /opt/programs/QuillonArcade/Channels/4.
    ASSERT_TRUE(platform::RegistrySetString(platform::RegistryHive::LocalMachine,
                                            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                                            "/opt/programs"));
    EXPECT_STREQ(GetChannelFolder(4).GetText(), "/opt/programs/QuillonArcade/Channels/4");
}

TEST_F(PartnerValuesTest, TheGameReadsWhatTheWrapperWrites) {
    // The pass order matters: the second pass relies on the machine hive still holding channel 4
    // from the first. With the hive read-only, channel 5 lands only in the current user's hive.
    // The ChannelID read still returns the machine's 4, while ChannelName comes back as the user's
    // new name.
    for (const bool machineReadOnly : {false, true}) {
        SCOPED_TRACE(machineReadOnly);
        platform::SetRegistryHiveReadOnlyForTests(platform::RegistryHive::LocalMachine, machineReadOnly);
        CWrapperSettings settings;
        settings.applicationId = 2;
        settings.channelId = machineReadOnly ? 5 : 4;
        settings.channelName = machineReadOnly ? "User partner" : "Partner name";
        WriteChannelRegistryValues(settings);
        bool found = false;
        EXPECT_EQ(RegReadDword("SOFTWARE\\QuillonArcade\\2", "ChannelID", &found), 4);  // the machine's wins
        EXPECT_TRUE(found);
        const auto user = platform::RegistryQueryValue(platform::RegistryHive::CurrentUser,
                                                       "SOFTWARE\\QuillonArcade\\2", "ChannelID");
        EXPECT_EQ(user.has_value(), machineReadOnly);
        EXPECT_STREQ(RegReadString("SOFTWARE\\QuillonArcade\\2", "ChannelName", &found).GetText(),
                     machineReadOnly ? "User partner" : "Partner name");
    }
}

// A call on the package that the disk refused (its opening, its size, a seek or a read) while the partner
// file is looked up or copied is told from a package without one: false, and the partner file left as it
// was. Without a failure, or without the entry, the copy is made or passes silently.
TEST_F(PartnerValuesTest, APartnerFileThatCannotBeReadIsNoMissingOne) {
    CWrapperSettings settings;
    settings.channelId = 4;
    const std::string partnerFile = std::string(GetChannelFolder(4).GetText()) + "/Channel.dat";
    for (const bool withEntry : {true, false}) {
        SCOPED_TRACE(withEntry ? "with the entry" : "without the entry");
        std::vector<ziplite::Entry> entries = {{"settings.txt", "CHANNEL_ID=4\r\n"}, {"Setup.exe", "#!/bin/sh\n"}};
        if (withEntry) {
            entries.push_back({"Channel.dat", "partner data"});
        }
        const std::string path =
            testenv::WriteFile("wrapped", ziplite::BuildCheckedWrapped("program", entries)).string();
        // Every kind of refused call is tried in turn, and the partner file is reset to its old
        // content before each sweep.
        for (const wrappertest::CallFailure& failure : wrappertest::kCallFailures) {
            SCOPED_TRACE(failure.name);
            testenv::WriteFile(partnerFile, "installed before");
            bool copied = false;
            // The check lambda runs once for each failed ordinal of the chosen call. The returned
            // count is how many such calls the copy made.
            const int calls = wrappertest::SweepFailedCalls(
                path, failure, [&](CZipLiteArchive& archive) { copied = CopyChannelFile(archive, settings); },
                [&](CZipLiteArchive& archive, int ordinal) {
                    EXPECT_FALSE(copied) << ordinal;
                    EXPECT_EQ(archive.GetReadError(), failure.ReadError()) << ordinal;
                    EXPECT_EQ(testenv::ReadFile(partnerFile), "installed before") << ordinal;
                });
            // Opening and sizing happen at least once. Seeks and reads happen more than four
            // times, even when the entry is absent and only the lookup runs.
            EXPECT_GT(calls,
                      failure.call == platform::FileCall::Open || failure.call == platform::FileCall::Size ? 0 : 4);
        }
        // Without any failure the copy reports success either way, and the file changes only when
        // the package holds Channel.dat.
        testenv::WriteFile(partnerFile, "installed before");
        CZipLiteArchive archive;
        ASSERT_TRUE(archive.Open(path.c_str()));
        EXPECT_TRUE(CopyChannelFile(archive, settings));
        EXPECT_EQ(testenv::ReadFile(partnerFile), withEntry ? "partner data" : "installed before");
    }
}

// The match is the first name, in list order, ending in ".exe" in any case. "exe" alone does not
// match but ".exe" does, and "setup.exe.txt" does not. An empty list returns false.
TEST(InstallerRunTest, FindsTheFirstExeEntry) {
    auto list = [](std::initializer_list<const char*> names) {
        auto entries = std::make_unique<CZipLiteEntryList>();
        for (const char* name : names) {
            auto* info = new ZipLiteEntryInfo;
            info->name = name;
            entries->Add(info);
        }
        return entries;
    };
    CString name;
    EXPECT_TRUE(FindInstallerEntry(*list({"settings.txt", "Setup.EXE", "other.exe"}), &name));
    EXPECT_STREQ(name.GetText(), "Setup.EXE");
    EXPECT_TRUE(FindInstallerEntry(*list({"exe", ".exe"}), &name));
    EXPECT_STREQ(name.GetText(), ".exe");
    EXPECT_FALSE(FindInstallerEntry(*list({"setup.ex", "exe", "setup.exe.txt"}), &name));
    EXPECT_FALSE(FindInstallerEntry(*list({}), &name));
}

TEST(InstallerRunTest, CopyNamesAndPlainNames) {
    // The number goes before the extension, and the extension keeps its case, so ".exe" with 0
    // becomes "0.exe".
    EXPECT_STREQ(MakeInstallerCopyName("Setup.exe", 12345).GetText(), "Setup12345.exe");
    EXPECT_STREQ(MakeInstallerCopyName("Setup.EXE", 7).GetText(), "Setup7.EXE");
    EXPECT_STREQ(MakeInstallerCopyName(".exe", 0).GetText(), "0.exe");
    // Leading dots are allowed. Empty names, "." and "..", separators of either kind, and a
    // drive-style colon are all refused.
    for (const char* name : {"Setup.exe", "a b.exe", "..exe", ".hidden.exe"}) {
        EXPECT_TRUE(IsPlainEntryName(name)) << name;
    }
    for (const char* name : {"", "..", ".", "../x.exe", "/etc/x.exe", "a\\b.exe", "C:x.exe", "sub/x.exe"}) {
        EXPECT_FALSE(IsPlainEntryName(name)) << name;
    }
}

}  // namespace
