// Sound voices: one loaded sound in one output buffer, loaded at once or on first use, growing a
// chain of duplicates that share its samples when it must sound again while still busy.
#pragma once

#include <cstdint>
#include <memory>

class CSoundManager;

class CSoundVoice {
public:
    // Flags.
    static constexpr uint32_t kFlagStereo = 4;
    static constexpr uint32_t kFlagLooping = 8;
    static constexpr uint32_t kFlagLoaded = 16;
    static constexpr uint32_t kFlag16Bit = 64;
    // Play flags: a busy voice starts a free duplicate instead of restarting.
    static constexpr uint32_t kPlayOverlap = 1;

    CSoundVoice();
    CSoundVoice(const CSoundVoice&) = delete;
    CSoundVoice& operator=(const CSoundVoice&) = delete;
    virtual ~CSoundVoice();

    // Back to empty: default rates, no loop, volume 0. Keeps the buffer and the pending name.
    virtual bool Init();
    // Shares the source's samples; deferred to the first use while the source is still deferred.
    virtual bool DuplicateFrom(CSoundVoice* source);
    // Starts the voice (flags kPlayOverlap or 0). Callers learn whether it sounds from IsPlaying.
    virtual bool Play(uint32_t flags);
    // Passes the volume straight to the buffer; false without a buffer.
    virtual bool SetVolume(int volume);
    // Applies 100 to 100000 Hz and ignores other values; false without a buffer.
    virtual bool SetFrequency(int hz);
    // False when the pan is the current one.
    virtual bool SetPan(int pan);
    // Whether the voice was playing; unlinks it from the playing list.
    virtual bool Stop();
    // Stops, drops the pending load, destroys the duplicate chain and releases the buffer.
    virtual bool ReleaseBuffer();
    virtual bool IsPlaying();
    // Decodes the whole file into a new buffer.
    virtual bool LoadFromReader(const char* name, uint32_t openFlags);

    // Loads the sound file now, or only remembers its name when deferred.
    bool LoadFromFile(const char* name, bool looping, bool deferred, uint32_t openFlags);
    // now: finishes a deferred load. Otherwise reads the file's bytes into memory for a later load.
    void Reload(bool now);
    void EnsureLoaded();
    // The first silent voice of the duplicate chain (growing it when needed), or null when the chain
    // was already searched this frame.
    CSoundVoice* FindFreeVoice();
    // True while the voice plays; a silent voice leaves the playing list.
    bool CheckPlaying();
    void SetLooping(bool on);
    void SetSoundIndex(int index) { soundIndex = index; }

    int32_t GetGroup() const { return group; }
    int32_t GetDataSize() const { return dataSize; }
    uint32_t GetFlags() const { return flags; }
    bool IsLoaded() const { return (flags & kFlagLoaded) != 0; }
    bool IsLooping() const { return (flags & kFlagLooping) != 0; }
    bool IsDeferred() const { return pendingFileName != nullptr || pendingSource != nullptr; }
    const char* GetPendingFileName() const { return pendingFileName.get(); }
    int32_t GetFrequency() const { return frequency; }
    int32_t GetBaseFrequency() const { return baseFrequency; }
    int32_t GetPan() const { return pan; }
    int32_t GetSoundIndex() const { return soundIndex; }
    int32_t GetVolume() const { return volume; }
    CSoundVoice* GetNextDuplicate() const { return nextDuplicate.get(); }

protected:
    friend class CSoundManager;

    // What an output implementation supplies for the shared logic above.
    [[nodiscard]] virtual bool HasOutput() const { return false; }
    [[nodiscard]] virtual bool HasBuffer() const { return false; }
    virtual bool BufferSetVolume(int) { return false; }
    virtual bool BufferSetPan(int) { return false; }
    virtual bool BufferSetFrequency(int) { return false; }
    virtual void BufferStop() {}
    virtual void BufferPlayFromStart(bool) {}
    [[nodiscard]] virtual bool BufferDuplicate(CSoundVoice*) { return false; }
    virtual void BufferRelease() {}

    // The buffer volume for the voice volume under the manager's effects factor.
    int EffectiveVolume() const;
    void ApplyEffectiveVolume();

    int32_t group = 0;
    int32_t dataSize = 0;
    std::unique_ptr<char[]> pendingFileName;
    CSoundVoice* pendingSource = nullptr;
    uint32_t flags = 0;
    int32_t frequency = 22050;
    uint32_t startStamp = 0;
    std::unique_ptr<CSoundVoice> nextDuplicate;
    CSoundVoice* nextPlaying = nullptr;
    int32_t baseFrequency = 22050;
    int32_t pan = 0;
    int32_t soundIndex = -1;
    int32_t volume = 0;
};
