// Sound options: the settings applied at start-up, and the dialog.
#include "shell/options/SoundOptions.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/core/LocalizedString.h"
#include "engine/core/Settings.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JSlider.h"
#include "engine/ui/JStaticText.h"

namespace {

const CLocalizedString kTitle("Sound Options", "");
const CLocalizedString kMasterText("&Master Volume", "");
const CLocalizedString kMuteText("Mute", "");
const CLocalizedString kEffectsText("S&fx Volume", "sound effects volume");
const CLocalizedString kMusicText("M&usic Volume", "");
const CLocalizedString kStereoLabelText("&Stereo", "stereo/monophonic selection");
const CLocalizedString kStereoText("Stereo", "Stereophonic");
const CLocalizedString kMonoText("Mono", "monophonic");
const CLocalizedString kMixingText("Sound Mi&xing", "Sound mixing quality selection");
const CLocalizedString kBestText("Best", "more accurate, but more sluggish");
const CLocalizedString kFasterText("Faster", "less accurate, but less sluggish");
const CLocalizedString kDoneText("&DONE", "");

// Volumes run from kSilent up to 0; a slider position is the volume minus kSilent, so kSilent is
// position 0 and full level is position -kSilent.
constexpr int kSilent = CSoundManager::kSilentVolume;
// Music volume used when no setting exists, 800 below full level; its slider position is -800 -
// kSilent.
constexpr int kMusicDefault = -800;
// The only mixing channel counts the dialog offers; any other stored count is replaced by
// kBestChannels when settings are applied.
constexpr uint32_t kBestChannels = 32;
constexpr uint32_t kFasterChannels = 5;
constexpr float kEffectsLow = 0.5f;
constexpr float kEffectsHigh = 1.0f;
// The single-precision value nearest 1 / 6666.
constexpr float kEffectsPerPosition = 0.000150015f;
constexpr int kMasterSliderWidth = 125;
// The room right of the sliders, in layout units: twice the default margin of four.
constexpr int kSliderRoomUnits = 8;

// The settings of one row.
struct RowKeys {
    const char* mute;
    const char* volume;
};
// Indexed by Index(SoundRow), so the order must stay Master, Effects, Music; each key text must
// match, character for character, the literal key read elsewhere in this file, such as Master
// Voume in ApplySoundSettings, or a written value is never read back.
constexpr RowKeys kRowKeys[] = {
    {"Master Mute", "Master Voume"},
    {"SFx Mute", "SFx Voume"},
    {"Music Mute", "Music Volume"},
};

const char* File() { return SettingsLocation.fileName; }
const char* Section() { return SettingsLocation.section; }
// Every read here uses the same file and section that CDeferredSettings writes to, so the values
// it flushes are the ones read back.
int ReadKey(const char* key, int fallback) { return ReadIniInt(File(), Section(), key, fallback); }

// A volume above 0 would amplify until the mix clips: it is taken as full level.
int ReadVolume(const char* key, int fallback) { return std::min(ReadKey(key, fallback), 0); }

// The effects factor of the settings; one that is no number (or an infinity) counts as the
// default. With correct set, a value outside 0.5 .. 1 is written back as the nearest end.
float ReadEffectsFactor(bool correct) {
    const double stored = ReadIniFloat(File(), Section(), "SFx Voume", kEffectsHigh);
    float factor = static_cast<float>(stored);
    if (!std::isfinite(stored) || !std::isfinite(factor)) {
        factor = kEffectsHigh;
    } else if (factor >= kEffectsLow && factor <= kEffectsHigh) {
        return factor;
    } else {
        // An out-of-range value snaps to the nearer end: 0.2 gives 0.5 and 3 gives 1.
        factor = factor < kEffectsLow ? kEffectsLow : kEffectsHigh;
    }
    // ApplySoundSettings passes true; the dialog passes false, so opening it never changes the
    // file.
    if (correct) {
        WriteIniFloat(File(), Section(), "SFx Voume", factor);
    }
    return factor;
}

}  // namespace

// Clamps to kSilent..0 and shifts by -kSilent: kSilent maps to 0, 0 maps to -kSilent, and -800
// maps to -800 - kSilent; any volume above 0 lands on the top position.
uint32_t VolumeToSliderPosition(int volume) { return static_cast<uint32_t>(std::clamp(volume, kSilent, 0) - kSilent); }

int SliderPositionToVolume(uint32_t position) {
    return static_cast<int>(std::min(position, CSoundOptionsDialog::kSliderTop)) + kSilent;
}

// A non-finite factor counts as the high end, then the factor is clamped and scaled by 6666 with
// truncation: 0.75 gives 0.25 * 6666 = 1666.5, stored as 1666, and 1.0 gives 3333.
uint32_t EffectsFactorToSliderPosition(float factor) {
    if (!std::isfinite(factor)) {
        factor = kEffectsHigh;
    }
    factor = std::clamp(factor, kEffectsLow, kEffectsHigh);
    const auto position = static_cast<uint32_t>((factor - kEffectsLow) * 6666.0f);
    return std::min(position, CSoundOptionsDialog::kSliderTop);
}

float SliderPositionToEffectsFactor(uint32_t position) {
    // The inverse scale: 1666 * 0.000150015 + 0.5 is about 0.74992, so a round trip through the
    // slider can come back just below the original factor; 3333 gives about 1.0.
    return static_cast<float>(std::min(position, CSoundOptionsDialog::kSliderTop)) * kEffectsPerPosition + kEffectsLow;
}

void ApplySoundSettings(CApplication& app) {
    CSoundManager& manager = GetSoundManager();
    // Mute wins over the stored volume: a muted master is set to kSilent while its volume key
    // stays as stored.
    const bool masterMute = ReadKey("Master Mute", 0) != 0;
    manager.SetMasterVolume(masterMute ? kSilent : ReadVolume("Master Voume", 0));

    const float factor = ReadEffectsFactor(true);
    manager.SetEffectsVolume(ReadKey("SFx Mute", 0) != 0 ? 0.0f : factor);

    int channels = ReadKey("Sounds Mixing Channels", static_cast<int>(kBestChannels));
    // Only 32 and 5 are accepted: a stored 16, say, is rewritten as 32 and 32 is used.
    if (channels != static_cast<int>(kBestChannels) && channels != static_cast<int>(kFasterChannels)) {
        WriteIniInt(File(), Section(), "Sounds Mixing Channels", static_cast<int>(kBestChannels));
        channels = static_cast<int>(kBestChannels);
    }
    manager.SetMixingChannels(static_cast<uint32_t>(channels));
    manager.SetStereo(ReadKey("Stereo Sounds", 1) != 0);

    const bool musicMute = ReadKey("Music Mute", 0) != 0;
    // Music volume goes to the application, not the sound manager, and a mute here sets
    // CApplication::kSilentVolume.
    app.musicVolume = musicMute ? CApplication::kSilentVolume : ReadVolume("Music Volume", kMusicDefault);
}

// ---------------------------------------------------------------------------------------------
// The dialog

CSoundOptionsDialog::CSoundOptionsDialog(CJWindow* parent) : CJDialog(parent, kTitle.GetText()) {
    AddCloseButton();
    // Rows are added in enum order because AddRow places each later row under the previous row's
    // label; ReadEffectsFactor(false) leaves the settings file untouched on opening.
    AddRow(SoundRow::Master, kMasterText, VolumeToSliderPosition(ReadVolume("Master Voume", 0)),
           ReadKey("Master Mute", 0) != 0);
    AddRow(SoundRow::Effects, kEffectsText, EffectsFactorToSliderPosition(ReadEffectsFactor(false)),
           ReadKey("SFx Mute", 0) != 0);
    AddRow(SoundRow::Music, kMusicText, VolumeToSliderPosition(ReadVolume("Music Volume", kMusicDefault)),
           ReadKey("Music Mute", 0) != 0);

    // The two option rows, their labels right-aligned under the volume labels.
    const CSoundManager& manager = GetSoundManager();
    // Places a label right-aligned under the given window, then two check buttons to its right;
    // the second is built with the first passed in.
    const auto addOptionRow = [this](CJStaticText*& label, const char* labelText, CJCheckButton*& first,
                                     const char* firstText, CJCheckButton*& second, const char* secondText,
                                     CJWindow* above) {
        label = AddChild(std::make_unique<CJStaticText>(this, labelText), Place::BelowRightAligned, above, kDefaultGap,
                         kDefaultGap, PlaceFlags::None);
        first = AddChild(std::make_unique<CJCheckButton>(this, firstText), Place::RightOfPrevious, nullptr, kDefaultGap,
                         kDefaultGap, PlaceFlags::None);
        second = AddChild(std::make_unique<CJCheckButton>(this, secondText, first), Place::RightOfPrevious, nullptr,
                          kDefaultGap, kDefaultGap, PlaceFlags::None);
    };
    addOptionRow(stereoLabel, kStereoLabelText, stereoButton, kStereoText, monoButton, kMonoText,
                 rows[Index(SoundRow::Music)].label);
    (manager.IsStereo() ? stereoButton : monoButton)->SetChecked(true);
    // The mixing row goes under the stereo label; Faster is checked only when the manager's
    // channel limit is exactly kFasterChannels, and any other limit shows Best.
    addOptionRow(mixingLabel, kMixingText, bestButton, kBestText, fasterButton, kFasterText, stereoLabel);
    (manager.GetChannelLimit() == kFasterChannels ? fasterButton : bestButton)->SetChecked(true);

    // The master slider sets the width of the sliders and of the option rows.
    const Row& master = rows[Index(SoundRow::Master)];
    // The width is set first so GrowToFit measures from it; the loop below then copies the
    // master's final width to every row, the master included.
    master.slider->SetWidth(kMasterSliderWidth);
    // The frame's edge takes most of the default margin: the sliders, and a thumb at the track's end
    // with its focus outline, keep twice it from the dialog's right edge.
    GrowToFit(master.slider, kSliderRoomUnits);
    for (const Row& row : rows) {
        row.slider->SetWidth(master.slider->GetWidth());
    }
    // The distance from the master mute button to its slider; both option rows are spread over
    // this width, and the dialog is grown to fit them afterwards.
    const int rowWidth = master.mute->OffsetTo(master.slider);
    bestButton->SpreadRow(fasterButton, rowWidth);
    stereoButton->SpreadRow(monoButton, rowWidth);
    GrowToFit(fasterButton, kDefaultGap);
    GrowToFit(monoButton, kDefaultGap);

    doneButton = AddChild(std::make_unique<CJButton>(this, kDoneText), Place::CenteredBelowPrevious, nullptr, 0, 8,
                          PlaceFlags::None);
    SetDefaultButton(doneButton);
    SetCancelButton(doneButton);
}

CSoundOptionsDialog::~CSoundOptionsDialog() = default;

// Builds a label, a mute button and a slider, left to right; every row but Master is placed under
// the previous row's label, so rows must be added in order.
void CSoundOptionsDialog::AddRow(SoundRow which, const char* text, uint32_t position, bool muted) {
    Row& row = rows[Index(which)];
    auto ownedLabel = std::make_unique<CJStaticText>(this, text);
    row.label = ownedLabel.get();
    if (which == SoundRow::Master) {
        AddChild(std::move(ownedLabel), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    } else {
        AddChild(std::move(ownedLabel), Place::BelowRightAligned, rows[Index(which) - 1].label, kDefaultGap,
                 kDefaultGap, PlaceFlags::None);
    }
    auto ownedMute = std::make_unique<CJChoiceButton>(this, kMuteText);
    row.mute = ownedMute.get();
    const CFrameResourceList& frames = GetFrameList();
    // The Mute frame becomes the button's picture only when the frame list has it; otherwise no
    // image is set.
    if (const int picture = frames.Find("Mute", -1); picture >= 0) {
        row.mute->SetImage(GetFrameList().GetFrame(picture), false, false);
    }
    row.mute->SetChecked(muted);
    AddChild(std::move(ownedMute), Place::RightOfPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    auto ownedSlider = std::make_unique<CJSlider>(this, kSliderTop + 1, 0);
    row.slider = ownedSlider.get();
    row.slider->SetValue(position, true);
    AddChild(std::move(ownedSlider), Place::RightOfPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
}

void CSoundOptionsDialog::Update(float seconds) {
    // A dragged slider is written once it is let go, not at every step of the drag.
    const bool dragging =
        std::any_of(rows.begin(), rows.end(), [](const Row& row) { return row.slider->HoldsPress(); });
    // Flushes on every update while no slider is held, so mute, stereo and mixing changes are
    // written on the next update; during a drag all kept keys wait, those of other rows included.
    if (!dragging) {
        pending.Flush();
    }
    CJDialog::Update(seconds);
}

// The mute setting is kept for the next flush and the sound is applied at once; unmuting restores
// the volume the slider still shows.
void CSoundOptionsDialog::OnMuteCommand(SoundRow which) {
    const Row& row = rows[Index(which)];
    const bool muted = row.mute->IsChecked();
    pending.SetInt(kRowKeys[Index(which)].mute, muted ? 1 : 0);
    const uint32_t position = row.slider->GetValue();
    switch (which) {
        case SoundRow::Master:
            GetSoundManager().SetMasterVolume(muted ? kSilent : SliderPositionToVolume(position));
            break;
        case SoundRow::Effects:
            GetSoundManager().SetEffectsVolume(muted ? 0.0f : SliderPositionToEffectsFactor(position));
            break;
        case SoundRow::Music:
            // The music service takes the volume on its next run.
            if (TheApplication != nullptr) {
                TheApplication->musicVolume = muted ? CApplication::kSilentVolume : SliderPositionToVolume(position);
            }
            break;
    }
}

// Applies the new position at once, keeps it for the next flush, and clears the row's mute both in
// the kept settings and on its button, so moving a muted slider unmutes it.
void CSoundOptionsDialog::OnSliderChange(SoundRow which) {
    const Row& row = rows[Index(which)];
    const uint32_t position = row.slider->GetValue();
    const RowKeys& keys = kRowKeys[Index(which)];
    switch (which) {
        case SoundRow::Master: {
            const int volume = SliderPositionToVolume(position);
            GetSoundManager().SetMasterVolume(volume);
            pending.SetInt(keys.volume, volume);
            break;
        }
        case SoundRow::Effects: {
            const float factor = SliderPositionToEffectsFactor(position);
            GetSoundManager().SetEffectsVolume(factor);
            pending.SetFloat(keys.volume, factor);
            break;
        }
        case SoundRow::Music: {
            const int volume = SliderPositionToVolume(position);
            if (TheApplication != nullptr) {
                TheApplication->musicVolume = volume;
            }
            pending.SetInt(keys.volume, volume);
            break;
        }
    }
    pending.SetInt(keys.mute, 0);
    row.mute->SetChecked(false);
    // Called only for the music row, once the new volume is in the application field.
    if (which == SoundRow::Music && TheApplication != nullptr) {
        TheApplication->ApplyMusicVolume();
    }
}

void CSoundOptionsDialog::Notify(CJWindow* child, WindowNotice code) {
    if (code == WindowNotice::Invoked) {
        if (child == doneButton) {
            // The dialog is gone after Close: nothing of it is touched.
            (void)Close();
            return;
        }
        CSoundManager& manager = GetSoundManager();
        if (child == stereoButton || child == monoButton) {
            const bool stereo = child == stereoButton;
            manager.SetStereo(stereo);
            pending.SetInt("Stereo Sounds", stereo ? 1 : 0);
        } else if (child == bestButton || child == fasterButton) {
            const uint32_t channels = child == bestButton ? kBestChannels : kFasterChannels;
            pending.SetInt("Sounds Mixing Channels", static_cast<int>(channels));
            manager.SetMixingChannels(channels);
        }
        // A mute button's index in rows is cast back to SoundRow, so rows must keep the enum
        // order.
        for (size_t i = 0; i < rows.size(); ++i) {
            if (child == rows[i].mute) {
                OnMuteCommand(static_cast<SoundRow>(i));
            }
        }
    } else if (code == WindowNotice::Changed) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (child == rows[i].slider) {
                OnSliderChange(static_cast<SoundRow>(i));
            }
        }
    }
    // The base dialog receives every notice, handled ones included, except after Done, which
    // returns before it.
    CJDialog::Notify(child, code);
}
