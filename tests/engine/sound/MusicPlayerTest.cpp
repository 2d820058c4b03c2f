/*
 * Tests the music player, which fills the shared music track list from a file search and plays one
 * track at a time, either by name or as the next entry of a shuffled order. MakePlayer writes
 * three square-wave tracks of distinct levels, so the RMS of the output tells which one sounds.
 */
#include "engine/sound/MusicPlayer.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/FileSearch.h"
#include "tests/engine/sound/DrivenSound.h"

namespace {

using driven_sound::Rms;
using driven_sound::SquareWave;
using driven_sound::WriteData;

class MusicPlayerTest : public driven_sound::DrivenSoundTest {
protected:
    // The spec lives only for this call; the count check in the first test shows the track list is
    // already filled once the player is built.
    std::unique_ptr<CMusicPlayer> MakePlayer() {
        WriteData("Music/One.wav", SquareWave(3.0, 1000));
        WriteData("Music/Two.wav", SquareWave(3.0, 2000));
        WriteData("Music/Three.wav", SquareWave(3.0, 3000));
        CFileSearchSpec spec;
        spec.SetFolder("Music/");
        spec.AddExtension("wav");
        spec.AddExtension("ogg");
        return std::make_unique<CMusicPlayer>(&spec);
    }
};

TEST_F(MusicPlayerTest, NamedTrackPlaysAndKeepsPlayingWhenAskedAgain) {
    std::unique_ptr<CMusicPlayer> player = MakePlayer();
    EXPECT_EQ(CMusicTrackList::Get().GetCount(), 3);
    ASSERT_TRUE(player->PlayTrack("Two.ogg"));  // the other extension finds it
    EXPECT_STREQ(CMusicTrackList::Get().GetCurrentName(), "Two.wav");
    EXPECT_NEAR(Rms(Advance(11025)), 2000, 100);
    // Asking again for the track already playing returns true and leaves the stream running.
    EXPECT_TRUE(player->PlayTrack("Two.wav"));
    EXPECT_NEAR(Rms(Advance(11025)), 2000, 100);  // no restart: still the same stream
    EXPECT_TRUE(player->PlayTrack("Three.wav"));
    EXPECT_NEAR(Rms(Advance(11025)), 3000, 100);
}

TEST_F(MusicPlayerTest, WithoutANameTheNextTrackOfAShuffledOrderPlays) {
    std::unique_ptr<CMusicPlayer> player = MakePlayer();
    std::set<std::string> played;
    // Three draws over three tracks give three different names, so the shuffled order plays each
    // track once before repeating.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(player->PlayTrack(nullptr));
        played.insert(CMusicTrackList::Get().GetCurrentName());
        player->StopAndWait();
    }
    EXPECT_EQ(played.size(), 3u);
    EXPECT_TRUE(player->PlayTrack(nullptr));  // a fresh order after the last one
}

// No files are written, so the search finds no track and PlayTrack fails without starting
// playback.
TEST_F(MusicPlayerTest, EmptyFolderPlaysNothing) {
    CFileSearchSpec spec;
    spec.SetFolder("Music/");
    spec.AddExtension("wav");
    CMusicPlayer player(&spec);
    EXPECT_FALSE(player.PlayTrack(nullptr));
    EXPECT_FALSE(player.IsPlaying());
}

}  // namespace
