// The sample rounds: the round sets and themes load in their canonical form (loading rewrites
// nothing), the sets play in name order and name checkpoints with pictures, the themes their layers,
// creatures and music.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/FileNameList.h"
#include "engine/core/FileSearch.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/Sequence.h"
#include "engine/sound/MusicMixer.h"
#include "engine/sound/MusicTrackList.h"
#include "game/BackgroundDefinition.h"
#include "game/BrickLayout.h"
#include "game/RoundSet.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentRounds.h"

namespace {

namespace fs = std::filesystem;

// Builds the sample content into the test folder, then points the data folder at its "Data" and
// loads brick layouts, sequences and round sets in that order; TearDown clears those lists and
// sets the data folder back to "." so each test starts from the same state.
class ContentRoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so no test runs against content that was built
        // with errors.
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

// The file's bytes and modification time are taken before any set is fetched and compared after
// every set is, so a load that rewrites the file, even with identical bytes, is caught by the time
// stamp.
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
        // Each set's first checkpoint is at its round 0.
        EXPECT_EQ(set->GetCheckPoint(0)->roundNumber, 0u);
        for (uint32_t c = 0; c < set->GetCheckPointCount(); ++c) {
            EXPECT_GT(set->GetCheckPoint(c)->image, 0) << c;
        }
    }
    EXPECT_EQ(testenv::ReadFile(file), before);
    EXPECT_EQ(fs::last_write_time(file), stamp);

    // The two sets hold seven rounds between them; round 6 formats as "2-04", so rounds 0 to 2
    // belong to the first set and 3 to 6 are the second set's first to fourth.
    EXPECT_EQ(GetTotalRounds(), 7u);
    CString text;
    FormatRoundNumber(&text, 6);
    EXPECT_STREQ(text.GetText(), "2-04");
    CString layout;
    GetRoundLayoutName(0, &layout);
    EXPECT_STREQ(layout.GetText(), "Rounds/Quick");
    EXPECT_EQ(sets.GetItem(1)->GetCheckPointReached(3), 2);
}

// The three themes name their pictures, creatures and the set's tracks, and load unchanged.
TEST_F(ContentRoundsTest, ThemesNameTheirPicturesCreaturesAndMusic) {
    const fs::path data = testenv::TestFolder() / "Data";
    // The set carries the tracks the themes name: building again rewrites nothing.
    ASSERT_TRUE(content::HasThemeTracks(data));
    // Building into the same folder again must report no errors and write no files.
    const content::BuildReport report = content::BuildContent(testenv::TestFolder());
    ASSERT_TRUE(report.errors.empty());
    EXPECT_EQ(report.written, 0);

    SetDataFolder("Data");
    FillFrameList();
    FillSequenceList();
    CFileSearchSpec tracks;
    tracks.SetFolder("Music/");
    tracks.AddExtension("ogg");
    // The track list is filled before the themes are loaded, and each theme's fullMixSong is then
    // expected to be non-negative.
    CMusicTrackList::Get().Fill(tracks, CFileNameList::kOrderAsFound, nullptr, 0);
    CResourceFolderList<CBackgroundDefinition>& themes = GetBackgroundDefinitionList();
    // Init returns how many themes it found; all three must be there.
    ASSERT_EQ(themes.Init("Background Definition", "Resources", 0), 3);
    const fs::path space = data / "Resources/Space.Background";
    const auto stamp = fs::last_write_time(space);
    int shadows = 0;
    int midgrounds = 0;
    int foregrounds = 0;
    int creatures = 0;
    // Shadows, midgrounds, foregrounds and creature generators are totalled over the three themes,
    // so the counts checked below hold for the set of themes as a whole rather than for any one of
    // them.
    for (int i = 0; i < themes.GetCount(); ++i) {
        const CBackgroundDefinition* theme = themes.GetItem(i);
        ASSERT_NE(theme, nullptr) << themes.GetName(i);
        EXPECT_GT(theme->backgroundImage, 0);
        shadows += theme->drawShadows;
        midgrounds += theme->midgroundImage > 0 ? 1 : 0;
        foregrounds += theme->foregroundImage > 0 ? 1 : 0;
        EXPECT_GE(theme->GetMusicTracks()->fullMixSong, 0);
        for (uint32_t g = 0; g < theme->GetGeneratorCount(); ++g) {
            ASSERT_NE(theme->GetGenerator(g)->type, nullptr);
            EXPECT_GT(theme->GetGenerator(g)->count, 0u);
            ++creatures;
        }
    }
    EXPECT_EQ(shadows, 2);
    EXPECT_EQ(midgrounds, 2);
    EXPECT_EQ(foregrounds, 1);
    EXPECT_EQ(creatures, 6);
    EXPECT_GE(themes.Find("Space", -1), 0);
    // Space.Background's modification time must be unchanged after the themes are loaded.
    EXPECT_EQ(fs::last_write_time(space), stamp);
    // These lists are cleared here because TearDown does not clear them.
    themes.Clear();
    GetFrameList().Clear();
}

// The brick layer draws its bar and gears at x 320: their pictures span the playfield (x 11 to 501)
// and leave the score board alone. The game-over picture says what it shows.
TEST_F(ContentRoundsTest, BrickLayerSpansThePlayfieldAndGameOverHasItsWords) {
    for (const char* name : {"Brick Layer/Bar", "Brick Layer/Left Gears", "Brick Layer/Right Gears"}) {
        CSequence* sequence = GetSequenceList().GetSequenceByName(name);
        ASSERT_NE(sequence, nullptr) << name;
        const CFrame* frame = sequence->GetFrame(0);
        ASSERT_NE(frame, nullptr) << name;
        // The frame's left edge is 320 plus its x offset; an offset of -309 puts it at x 11, and a
        // width of 490 then ends it at 501.
        EXPECT_EQ(320 + frame->GetOffsetX(), 11) << name;
        EXPECT_EQ(320 + frame->GetOffsetX() + frame->GetWidth(), 501) << name;
    }

    CFileStream stream;
    ASSERT_TRUE(stream.Open("Cache/Resources/Game Over.Frame", kOpenRead));
    // The frame's image record starts 8 bytes into the file.
    stream.Seek(8);
    CFrame picture;
    ASSERT_TRUE(picture.ReadImageRecord(stream));
    // Inside its frame the panel is dark red; the words are light.
    int light = 0;
    // A border of 4 pixels on each side is left out of the count.
    for (int y = 4; y < picture.GetHeight() - 4; ++y) {
        for (int x = 4; x < picture.GetWidth() - 4; ++x) {
            const uint8_t* p = picture.PixelAddress(x, y);
            // A pixel counts as light only when both of its first two channels are above 150.
            light += p[0] > 150 && p[1] > 150 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 300);
}

}  // namespace
