// Sound options: the settings applied at start-up.
#include "shell/SoundOptions.h"

#include "engine/app/Application.h"
#include "engine/core/Settings.h"
#include "engine/sound/SoundManager.h"

void ApplySoundSettings() {
    const char* file = SettingsLocation.fileName;
    const char* section = SettingsLocation.section;
    CSoundManager& manager = GetSoundManager();
    // Master mute replaces the stored master volume with the manager's silent value. Otherwise the
    // "Master Voume" key is used, defaulting to 0.
    const bool masterMute = ReadIniInt(file, section, "Master Mute", 0) != 0;
    manager.SetMasterVolume(masterMute ? CSoundManager::kSilentVolume : ReadIniInt(file, section, "Master Voume", 0));

    // The effects factor is clamped to 0.5 to 1.0, and an out-of-range value is written back to
    // the file. For example, 0.2 is stored and applied as 0.5. The effects mute then sets 0
    // whatever the factor.
    auto factor = static_cast<float>(ReadIniFloat(file, section, "SFx Voume", 1.0f));
    if (factor < 0.5f) {
        WriteIniFloat(file, section, "SFx Voume", 0.5f);
        factor = 0.5f;
    } else if (factor > 1.0f) {
        WriteIniFloat(file, section, "SFx Voume", 1.0f);
        factor = 1.0f;
    }
    manager.SetEffectsVolume(ReadIniInt(file, section, "SFx Mute", 0) != 0 ? 0.0f : factor);

    // Only 32 and 5 are accepted. Any other count, such as 16, is rewritten as 32 and applied as
    // 32.
    int channels = ReadIniInt(file, section, "Sounds Mixing Channels", 32);
    if (channels != 32 && channels != 5) {
        WriteIniInt(file, section, "Sounds Mixing Channels", 32);
        channels = 32;
    }
    manager.SetMixingChannels(static_cast<uint32_t>(channels));
    manager.SetStereo(ReadIniInt(file, section, "Stereo Sounds", 1) != 0);

    // The music volume is set only when an application exists. Music mute gives the application's
    // silent volume; otherwise "Music Volume" is read, defaulting to -800.
    if (TheApplication != nullptr) {
        const bool musicMute = ReadIniInt(file, section, "Music Mute", 0) != 0;
        TheApplication->musicVolume =
            musicMute ? CApplication::kSilentVolume : ReadIniInt(file, section, "Music Volume", -800);
    }
}

CSoundOptionsDialog::CSoundOptionsDialog(CJWindow* parent) : CJDialog(parent, "Sound Options") {
    SetRect(CRect{0, 0, 400, 300});
    AddCloseButton();
}

CSoundOptionsDialog::~CSoundOptionsDialog() = default;

void CSoundOptionsDialog::Notify(CJWindow* child, int code) { CJDialog::Notify(child, code); }
