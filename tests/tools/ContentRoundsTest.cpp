// The sample rounds: the round sets load in their canonical form (loading rewrites nothing), play in
// name order across both sets, and name checkpoints with pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/FileStream.h"
#include "engine/graphics/Sequence.h"
#include "game/BrickLayout.h"
#include "game/RoundSet.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentBuilder.h"

namespace {

namespace fs = std::filesystem;

class ContentRoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(content::BuildContent(testenv::TestFolder()).errors.empty());
        SetDataFolder("Data");
        GetBrickLayoutList().Init("Rounds", "Resources", 0);
        FillSequenceList();
        GetRoundSetList().Init("Round Sets", "Resources", 0);
    }
    void TearDown() override {
        GetRoundSetList().Clear();
        GetBrickLayoutList().Clear();
        GetSequenceList().Clear();
        SetDataFolder(".");
    }
};

TEST_F(ContentRoundsTest, TwoSetsWithCheckpointsLoadWithoutBeingRewritten) {
    CResourceFolderList<CRoundSet>& sets = GetRoundSetList();
    ASSERT_EQ(sets.GetCount(), 2);
    EXPECT_STREQ(sets.GetName(0), "Round Sets/1 Training");
    const fs::path file = testenv::TestFolder() / "Data/Resources/Round Sets/2 Voyage.RoundSet";
    const std::string before = testenv::ReadFile(file);
    const auto stamp = fs::last_write_time(file);
    for (int i = 0; i < sets.GetCount(); ++i) {
        const CRoundSet* set = sets.GetItem(i);
        ASSERT_NE(set, nullptr) << i;
        EXPECT_GE(set->GetCheckPointCount(), 2u);
        EXPECT_EQ(set->GetCheckPoint(0)->roundNumber, 0u);
        for (uint32_t c = 0; c < set->GetCheckPointCount(); ++c) {
            EXPECT_GT(set->GetCheckPoint(c)->image, 0) << c;
        }
    }
    EXPECT_EQ(testenv::ReadFile(file), before);
    EXPECT_EQ(fs::last_write_time(file), stamp);

    EXPECT_EQ(GetTotalRounds(), 7u);
    CString text;
    FormatRoundNumber(&text, 6);
    EXPECT_STREQ(text.GetText(), "2-04");
    CString layout;
    GetRoundLayoutName(0, &layout);
    EXPECT_STREQ(layout.GetText(), "Rounds/Quick");
    EXPECT_EQ(sets.GetItem(1)->GetCheckPointReached(3), 2);
}

}  // namespace
