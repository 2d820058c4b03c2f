#include "engine/sound/StreamSoundPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileBuf.h"
#include "engine/core/Settings.h"
#include "engine/core/String.h"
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

// A music file read from memory whose first read past a place waits until it is let go, as a cold
// cache or a network disk makes it wait.
class StallingFile : public CMemoryFileBuf {
public:
    struct Watch {
        std::atomic<bool> stalled = false;
        std::atomic<bool> letGo = false;
        std::atomic<uint32_t> furthest = 0;  // the end of the furthest read
    };

    StallingFile(std::shared_ptr<Watch> watch, uint32_t stallAt) : watch(std::move(watch)), stallAt(stallAt) {}

    uint32_t Read(void* data, uint32_t n) override {
        const auto at = static_cast<uint32_t>(Tell());
        if (at + n > stallAt && !watch->stalled.exchange(true)) {
            while (!watch->letGo) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        const uint32_t got = CMemoryFileBuf::Read(data, n);
        watch->furthest = std::max(watch->furthest.load(), at + got);
        return got;
    }

private:
    std::shared_ptr<Watch> watch;
    uint32_t stallAt;
};

// With a real audio device: while a refill's read of the music waits on the disk, the device mixes
// on (a silent probe's play cursor moves while the read waits) and the music plays on after it.
TEST(StreamSoundPlayerDeviceTest, AStalledReadHoldsUpNeitherTheDeviceNorTheMusic) {
    if (!GetSoundManager().Initialize() || !CDirectSoundManager::Get().HasAudioDevice()) {
        GetSoundManager().Shutdown();
        GTEST_SKIP() << "no audio device";
    }
    platform::SoundMixer* mixer = CDirectSoundManager::Get().GetMixer();
    const platform::SoundMixer::BufferId probe =
        mixer->CreateBuffer({22050, 1, 16}, std::vector<uint8_t>(30 * 22050 * 2, 0));
    ASSERT_NE(probe, 0);
    mixer->Play(probe, true);

    // Ten seconds of stereo: the first fill takes 100,000 bytes and each refill about 40,000 more,
    // every half second or so; a refill, never the first fill, meets the stall.
    constexpr uint32_t kStallAt = 150000;
    auto watch = std::make_shared<StallingFile::Watch>();
    auto* file = new StallingFile(watch, kStallAt);
    const std::string music = SquareWave(10.0, 3000, 2);
    file->Write(music.data(), static_cast<uint32_t>(music.size()));
    file->Seek(0);
    CString name;
    CFileBuf::MakeName(file, &name, "music.wav");

    auto player = std::make_unique<CStreamSoundPlayer>();
    ASSERT_TRUE(player->Play(name.GetText(), 0, false));
    using Clock = std::chrono::steady_clock;
    const auto waitUntil = [&](auto reached) {
        const auto limit = Clock::now() + std::chrono::seconds(30);  // a hang guard only
        while (!reached() && Clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return reached();
    };
    EXPECT_TRUE(waitUntil([&] { return watch->stalled.load(); }));
    // The read waits until the device has mixed twice; a device held by the read never does.
    uint32_t position = mixer->GetPosition(probe);
    int moves = 0;
    EXPECT_TRUE(waitUntil([&] {
        const uint32_t now = mixer->GetPosition(probe);
        moves += now != position ? 1 : 0;
        position = now;
        return moves >= 2;
    })) << "the device stood still while a refill's read waited";
    watch->letGo = true;
    EXPECT_TRUE(waitUntil([&] { return watch->furthest >= kStallAt + 2 * CStreamSoundPlayer::kMinRefillBytes; }))
        << "no refill after the stall";
    EXPECT_TRUE(player->IsPlaying());
    player.reset();  // before the mixer its buffer lives in goes
    mixer->Release(probe);
    GetSoundManager().Shutdown();
}

}  // namespace
