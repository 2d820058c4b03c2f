// The partner's identifier and "Distributed by" text: registry first (machine over user), the
// file for what the registry lacks, read once per run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Registry.h"
#include "shell/online/AffiliateInfo.h"
#include "tests/support/TestEnvironment.h"
#include "wrapper/PartnerValues.h"
#include "wrapper/WrapperSettings.h"

namespace {

using platform::RegistryHive;

// Tests how the partner's identifier and "Distributed by" text are found in the registry's user
// and machine hives and in an Affiliate.txt file. SetUp and TearDown both reset the cached channel
// info, so each test starts with nothing read and leaves nothing cached. The table test empties
// both hive stores and the file before each case, then fills only the sources that case names. The
// other tests check that the first read is kept for the run, that a long name is cut to
// kAffiliateNameMaxLength, and that values the installer wrapper writes for application id 2 are
// read but those for id 3 are not.
class AffiliateInfoTest : public ::testing::Test {
protected:
    void SetUp() override { ResetChannelInfoForTests(); }
    void TearDown() override { ResetChannelInfoForTests(); }

    // Writes Affiliate.txt as a braced CAffiliateInfo block with CRLF line ends and a tab before
    // each key; identifier 30 and "File Partner" give "Affiliate Identifier Number=30" and
    // "Affiliate Name=File Partner".
    static void WriteAffiliateFile(uint32_t identifier, const std::string& name) {
        testenv::WriteFile("Affiliate.txt",
                           "CAffiliateInfo\r\n{\r\n\tAffiliate Identifier Number=" + std::to_string(identifier) +
                               "\r\n\tAffiliate Name=" + name + "\r\n}\r\n");
    }
};

// One row: which sources to fill (user-hive id 10, machine-hive id 20, user-hive name "Registry
// Partner", file with id 30 and "File Partner") and the id and text expected back.
struct Case {
    const char* what;
    bool userId, machineId, userName, file;
    uint32_t expectedId;
    const char* expectedText;
};

TEST_F(AffiliateInfoTest, RegistryHivesAndFileByTable) {
    // Each source fills only what the registry lacks: in "id in registry, name from file" the id
    // 10 comes from the user hive and the name from the file. With nothing anywhere the id is 0
    // and the text is empty, with no "Distributed by" prefix.
    const Case cases[] = {
        {"nothing anywhere", false, false, false, false, 0, ""},
        {"machine id wins over user id", true, true, true, false, 20, "Distributed by Registry Partner"},
        {"user id alone", true, false, true, false, 10, "Distributed by Registry Partner"},
        {"name in registry, id from file", false, false, true, true, 30, "Distributed by Registry Partner"},
        {"id in registry, name from file", true, false, false, true, 10, "Distributed by File Partner"},
        {"file alone", false, false, false, true, 30, "Distributed by File Partner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (RegistryHive hive : {RegistryHive::CurrentUser, RegistryHive::LocalMachine}) {
            // Deleting each hive's store file empties it, so no case inherits the previous case's
            // values.
            std::filesystem::remove(platform::GetRegistryStorePath(hive));
        }
        std::filesystem::remove(testenv::TestFolder() / "Affiliate.txt");
        // Without this reset the first case's read would be kept for every later case, as
        // ReadOncePerRun shows.
        ResetChannelInfoForTests();
        if (c.userId) {
            ASSERT_TRUE(platform::RegistrySetDword(RegistryHive::CurrentUser, kAffiliateKeyPath, "ChannelID", 10));
        }
        if (c.machineId) {
            ASSERT_TRUE(platform::RegistrySetDword(RegistryHive::LocalMachine, kAffiliateKeyPath, "ChannelID", 20));
        }
        if (c.userName) {
            ASSERT_TRUE(platform::RegistrySetString(RegistryHive::CurrentUser, kAffiliateKeyPath, "ChannelName",
                                                    "Registry Partner"));
        }
        if (c.file) {
            WriteAffiliateFile(30, "File Partner");
        }
        EXPECT_EQ(GetChannelId(), c.expectedId);
        EXPECT_STREQ(GetDistributedByText().GetText(), c.expectedText);
    }
}

TEST_F(AffiliateInfoTest, ReadOncePerRun) {
    ASSERT_TRUE(platform::RegistrySetDword(RegistryHive::CurrentUser, kAffiliateKeyPath, "ChannelID", 5));
    ASSERT_TRUE(platform::RegistrySetString(RegistryHive::CurrentUser, kAffiliateKeyPath, "ChannelName", "Early"));
    EXPECT_EQ(GetChannelId(), 5u);
    ASSERT_TRUE(platform::RegistrySetDword(RegistryHive::CurrentUser, kAffiliateKeyPath, "ChannelID", 6));
    ASSERT_TRUE(platform::RegistrySetString(RegistryHive::CurrentUser, kAffiliateKeyPath, "ChannelName", "Late"));
    // The registry now holds 6 and "Late", but the values cached by the first read still win.
    EXPECT_EQ(GetChannelId(), 5u);
    EXPECT_STREQ(GetDistributedByText().GetText(), "Distributed by Early");
}

TEST_F(AffiliateInfoTest, LongPartnerNameIsCut) {
    const std::string longName(600, 'n');
    ASSERT_TRUE(platform::RegistrySetString(RegistryHive::CurrentUser, kAffiliateKeyPath, "ChannelName", longName));
    ASSERT_TRUE(platform::RegistrySetDword(RegistryHive::CurrentUser, kAffiliateKeyPath, "ChannelID", 1));
    // 600 characters are cut to kAffiliateNameMaxLength, and the prefix is added on top of the cut
    // name.
    EXPECT_EQ(GetDistributedByText().GetText(), "Distributed by " + longName.substr(0, kAffiliateNameMaxLength));
}

TEST_F(AffiliateInfoTest, ReadsWhatTheInstallerWrapperWrites) {
    CWrapperSettings settings;
    settings.applicationId = 2;
    settings.channelId = 4242;
    settings.channelName = "Wrapper Partner";
    WriteChannelRegistryValues(settings);
    EXPECT_EQ(GetChannelId(), 4242u);
    EXPECT_STREQ(GetDistributedByText().GetText(), "Distributed by Wrapper Partner");
}

TEST_F(AffiliateInfoTest, AnotherApplicationsValuesAreNotTheGames) {
    CWrapperSettings settings;
    settings.applicationId = 3;
    settings.channelId = 99;
    settings.channelName = "Other Game's Partner";
    WriteChannelRegistryValues(settings);
    // Values written for application id 3 give the same result as no source at all.
    EXPECT_EQ(GetChannelId(), 0u);
    EXPECT_STREQ(GetDistributedByText().GetText(), "");
}

}  // namespace
