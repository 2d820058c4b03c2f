/*
 * Tests the sound manager and its voices against the DirectSound-backed mixer, whose per-buffer
 * volume, position and master level the tests read directly. LoadVoice writes a square wave and
 * loads it at once into a new voice. The RMS of the output then checks volume, pan, looping,
 * overlap and channel limits. Volumes are in hundredths of a decibel, with -3333 as the level that
 * silences. Other tests cover frequency limits, deferred voices, in-memory reload, and saving and
 * restoring the master level around a mute.
 */
#include "engine/sound/SoundManager.h"

#include <gtest/gtest.h>

#include "engine/sound/DirectSoundManager.h"
#include "engine/sound/SoundVoice.h"
#include "tests/engine/sound/DrivenSound.h"

namespace {

using driven_sound::Rms;
using driven_sound::SquareWave;
using driven_sound::WriteData;

class SoundManagerTest : public driven_sound::DrivenSoundTest {
protected:
    std::unique_ptr<CSoundVoice> LoadVoice(const std::string& name, double seconds, int16_t amplitude,
                                           bool looping = false) {
        WriteData(name, SquareWave(seconds, amplitude));
        std::unique_ptr<CSoundVoice> voice = GetSoundManager().CreateVoice();
        // The third argument false loads the file at once, unlike the deferred loads further down.
        EXPECT_TRUE(voice->LoadFromFile(name.c_str(), looping, false, 0));
        return voice;
    }
};

TEST_F(SoundManagerTest, EffectsFactorScalesTheVoiceVolume) {
    struct Case {
        float factor;
        int expected;
    } cases[] = {{1.0f, 0}, {0.5f, -1666}, {0.0f, -3333}};
    auto voice = LoadVoice("a.wav", 0.5, 8000);
    // The cast relies on the voice being a DirectSound voice, whose buffer id the mixer is asked
    // about.
    auto* ds = static_cast<CDirectSoundVoice*>(voice.get());
    for (const Case& c : cases) {
        GetSoundManager().SetEffectsVolume(c.factor);
        voice->Play(0);
        EXPECT_EQ(CDirectSoundManager::Get().GetMixer()->GetVolume(ds->GetBufferId()), c.expected) << c.factor;
        voice->Stop();
    }
}

TEST_F(SoundManagerTest, VolumePanAndLoopingReachTheMix) {
    GetSoundManager().SetStereo(true);
    auto voice = LoadVoice("tone.wav", 0.1, 10000, true);
    voice->Play(0);
    const std::vector<int16_t> full = Advance(22050);
    // Rms with 0 and 2 takes every second sample from the first, the left channel of the stereo
    // output.
    EXPECT_NEAR(Rms(full, 0, 2), 10000, 300);
    // Looping: the 0.1 s sound still sounds after a second.
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_NEAR(Rms(std::vector<int16_t>(full.end() - 2000, full.end()), 0, 2), 10000, 300);

    voice->SetVolume(-2000);  // a tenth
    EXPECT_NEAR(Rms(Advance(4410), 0, 2), 1000, 50);
    voice->SetVolume(0);
    EXPECT_TRUE(voice->SetPan(10000));
    const std::vector<int16_t> right = Advance(4410);
    // Full right pan leaves the left channel silent and the right at full level.
    EXPECT_LT(Rms(right, 0, 2), 10);
    EXPECT_NEAR(Rms(right, 1, 2), 10000, 300);
    EXPECT_FALSE(voice->SetPan(10000));  // the current pan: no change
}

TEST_F(SoundManagerTest, NonLoopingVoiceEndsAndLeavesThePlayingListWhenChecked) {
    auto voice = LoadVoice("short.wav", 0.05, 5000);
    voice->Play(0);
    EXPECT_EQ(GetSoundManager().GetFirstPlaying(), voice.get());
    Advance(22050 / 10);
    EXPECT_FALSE(voice->IsPlaying());
    // IsPlaying already reports the end, but the voice leaves the playing list only when
    // CheckPlaying runs.
    EXPECT_FALSE(voice->CheckPlaying());
    EXPECT_EQ(GetSoundManager().GetFirstPlaying(), nullptr);
}

TEST_F(SoundManagerTest, OverlapStartsOneDuplicatePerFrameAndKeepsTheVoiceListed) {
    auto voice = LoadVoice("pop.wav", 1.0, 3000);
    // In one frame the first overlapped play starts the voice, the second starts one duplicate and
    // the third adds nothing.
    voice->Play(CSoundVoice::kPlayOverlap);
    voice->Play(CSoundVoice::kPlayOverlap);
    voice->Play(CSoundVoice::kPlayOverlap);
    ASSERT_NE(voice->GetNextDuplicate(), nullptr);
    EXPECT_TRUE(voice->GetNextDuplicate()->IsPlaying());
    EXPECT_EQ(voice->GetNextDuplicate()->GetNextDuplicate(), nullptr);
    EXPECT_EQ(GetSoundManager().CountPlaying(0), 2u);  // the voice is still counted
    // A new frame allows one more duplicate, making three voices of 3000 in phase, or 9000.
    GetSoundManager().AdvanceFrame();
    voice->Play(CSoundVoice::kPlayOverlap);
    EXPECT_EQ(GetSoundManager().CountPlaying(0), 3u);
    EXPECT_NEAR(Rms(Advance(2205)), 9000, 300);  // three voices in phase
    GetSoundManager().StopAllVoices();
    EXPECT_EQ(GetSoundManager().CountPlaying(0), 0u);
    EXPECT_LT(Rms(Advance(2205)), 1);
}

TEST_F(SoundManagerTest, ChannelLimitDropsNewSoundsUntilOneEnds) {
    GetSoundManager().SetMixingChannels(5);
    std::vector<std::unique_ptr<CSoundVoice>> voices;
    for (int i = 0; i < 5; ++i) {
        // Five voices fill the five channels; the first lasts only 0.05 s, so the 0.1 s advance
        // frees a channel.
        voices.push_back(LoadVoice("v" + std::to_string(i) + ".wav", i == 0 ? 0.05 : 2.0, 1000));
        voices.back()->Play(0);
    }
    auto sixth = LoadVoice("six.wav", 1.0, 1000);
    sixth->Play(0);
    EXPECT_FALSE(sixth->IsPlaying());
    Advance(22050 / 10);  // the first one ends
    sixth->Play(0);
    EXPECT_TRUE(sixth->IsPlaying());
}

TEST_F(SoundManagerTest, MasterBelowMinus3000StopsEveryVoiceAndBlocksNewOnes) {
    auto voice = LoadVoice("m.wav", 1.0, 4000);
    voice->Play(0);
    // -3333 stops what plays and refuses new plays, while -3000 lets a voice play again.
    EXPECT_TRUE(GetSoundManager().SetMasterVolume(-3333));
    EXPECT_FALSE(voice->IsPlaying());
    voice->Play(0);
    EXPECT_FALSE(voice->IsPlaying());
    GetSoundManager().SetMasterVolume(-3000);
    voice->Play(0);
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_NEAR(Rms(Advance(2205)), 4000 * 0.0316, 10);  // -30 dB
}

TEST_F(SoundManagerTest, FrequencyRangeAndLoopingReplay) {
    auto voice = LoadVoice("f.wav", 1.0, 1000, true);
    struct Case {
        int hz;
        int expected;
    } cases[] = {{99, 22050}, {100001, 22050}, {100, 100}, {100000, 100000}};
    for (const Case& c : cases) {
        EXPECT_TRUE(voice->SetFrequency(c.hz));
        EXPECT_EQ(voice->GetFrequency(), c.expected) << c.hz;
    }
    voice->SetFrequency(22050);
    voice->Play(0);
    Advance(1000);
    const uint32_t position =
        CDirectSoundManager::Get().GetMixer()->GetPosition(static_cast<CDirectSoundVoice*>(voice.get())->GetBufferId());
    voice->Play(0);  // a looping voice plays on from where it is
    EXPECT_EQ(
        CDirectSoundManager::Get().GetMixer()->GetPosition(static_cast<CDirectSoundVoice*>(voice.get())->GetBufferId()),
        position);
}

TEST_F(SoundManagerTest, DuplicateOfADeferredVoiceSoundsAtItsFirstPlay) {
    WriteData("d.wav", SquareWave(0.5, 6000));
    std::unique_ptr<CSoundVoice> source = GetSoundManager().CreateVoice();
    ASSERT_TRUE(source->LoadFromFile("d.wav", true, true, 0));
    EXPECT_TRUE(source->IsDeferred());
    std::unique_ptr<CSoundVoice> copy = GetSoundManager().CreateVoice();
    // The source is deferred, so there is nothing to copy yet and DuplicateFrom returns false; the
    // copy's first Play still loads the source and sounds.
    EXPECT_FALSE(copy->DuplicateFrom(source.get()));
    copy->Play(0);
    EXPECT_TRUE(copy->IsPlaying());
    EXPECT_FALSE(copy->IsLooping());  // a duplicate never loops
    EXPECT_TRUE(source->IsLoaded());
    EXPECT_NEAR(Rms(Advance(2205)), 6000, 200);
}

TEST_F(SoundManagerTest, ReloadWithoutLoadingMovesTheBytesIntoMemory) {
    WriteData("r.wav", SquareWave(0.2, 2000));
    std::unique_ptr<CSoundVoice> voice = GetSoundManager().CreateVoice();
    ASSERT_TRUE(voice->LoadFromFile("r.wav", false, true, 0));
    voice->Reload(false);
    ASSERT_NE(voice->GetPendingFileName(), nullptr);
    // Reload without loading reads the file into memory and names the pending source as a memory
    // buffer, so removing the file does not stop the later play.
    EXPECT_EQ(std::string(voice->GetPendingFileName()).rfind("~CFileBuf 0x", 0), 0u);
    std::filesystem::remove(testenv::TestFolder() / "Data/r.wav");
    voice->Play(0);
    EXPECT_TRUE(voice->IsLoaded());
    EXPECT_NEAR(Rms(Advance(2205)), 2000, 100);
}

TEST_F(SoundManagerTest, MuteSavesAndRestoresOurOwnMasterLevel) {
    CSoundManager& manager = GetSoundManager();
    platform::SoundMixer* mixer = CDirectSoundManager::Get().GetMixer();
    manager.SetMasterVolume(-500);
    EXPECT_TRUE(manager.Mute(true));
    // Muting sets the mixer's master to the silencing -3333, and ApplyVolume does nothing while
    // muted.
    EXPECT_EQ(mixer->GetMasterVolume(), -3333);
    EXPECT_FALSE(manager.ApplyVolume());
    manager.Mute(false);
    EXPECT_TRUE(manager.ApplyVolume());
    EXPECT_EQ(mixer->GetMasterVolume(), -500);
    // A level set on the mixer directly is captured by SavePrimaryVolume and put back by
    // RestorePrimaryVolume, even after ApplyVolume has written the manager's own level.
    mixer->SetMasterVolume(-100);
    EXPECT_TRUE(manager.SavePrimaryVolume());
    manager.ApplyVolume();
    EXPECT_TRUE(manager.RestorePrimaryVolume());
    EXPECT_EQ(mixer->GetMasterVolume(), -100);
}

}  // namespace
