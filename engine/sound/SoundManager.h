// The sound manager: the sound output, its voices and the master volume.
#pragma once

#include <cstdint>

class CSoundManager {
public:
    bool Initialize();
    void Shutdown();
    void AdvanceFrame() { ++frameCounter; }
    uint32_t GetFrameCounter() const { return frameCounter; }
    void StopAllVoices();
    bool SavePrimaryVolume();
    bool ApplyVolume();
    bool RestorePrimaryVolume();
    bool HasDevice() const { return hasDevice; }

private:
    uint32_t frameCounter = 0;
    bool hasDevice = false;
};

// The process-wide sound manager; present from start-up to exit.
CSoundManager& GetSoundManager();
