// Sound manager. Until the sound output exists it answers as a machine without sound.
#include "engine/sound/SoundManager.h"

CSoundManager& GetSoundManager() {
    static CSoundManager manager;
    return manager;
}

bool CSoundManager::Initialize() {
    hasDevice = false;
    return false;
}

void CSoundManager::Shutdown() { hasDevice = false; }

void CSoundManager::StopAllVoices() {}

bool CSoundManager::SavePrimaryVolume() { return hasDevice; }

bool CSoundManager::ApplyVolume() { return hasDevice; }

bool CSoundManager::RestorePrimaryVolume() { return hasDevice; }
