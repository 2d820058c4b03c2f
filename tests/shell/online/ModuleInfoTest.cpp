// Installed module descriptions: defaults, ".modinfo" files listed under "Resources" as "Module Info",
// the game's own module taking the program's build and version, and unloading by object; the
// server's list read on past values it does not know.
#include "shell/online/ModuleInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/object/ResourceListRegistry.h"
#include "tests/support/TestEnvironment.h"

namespace {

std::string ModuleText(const char* name, int build, const char* version) {
    return std::string("CModuleInfo\r\n{\r\n\tModule Display Name=") + name +
           "\r\n\tBuild Number=" + std::to_string(build) + "\r\n\tDisplay Version Number=" + version + "\r\n}\r\n";
}

class ModuleInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramFileForTests("no-such-program");
        SetDataFolder("Data");
    }
    void TearDown() override { GetModuleInfoList().Clear(); }
};

TEST_F(ModuleInfoTest, ANewModuleHasTheDefaults) {
    CModuleInfo module;
    module.ResetProperties();
    EXPECT_STREQ(module.displayName.GetText(), "The Game");
    EXPECT_EQ(module.buildNumber, 1u);
    EXPECT_STREQ(module.displayVersion.GetText(), "1.0");
}

TEST_F(ModuleInfoTest, TheListHoldsEveryModinfoFileUnderResources) {
    testenv::WriteFile("Data/Resources/TheGame.modinfo", ModuleText("Caromble", 12, "0.9"));
    testenv::WriteFile("Data/Resources/Add Ons/Space Pack.modinfo", ModuleText("Space Pack", 3, "1.1"));
    testenv::WriteFile("Data/Resources/Notes.txt", "not a module");
    ASSERT_EQ(FillModuleInfoList(), 2);
    EXPECT_EQ(CResourceListRegistry::Get().GetList(CResourceListRegistry::Get().Find("Module Info", -1)),
              &GetModuleInfoList());
    EXPECT_GE(GetModuleInfoList().Find("add ons/space pack", -1), 0);

    CModuleInfo* pack = GetModuleInfoList().GetItemByName("Add Ons/Space Pack");
    ASSERT_NE(pack, nullptr);
    EXPECT_STREQ(pack->displayName.GetText(), "Space Pack");
    EXPECT_EQ(pack->buildNumber, 3u);
    EXPECT_STREQ(pack->displayVersion.GetText(), "1.1");

    // The game's own module shows the program's build, whatever its file says.
    ApplyGameModuleVersion();
    CModuleInfo* game = GetModuleInfoList().GetItemByName("thegame");
    ASSERT_NE(game, nullptr);
    EXPECT_STREQ(game->displayName.GetText(), "Caromble");
    EXPECT_EQ(game->buildNumber, 67u);
    EXPECT_STREQ(game->displayVersion.GetText(), "1.4 Build 67");

    const int index = GetModuleInfoList().Find("Add Ons/Space Pack", -1);
    ASSERT_TRUE(GetModuleInfoList().IsLoaded(index));
    GetModuleInfoList().ReleaseObject(pack);
    EXPECT_FALSE(GetModuleInfoList().IsLoaded(index));
    GetModuleInfoList().ReleaseObject(pack);  // no entry holds it any more
    EXPECT_TRUE(GetModuleInfoList().IsLoaded(GetModuleInfoList().Find("TheGame", -1)));
}

TEST(ModuleListReadTest, AValueNobodyReadsIsPassedOverWithItsBlock) {
    // A server that lists more than this program knows of: the reader passes the value and its
    // block over and reads on, as it does in every object file.
    const std::string text =
        "CDownloadableModuleList\r\n{\r\nVersion Info=Array\r\n{\r\n"
        "Array Item=CModuleVersionInfo\r\n{\r\nModule Name=One\r\nMirror=CModuleInfo\r\n{\r\nBuild Number=3\r\n}\r\n"
        "Download URL=https://a.example/one.zip\r\n}\r\n"
        "Array Item=CModuleVersionInfo\r\n{\r\nModule Name=Two\r\n}\r\n}\r\n}\r\n";
    CDownloadableModuleList list;
    ASSERT_TRUE(ReadDownloadableModuleList(text.data(), text.size(), &list));
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_STREQ(list.GetModule(0).downloadUrl, "https://a.example/one.zip");
    EXPECT_EQ(list.GetModule(0).moduleInfo.buildNumber, 1u);
    EXPECT_STREQ(list.GetModule(1).moduleName, "Two");
}

TEST_F(ModuleInfoTest, AListWithoutTheGameIsFatal) {
    testenv::WriteFile("Data/Resources/Other.modinfo", ModuleText("Other", 1, "1.0"));
    ASSERT_EQ(FillModuleInfoList(), 1);
    EXPECT_EXIT(ApplyGameModuleVersion(), ::testing::ExitedWithCode(255), "");
}

}  // namespace
