// Sound output: our own software mixer of PCM buffers, and the audio device that plays its mix.
// Volumes are hundredths of a decibel (0 full level, -3333 and below silent); pan runs from
// -10000 (left only) to 10000 (right only) by attenuating the other channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

struct SoundFormat {
    uint32_t rate = 22050;
    uint16_t channels = 1;  // 1 or 2, interleaved
    uint16_t bits = 16;     // 8 (unsigned) or 16 (signed, little-endian)
};

// The linear gain of a volume: 0 at -3333 and below, else 10^(volume / 2000).
float VolumeGain(int volume);

// A mixer of buffers. Buffers are created on the caller's thread; Mix runs on the audio thread,
// takes the lock only while it mixes one block and allocates nothing.
class SoundMixer {
public:
    static constexpr int kOutputRate = 22050;
    static constexpr int kSilence = -3333;
    static constexpr int kMinFrequency = 100;
    static constexpr int kMaxFrequency = 100000;
    using BufferId = int;  // 0 is no buffer

    SoundMixer();
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // A static buffer holding the given samples; its frequency starts at the format's rate. Data
    // that is no whole number of frames is cut to the last whole frame. 0 for a bad format.
    [[nodiscard]] BufferId CreateBuffer(const SoundFormat& format, std::vector<uint8_t> data);
    // A second buffer sharing the source's samples, stopped, with the source's volume, pan and
    // frequency; 0 when the source does not exist.
    [[nodiscard]] BufferId Duplicate(BufferId source);
    // A looping stream buffer of `bytes` bytes (whole frames), silent until written.
    [[nodiscard]] BufferId CreateStreamBuffer(const SoundFormat& format, uint32_t bytes);
    void Release(BufferId id);
    // Copies bytes into a buffer from `offset` on, wrapping at its end: the two regions of a lock
    // on a circular buffer in one call. False when the offset or the count does not fit.
    bool Write(BufferId id, uint32_t offset, const uint8_t* data, uint32_t bytes);
    // The play cursor and the write cursor, in bytes; the write cursor is at least one frame ahead
    // of play (modulo the size), the data between them is about to be mixed.
    bool GetCursors(BufferId id, uint32_t* play, uint32_t* write) const;
    [[nodiscard]] uint32_t GetSize(BufferId id) const;

    // Each setter returns false for an unknown buffer or a value out of its range, which leaves
    // the buffer as it was.
    bool SetVolume(BufferId id, int volume);
    bool SetPan(BufferId id, int pan);
    bool SetFrequency(BufferId id, int frequency);
    bool Play(BufferId id, bool looping);  // from the current position
    bool Stop(BufferId id);                // keeps the position
    bool SetPosition(BufferId id, uint32_t byteOffset);

    [[nodiscard]] bool IsPlaying(BufferId id) const;
    [[nodiscard]] bool IsLooping(BufferId id) const;
    [[nodiscard]] int GetVolume(BufferId id) const;
    [[nodiscard]] int GetPan(BufferId id) const;
    [[nodiscard]] int GetFrequency(BufferId id) const;
    [[nodiscard]] uint32_t GetPosition(BufferId id) const;  // play cursor in bytes
    [[nodiscard]] size_t BufferCount() const;

    // The master level of our own output, never the desktop's.
    void SetMasterVolume(int volume);
    [[nodiscard]] int GetMasterVolume() const;

    // Mixes the next `frames` frames of 16-bit output with 1 or 2 interleaved channels at
    // kOutputRate into `out`, advancing every playing buffer. Tests call it directly. The sum is
    // exact up to 20000; louder sums are softly limited below 32000, never clipped at full scale.
    void Mix(int16_t* out, size_t frames, int channels);

private:
    struct Samples;
    struct Voice;
    Voice* Find(BufferId id);
    const Voice* Find(BufferId id) const;
    BufferId Insert(std::unique_ptr<Voice> voice);  // under the lock
    template <typename Change>
    bool Modify(BufferId id, Change change);
    template <typename Result, typename Read>
    Result Query(BufferId id, Result fallback, Read read) const;
    void MixVoice(Voice& voice, size_t frames);

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Voice>> voices_;  // slot i holds buffer id i + 1
    std::vector<float> left_;                     // per-block sums, sized once
    std::vector<float> right_;
    int masterVolume_ = 0;
    float masterGain_ = 1.0f;
};

// The audio device playing one mixer's output; closed by its destructor.
class SoundDevice {
public:
    SoundDevice() = default;
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Opens the default output at SoundMixer::kOutputRate, 16-bit, with 1 or 2 channels, and
    // starts it. Reopens when already open. False when no device is available. While open it
    // times the periodic timers from its thread (see SoundClock.h).
    [[nodiscard]] bool Open(SoundMixer* mixer, int channels);
    void Close();
    [[nodiscard]] bool IsOpen() const { return device_ != 0 || driven_; }
    // Whether it mixes only under the driven sound clock.
    [[nodiscard]] bool IsDriven() const { return driven_; }
    [[nodiscard]] int Channels() const { return channels_; }

private:
    static void Callback(void* self, uint8_t* stream, int length);

    uint32_t device_ = 0;
    SoundMixer* mixer_ = nullptr;
    int channels_ = 0;
    bool startedAudio_ = false;
    bool driven_ = false;
};

// At the program's end, before anything sound uses is destroyed: closes every open audio device and
// stops the periodic timers, so no thread of sound runs on. Also run by an exit handler that the first
// device's opening registers; later closes of the devices do nothing.
void StopSoundForExit();

}  // namespace platform
