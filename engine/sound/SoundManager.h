// The sound manager: master volume, effects volume, the channel limit, the frame counter and the
// list of playing voices, over an output implementation.
#pragma once

#include <cstdint>
#include <memory>

class CSoundVoice;

class CSoundManager {
public:
    static constexpr int kSilentVolume = -3333;
    // Below this master volume every effect voice stops and none starts.
    static constexpr int kEffectsOffVolume = -3000;

    CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;
    virtual ~CSoundManager();

    virtual bool Initialize() = 0;
    virtual void Shutdown() = 0;
    // A new initialised voice of the implementation's kind.
    virtual std::unique_ptr<CSoundVoice> CreateVoice() = 0;
    // Reads the output's level so that RestorePrimaryVolume can put it back.
    virtual bool SavePrimaryVolume() = 0;
    virtual bool SetStereo(bool on) = 0;
    // Below kEffectsOffVolume every playing voice stops.
    virtual bool SetMasterVolume(int volume) = 0;
    virtual bool Mute(bool on) = 0;
    // The master volume on the output, or silence when muted (then false).
    virtual bool ApplyVolume() = 0;
    virtual bool RestorePrimaryVolume() = 0;
    // Whether the output started.
    [[nodiscard]] virtual bool HasDevice() const { return false; }

    bool SetMixingChannels(uint32_t channels);
    // Voices that already play keep their volume until they start again.
    bool SetEffectsVolume(float factor);
    // Releases the voice's buffer and deletes it; the result of the release.
    bool DestroyVoice(std::unique_ptr<CSoundVoice> voice);
    void StopAllVoices();
    void AdvanceFrame() { ++frameCounter; }

    uint32_t GetFrameCounter() const { return frameCounter; }
    int GetMasterVolume() const { return masterVolume; }
    uint32_t GetChannelLimit() const { return channelLimit; }
    bool IsMuted() const { return muted; }
    float GetEffectsFactor() const { return effectsFactor; }
    bool IsStereo() const { return stereo; }
    int GetSavedOutputVolume() const { return savedOutputVolume; }

    // The playing list (not owning), linked through the voices.
    CSoundVoice* GetFirstPlaying() const { return playingList; }
    void LinkPlaying(CSoundVoice* voice);
    void UnlinkPlaying(CSoundVoice* voice);
    // The playing voices of a group; silent ones found on the way leave the list.
    uint32_t CountPlaying(int32_t group);

protected:
    int masterVolume = 0;
    uint32_t channelLimit = 16;
    bool muted = false;
    int savedOutputVolume = 0;
    uint32_t frameCounter = 1;
    CSoundVoice* playingList = nullptr;
    float effectsFactor = 0.0f;
    bool stereo = false;
};

// The process-wide sound manager; present from static initialisation to exit, never null.
CSoundManager& GetSoundManager();
