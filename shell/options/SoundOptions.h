// Sound options: the settings applied at start-up and the dialog that changes them.
#pragma once

#include <array>
#include <cstdint>

#include "engine/ui/JDialog.h"
#include "shell/options/DeferredSettings.h"

class CApplication;
class CJButton;
class CJCheckButton;
class CJChoiceButton;
class CJSlider;
class CJStaticText;

// Reads the sound settings and applies them to the sound manager and the application's music
// volume. The application's start-up calls it before the application is whole.
void ApplySoundSettings(CApplication& app);

// The rows of volumes, each a label, a mute button and a slider.
enum class SoundRow : int { Master = 0, Effects = 1, Music = 2 };

// The sound options dialog: volumes, mutes, mixing channels and stereo, applied at once. The
// settings file is its only store; a change is written at the dialog's next update, or after the
// drag when a slider is dragged, or when the dialog goes.
class CSoundOptionsDialog : public CJDialog {
public:
    // Slider positions 0 .. kSliderTop.
    static constexpr uint32_t kSliderTop = 3333;

    explicit CSoundOptionsDialog(CJWindow* parent);
    ~CSoundOptionsDialog() override;
    void Update(float seconds) override;
    void Notify(CJWindow* child, WindowNotice code) override;

    CJSlider* GetSlider(SoundRow row) const { return rows[Index(row)].slider; }
    CJChoiceButton* GetMuteButton(SoundRow row) const { return rows[Index(row)].mute; }
    CJCheckButton* GetStereoButton() const { return stereoButton; }
    CJCheckButton* GetMonoButton() const { return monoButton; }
    CJCheckButton* GetBestButton() const { return bestButton; }
    CJCheckButton* GetFasterButton() const { return fasterButton; }
    CJButton* GetDoneButton() const { return doneButton; }

private:
    struct Row {
        CJStaticText* label = nullptr;
        CJChoiceButton* mute = nullptr;
        CJSlider* slider = nullptr;
    };
    static size_t Index(SoundRow row) { return static_cast<size_t>(row); }
    void AddRow(SoundRow row, const char* text, uint32_t position, bool muted);
    void OnMuteCommand(SoundRow row);
    void OnSliderChange(SoundRow row);

    std::array<Row, 3> rows{};
    CJStaticText* stereoLabel = nullptr;
    CJCheckButton* stereoButton = nullptr;
    CJCheckButton* monoButton = nullptr;
    CJStaticText* mixingLabel = nullptr;
    CJCheckButton* bestButton = nullptr;
    CJCheckButton* fasterButton = nullptr;
    CJButton* doneButton = nullptr;
    CDeferredSettings pending;
};

// The slider rules: master and music positions are volume + 3333 (volumes -3333 .. 0); the
// effects position is (factor - 0.5) x 6666 (factors 0.5 .. 1). Values outside give the nearest end.
uint32_t VolumeToSliderPosition(int volume);
int SliderPositionToVolume(uint32_t position);
uint32_t EffectsFactorToSliderPosition(float factor);
float SliderPositionToEffectsFactor(uint32_t position);
