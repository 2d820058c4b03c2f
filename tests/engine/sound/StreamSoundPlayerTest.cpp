#include "engine/sound/StreamSoundPlayer.h"

#include <gtest/gtest.h>

#include "engine/core/ArchiveManager.h"
#include "engine/core/Settings.h"
#include "engine/sound/SoundReader.h"
#include "platform/Clock.h"
#include "tests/engine/core/ZipTestBuilder.h"
#include "tests/engine/sound/DrivenSound.h"

namespace {

using driven_sound::Bytes;
using driven_sound::Rms;
using driven_sound::SquareWave;
using driven_sound::WriteData;

// Output frames that play the whole stream buffer of 16-bit mono once.
constexpr uint32_t kBufferFrames = CStreamSoundPlayer::kBufferBytes / 2;

class StreamSoundPlayerTest : public driven_sound::DrivenSoundTest {};

TEST_F(StreamSoundPlayerTest, ShortStreamEndsInSilenceAndServiceReleasesIt) {
    WriteData("Music/short.wav", SquareWave(0.5, 5000));
    CStreamSoundPlayer player;
    ASSERT_TRUE(player.Play("Music/short.wav", 0, false));
    EXPECT_TRUE(player.IsPlaying());
    const std::vector<int16_t> first = Advance(11025);
    EXPECT_NEAR(Rms(first), 5000, 200);
    EXPECT_LT(Rms(Advance(22050)), 1);  // the rest of the buffer is silence
    EXPECT_FALSE(player.IsPlaying());   // the timer's refill saw the end played out
    player.Service();                   // kills the timer and drops the stream
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(StreamSoundPlayerTest, LoopingStreamRestartsFromItsFirstSampleAfterTheFirstFillsSilence) {
    // Samples with a known first value: a loop that went back to the header would play its bytes.
    WriteData("Music/loop.wav", SquareWave(0.5, 5000));
    CStreamSoundPlayer player;
    ASSERT_TRUE(player.Play("Music/loop.wav", 0, true));
    std::vector<int16_t> all;
    for (int i = 0; i < 6; ++i) {
        const std::vector<int16_t> part = Advance(22050);
        all.insert(all.end(), part.begin(), part.end());
    }
    EXPECT_TRUE(player.IsPlaying());
    // Sound, then the silence that padded the first fill, then the stream again from its start.
    EXPECT_NEAR(Rms(std::vector<int16_t>(all.begin(), all.begin() + 11025)), 5000, 200);
    EXPECT_LT(Rms(std::vector<int16_t>(all.begin() + 12000, all.begin() + kBufferFrames - 100)), 1);
    const std::vector<int16_t> again(all.begin() + kBufferFrames, all.begin() + kBufferFrames + 11025);
    EXPECT_NEAR(Rms(again), 5000, 200);
    for (size_t i = 0; i < again.size(); ++i) {
        ASSERT_EQ(std::abs(again[i]), 5000) << i;  // no header bytes anywhere in the loop
    }
}

TEST_F(StreamSoundPlayerTest, RefillsFromTheTimerKeepALongStreamPlaying) {
    WriteData("Music/long.wav", SquareWave(8.0, 4000));
    CStreamSoundPlayer player;
    ASSERT_TRUE(player.IsThreaded());
    ASSERT_TRUE(player.Play("Music/long.wav", 0, false));
    for (int second = 0; second < 7; ++second) {
        EXPECT_NEAR(Rms(Advance(22050)), 4000, 100) << second;
    }
}

TEST_F(StreamSoundPlayerTest, UnthreadedStreamRefillsOnlyInService) {
    WriteIniInt(SettingsLocation.fileName, SettingsLocation.section, "Use Threaded Stream", 0);
    WriteData("Music/long.wav", SquareWave(6.0, 4000));
    CStreamSoundPlayer player;
    ASSERT_FALSE(player.IsThreaded());
    ASSERT_TRUE(player.Play("Music/long.wav", 0, false));
    // Without Service the first fill plays round: after the buffer the old data repeats.
    const std::vector<int16_t> a = Advance(kBufferFrames);
    const std::vector<int16_t> b = Advance(kBufferFrames);
    EXPECT_EQ(a, b);
    // Serviced every game frame, it plays on into new data.
    for (int i = 0; i < 120; ++i) {
        player.Service();
        EXPECT_NEAR(Rms(Advance(driven_sound::kFramesPerUpdate)), 4000, 200) << i;
    }
}

TEST_F(StreamSoundPlayerTest, VolumeAtMinus3000PausesAndAboveItPlaysOn) {
    WriteData("Music/long.wav", SquareWave(6.0, 4000));
    CStreamSoundPlayer player;
    ASSERT_TRUE(player.Play("Music/long.wav", 0, false));
    Advance(1000);
    player.SetVolume(-3000);
    EXPECT_TRUE(player.IsPaused());
    EXPECT_LT(Rms(Advance(5000)), 1);
    player.StopAndWait();  // returns at once while paused, the stop still requested
    player.SetVolume(-2999);
    EXPECT_FALSE(player.IsPaused());
    player.Service();  // completes the stop
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(StreamSoundPlayerTest, VolumeBeforeTheBufferExistsIsKeptForPlay) {
    WriteData("Music/long.wav", SquareWave(2.0, 10000));
    CStreamSoundPlayer player;
    player.SetVolume(-2000);
    EXPECT_EQ(player.GetVolume(), -2000);
    ASSERT_TRUE(player.Play("Music/long.wav", 0, false));
    EXPECT_NEAR(Rms(Advance(4410)), 1000, 50);
}

TEST_F(StreamSoundPlayerTest, QueueRefusesAnotherFormatAndKeepsTheCurrentStream) {
    WriteData("Music/a.wav", SquareWave(2.0, 3000));
    WriteData("Music/b.wav", Bytes(content::MakeWaveFile(1, 11025, 16, std::vector<uint8_t>(4000, 0))));
    CStreamSoundPlayer player;
    EXPECT_FALSE(player.Queue("Music/a.wav", 1.0f, false));  // nothing plays yet
    ASSERT_TRUE(player.Play("Music/a.wav", 0, false));
    EXPECT_FALSE(player.Queue("Music/b.wav", 1.0f, false));
    EXPECT_NEAR(Rms(Advance(22050)), 3000, 100);
}

TEST_F(StreamSoundPlayerTest, QueuedStreamIsBlendedInByTheMixLevelAndTakesOver) {
    WriteData("Music/loud.wav", SquareWave(20.0, 8000));
    WriteData("Music/quiet.wav", SquareWave(20.0, 2000));
    CStreamSoundPlayer player;
    ASSERT_TRUE(player.Play("Music/loud.wav", 0, false));
    ASSERT_TRUE(player.Queue("Music/quiet.wav", 0.5f, false));
    // The first fill was the loud stream alone; refills blend from then on.
    Advance(2 * kBufferFrames);
    EXPECT_NEAR(Rms(Advance(11025)), 5000, 200);
    player.SetMixLevel(0.0f);
    // Data up to a buffer ahead was written before the change.
    Advance(2 * kBufferFrames);
    EXPECT_NEAR(Rms(Advance(11025)), 2000, 100);
    EXPECT_TRUE(player.PromoteQueued());
    Advance(2 * kBufferFrames);
    EXPECT_NEAR(Rms(Advance(11025)), 2000, 100);
}

TEST_F(StreamSoundPlayerTest, PlayWhilePausedReplacesTheStreamSafely) {
    WriteData("Music/a.wav", SquareWave(4.0, 3000));
    WriteData("Music/b.wav", SquareWave(4.0, 6000));
    CStreamSoundPlayer player;
    ASSERT_TRUE(player.Play("Music/a.wav", 0, false));
    player.SetVolume(-3333);
    ASSERT_TRUE(player.Play("Music/b.wav", 0, false));
    Advance(22050);
    player.SetVolume(0);
    EXPECT_NEAR(Rms(Advance(11025)), 6000, 200);
}

TEST_F(StreamSoundPlayerTest, OggStreamPlaysThroughTheDecoder) {
    const std::vector<int16_t> tone = content::MakeTone(440.0, 3.0, 22050, 2, 10000);
    WriteData("Music/tone.ogg", Bytes(content::EncodeOgg(tone, 2, 22050, 0.4f)));
    GetSoundManager().SetStereo(true);
    CStreamSoundPlayer player;
    ASSERT_TRUE(player.Play("Music/tone.ogg", 0, false));
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(Rms(Advance(22050), 0, 2), 10000 / std::sqrt(2.0), 400) << i;
    }
}

}  // namespace

namespace {

TEST_F(StreamSoundPlayerTest, StreamFromAnArchiveReadsThroughItsOwnHandleWhileTheGameReadsTheSameArchive) {
    testenv::WriteFile("Data.ZIP", ziptest::Build({{"Music/a.wav", SquareWave(4.0, 5000)},
                                                   {"Music/notes.txt", std::string(30000, 'n')}}));
    MountArchives("Data");
    ASSERT_TRUE(AreArchivesMounted());
    {
        CStreamSoundPlayer player;
        ASSERT_TRUE(player.Play("Music/a.wav", 0, false));
        for (int i = 0; i < 30; ++i) {
            CFileStream notes;
            ASSERT_TRUE(notes.Open("Music/notes.txt", kOpenRead));
            std::string text(30000, '\0');
            ASSERT_EQ(notes.Read(text.data(), 30000), 30000u);
            EXPECT_EQ(text, std::string(30000, 'n'));
            EXPECT_NEAR(Rms(Advance(2200)), 5000, 50) << i;
        }
    }
    UnmountArchives();
}

// The real timer thread refills while the main thread swaps, queues, pauses and restarts streams.
TEST(StreamSoundPlayerThreadTest, RefillsOnTheTimerThreadNeverMeetADeletedStream) {
    SetDataFolder("Data");
    driven_sound::WriteData("Music/a.wav", SquareWave(1.0, 3000));
    driven_sound::WriteData("Music/b.wav", SquareWave(1.0, 2000));
    ASSERT_TRUE(GetSoundManager().Initialize());
    {
        CStreamSoundPlayer player;
        ASSERT_TRUE(player.IsThreaded());
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(player.Play(i % 2 ? "Music/a.wav" : "Music/b.wav", 0, i % 3 == 0));
            player.Queue("Music/b.wav", 0.5f, i % 2 == 0);
            platform::SleepMilliseconds(3);
            player.SetMixLevel(0.25f);
            player.PromoteQueued();
            player.SetVolume(i % 4 == 0 ? -3333 : -100);
            platform::SleepMilliseconds(2);
            player.Service();
        }
        player.SetVolume(0);
        player.StopAndWait();
        EXPECT_FALSE(player.IsPlaying());
    }
    GetSoundManager().Shutdown();
    SetDataFolder(".");
}

}  // namespace
