/*
 * Mixes PCM buffers in software and plays the mix through an SDL audio device or, under the driven
 * sound clock, only when that clock is advanced. Each buffer is a Voice holding shared Samples,
 * its gains, its rate and a fixed-point play position, reached by a 1-based id under the mixer's
 * mutex through Modify and Query. On the audio thread, Callback calls Mix, which sums every
 * playing voice into float scratch blocks, applies master gain and the soft limiter, then wakes
 * owed timers. Real devices sit in a list that is never freed, so StopSoundForExit, also run by an
 * exit handler, can close them before it stops the timers.
 */
#include "platform/SoundOutput.h"

#include "platform/SoundClock.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Size of the float scratch blocks, so Mix works in chunks of at most this many frames; it also
// caps the write cursor's lead in GetCursors.
constexpr size_t kBlockFrames = 1024;
constexpr int kMaxPan = 10000;

// Attenuation without the silence floor, as pan uses it.
float DecibelGain(int hundredths) { return std::pow(10.0f, static_cast<float>(hundredths) / 2000.0f); }

// The sum of the voices passes unchanged up to the knee; above it a soft limiter bends it towards
// the ceiling, which it never reaches, so loud moments round off instead of clipping hard.
constexpr float kLimiterKnee = 20000.0f;
constexpr float kLimiterCeiling = 32000.0f;

// Example: 26000 is 6000 over the knee, so it becomes 20000 + 12000 * tanh(0.5) ≈ 25548; -26000
// becomes -25548 because the sign is restored.
int16_t LimitSample(float value) {
    const float size = std::fabs(value);
    if (size > kLimiterKnee) {
        constexpr float kRoom = kLimiterCeiling - kLimiterKnee;
        const float bent = kLimiterKnee + kRoom * std::tanh((size - kLimiterKnee) / kRoom);
        // The min keeps a float rounding of tanh to 1 from landing above the ceiling.
        value = std::copysign(std::min(bent, kLimiterCeiling), value);
    }
    return static_cast<int16_t>(std::lrint(value));
}

// The devices open on real audio, for the program's end. Never destroyed, like the timers' list.
struct OpenDevices {
    std::mutex mutex;
    std::vector<SoundDevice*> devices;
};

OpenDevices& RealDevices() {
    // Allocated and never deleted, so the exit handler finds it whole whatever order static
    // objects are destroyed in.
    static auto* open = new OpenDevices;
    return *open;
}

void StopSoundAtExit() { StopSoundForExit(); }

}  // namespace

// Anything at or below kSilence is an exact 0, not a tiny decibel gain; positive volumes give
// gains above 1.
float VolumeGain(int volume) { return volume <= SoundMixer::kSilence ? 0.0f : DecibelGain(volume); }

struct SoundMixer::Samples {
    SoundFormat format;
    std::vector<uint8_t> data;
    uint32_t frames = 0;

    // Unsigned 8-bit is centred on 128 and scaled by 256, so 0 maps to -32768 and 255 to 32512;
    // 16-bit is read as two little-endian bytes at twice the sample index.
    float Sample(uint32_t frame, int channel) const {
        const size_t index = static_cast<size_t>(frame) * format.channels + channel;
        if (format.bits == 8) {
            return static_cast<float>((static_cast<int>(data[index]) - 128) * 256);
        }
        const uint8_t* bytes = &data[index * 2];
        return static_cast<float>(static_cast<int16_t>(bytes[0] | (bytes[1] << 8)));
    }
    // Bytes per frame, e.g. 4 for 16-bit stereo and 1 for 8-bit mono.
    uint32_t FrameBytes() const { return format.channels * (format.bits / 8u); }
};

struct SoundMixer::Voice {
    std::shared_ptr<Samples> samples;  // shared by duplicates
    int volume = 0;
    int pan = 0;
    int frequency = kOutputRate;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    bool playing = false;
    bool looping = false;
    uint64_t position = 0;  // frames, 32.32 fixed point

    // Pan only attenuates the far side: pan 600 keeps the right at the volume gain and scales the
    // left by about 0.501.
    void UpdateGains() {
        const float gain = VolumeGain(volume);
        gainLeft = gain * (pan > 0 ? DecibelGain(-pan) : 1.0f);
        gainRight = gain * (pan < 0 ? DecibelGain(pan) : 1.0f);
    }
};

SoundMixer::SoundMixer() : left_(kBlockFrames), right_(kBlockFrames) {}

SoundMixer::~SoundMixer() = default;

// Ids are 1-based slot indexes; out-of-range ids give null, and so does a released slot, whose
// pointer is empty.
SoundMixer::Voice* SoundMixer::Find(BufferId id) {
    if (id <= 0 || static_cast<size_t>(id) > voices_.size()) {
        return nullptr;
    }
    return voices_[id - 1].get();
}

const SoundMixer::Voice* SoundMixer::Find(BufferId id) const { return const_cast<SoundMixer*>(this)->Find(id); }

// Reuses the lowest empty slot, so after releasing id 2 of 3 the next buffer is id 2 again.
SoundMixer::BufferId SoundMixer::Insert(std::unique_ptr<Voice> voice) {
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i]) {
            voices_[i] = std::move(voice);
            return static_cast<BufferId>(i + 1);
        }
    }
    voices_.push_back(std::move(voice));
    return static_cast<BufferId>(voices_.size());
}

template <typename Change>
bool SoundMixer::Modify(BufferId id, Change change) {
    std::lock_guard lock(mutex_);
    Voice* voice = Find(id);
    // A change returning false reports failure; each change checks its range before writing, so
    // the voice stays as it was.
    return voice && change(*voice);
}

template <typename Result, typename Read>
Result SoundMixer::Query(BufferId id, Result fallback, Read read) const {
    std::lock_guard lock(mutex_);
    const Voice* voice = Find(id);
    return voice ? read(*voice) : fallback;
}

SoundMixer::BufferId SoundMixer::CreateBuffer(const SoundFormat& format, std::vector<uint8_t> data) {
    if ((format.channels != 1 && format.channels != 2) || (format.bits != 8 && format.bits != 16) || format.rate == 0) {
        return 0;
    }
    auto samples = std::make_shared<Samples>();
    samples->format = format;
    // Partial frames are dropped, e.g. 10 bytes of 16-bit stereo give 2 frames and the data is cut
    // to 8 bytes.
    samples->frames = static_cast<uint32_t>(data.size() / samples->FrameBytes());
    data.resize(static_cast<size_t>(samples->frames) * samples->FrameBytes());
    samples->data = std::move(data);
    auto voice = std::make_unique<Voice>();
    voice->samples = std::move(samples);
    // The format rate is nonzero here but may lie outside the setter's range, so it is clamped:
    // 200000 becomes 100000.
    voice->frequency = static_cast<int>(std::clamp<uint32_t>(format.rate, kMinFrequency, kMaxFrequency));
    std::lock_guard lock(mutex_);
    return Insert(std::move(voice));
}

SoundMixer::BufferId SoundMixer::Duplicate(BufferId source) {
    // Allocated before the lock so the lock is not held during the allocation.
    auto voice = std::make_unique<Voice>();
    std::lock_guard lock(mutex_);
    const Voice* original = Find(source);
    if (!original) {
        return 0;
    }
    *voice = *original;
    voice->playing = false;
    voice->looping = false;
    voice->position = 0;
    return Insert(std::move(voice));
}

SoundMixer::BufferId SoundMixer::CreateStreamBuffer(const SoundFormat& format, uint32_t bytes) {
    // 0x80 is the midpoint of unsigned 8-bit samples; 16-bit silence is 0.
    std::vector<uint8_t> silence(bytes, format.bits == 8 ? 0x80 : 0);
    return CreateBuffer(format, std::move(silence));
}

bool SoundMixer::Write(BufferId id, uint32_t offset, const uint8_t* data, uint32_t bytes) {
    return Modify(id, [&](Voice& voice) {
        std::vector<uint8_t>& target = voice.samples->data;
        // With the offset inside and the count no larger than the buffer, the second copy never
        // reaches the offset: size 100, offset 80, bytes 30 writes 20 at 80 and 10 at 0.
        if (offset >= target.size() || bytes > target.size()) {
            return false;
        }
        const size_t first = std::min<size_t>(bytes, target.size() - offset);
        std::memcpy(target.data() + offset, data, first);
        std::memcpy(target.data(), data + first, bytes - first);
        return true;
    });
}

bool SoundMixer::GetCursors(BufferId id, uint32_t* play, uint32_t* write) const {
    return Query(id, false, [&](const Voice& voice) {
        const Samples& samples = *voice.samples;
        const uint32_t size = static_cast<uint32_t>(samples.data.size());
        if (size == 0) {
            return false;
        }
        // Example: 4096 frames lead by 1024, 10 frames by 5; a 1-frame buffer gets lead 1, which
        // wraps onto play.
        const uint32_t lead = std::max<uint32_t>(std::min<uint32_t>(kBlockFrames, samples.frames / 2), 1);
        // The modulo maps a position left exactly at the end by SetPosition back to frame 0.
        const auto frame = static_cast<uint32_t>(voice.position >> 32) % samples.frames;
        *play = frame * samples.FrameBytes();
        *write = (frame + lead) % samples.frames * samples.FrameBytes();
        return true;
    });
}

uint32_t SoundMixer::GetSize(BufferId id) const {
    return Query(id, 0u, [](const Voice& voice) { return static_cast<uint32_t>(voice.samples->data.size()); });
}

void SoundMixer::Release(BufferId id) {
    std::unique_ptr<Voice> released;  // freed after the lock is let go
    std::lock_guard lock(mutex_);
    if (Find(id)) {
        released = std::move(voices_[id - 1]);
    }
}

bool SoundMixer::SetVolume(BufferId id, int volume) {
    return Modify(id, [volume](Voice& voice) {
        if (volume > 0 || volume < -10000) {
            return false;
        }
        voice.volume = volume;
        voice.UpdateGains();
        return true;
    });
}

bool SoundMixer::SetPan(BufferId id, int pan) {
    return Modify(id, [pan](Voice& voice) {
        if (pan < -kMaxPan || pan > kMaxPan) {
            return false;
        }
        voice.pan = pan;
        voice.UpdateGains();
        return true;
    });
}

bool SoundMixer::SetFrequency(BufferId id, int frequency) {
    return Modify(id, [frequency](Voice& voice) {
        if (frequency < kMinFrequency || frequency > kMaxFrequency) {
            return false;
        }
        voice.frequency = frequency;
        return true;
    });
}

bool SoundMixer::Play(BufferId id, bool looping) {
    return Modify(id, [looping](Voice& voice) {
        voice.looping = looping;
        // An empty buffer is accepted but never marked playing.
        voice.playing = voice.samples->frames > 0;
        return true;
    });
}

bool SoundMixer::Stop(BufferId id) {
    return Modify(id, [](Voice& voice) {
        voice.playing = false;
        return true;
    });
}

bool SoundMixer::SetPosition(BufferId id, uint32_t byteOffset) {
    return Modify(id, [byteOffset](Voice& voice) {
        // The offset is rounded down to a whole frame; the end itself (frame == frames) is allowed
        // and makes the next mix stop or wrap the voice.
        const uint32_t frame = byteOffset / voice.samples->FrameBytes();
        if (frame > voice.samples->frames) {
            return false;
        }
        voice.position = static_cast<uint64_t>(frame) << 32;
        return true;
    });
}

bool SoundMixer::IsPlaying(BufferId id) const {
    return Query(id, false, [](const Voice& voice) { return voice.playing; });
}

bool SoundMixer::IsLooping(BufferId id) const {
    return Query(id, false, [](const Voice& voice) { return voice.looping; });
}

int SoundMixer::GetVolume(BufferId id) const {
    return Query(id, int{kSilence}, [](const Voice& voice) { return voice.volume; });
}

int SoundMixer::GetPan(BufferId id) const {
    return Query(id, 0, [](const Voice& voice) { return voice.pan; });
}

int SoundMixer::GetFrequency(BufferId id) const {
    return Query(id, 0, [](const Voice& voice) { return voice.frequency; });
}

uint32_t SoundMixer::GetPosition(BufferId id) const {
    return Query(id, 0u, [](const Voice& voice) {
        // Whole frames only; the fractional part of the position is dropped.
        return static_cast<uint32_t>(voice.position >> 32) * voice.samples->FrameBytes();
    });
}

size_t SoundMixer::BufferCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const auto& voice) { return voice != nullptr; }));
}

void SoundMixer::SetMasterVolume(int volume) {
    std::lock_guard lock(mutex_);
    masterVolume_ = volume;
    // No range check: a volume above 0 amplifies and the limiter absorbs the excess.
    masterGain_ = VolumeGain(volume);
}

int SoundMixer::GetMasterVolume() const {
    std::lock_guard lock(mutex_);
    return masterVolume_;
}

void SoundMixer::MixVoice(Voice& voice, size_t frames) {
    const Samples& samples = *voice.samples;
    // Output frames advance the position by frequency/22050 source frames: 11025 gives a step of
    // 0.5 (2^31), 44100 a step of 2.0.
    const uint64_t step = (static_cast<uint64_t>(voice.frequency) << 32) / kOutputRate;
    const uint64_t end = static_cast<uint64_t>(samples.frames) << 32;
    const bool stereo = samples.format.channels == 2;
    for (size_t i = 0; i < frames; ++i) {
        if (voice.position >= end) {
            if (!voice.looping) {
                voice.playing = false;
                voice.position = 0;
                // A finished one-shot voice rewinds and adds nothing for the rest of this block.
                return;
            }
            // Looping keeps the fractional overshoot, so the pitch stays even across the wrap.
            voice.position %= end;
        }
        // The nearest earlier frame is taken, without interpolation between frames.
        const auto frame = static_cast<uint32_t>(voice.position >> 32);
        const float first = samples.Sample(frame, 0);
        // A mono source feeds the same sample to both sides, each with its own pan gain.
        const float second = stereo ? samples.Sample(frame, 1) : first;
        left_[i] += first * voice.gainLeft;
        right_[i] += second * voice.gainRight;
        voice.position += step;
    }
}

void SoundMixer::Mix(int16_t* out, size_t frames, int channels) {
    std::lock_guard lock(mutex_);
    while (frames > 0) {
        // Requests longer than the scratch blocks are split, e.g. 2500 frames mix as 1024, 1024
        // and 452.
        const size_t block = std::min(frames, kBlockFrames);
        std::fill_n(left_.begin(), block, 0.0f);
        std::fill_n(right_.begin(), block, 0.0f);
        for (auto& voice : voices_) {
            if (voice && voice->playing) {
                MixVoice(*voice, block);
            }
        }
        for (size_t i = 0; i < block; ++i) {
            // Any channel count other than 2 is written as mono, the average of both sides.
            if (channels == 2) {
                *out++ = LimitSample(left_[i] * masterGain_);
                *out++ = LimitSample(right_[i] * masterGain_);
            } else {
                *out++ = LimitSample((left_[i] + right_[i]) * 0.5f * masterGain_);
            }
        }
        frames -= block;
    }
}

SoundDevice::~SoundDevice() { Close(); }

void SoundDevice::Callback(void* self, uint8_t* stream, int length) {
    auto* device = static_cast<SoundDevice*>(self);
    // SDL's length is in bytes: 2048 bytes of 16-bit stereo are 512 frames.
    const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(device->channels_);
    device->mixer_->Mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / frameBytes,
                        device->channels_);
    // Runs after the block is mixed, so owed tests never delay the mix.
    WakeOwedTimers();
}

bool SoundDevice::Open(SoundMixer* mixer, int channels) {
    // Closing first lets Open be called on an open device; a failed reopen leaves it closed.
    Close();
    if (!mixer || (channels != 1 && channels != 2)) {
        return false;
    }
    if (IsSoundClockDriven()) {
        // The test advances the mix; nothing plays on its own.
        mixer_ = mixer;
        channels_ = channels;
        driven_ = true;
        AttachDrivenDevice(mixer, channels);
        return true;
    }
    // The subsystem is started only when nobody started it, and startedAudio_ records that so
    // Close quits only what this device started.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        startedAudio_ = true;
    }
    mixer_ = mixer;
    channels_ = channels;
    SDL_AudioSpec wanted{};
    wanted.freq = SoundMixer::kOutputRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(channels);
    // Frames per callback, so WakeOwedTimers runs about 43 times a second at 22050 Hz.
    wanted.samples = 512;
    wanted.callback = &SoundDevice::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        // Close undoes the subsystem start made just above.
        Close();
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    // Set only once the device runs, so the timers hand their timing to a thread that exists.
    SetDeviceTimesTimers(true);
    {
        std::lock_guard lock(RealDevices().mutex);
        RealDevices().devices.push_back(this);
    }
    // Registered after the mixers it plays and the timers' list exist, so it runs before they go.
    static const bool stopsAtExit = std::atexit(StopSoundAtExit) == 0;
    (void)stopsAtExit;
    return true;
}

void SoundDevice::Close() {
    if (driven_) {
        DetachDrivenDevice(mixer_);
        driven_ = false;
    }
    if (device_ != 0) {
        {
            std::lock_guard lock(RealDevices().mutex);
            // Removed before closing, so the exit pass does not reach a device that is closing or
            // closed.
            std::erase(RealDevices().devices, this);
        }
        // Closing waits for a callback under way; only then do the timers keep time on their own.
        SDL_CloseAudioDevice(device_);
        SetDeviceTimesTimers(false);
        device_ = 0;
    }
    if (startedAudio_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        startedAudio_ = false;
    }
    mixer_ = nullptr;
    channels_ = 0;
}

void StopSoundForExit() {
    std::vector<SoundDevice*> open;
    {
        std::lock_guard lock(RealDevices().mutex);
        open = RealDevices().devices;
    }
    for (SoundDevice* device : open) {
        device->Close();
    }
    // Timers stop after the devices, so no device thread calls WakeOwedTimers on timers being
    // stopped.
    StopTimersForExit();
}

}  // namespace platform
