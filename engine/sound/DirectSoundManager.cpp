// The sound manager and voices over the platform's sound output.
#include "engine/sound/DirectSoundManager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/sound/SoundReader.h"

namespace {

// The manager exists from static initialisation on, so GetSoundManager never returns null.
CDirectSoundManager& instance = CDirectSoundManager::Get();

}  // namespace

// Returns the same object that Get returns.
CSoundManager& GetSoundManager() { return CDirectSoundManager::Get(); }

// A function-local static is constructed on its first call. The namespace-scope reference makes
// that call during static initialisation.
CDirectSoundManager& CDirectSoundManager::Get() {
    static CDirectSoundManager manager;
    return manager;
}

CDirectSoundManager::CDirectSoundManager() { (void)instance; }

CDirectSoundManager::~CDirectSoundManager() = default;

// playingList is cleared on every call, even when the mixer already exists. The new mixer and
// device are kept in locals and committed only after Open succeeds. A failed open therefore leaves
// both null, and Initialize can be called again.
bool CDirectSoundManager::Initialize() {
    playingList = nullptr;
    if (mixer != nullptr) {
        return true;
    }
    auto newMixer = std::make_unique<platform::SoundMixer>();
    auto newDevice = std::make_unique<platform::SoundDevice>();
    if (!newDevice->Open(newMixer.get(), stereo ? 2 : 1)) {
        return false;
    }
    mixer = std::move(newMixer);
    device = std::move(newDevice);
    // The device was just opened with the matching channel count, so this returns true without
    // reopening. The mixer must already be stored for SavePrimaryVolume to read it.
    SetPrimaryFormat();
    SavePrimaryVolume();
    masterVolume = savedOutputVolume;
    return true;
}

// The device is closed and reset before the mixer, because the device was opened with the mixer's
// pointer.
void CDirectSoundManager::Shutdown() {
    if (device != nullptr) {
        device->Close();
    }
    device.reset();
    mixer.reset();
}

std::unique_ptr<CSoundVoice> CDirectSoundManager::CreateVoice() {
    auto voice = std::make_unique<CDirectSoundVoice>();
    voice->Init();
    return voice;
}

// Reopens only when the channel count differs. With stereo on and a 1-channel device, it calls
// Open(mixer, 2).
bool CDirectSoundManager::SetPrimaryFormat() {
    if (device == nullptr) {
        return false;
    }
    const int channels = stereo ? 2 : 1;
    if (device->Channels() == channels) {
        return true;
    }
    return device->Open(mixer.get(), channels);
}

bool CDirectSoundManager::SavePrimaryVolume() {
    if (mixer == nullptr) {
        return false;
    }
    savedOutputVolume = mixer->GetMasterVolume();
    return true;
}

// The flag is stored even without a mixer, so a later Initialize opens with it.
bool CDirectSoundManager::SetStereo(bool on) {
    stereo = on;
    if (mixer == nullptr) {
        return false;
    }
    return SetPrimaryFormat();
}

// The volume is stored first. Below kEffectsOffVolume all voices stop even when there is no mixer.
bool CDirectSoundManager::SetMasterVolume(int volume) {
    masterVolume = volume;
    if (volume < kEffectsOffVolume) {
        StopAllVoices();
    }
    if (mixer == nullptr) {
        return false;
    }
    mixer->SetMasterVolume(volume);
    return true;
}

bool CDirectSoundManager::Mute(bool on) {
    muted = on;
    if (mixer == nullptr) {
        return false;
    }
    // Unmuting restores masterVolume rather than the volume saved at Initialize.
    mixer->SetMasterVolume(on ? kSilentVolume : masterVolume);
    return true;
}

// While muted, it applies silence again and returns false.
bool CDirectSoundManager::ApplyVolume() {
    if (muted) {
        Mute(true);
        return false;
    }
    if (mixer != nullptr) {
        mixer->SetMasterVolume(masterVolume);
    }
    return true;
}

// Puts back the mixer volume that SavePrimaryVolume recorded.
bool CDirectSoundManager::RestorePrimaryVolume() {
    if (mixer == nullptr) {
        return false;
    }
    mixer->SetMasterVolume(savedOutputVolume);
    return true;
}

CDirectSoundVoice::CDirectSoundVoice() = default;

CDirectSoundVoice::~CDirectSoundVoice() { BufferRelease(); }

bool CDirectSoundVoice::Init() {
    CSoundVoice::Init();
    waveFormat = WaveFormat();
    return true;
}

bool CDirectSoundVoice::HasOutput() const { return CDirectSoundManager::Get().GetMixer() != nullptr; }

bool CDirectSoundVoice::IsPlaying() {
    platform::SoundMixer* mixer = CDirectSoundManager::Get().GetMixer();
    // A buffer of 0 means the voice holds no buffer.
    return buffer != 0 && mixer != nullptr && mixer->IsPlaying(buffer);
}

bool CDirectSoundVoice::LoadFromReader(const char* name, uint32_t openFlags) {
    platform::SoundMixer* mixer = CDirectSoundManager::Get().GetMixer();
    if (mixer == nullptr) {
        return false;
    }
    // The old buffer is released first. If opening the file fails, the voice is left with no
    // buffer.
    BufferRelease();
    std::unique_ptr<CSoundReader> reader = OpenSoundFile(name, openFlags);
    if (reader == nullptr) {
        return false;
    }
    dataSize = static_cast<int32_t>(reader->GetDataSize());
    reader->GetFormat(&waveFormat);
    // More than one channel sets kFlagStereo. An 8-bit format clears kFlag16Bit, and any other bit
    // depth sets it.
    flags = waveFormat.channels > 1 ? (flags | kFlagStereo) : (flags & ~kFlagStereo);
    flags = waveFormat.bitsPerSample == 8 ? (flags & ~kFlag16Bit) : (flags | kFlag16Bit);
    // Decoded piece by piece: a damaged header's size is never allocated up front.
    std::vector<uint8_t> data;
    const uint32_t total = reader->GetDataSize();
    constexpr uint32_t kPiece = 1 << 16;
    // At most 16 pieces of 65536 bytes (1048576 bytes) are reserved up front, however large the
    // header's size is.
    data.reserve(std::min(total, kPiece * 16));
    // For a total of 150000, the reads ask for 65536, 65536 and then 18928 bytes. A short read
    // shrinks data to what arrived, and a read of 0 ends the loop, so data may hold less than
    // total.
    while (data.size() < total) {
        const size_t at = data.size();
        const uint32_t want = std::min<uint32_t>(kPiece, total - static_cast<uint32_t>(at));
        data.resize(at + want);
        const uint32_t got = reader->Read(data.data() + at, want);
        data.resize(at + got);
        if (got == 0) {
            break;
        }
    }
    reader.reset();
    platform::SoundFormat format;
    format.rate = waveFormat.samplesPerSec;
    format.channels = waveFormat.channels;
    format.bits = waveFormat.bitsPerSample;
    // The decoded bytes are moved into the mixer. A buffer of 0 means creation failed.
    buffer = mixer->CreateBuffer(format, std::move(data));
    if (buffer == 0) {
        return false;
    }
    mixer->SetFrequency(buffer, static_cast<int>(waveFormat.samplesPerSec));
    mixer->SetVolume(buffer, 0);
    mixer->SetPan(buffer, 0);
    // Both values start at the file's sample rate. The mixer buffer is set to it explicitly, with
    // volume 0 and pan 0.
    frequency = baseFrequency = static_cast<int32_t>(waveFormat.samplesPerSec);
    return true;
}

bool CDirectSoundVoice::BufferSetVolume(int volume) {
    platform::SoundMixer* mixer = CDirectSoundManager::Get().GetMixer();
    return mixer != nullptr && mixer->SetVolume(buffer, volume);
}

bool CDirectSoundVoice::BufferSetPan(int newPan) {
    platform::SoundMixer* mixer = CDirectSoundManager::Get().GetMixer();
    return mixer != nullptr && mixer->SetPan(buffer, newPan);
}

bool CDirectSoundVoice::BufferSetFrequency(int hz) {
    platform::SoundMixer* mixer = CDirectSoundManager::Get().GetMixer();
    return mixer != nullptr && mixer->SetFrequency(buffer, hz);
}

void CDirectSoundVoice::BufferStop() {
    if (platform::SoundMixer* mixer = CDirectSoundManager::Get().GetMixer()) {
        mixer->Stop(buffer);
    }
}

void CDirectSoundVoice::BufferPlayFromStart(bool looping) {
    if (platform::SoundMixer* mixer = CDirectSoundManager::Get().GetMixer()) {
        // Rewinds to position 0, so every play starts at the beginning.
        mixer->SetPosition(buffer, 0);
        mixer->Play(buffer, looping);
    }
}

bool CDirectSoundVoice::BufferDuplicate(CSoundVoice* source) {
    platform::SoundMixer* mixer = CDirectSoundManager::Get().GetMixer();
    // dynamic_cast gives null for voices of other kinds, and the call then returns false.
    auto* sourceVoice = dynamic_cast<CDirectSoundVoice*>(source);
    if (mixer == nullptr || sourceVoice == nullptr) {
        return false;
    }
    BufferRelease();
    // Only the format and a duplicate of the buffer are taken from the source; flags and sizes are
    // not copied.
    waveFormat = sourceVoice->waveFormat;
    buffer = mixer->Duplicate(sourceVoice->buffer);
    return buffer != 0;
}

void CDirectSoundVoice::BufferRelease() {
    if (buffer == 0) {
        return;
    }
    if (platform::SoundMixer* mixer = CDirectSoundManager::Get().GetMixer()) {
        mixer->Release(buffer);
    }
    // Cleared even when the mixer is already gone, so the destructor never releases the same
    // buffer twice.
    buffer = 0;
}
