// Round sets: the file form with one-based checkpoint rounds, the checkpoint a round reaches,
// numbering across the sets of the list in name order, and "%d-%02d".
#include "game/RoundSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/object/ObjectFile.h"
#include "game/BrickLayout.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Writes round-set text in the object-file form. Each round becomes a Round= line, and each
// checkpoint keeps the one-based round number as it appears in the file.
std::string RoundSetText(const std::vector<std::string>& rounds, const std::vector<int>& fileRoundNumbers) {
    std::string text = "CRoundSet\n{\nRound List=Array\n{\nItem Count=" + std::to_string(rounds.size()) + "\n";
    for (const std::string& round : rounds) {
        text += "Round=" + round + "\n";
    }
    text += "}\nCheckpoints=Array\n{\nArray Count=" + std::to_string(fileRoundNumbers.size()) + "\n";
    for (int n : fileRoundNumbers) {
        text += "Array Item=CCheckPointDefinition\n{\nRound Number=" + std::to_string(n) + "\n}\n";
    }
    return text + "}\n}\n";
}

class RoundSetTest : public ::testing::Test {
protected:
    // The data folder is set to "Data" so the lists resolve their resources there.
    void SetUp() override { SetDataFolder("Data"); }
    // Both global lists are cleared and the folder is reset, so the next test starts with no sets
    // or layouts left over.
    void TearDown() override {
        GetRoundSetList().Clear();
        GetBrickLayoutList().Clear();
        SetDataFolder(".");
    }

    // Layouts L00.. and the sets, each with the given number of rounds, named so that they sort
    // in the order given.
    static void WriteSets(const std::vector<int>& roundCounts) {
        // The layout counter runs across all sets, so global round r always uses layout L(100 +
        // r). The sets are named "Set a", "Set b" and so on, each with one checkpoint at round 1.
        int layout = 0;
        for (size_t s = 0; s < roundCounts.size(); ++s) {
            std::vector<std::string> rounds;
            for (int r = 0; r < roundCounts[s]; ++r, ++layout) {
                const std::string name = "L" + std::to_string(100 + layout);
                testenv::WriteFile("Data/Resources/Rounds/" + name + ".Caromble", "CBrickLayout\n{\n}\n");
                rounds.push_back("Rounds/" + name);
            }
            testenv::WriteFile("Data/Resources/Set " + std::string(1, static_cast<char>('a' + s)) + ".RoundSet",
                               RoundSetText(rounds, {1}));
        }
        // The layouts are listed before the round sets that name them.
        GetBrickLayoutList().Init("Rounds", "Resources", 0);
        GetRoundSetList().Init("Round Sets", "Resources", 0);
    }
};

TEST_F(RoundSetTest, CheckpointRoundsAreOneBasedInTheFile) {
    WriteSets({3});
    // The file is written after WriteSets, and the list is initialised again so it picks up
    // "Checked".
    testenv::WriteFile("Data/Resources/Checked.RoundSet", RoundSetText({"Rounds/L100", "Rounds/L101"}, {1, 0, 6, 999}));
    GetRoundSetList().Init("Round Sets", "Resources", 0);
    const int index = GetRoundSetList().Find("Checked", -1);
    ASSERT_GE(index, 0);
    CRoundSet* set = GetRoundSetList().GetItem(index);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetRoundCount(), 2u);
    EXPECT_STREQ(GetBrickLayoutList().GetName(set->GetLayoutIndex(1)), "Rounds/L101");
    ASSERT_EQ(set->GetCheckPointCount(), 4u);
    // Loading makes the rounds zero-based, so 1 becomes 0 and 6 becomes 5. The written 999 is held
    // to 500.
    EXPECT_EQ(set->GetCheckPoint(0)->roundNumber, 0u);
    EXPECT_EQ(set->GetCheckPoint(1)->roundNumber, 0u);  // a written 0 is the first round too
    EXPECT_EQ(set->GetCheckPoint(2)->roundNumber, 5u);
    EXPECT_EQ(set->GetCheckPoint(3)->roundNumber, 500u);

    // Written back, the first round is 1 again; the loaded file is already in that form but for
    // the rewritten 0 and 999.
    const std::string written = testenv::ReadFile(testenv::TestFolder() / "Data/Resources/Checked.RoundSet");
    // The lines are written with "\r\n". The rewritten file holds 1, 1, 6 and 501, so no "0" is
    // left.
    EXPECT_NE(written.find("Round Number=1\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Round Number=6\r\n"), std::string::npos);
    EXPECT_NE(written.find("Round Number=501\r\n"), std::string::npos);
    EXPECT_EQ(written.find("Round Number=0\r\n"), std::string::npos);
}

TEST_F(RoundSetTest, TheCheckpointARoundReaches) {
    CRoundSet set;
    set.ResetProperties();
    // A freshly reset set has no checkpoints, so any round gets -1.
    EXPECT_EQ(set.GetCheckPointReached(4), -1);
    testenv::WriteFile("Data/Resources/Rounds/L.Caromble", "CBrickLayout\n{\n}\n");
    GetBrickLayoutList().Init("Rounds", "Resources", 0);
    testenv::WriteFile("one.RoundSet", RoundSetText({"Rounds/L"}, {1}));
    ASSERT_TRUE(set.LoadFromTextFile("one.RoundSet", kOpenLiteral));
    // A single checkpoint at round 1 becomes round 0, which every round reaches.
    EXPECT_EQ(set.GetCheckPointReached(0), 0);
    EXPECT_EQ(set.GetCheckPointReached(40), 0);

    testenv::WriteFile("three.RoundSet", RoundSetText({"Rounds/L"}, {1, 6, 11}));
    ASSERT_TRUE(set.LoadFromTextFile("three.RoundSet", kOpenLiteral));
    const struct {
        uint32_t round;
        int checkPoint;
    } cases[] = {{0, 0}, {4, 0}, {5, 1}, {9, 1}, {10, 2}, {12, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(set.GetCheckPointReached(c.round), c.checkPoint) << c.round;
    }
}

TEST_F(RoundSetTest, RoundsAreNumberedAcrossTheSets) {
    // The empty second set adds no rounds but still takes a set number, so global round 20 is
    // shown as "3-01".
    WriteSets({20, 0, 15});
    EXPECT_EQ(GetTotalRounds(), 35u);
    // The first round of set 2 is 20 + 0, and adding 5 gives 25.
    EXPECT_EQ(GetFirstRoundOfSet(2, 5), 25u);
    uint32_t set = 0;
    uint32_t round = 0;
    const struct {
        uint32_t global;
        bool exists;
        uint32_t set, round;
        const char* text;
    } cases[] = {
        {0, true, 0, 0, "1-01"},  {19, true, 0, 19, "1-20"}, {20, true, 2, 0, "3-01"},
        {25, true, 2, 5, "3-06"}, {34, true, 2, 14, "3-15"}, {35, false, 3, 0, "4-01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitRoundIndex(c.global, &set, &round), c.exists) << c.global;
        if (c.exists) {
            EXPECT_EQ(set, c.set) << c.global;
            EXPECT_EQ(round, c.round) << c.global;
        }
        CString text;
        FormatRoundNumber(&text, c.global);
        EXPECT_STREQ(text.GetText(), c.text);
    }
    CString name;
    // The layout counter also ran across the sets, so round 25 uses L125. Round 35 has no layout
    // and gives an empty name.
    GetRoundLayoutName(25, &name);
    EXPECT_STREQ(name.GetText(), "Rounds/L125");
    GetRoundLayoutName(35, &name);
    EXPECT_STREQ(name.GetText(), "");
}

TEST_F(RoundSetTest, TwoSetsOfTwentyAndFifteen) {
    WriteSets({20, 15});
    CString text;
    // Round 25 is round 5 of the second set, which is shown as "2-06".
    FormatRoundNumber(&text, 25);
    EXPECT_STREQ(text.GetText(), "2-06");
}

TEST_F(RoundSetTest, WithoutSetsEveryRoundIsTheFirstOfTheFirstSet) {
    GetRoundSetList().Init("Round Sets", "Resources", 0);
    EXPECT_EQ(GetTotalRounds(), 0u);
    CString text;
    // With no sets at all, any index is formatted as "1-01", and splitting it fails.
    FormatRoundNumber(&text, 7);
    EXPECT_STREQ(text.GetText(), "1-01");
    uint32_t set = 0;
    uint32_t round = 0;
    EXPECT_FALSE(SplitRoundIndex(0, &set, &round));
}

}  // namespace
