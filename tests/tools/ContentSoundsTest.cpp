// The sample sounds: one wave of its own for every event the manifest names, each short and small.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/LittleEndian.h"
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

}  // namespace
