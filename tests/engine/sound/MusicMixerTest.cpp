/*
 * Tests the music mixer, which keeps one song per intensity (full mix, medium mix, ambient) and
 * cross-fades between them through its music player. The fixture writes square-wave tracks that
 * differ only in level and fills the shared track list with them. It also routes the music volume
 * through a global that the tests can change. Each test names the songs, sets an intensity, and
 * calls Update once with zero time to start playback. It then drives 1/60 s updates and measures
 * the RMS of the output to tell which version is sounding. The last tests read and write the
 * mixer's data and a segmented song as text.
 */
#include "engine/sound/MusicMixer.h"

#include <gtest/gtest.h>

#include "engine/core/FileSearch.h"
#include "engine/object/ObjectFile.h"
#include "engine/sound/MusicPlayer.h"
#include "engine/sound/SoundList.h"
#include "engine/sound/StreamSoundPlayer.h"
#include "tests/engine/sound/DrivenSound.h"

namespace {

using driven_sound::Rms;
using driven_sound::SquareWave;
using driven_sound::WriteData;

// Music volume the mixer reads through the source set in SetUp; 0 is full level and -3333 silences
// the music, as the mute test relies on.
int32_t g_musicVolume = 0;

class MusicMixerTest : public driven_sound::DrivenSoundTest {
protected:
    void SetUp() override {
        DrivenSoundTest::SetUp();
        g_musicVolume = 0;
        // The lambda reads the global on every call, so a test can change the volume mid-run
        // without touching the mixer; TearDown clears the source so no later test calls back into
        // this fixture.
        SetMusicVolumeSource([] { return g_musicVolume; });
        // Three versions of one song and a second song, told apart by their level.
        WriteData("Music/Full.wav", SquareWave(30.0, 8000));
        WriteData("Music/Medium.wav", SquareWave(30.0, 4000));
        WriteData("Music/Ambient.wav", SquareWave(30.0, 1000));
        WriteData("Music/Other.wav", SquareWave(30.0, 6000));
        CFileSearchSpec spec;
        spec.SetFolder("Music/");
        spec.AddExtension("wav");
        // Fill must find exactly the four files written above; kOrderAsFound keeps the list
        // unshuffled.
        ASSERT_EQ(CMusicTrackList::Get().Fill(spec, CFileNameList::kOrderAsFound, nullptr, 0), 4);
    }
    void TearDown() override {
        SetMusicVolumeSource(nullptr);
        DrivenSoundTest::TearDown();
    }

    // Returns the track's index in the shared list, or -1 when no track has that name.
    static int32_t Track(const char* name) { return CMusicTrackList::Get().Find(name, -1); }

    void SetSongs(CMusicMixer& mixer) {
        mixer.SetSong(MusicIntensity::FullMix, Track("Full.wav"));
        mixer.SetSong(MusicIntensity::MediumMix, Track("Medium.wav"));
        mixer.SetSong(MusicIntensity::Ambient, Track("Ambient.wav"));
    }

    // Runs game updates of 1/60 s for the seconds and returns the output of the last half second.
    static std::vector<int16_t> Run(CMusicMixer& mixer, double seconds) {
        std::vector<int16_t> last;
        // The count is truncated, so 0.5 s gives 30 updates and 10.0 s gives 600.
        const int updates = static_cast<int>(seconds * 60);
        for (int i = 0; i < updates; ++i) {
            mixer.Update(1.0f / 60.0f);
            std::vector<int16_t> part = Advance(driven_sound::kFramesPerUpdate);
            last.insert(last.end(), part.begin(), part.end());
            // 11025 samples is the half second kept, at 22050 samples a second; trimming after
            // each part keeps the buffer small over long runs.
            if (last.size() > 11025) {
                last.erase(last.begin(), last.end() - 11025);
            }
        }
        return last;
    }
};

TEST_F(MusicMixerTest, FirstUpdateStartsTheAmbientSongLooping) {
    CMusicMixer mixer;
    SetSongs(mixer);
    mixer.SetIntensity(MusicIntensity::Ambient);
    mixer.Update(0.0f);
    EXPECT_TRUE(mixer.GetPlayer().IsPlaying());
    EXPECT_FALSE(mixer.IsCrossFading());
    // A square wave's RMS equals its amplitude, so 1000 means only the ambient version sounds.
    EXPECT_NEAR(Rms(Run(mixer, 1.0)), 1000, 50);
}

TEST_F(MusicMixerTest, IntensityCrossFadesOverTheSwitchTimeAndARequestDuringTheFadeWaits) {
    CMusicMixer mixer;
    SetSongs(mixer);
    mixer.SetIntensity(MusicIntensity::Ambient);
    mixer.Update(0.0f);
    Run(mixer, 1.0);
    mixer.SetIntensity(MusicIntensity::MediumMix);
    // The switch starts at once, so the current intensity changes before any update runs.
    EXPECT_TRUE(mixer.IsCrossFading());
    EXPECT_EQ(mixer.GetCurrentIntensity(), MusicIntensity::MediumMix);
    Run(mixer, 2.0);
    mixer.SetIntensity(MusicIntensity::FullMix);  // 2 s into a 5 s fade: only recorded
    EXPECT_EQ(mixer.GetQueuedIntensity(), MusicIntensity::FullMix);
    EXPECT_EQ(mixer.GetCurrentIntensity(), MusicIntensity::MediumMix);
    // 3.1 s after the 2 s already run puts the mixer 0.1 s past the 5 s fade, so the queued full
    // mix has begun its own fade.
    Run(mixer, 3.1);  // the fade ends; the next update starts the switch to the full mix
    EXPECT_EQ(mixer.GetCurrentIntensity(), MusicIntensity::FullMix);
    EXPECT_TRUE(mixer.IsCrossFading());
    // Every fade keeps the versions in step, so the square waves stay in phase.
    EXPECT_NEAR(Rms(Run(mixer, 10.0)), 8000, 200);
}

TEST_F(MusicMixerTest, MidFadeLevelLiesBetweenTheTwoVersions) {
    CMusicMixer mixer;
    SetSongs(mixer);
    mixer.SetIntensity(MusicIntensity::Ambient);
    mixer.Update(0.0f);
    Run(mixer, 0.5);
    mixer.SetIntensity(MusicIntensity::FullMix);
    // With the 5 s fade, this half second covers 3.5 to 4 s into it, so the level must sit well
    // between the ambient 1000 and the full 8000.
    const double middle = Rms(Run(mixer, 4.0));
    EXPECT_GT(middle, 1500);
    EXPECT_LT(middle, 7500);
}

// All three intensities name one track, so changing intensity only changes the recorded value and
// starts no fade.
TEST_F(MusicMixerTest, IntensitiesNamingOneTrackMakeNoFade) {
    CMusicMixer mixer;
    mixer.SetSong(MusicIntensity::FullMix, Track("Full.wav"));
    mixer.SetSong(MusicIntensity::MediumMix, Track("Full.wav"));
    mixer.SetSong(MusicIntensity::Ambient, Track("Full.wav"));
    mixer.SetIntensity(MusicIntensity::Ambient);
    mixer.Update(0.0f);
    mixer.SetIntensity(MusicIntensity::FullMix);
    EXPECT_EQ(mixer.GetCurrentIntensity(), MusicIntensity::FullMix);
    EXPECT_FALSE(mixer.IsCrossFading());
    mixer.SetIntensity(MusicIntensity::MediumMix);
    EXPECT_FALSE(mixer.IsCrossFading());
    EXPECT_EQ(mixer.GetCurrentIntensity(), MusicIntensity::MediumMix);
}

TEST_F(MusicMixerTest, NewSongsStartFromTheirBeginningThroughAFade) {
    CMusicMixer mixer;
    SetSongs(mixer);
    mixer.SetIntensity(MusicIntensity::FullMix);
    mixer.Update(0.0f);
    Run(mixer, 1.0);
    CMusicMixerData data;
    data.fullMixSong = Track("Other.wav");
    data.mediumMixSong = Track("Medium.wav");
    data.ambientSong = Track("Ambient.wav");
    // A 2 s switch time instead of the default, so the 8 s run below ends well after the fade.
    data.switchTime = 2.0f;
    mixer.SetMixerData(data);
    // The intensity stays FullMix, yet its track now differs from the one playing, so the request
    // still fades, here to Other.wav at 6000.
    mixer.SetIntensity(MusicIntensity::FullMix);
    EXPECT_TRUE(mixer.IsCrossFading());
    EXPECT_NEAR(Rms(Run(mixer, 8.0)), 6000, 300);
}

TEST_F(MusicMixerTest, MutedMusicOnlyRecordsAndUnmutedItPlays) {
    // Set before the mixer exists, so the first update already sees muted music.
    g_musicVolume = -3333;
    CMusicMixer mixer;
    SetSongs(mixer);
    mixer.SetIntensity(MusicIntensity::Ambient);
    mixer.Update(0.0f);
    // While muted nothing is heard, yet the song is recorded and plays once the volume returns.
    EXPECT_LT(Rms(Run(mixer, 0.5)), 1);
    g_musicVolume = 0;
    // Three seconds give the mixer time to bring the music back after the source reads 0 again.
    EXPECT_NEAR(Rms(Run(mixer, 3.0)), 1000, 50);
}

TEST_F(MusicMixerTest, EndedSongStartsAgain) {
    WriteData("Music/Ambient.wav", SquareWave(1.0, 1000));
    CMusicMixer mixer;
    SetSongs(mixer);
    mixer.SetIntensity(MusicIntensity::Ambient);
    mixer.Update(0.0f);
    // Stopping the player leaves it as if the song had ended; a single 1/60 s update must start it
    // again.
    mixer.GetPlayer().StopAndWait();
    EXPECT_FALSE(mixer.GetPlayer().IsPlaying());
    mixer.Update(1.0f / 60.0f);
    EXPECT_TRUE(mixer.GetPlayer().IsPlaying());
}

TEST_F(MusicMixerTest, MixerDataReadsItsTracksByName) {
    WriteData("Data.txt", "");
    CMusicMixerData data;
    data.fullMixSong = Track("Other.wav");
    data.switchTime = 2.5f;
    CFileStream out;
    ASSERT_TRUE(out.Open("mixer.txt", kOpenCreate | kOpenWrite));
    // The tracks are written by name, not by index, as the text checks below show.
    data.WriteText(out);
    out.Close();
    // The stream opened mixer.txt relative to the data folder, so the file is found under Data in
    // the test folder.
    const std::string text = testenv::ReadFile(testenv::TestFolder() / "Data/mixer.txt");
    EXPECT_NE(text.find("Full Mix Song"), std::string::npos);
    EXPECT_NE(text.find("Other.wav"), std::string::npos);
    CMusicMixerData back;
    CFileStream in;
    ASSERT_TRUE(in.Open("mixer.txt", kOpenRead));
    // Reading resolves the name back to the index in the track list, and the switch time survives
    // the round trip.
    ASSERT_TRUE(back.ReadText(in));
    EXPECT_EQ(back.fullMixSong, Track("Other.wav"));
    EXPECT_FLOAT_EQ(back.switchTime, 2.5f);
}

}  // namespace

namespace {

// A segmented song reads its segments by sound name and stores their indices in the sound list.
TEST_F(MusicMixerTest, SegmentedSongHoldsSoundNamesFromItsObjectFile) {
    WriteData("Sounds/!None.wav", SquareWave(0.1, 100));
    WriteData("Sounds/Seg A.wav", SquareWave(0.1, 100));
    WriteData("Sounds/Seg B.wav", SquareWave(0.1, 100));
    // The three sounds written above must all load, so the names in the song text resolve.
    ASSERT_EQ(CSoundList::Load("Sounds", "Sounds", ".wav", ".ogg"), 3);
    // Object-file text: the class name, a braced block, and an Intro array of two Segment items
    // listed B before A.
    WriteData("song.txt",
              "CSegmentedSong\n{\n\tIntro=Array\n\t{\n\t\tItem Count=2\n\t\tSegment=Seg B.wav\n\t\tSegment=Seg "
              "A.wav\n\t}\n}\n");
    CSegmentedSong song;
    CFileStream in;
    ASSERT_TRUE(in.Open("song.txt", kOpenRead));
    ASSERT_TRUE(song.ReadText(in));
    ASSERT_EQ(song.introCount, 2u);
    // The intro keeps the order given in the file, not the list's name order.
    EXPECT_EQ(song.intro[0], GetSoundList().Find("Seg B.wav", -1));
    EXPECT_EQ(song.intro[1], GetSoundList().Find("Seg A.wav", -1));
    // The text names no transitions, so their count stays zero.
    EXPECT_EQ(song.transitionCount, 0u);
}

}  // namespace
