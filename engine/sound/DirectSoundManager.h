// The sound manager and voices over the platform's sound output: one primary output at 22050 Hz,
// 16-bit, mono or stereo; one static buffer per voice, duplicates sharing its samples.
#pragma once

#include <memory>

#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundReader.h"
#include "engine/sound/SoundVoice.h"
#include "platform/SoundOutput.h"

class CDirectSoundManager : public CSoundManager {
public:
    // The process-wide instance, installed as the sound manager.
    static CDirectSoundManager& Get();

    CDirectSoundManager();
    ~CDirectSoundManager() override;

    bool Initialize() override;
    void Shutdown() override;
    std::unique_ptr<CSoundVoice> CreateVoice() override;
    bool SavePrimaryVolume() override;
    bool SetStereo(bool on) override;
    bool SetMasterVolume(int volume) override;
    bool Mute(bool on) override;
    bool ApplyVolume() override;
    bool RestorePrimaryVolume() override;
    [[nodiscard]] bool HasDevice() const override { return mixer != nullptr; }

    // The mixer behind the output; null until Initialize succeeds. Streams create their buffers in it.
    platform::SoundMixer* GetMixer() const { return mixer.get(); }
    // Whether the output plays through the audio device (false while the sound clock is driven).
    bool HasAudioDevice() const { return device != nullptr && device->IsOpen(); }

private:
    bool SetPrimaryFormat();

    std::unique_ptr<platform::SoundMixer> mixer;
    std::unique_ptr<platform::SoundDevice> device;
};

class CDirectSoundVoice : public CSoundVoice {
public:
    CDirectSoundVoice();
    ~CDirectSoundVoice() override;

    bool Init() override;
    bool IsPlaying() override;
    bool LoadFromReader(const char* name, uint32_t openFlags) override;

    platform::SoundMixer::BufferId GetBufferId() const { return buffer; }
    const WaveFormat& GetWaveFormat() const { return waveFormat; }

protected:
    [[nodiscard]] bool HasOutput() const override;
    [[nodiscard]] bool HasBuffer() const override { return buffer != 0; }
    bool BufferSetVolume(int volume) override;
    bool BufferSetPan(int pan) override;
    bool BufferSetFrequency(int hz) override;
    void BufferStop() override;
    void BufferPlayFromStart(bool looping) override;
    [[nodiscard]] bool BufferDuplicate(CSoundVoice* source) override;
    void BufferRelease() override;

private:
    platform::SoundMixer::BufferId buffer = 0;
    WaveFormat waveFormat;
};
