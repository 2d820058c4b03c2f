// Sound options: the start-up rules over stored values (out of range, not numbers, amplifying), the
// slider rules at their ends, every control of the dialog by injected input read back from the
// settings file, the sound manager and the mixer, writes held back while a slider is dragged, and
// the same state after the game starts again in the same folder.
#include "shell/options/SoundOptions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/sound/DirectSoundManager.h"
#include "engine/sound/MusicPlayer.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JSlider.h"
#include "shell/menus/GameMenuBalls.h"
#include "tests/shell/options/OptionsDialogTest.h"

namespace {

constexpr uint32_t kRight = 12;
constexpr uint32_t kLeft = 11;
constexpr uint32_t kEnd = 14;
constexpr uint32_t kEscape = 27;

int MixerMasterVolume() {
    platform::SoundMixer* mixer = CDirectSoundManager::Get().GetMixer();
    return mixer != nullptr ? mixer->GetMasterVolume() : INT_MIN;
}

TEST(SoundSliderRulesTest, PositionsStayOnTheTrack) {
    struct VolumeCase {
        int volume;
        uint32_t position;
    };
    for (const VolumeCase c : {VolumeCase{0, 3333}, VolumeCase{-800, 2533}, VolumeCase{-3333, 0}, VolumeCase{500, 3333},
                               VolumeCase{-9999, 0}, VolumeCase{INT_MIN, 0}, VolumeCase{INT_MAX, 3333}}) {
        EXPECT_EQ(VolumeToSliderPosition(c.volume), c.position) << c.volume;
    }
    EXPECT_EQ(SliderPositionToVolume(0), -3333);
    EXPECT_EQ(SliderPositionToVolume(3333), 0);
    EXPECT_EQ(SliderPositionToVolume(99999), 0);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct FactorCase {
        float factor;
        uint32_t position;
    };
    for (const FactorCase c : {FactorCase{1.0f, 3333}, FactorCase{0.5f, 0}, FactorCase{0.75f, 1666},
                               FactorCase{0.2f, 0}, FactorCase{7.0f, 3333}, FactorCase{1e30f, 3333},
                               FactorCase{nan, 3333}, FactorCase{inf, 3333}, FactorCase{-inf, 3333}}) {
        EXPECT_EQ(EffectsFactorToSliderPosition(c.factor), c.position) << c.factor;
    }
    EXPECT_FLOAT_EQ(SliderPositionToEffectsFactor(0), 0.5f);
    EXPECT_NEAR(SliderPositionToEffectsFactor(3333), 1.0f, 1e-6f);
}

class SoundOptionsTest : public OptionsDialogTest {};

// What start-up makes of stored values: the manager's state, the music volume and the file after.
// The game starts once; each case then goes through the start-up's own reading of the settings.
TEST_F(SoundOptionsTest, StartupTakesStoredValuesAndMendsTheBadOnes) {
    struct Case {
        const char* settings;
        int master;
        float effects;
        uint32_t channels;
        bool stereo;
        int music;
        const char* rewrittenKey;  // null: the file keeps what it had
        const char* rewrittenValue;
    };
    const Case cases[] = {
        {"", 0, 1.0f, 32, true, -800, nullptr, nullptr},
        {"SFx Voume=0.2\r\n", 0, 0.5f, 32, true, -800, "SFx Voume", "0.5"},
        {"SFx Voume=1.7\r\n", 0, 1.0f, 32, true, -800, "SFx Voume", "1"},
        {"SFx Voume=0.75\r\nStereo Sounds=0\r\n", 0, 0.75f, 32, false, -800, "SFx Voume", "0.75"},
        // Texts that read as no number or an infinity count as the default.
        {"SFx Voume=nan\r\n", 0, 1.0f, 32, true, -800, "SFx Voume", "1"},
        {"SFx Voume=-inf\r\n", 0, 1.0f, 32, true, -800, "SFx Voume", "1"},
        {"SFx Voume=1e999\r\n", 0, 1.0f, 32, true, -800, "SFx Voume", "1"},
        {"Sounds Mixing Channels=16\r\n", 0, 1.0f, 32, true, -800, "Sounds Mixing Channels", "32"},
        {"Sounds Mixing Channels=5\r\n", 0, 1.0f, 5, true, -800, "Sounds Mixing Channels", "5"},
        // Volumes above full level would amplify: they count as full level.
        {"Master Voume=2500\r\nMusic Volume=1200\r\n", 0, 1.0f, 32, true, 0, "Master Voume", "2500"},
        {"Master Voume=-1200\r\nMusic Volume=-2000\r\n", -1200, 1.0f, 32, true, -2000, nullptr, nullptr},
        {"Master Mute=1\r\nSFx Mute=1\r\nMusic Mute=1\r\n", -3333, 0.0f, 32, true, -3333, nullptr, nullptr},
    };
    // One start with no settings, then each case as start-up applies it.
    WriteSettings("");
    StartGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        WriteSettings(c.settings);
        ApplySoundSettings(*game);
        const CSoundManager& manager = GetSoundManager();
        EXPECT_EQ(manager.GetMasterVolume(), c.master);
        EXPECT_EQ(MixerMasterVolume(), c.master);
        EXPECT_FLOAT_EQ(manager.GetEffectsFactor(), c.effects);
        EXPECT_EQ(manager.GetChannelLimit(), c.channels);
        EXPECT_EQ(manager.IsStereo(), c.stereo);
        EXPECT_EQ(platform::CapturedChannels(), c.stereo ? 2 : 1);
        EXPECT_EQ(game->musicVolume, c.music);
        if (c.rewrittenKey != nullptr) {
            EXPECT_EQ(Setting(c.rewrittenKey), c.rewrittenValue);
        }
    }
}

TEST_F(SoundOptionsTest, DialogShowsTheSettingsWithSlidersOnTheirTracks) {
    struct Case {
        const char* settings;
        uint32_t master;
        uint32_t effects;
        uint32_t music;
        bool masterMuted;
    };
    const Case cases[] = {
        {"", 3333, 3333, 2533, false},
        {"Master Voume=-3333\r\nSFx Voume=0.5\r\nMusic Volume=0\r\n", 0, 0, 3333, false},
        {"Master Voume=900\r\nSFx Voume=nan\r\nMusic Volume=-2147483648\r\nMaster Mute=1\r\n", 3333, 3333, 0, true},
        {"Master Voume=-40000\r\nSFx Voume=1e30\r\nMusic Volume=2147483647\r\n", 0, 3333, 3333, false},
    };
    WriteSettings("");
    StartGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        WriteSettings(c.settings);
        ApplySoundSettings(*game);
        auto* dialog = Open<CSoundOptionsDialog>();
        EXPECT_STREQ(dialog->GetText(), "Sound Options");
        EXPECT_EQ(dialog->GetSlider(SoundRow::Master)->GetValue(), c.master);
        EXPECT_EQ(dialog->GetSlider(SoundRow::Effects)->GetValue(), c.effects);
        EXPECT_EQ(dialog->GetSlider(SoundRow::Music)->GetValue(), c.music);
        EXPECT_EQ(dialog->GetMuteButton(SoundRow::Master)->IsChecked(), c.masterMuted);
        for (const SoundRow row : {SoundRow::Master, SoundRow::Effects, SoundRow::Music}) {
            const CJSlider* slider = dialog->GetSlider(row);
            EXPECT_EQ(slider->GetRange(), 3334u);
            EXPECT_EQ(slider->GetWidth(), 125);
            EXPECT_LE(slider->GetThumbRect().right, slider->GetWidth());
            EXPECT_GE(slider->GetThumbRect().left, 0);
        }
        EXPECT_TRUE(dialog->GetStereoButton()->IsChecked());
        EXPECT_FALSE(dialog->GetMonoButton()->IsChecked());
        EXPECT_TRUE(dialog->GetBestButton()->IsChecked());
        // The option rows span the mute button and the slider of the master row.
        const CJWindow* masterMute = dialog->GetMuteButton(SoundRow::Master);
        EXPECT_EQ(dialog->GetBestButton()->GetRect().left, masterMute->GetRect().left);
        EXPECT_EQ(dialog->GetFasterButton()->GetRect().right, dialog->GetSlider(SoundRow::Master)->GetRect().right);
        EXPECT_EQ(dialog->GetMonoButton()->GetRect().right, dialog->GetSlider(SoundRow::Master)->GetRect().right);
        // The dialog holds all of them.
        EXPECT_LE(dialog->GetDoneButton()->GetRect().bottom, dialog->GetHeight());
        EXPECT_LE(dialog->GetFasterButton()->GetRect().right, dialog->GetWidth());
        // The sliders, and a thumb at the end of its track with its focus outline, stand clear of the
        // frame's right edge by twice the margin.
        for (const SoundRow row : {SoundRow::Master, SoundRow::Effects, SoundRow::Music}) {
            const CJSlider* slider = dialog->GetSlider(row);
            EXPECT_GE(dialog->GetWidth() - slider->GetRect().right, 2 * dialog->GetMargin());
            EXPECT_GE(dialog->GetWidth() - (slider->GetRect().left + slider->GetThumbRect().right + 1),
                      2 * dialog->GetMargin() - 1);
        }
        Click(dialog->GetDoneButton());
        ASSERT_EQ(game->GetRootWindow()->CountChildren(), 0);
    }
}

TEST_F(SoundOptionsTest, EveryControlAppliesAtOnceAndIsWrittenAtTheNextUpdate) {
    WriteSettings("Music Volume=-800\r\n");
    StartGame();
    auto* dialog = Open<CSoundOptionsDialog>();
    CSoundManager& manager = GetSoundManager();

    // Mute and unmute the master row: the level comes back, the stored volume stays.
    Click(dialog->GetMuteButton(SoundRow::Master));
    EXPECT_EQ(manager.GetMasterVolume(), -3333);
    EXPECT_EQ(MixerMasterVolume(), -3333);
    EXPECT_EQ(Setting("Master Mute"), "1");
    EXPECT_EQ(Setting("Master Voume"), "(missing)");
    Click(dialog->GetMuteButton(SoundRow::Master));
    EXPECT_EQ(manager.GetMasterVolume(), 0);
    EXPECT_EQ(MixerMasterVolume(), 0);
    EXPECT_EQ(Setting("Master Mute"), "0");

    // Effects and music mutes.
    Click(dialog->GetMuteButton(SoundRow::Effects));
    EXPECT_FLOAT_EQ(manager.GetEffectsFactor(), 0.0f);
    EXPECT_EQ(Setting("SFx Mute"), "1");
    Click(dialog->GetMuteButton(SoundRow::Music));
    EXPECT_EQ(game->musicVolume, -3333);
    EXPECT_EQ(Setting("Music Mute"), "1");

    // A slider moved while its row is muted unmutes it.
    CJSlider* effects = dialog->GetSlider(SoundRow::Effects);
    game->GetRootWindow()->ActivateChild(dialog);
    dialog->ActivateChild(effects);
    Type(kLeft);
    EXPECT_EQ(effects->GetValue(), 3333u - effects->GetStep());
    EXPECT_FALSE(dialog->GetMuteButton(SoundRow::Effects)->IsChecked());
    EXPECT_NEAR(manager.GetEffectsFactor(), SliderPositionToEffectsFactor(effects->GetValue()), 1e-6f);
    Step();
    EXPECT_EQ(Setting("SFx Mute"), "0");
    EXPECT_NEAR(std::stof(Setting("SFx Voume")), manager.GetEffectsFactor(), 1e-5f);

    CJSlider* music = dialog->GetSlider(SoundRow::Music);
    dialog->ActivateChild(music);
    Type(kEnd);
    EXPECT_EQ(game->musicVolume, 0);
    EXPECT_FALSE(dialog->GetMuteButton(SoundRow::Music)->IsChecked());
    ASSERT_NE(game->GetMusicPlayer(), nullptr);
    EXPECT_EQ(game->GetMusicPlayer()->GetVolume(), 0);
    Step();
    EXPECT_EQ(Setting("Music Volume"), "0");
    EXPECT_EQ(Setting("Music Mute"), "0");

    // The option groups.
    Click(dialog->GetMonoButton());
    EXPECT_FALSE(manager.IsStereo());
    EXPECT_EQ(platform::CapturedChannels(), 1);
    EXPECT_FALSE(dialog->GetStereoButton()->IsChecked());
    EXPECT_EQ(Setting("Stereo Sounds"), "0");
    Click(dialog->GetStereoButton());
    EXPECT_TRUE(manager.IsStereo());
    EXPECT_EQ(platform::CapturedChannels(), 2);
    EXPECT_EQ(Setting("Stereo Sounds"), "1");
    Click(dialog->GetFasterButton());
    EXPECT_EQ(manager.GetChannelLimit(), 5u);
    EXPECT_EQ(Setting("Sounds Mixing Channels"), "5");
    EXPECT_FALSE(dialog->GetBestButton()->IsChecked());
    Click(dialog->GetBestButton());
    EXPECT_EQ(manager.GetChannelLimit(), 32u);
    EXPECT_EQ(Setting("Sounds Mixing Channels"), "32");

    // " &DONE " closes the dialog.
    Click(dialog->GetDoneButton());
    EXPECT_EQ(game->GetRootWindow()->CountChildren(), 0);
}

// The level of what the mixer put out over half a second of play.
double HeardLevel(const std::function<void()>& step) {
    (void)platform::TakeCapturedSound();
    for (int i = 0; i < 30; ++i) {
        step();
    }
    const std::vector<int16_t> samples = platform::TakeCapturedSound();
    double sum = 0.0;
    for (const int16_t s : samples) {
        sum += static_cast<double>(s) * s;
    }
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST_F(SoundOptionsTest, MutesAndVolumesChangeWhatIsHeard) {
    WriteSettings("Music Volume=-800\r\n");
    StartGame();
    game->GoToMainMenu();
    GetMenuBallToy().count = 0;
    Steps(kMenuSettleSteps);
    const auto step = [this] { Step(); };
    const double music = HeardLevel(step);
    ASSERT_GT(music, 50.0);
    auto* dialog = Open<CSoundOptionsDialog>();

    // The music row: muted it stops, a louder level is heard louder.
    Click(dialog->GetMuteButton(SoundRow::Music));
    Steps(5);
    EXPECT_LT(HeardLevel(step), 1.0);
    dialog->ActivateChild(dialog->GetSlider(SoundRow::Music));
    Type(kEnd);
    Steps(5);
    const double louder = HeardLevel(step);
    EXPECT_GT(louder, music * 2.0);

    // The master row silences everything and gives it back.
    Click(dialog->GetMuteButton(SoundRow::Master));
    EXPECT_LT(HeardLevel(step), 1.0);
    Click(dialog->GetMuteButton(SoundRow::Master));
    EXPECT_GT(HeardLevel(step), louder / 2.0);
}

TEST_F(SoundOptionsTest, DraggedSliderIsWrittenOnceItIsLetGo) {
    WriteSettings("Master Voume=-3333\r\n");
    StartGame();
    auto* dialog = Open<CSoundOptionsDialog>();
    CJSlider* master = dialog->GetSlider(SoundRow::Master);
    const std::string before = SettingsText();
    const CRect thumb = master->GetThumbRect();
    const CRect& place = master->GetAbsoluteRect();
    Press(CWindowPoint{place.left + thumb.left + thumb.Width() / 2, place.top + place.Height() / 2});
    int last = GetSoundManager().GetMasterVolume();
    for (int x = 1; x <= 20; ++x) {
        MoveTo(CWindowPoint{place.left + thumb.left + thumb.Width() / 2 + x * 2, place.top + place.Height() / 2});
        // Heard at once, stored not yet.
        EXPECT_EQ(GetSoundManager().GetMasterVolume(), SliderPositionToVolume(master->GetValue()));
        EXPECT_EQ(MixerMasterVolume(), GetSoundManager().GetMasterVolume());
        EXPECT_EQ(SettingsText(), before) << x;
        last = GetSoundManager().GetMasterVolume();
    }
    EXPECT_GT(last, -3333);
    Release();
    EXPECT_EQ(Setting("Master Voume"), std::to_string(last));
    EXPECT_EQ(Setting("Master Mute"), "0");

    // Several keys in one update: heard at once, written once after them with the last value.
    dialog->ActivateChild(master);
    const uint32_t dragged = master->GetValue();
    const uint32_t step = master->GetStep();
    for (int i = 0; i < 3; ++i) {
        CKeyboardState::Get().PutTypedChar(kRight);
    }
    Steps(2);
    EXPECT_EQ(master->GetValue(), dragged + 3 * step);
    EXPECT_EQ(GetSoundManager().GetMasterVolume(), SliderPositionToVolume(master->GetValue()));
    EXPECT_EQ(Setting("Master Voume"), std::to_string(GetSoundManager().GetMasterVolume()));

    // A change the dialog closes on is written by the close.
    CKeyboardState::Get().PutTypedChar(kLeft);
    CKeyboardState::Get().PutTypedChar(kEscape);
    Step();
    const int closing = GetSoundManager().GetMasterVolume();
    EXPECT_EQ(closing, SliderPositionToVolume(dragged + 2 * step));
    EXPECT_EQ(game->GetRootWindow()->CountChildren(), 0);
    EXPECT_EQ(Setting("Master Voume"), std::to_string(closing));
}

TEST_F(SoundOptionsTest, ChangesAreFoundAgainAfterARestart) {
    WriteSettings("");
    StartGame();
    auto* dialog = Open<CSoundOptionsDialog>();
    for (const SoundRow row : {SoundRow::Master, SoundRow::Effects, SoundRow::Music}) {
        dialog->ActivateChild(dialog->GetSlider(row));
        for (int i = 0; i < 4; ++i) {
            Type(kLeft);
        }
    }
    Click(dialog->GetMuteButton(SoundRow::Effects));
    Click(dialog->GetMonoButton());
    Click(dialog->GetFasterButton());
    const uint32_t master = dialog->GetSlider(SoundRow::Master)->GetValue();
    const uint32_t effects = dialog->GetSlider(SoundRow::Effects)->GetValue();
    const uint32_t music = dialog->GetSlider(SoundRow::Music)->GetValue();
    const int musicVolume = game->musicVolume;
    EXPECT_EQ(musicVolume, SliderPositionToVolume(music));
    StopGame();

    StartGame();
    const CSoundManager& manager = GetSoundManager();
    EXPECT_EQ(manager.GetMasterVolume(), SliderPositionToVolume(master));
    EXPECT_FLOAT_EQ(manager.GetEffectsFactor(), 0.0f);
    EXPECT_FALSE(manager.IsStereo());
    EXPECT_EQ(manager.GetChannelLimit(), 5u);
    EXPECT_EQ(game->musicVolume, musicVolume);
    dialog = Open<CSoundOptionsDialog>();
    EXPECT_EQ(dialog->GetSlider(SoundRow::Master)->GetValue(), master);
    // The effects factor went through the file as "%g": it may land one position lower.
    EXPECT_NEAR(static_cast<double>(dialog->GetSlider(SoundRow::Effects)->GetValue()), effects, 1.0);
    EXPECT_EQ(dialog->GetSlider(SoundRow::Music)->GetValue(), music);
    EXPECT_TRUE(dialog->GetMuteButton(SoundRow::Effects)->IsChecked());
    EXPECT_TRUE(dialog->GetMonoButton()->IsChecked());
    EXPECT_TRUE(dialog->GetFasterButton()->IsChecked());
    // The close button closes it too.
    Click(dialog->GetCloseButton());
    EXPECT_EQ(game->GetRootWindow()->CountChildren(), 0);
}

}  // namespace
