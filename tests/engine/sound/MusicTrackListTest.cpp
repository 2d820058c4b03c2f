/*
 * Tests the shared music track list: filling it from a search of the data folder, finding tracks
 * by name whatever the case or audio extension, and resolving aliases that point one name at
 * another track. The fixture points the data folder at Data for each test and back afterwards. It
 * writes one-byte placeholder files that hold no audio, since only their names are listed.
 */
#include "engine/sound/MusicTrackList.h"

#include <gtest/gtest.h>

#include "engine/core/FileSearch.h"
#include "engine/core/FileStream.h"
#include "tests/support/TestEnvironment.h"

namespace {

class MusicTrackListTest : public ::testing::Test {
protected:
    void SetUp() override { SetDataFolder("Data"); }
    void TearDown() override { SetDataFolder("."); }

    static int Fill(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            testenv::WriteFile(std::string("Data/Music/") + name, "x");
        }
        CFileSearchSpec spec;
        spec.SetFolder("Music/");
        spec.AddExtension("wav");
        spec.AddExtension("ogg");
        // Returns the number of tracks found; with the shuffled order no test here may rely on a
        // track's index.
        return CMusicTrackList::Get().Fill(spec, CFileNameList::kOrderShuffled, nullptr, 0);
    }
};

TEST_F(MusicTrackListTest, FindTriesTheOtherExtensionThenTheAliases) {
    // The track in Rock/ is found by its path relative to the search folder.
    ASSERT_EQ(Fill({"Theme.ogg", "Only.wav", "Rock/Rocknorm.ogg", "Fast.ogg", "Slow.ogg"}), 5);
    CMusicTrackList& list = CMusicTrackList::Get();
    const int theme = list.Find("Theme.ogg", -1);
    ASSERT_GE(theme, 0);
    EXPECT_EQ(list.Find("Theme.wav", -1), theme);
    EXPECT_EQ(list.Find("THEME.WAV", -1), theme);
    // Only.wav exists under one extension, yet either extension finds it.
    EXPECT_EQ(list.Find("Only.ogg", -1), list.Find("Only.wav", -1));
    EXPECT_GE(list.Find("Rock/Rocknorm.ogg", -1), 0);
    EXPECT_EQ(list.Find("Missing.ogg", -1), -1);

    list.AddAlias("Calm.ogg", "Fast.ogg");
    // Slow.ogg is also a real track, which checks which of the two Find prefers.
    list.AddAlias("Slow.ogg", "Fast.ogg");
    EXPECT_EQ(list.Find("Calm.ogg", -1), list.Find("Fast.ogg", -1));
    EXPECT_EQ(list.Find("CALM.ogg", -1), list.Find("Fast.ogg", -1));
    // A real track wins over an alias of the same name.
    EXPECT_NE(list.Find("Slow.ogg", -1), list.Find("Fast.ogg", -1));
    EXPECT_STREQ(list.GetName(list.Find("Slow.ogg", -1)), "Slow.ogg");
}

// A new Fill drops every alias, so an alias must be added again after each refill.
TEST_F(MusicTrackListTest, AFillAgainForgetsTheAliasesOfTheOldTracks) {
    ASSERT_EQ(Fill({"Fast.ogg", "Slow.ogg"}), 2);
    CMusicTrackList& list = CMusicTrackList::Get();
    list.AddAlias("Calm.ogg", "Fast.ogg");
    ASSERT_EQ(Fill({"Fast.ogg", "Slow.ogg", "Intro.ogg"}), 3);
    EXPECT_EQ(list.Find("Calm.ogg", -1), -1);
    list.AddAlias("Calm.ogg", "Fast.ogg");
    EXPECT_EQ(list.Find("Calm.ogg", -1), list.Find("Fast.ogg", -1));
}

TEST_F(MusicTrackListTest, AliasOfAMissingTrackEndsTheProgram) {
    ASSERT_EQ(Fill({"Theme.ogg"}), 1);
    // EXPECT_EXIT runs the call in a child process; an alias whose target is not in the list makes
    // it exit with code 255 and print the fatal message.
    EXPECT_EXIT(CMusicTrackList::Get().AddAlias("Calm.ogg", "Gone.ogg"), ::testing::ExitedWithCode(255),
                "Fatal Not Found Error");
}

}  // namespace
