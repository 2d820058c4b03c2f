// Sound options.
#include "shell/SoundOptions.h"

#include "engine/core/Settings.h"
#include "engine/core/app/Application.h"

void ApplySoundSettings() {
    if (TheApplication == nullptr) {
        return;
    }
    const char* file = SettingsLocation.fileName;
    const char* section = SettingsLocation.section;
    bool mute = ReadIniInt(file, section, "Music Mute", 0) != 0;
    TheApplication->musicVolume = mute ? CApplication::kSilentVolume : ReadIniInt(file, section, "Music Volume", -800);
}
