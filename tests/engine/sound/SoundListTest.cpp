/*
 * Tests the sound list, which loads the names of every sound under a folder, finds them by name
 * and plays them through voices of the sound manager. SetUp writes four sounds of distinct levels,
 * one in a subfolder and one Ogg, so the RMS of the mixed output shows which voices sound and how
 * many. The tests cover name lookup, the silent entry zero, and the per-frame play limit. They
 * also cover voices created apart from the list, and loading, unloading and reloading entries.
 */
#include "engine/sound/SoundList.h"

#include <gtest/gtest.h>

#include "engine/sound/SoundVoice.h"
#include "tests/engine/sound/DrivenSound.h"

namespace {

using driven_sound::Rms;
using driven_sound::SquareWave;
using driven_sound::WriteData;

class SoundListTest : public driven_sound::DrivenSoundTest {
protected:
    void SetUp() override {
        DrivenSoundTest::SetUp();
        WriteData("Sounds/!None.wav", SquareWave(0.1, 1000));
        WriteData("Sounds/Bounce.wav", SquareWave(0.5, 2000));
        WriteData("Sounds/Theme Hit.ogg",
                  driven_sound::Bytes(content::EncodeOgg(content::MakeTone(440, 0.5, 22050, 1, 8000), 1, 22050, 0.3f)));
        WriteData("Sounds/UI/Button Action.wav", SquareWave(0.5, 3000));
        // Load returns the number of sounds found under both extensions, here all four.
        ASSERT_EQ(CSoundList::Load("Sounds", "Sounds", ".wav", ".ogg"), 4);
    }
};

TEST_F(SoundListTest, NamesAreSortedFoundIgnoringCaseAndByEitherExtension) {
    CSoundList& list = GetSoundList();
    // Names sort with !None.wav first, since '!' comes before letters.
    EXPECT_STREQ(list.GetName(0), "!None.wav");
    struct Case {
        const char* asked;
        const char* found;
    } cases[] = {
        {"Bounce.wav", "Bounce.wav"},
        {"bOUNCE.WAV", "Bounce.wav"},
        {"Bounce.ogg", "Bounce.wav"},
        {"Theme Hit.wav", "Theme Hit.ogg"},
        {"ui/button action.wav", "UI/Button Action.wav"},
        {"Button Action.wav", "UI/Button Action.wav"},
    };
    // Find ignores case, accepts the other extension, and matches a sound in a subfolder by its
    // bare name as well as its path.
    for (const Case& c : cases) {
        const int i = list.Find(c.asked, -1);
        ASSERT_GE(i, 0) << c.asked;
        EXPECT_STREQ(list.GetName(i), c.found) << c.asked;
    }
    EXPECT_EQ(list.Find("Missing.wav", -1), -1);
    // Nothing is read at load: every voice waits for its first use.
    for (int i = 0; i < list.GetCount(); ++i) {
        EXPECT_FALSE(list.IsLoaded(i));
    }
}

TEST_F(SoundListTest, EntryZeroIsSilentByNameAndIndexButPlaysThroughTheList) {
    EXPECT_EQ(PlaySoundByName("!None.wav"), nullptr);
    EXPECT_EQ(PlaySoundByName("Missing.wav"), nullptr);
    // Entry zero and -1 through the global helpers play nothing, as the near-silent output shows.
    PlaySoundByIndex(0);
    PlaySoundByIndex(-1);
    EXPECT_LT(Rms(Advance(1000)), 1);
    EXPECT_EQ(CSoundList::PlayByIndex(GetSoundList().GetCount()), nullptr);
    EXPECT_EQ(CSoundList::PlayByIndex(-1), nullptr);
    // CSoundList::PlaySound does play entry zero, at its level of 1000.
    CSoundVoice* voice = CSoundList::PlaySound("!None.wav");
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_NEAR(Rms(Advance(1000)), 1000, 50);
}

TEST_F(SoundListTest, SoundsPlayByNameAndAtMostTwiceInOneFrame) {
    CSoundVoice* voice = PlaySoundByName("Bounce.ogg");
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->GetSoundIndex(), GetSoundList().Find("Bounce.wav", -1));
    // Two more plays of the same sound in one frame leave two voices sounding, 2000 each and in
    // phase, for an RMS of 4000.
    PlaySoundByName("Bounce.wav");
    PlaySoundByName("Bounce.wav");
    EXPECT_EQ(GetSoundManager().CountPlaying(0), 2u);
    EXPECT_NEAR(Rms(Advance(2205)), 4000, 100);
    CSoundVoice* ogg = PlaySoundByName("Theme Hit.ogg");
    ASSERT_NE(ogg, nullptr);
    // Playing an Ogg sound loads its voice on the spot.
    EXPECT_TRUE(ogg->IsLoaded());
}

TEST_F(SoundListTest, IndependentVoicesPlayBesideTheListsOwn) {
    // CreateVoice gives the caller a voice of its own; the list's voice for the same sound stays
    // idle.
    std::unique_ptr<CSoundVoice> a = CSoundList::CreateVoice("Bounce.wav");
    std::unique_ptr<CSoundVoice> b = CSoundList::CreateVoice("Bounce.wav");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(CSoundList::CreateVoice("Missing.wav"), nullptr);
    a->SetLooping(true);
    a->Play(0);
    b->Play(0);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());
    CSoundVoice* own = GetSoundList().GetVoice(GetSoundList().Find("Bounce.wav", -1));
    EXPECT_FALSE(own->IsPlaying());
    EXPECT_NEAR(Rms(Advance(2205)), 4000, 100);
    // The voices go back to the manager, after which nothing is left playing.
    GetSoundManager().DestroyVoice(std::move(a));
    GetSoundManager().DestroyVoice(std::move(b));
    EXPECT_EQ(GetSoundManager().GetFirstPlaying(), nullptr);
}

TEST_F(SoundListTest, LoadSoundKeepsItAndUnloadReturnsToADeferredVoice) {
    CSoundList::LoadSound("UI/Button Action.wav");
    CSoundList& list = GetSoundList();
    const int i = list.Find("UI/Button Action.wav", -1);
    EXPECT_TRUE(list.IsLoaded(i));
    EXPECT_TRUE(list.IsUsed(i));
    // LoadSound loads the entry at once and marks it used with a user byte of 1.
    EXPECT_EQ(list.GetUserByte(i), 1);
    EXPECT_GT(list.GetObjectMemorySize(i), 0u);
    list.Unload(i);
    EXPECT_FALSE(list.IsLoaded(i));
    EXPECT_FALSE(list.IsUsed(i));
    // After Unload the entry is deferred again, and playing it by index loads it and plays it at
    // 3000.
    ASSERT_NE(CSoundList::PlayByIndex(i), nullptr);
    EXPECT_NEAR(Rms(Advance(2205)), 3000, 100);
    // ReloadAll loads every entry, including ones never played.
    CSoundList::ReloadAll();
    for (int n = 0; n < list.GetCount(); ++n) {
        EXPECT_TRUE(list.IsLoaded(n)) << n;
    }
}

}  // namespace
