// Sound tests run the sound manager under the driven sound clock: nothing plays on its own, the
// test advances the mix and reads what came out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/sound/DirectSoundManager.h"
#include "platform/SoundClock.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentSounds.h"

namespace driven_sound {

// Frames of the output per game frame at 60 updates a second.
constexpr uint32_t kFramesPerUpdate = 22050 / 60;

class DrivenSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDataFolder("Data");
        platform::DriveSoundClock();
        ASSERT_TRUE(GetSoundManager().Initialize());
        // The manager is process-wide: every test starts from the same settings.
        GetSoundManager().SetEffectsVolume(1.0f);
        GetSoundManager().SetMixingChannels(16);
        GetSoundManager().Mute(false);
        GetSoundManager().SetMasterVolume(0);
        GetSoundManager().SetStereo(false);
    }
    void TearDown() override {
        GetSoundManager().StopAllVoices();
        // Its device runs on the driven clock: a later test that starts the manager on the real one
        // would get this device, which never plays, without it.
        GetSoundManager().Shutdown();
        platform::ReleaseSoundClock();
        SetDataFolder(".");
    }

    // Mixes the frames and returns them (interleaved by the output's channels).
    static std::vector<int16_t> Advance(uint32_t frames) {
        (void)platform::TakeCapturedSound();
        platform::AdvanceSoundClock(frames);
        return platform::TakeCapturedSound();
    }
};

inline double Rms(const std::vector<int16_t>& samples, size_t first = 0, size_t stride = 1) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = first; i < samples.size(); i += stride) {
        sum += static_cast<double>(samples[i]) * samples[i];
        ++n;
    }
    return n == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(n));
}

inline int Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (const int16_t s : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak;
}

// A constant-level WAV (a square of the given amplitude) of mono 16-bit samples at 22050 Hz.
inline std::string SquareWave(double seconds, int16_t amplitude, int channels = 1, uint16_t bits = 16) {
    const int frames = static_cast<int>(seconds * 22050);
    std::vector<uint8_t> pcm;
    for (int i = 0; i < frames; ++i) {
        const bool high = (i / 25) % 2 == 0;
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                pcm.push_back(static_cast<uint8_t>(128 + (high ? amplitude : -amplitude) / 256));
            } else {
                const auto value = static_cast<uint16_t>(high ? amplitude : -amplitude);
                pcm.push_back(static_cast<uint8_t>(value));
                pcm.push_back(static_cast<uint8_t>(value >> 8));
            }
        }
    }
    const std::vector<uint8_t> file = content::MakeWaveFile(static_cast<uint16_t>(channels), 22050, bits, pcm);
    return std::string(file.begin(), file.end());
}

inline std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Writes below the data folder, where the file layer finds relative names.
inline void WriteData(const std::string& name, const std::string& bytes) { testenv::WriteFile("Data/" + name, bytes); }

}  // namespace driven_sound
