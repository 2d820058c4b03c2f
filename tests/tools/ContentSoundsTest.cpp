// The sample sounds: one wave of its own for every event the manifest names, each short and small.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LittleEndian.h"
#include "engine/sound/SoundReader.h"
#include "platform/SoundOutput.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentSounds.h"

namespace {

TEST(ContentSoundsTest, EveryEventHasAShortSoundOfItsOwn) {
    std::map<std::vector<uint8_t>, std::string> seen;
    int sounds = 0;
    for (const content::ManifestEntry& entry : content::GetManifest()) {
        if (std::strcmp(entry.list, "Sounds") != 0) {
            continue;
        }
        ++sounds;
        const std::vector<uint8_t> wave = content::MakeEffectSound(entry.entry);
        ASSERT_GT(wave.size(), 46u) << entry.entry;
        EXPECT_EQ(std::memcmp(wave.data(), "RIFF", 4), 0) << entry.entry;
        // 22050 samples of 2 bytes a second: between 30 ms and a second.
        const uint32_t data = le::Get32(wave.data() + 42);
        EXPECT_EQ(data + 46, wave.size()) << entry.entry;
        EXPECT_GE(data, 2u * 22050u * 30u / 1000u) << entry.entry;
        EXPECT_LE(data, 2u * 22050u) << entry.entry;
        const auto [where, added] = seen.emplace(wave, entry.entry);
        EXPECT_TRUE(added) << entry.entry << " sounds exactly like " << where->second;
    }
    EXPECT_GE(sounds, 40);
    EXPECT_TRUE(content::MakeEffectSound("Not An Event.wav").empty());
}

// The largest sample size of 16-bit little-endian samples.
int PeakOf(const uint8_t* bytes, size_t size) {
    int peak = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        peak = std::max(peak, std::abs(static_cast<int>(static_cast<int16_t>(le::Get16(bytes + i)))));
    }
    return peak;
}

// The menu balls bounce several times a second under the menu music: at the default levels (effects
// at full level, music at -8 dB) each tick peaks below the music.
TEST(ContentSoundsTest, MenuBallBounceStaysBelowTheMenuMusic) {
    constexpr int kDefaultMusicVolume = -800;
    const std::vector<uint8_t> bounce = content::MakeEffectSound("UI/Menu Ball Bounce.wav");
    ASSERT_GT(bounce.size(), 46u);
    const int bouncePeak = PeakOf(bounce.data() + 46, bounce.size() - 46);
    EXPECT_GT(bouncePeak, 1000);

    const std::vector<uint8_t> music = content::MakeSoundFile("Music/Rockfast.ogg");
    testenv::WriteFile("Music/Rockfast.ogg", std::string(music.begin(), music.end()));
    std::unique_ptr<CSoundReader> reader = OpenSoundFile("Music/Rockfast.ogg", 0);
    ASSERT_NE(reader, nullptr);
    std::vector<uint8_t> pcm(reader->GetDataSize());
    pcm.resize(reader->Read(pcm.data(), static_cast<uint32_t>(pcm.size())));
    ASSERT_GT(pcm.size(), 22050u * 4);
    const double musicPeak = PeakOf(pcm.data(), pcm.size()) * platform::VolumeGain(kDefaultMusicVolume);
    EXPECT_LT(bouncePeak, musicPeak);
}

// A theme track's samples as the game's reader decodes them, interleaved by channel.
std::vector<int16_t> DecodeTheme(const char* file) {
    const std::vector<uint8_t> bytes = content::MakeSoundFile(file);
    testenv::WriteFile(file, std::string(bytes.begin(), bytes.end()));
    std::unique_ptr<CSoundReader> reader = OpenSoundFile(file, 0);
    if (reader == nullptr) {
        return {};
    }
    std::vector<uint8_t> pcm(reader->GetDataSize());
    pcm.resize(reader->Read(pcm.data(), static_cast<uint32_t>(pcm.size())));
    std::vector<int16_t> samples(pcm.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(le::Get16(pcm.data() + 2 * i));
    }
    return samples;
}

// A jump between two samples is heard as a click. Within a millisecond of a note's start, and of the
// loop's wrap from its last sample to its first, no step is larger than the largest step inside the
// notes, in each theme and each channel (the coder may spread a jump over a few samples).
TEST(ContentSoundsTest, ThemeNotesAndLoopSeamsStartWithoutAJump) {
    constexpr int kRate = 22050;
    constexpr int kChannels = 2;
    constexpr int kNotes = content::kThemeSeconds * content::kThemeNotesPerSecond;
    constexpr int kSpread = kRate / 1000;  // 1 ms either side of a note's start
    for (const char* file :
         {"Music/Rockfast.ogg", "Music/Infinity Fast.ogg", "Music/SpaceRumble fast.ogg", "Music/Water Fast.ogg"}) {
        const std::vector<int16_t> samples = DecodeTheme(file);
        const int frames = static_cast<int>(samples.size() / kChannels);
        ASSERT_EQ(frames, content::kThemeSeconds * kRate) << file;
        // The step into frame i; frame 0 is entered from the loop's last frame.
        const auto stepInto = [&](int i, int channel) {
            const int before = (i + frames - 1) % frames;
            return std::abs(samples[static_cast<size_t>(i * kChannels + channel)] -
                            samples[static_cast<size_t>(before * kChannels + channel)]);
        };
        std::vector<int> starts;
        for (int note = 0; note < kNotes; ++note) {
            starts.push_back(static_cast<int>((static_cast<int64_t>(note) * frames + kNotes - 1) / kNotes));
        }
        const auto nearStart = [&](int i) {
            return std::any_of(starts.begin(), starts.end(), [&](int start) {
                const int distance = std::abs(i - start);
                return std::min(distance, frames - distance) <= kSpread;
            });
        };
        for (int channel = 0; channel < kChannels; ++channel) {
            int inside = 0;
            for (int i = 0; i < frames; ++i) {
                if (!nearStart(i)) {
                    inside = std::max(inside, stepInto(i, channel));
                }
            }
            EXPECT_GT(inside, 100) << file << " channel " << channel;
            for (int note = 0; note < kNotes; ++note) {
                int edge = 0;
                for (int d = -kSpread; d <= kSpread; ++d) {
                    edge = std::max(edge, stepInto((starts[static_cast<size_t>(note)] + d + frames) % frames, channel));
                }
                EXPECT_LE(edge, inside) << file << " channel " << channel
                                        << (note == 0 ? " where the loop wraps" : " at note " + std::to_string(note));
            }
        }
    }
}

}  // namespace
