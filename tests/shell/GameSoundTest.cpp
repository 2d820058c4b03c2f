// The game on a built sample set plus a test-built "Music/Intro.ogg", under the driven sound clock:
// the start track plays at the music volume of the settings, then an effect at the effects volume.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/CommandLine.h"
#include "engine/sound/MusicTrackList.h"
#include "engine/sound/SoundList.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundReader.h"
#include "platform/SoundClock.h"
#include "shell/Game.h"
#include "tests/support/BuiltSet.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentSounds.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

std::vector<int16_t> DecodeAll(const char* name) {
    std::unique_ptr<CSoundReader> reader = OpenSoundFile(name, 0);
    EXPECT_NE(reader, nullptr) << name;
    if (reader == nullptr) {
        return {};
    }
    std::vector<int16_t> samples(reader->GetDataSize() / 2);
    const uint32_t got = reader->Read(samples.data(), static_cast<uint32_t>(samples.size() * 2));
    samples.resize(got / 2);
    return samples;
}

double Gain(int volume) { return std::pow(10.0, volume / 2000.0); }

class GameSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testenv::CopyBuiltSet());
        // A start track of one steady tone, so that its level is easy to predict.
        const std::vector<int16_t> tone = content::MakeTone(300.0, 3.0, 22050, 2, 12000);
        const std::vector<uint8_t> intro = content::EncodeOgg(tone, 2, 22050, 0.6f);
        testenv::WriteFile("Data/Music/Intro.ogg", std::string(intro.begin(), intro.end()));
        testenv::WriteFile("Caromble.CFG",
                           "[Options]\nMusic Volume=-800\nSFx Voume=0.5\nMaster Voume=0\nStereo Sounds=1\n");
        SetCommandLine("");
        platform::DriveSoundClock();
    }
    void TearDown() override { platform::ReleaseSoundClock(); }
};

TEST_F(GameSoundTest, StartTrackThenAnEffectAtTheSettingsVolumes) {
    CGame game(nullptr);
    game.Load(nullptr);
    ASSERT_GE(CMusicTrackList::Get().Find("Intro.wav", -1), 0);
    EXPECT_TRUE(GetSoundManager().IsStereo());
    EXPECT_FLOAT_EQ(GetSoundManager().GetEffectsFactor(), 0.5f);
    ASSERT_EQ(platform::CapturedChannels(), 2);

    // The constructor started the start track; half a second of play, one update per 1/60 s.
    (void)platform::TakeCapturedSound();
    auto play = [&game] {
        for (int i = 0; i < 30; ++i) {
            game.Update(kStep);
            platform::AdvanceSoundClock(22050 / 60);
        }
        return platform::TakeCapturedSound();
    };
    const std::vector<int16_t> head = play();
    ASSERT_NE(PlaySoundByName("Pop Brick.wav"), nullptr);
    const std::vector<int16_t> tail = play();

    // The menu music ("Theme.ogg", which stands for "Rockfast.ogg") starts with the start track.
    std::vector<int16_t> music = DecodeAll("Music/Intro.ogg");
    const std::vector<int16_t> theme = DecodeAll("Music/Rockfast.ogg");
    for (size_t i = 0; i < music.size() && i < theme.size(); ++i) {
        music[i] = static_cast<int16_t>(music[i] + theme[i]);
    }
    const std::vector<int16_t> pop = DecodeAll("Sounds/Pop Brick.wav");
    ASSERT_GE(music.size(), head.size() + tail.size());
    const double musicGain = Gain(-800);
    // The effect voice plays at trunc((0 + 3333) x 0.5 - 3333) = -1666, on both channels.
    const double effectGain = Gain(-1666);
    // The output is the two sources at exactly these levels, within rounding.
    struct Level {
        double error = 0;
        double worst = 0;
        double signal = 0;
        void Add(double out, double predicted) {
            error += (out - predicted) * (out - predicted);
            worst = std::max(worst, std::abs(out - predicted));
            signal += predicted * predicted;
        }
    };
    Level start;
    for (size_t i = 0; i < head.size(); ++i) {
        start.Add(head[i], music[i] * musicGain);
    }
    EXPECT_GT(std::sqrt(start.signal / static_cast<double>(head.size())), 2000.0);
    EXPECT_LE(start.worst, 2.0);
    Level both;
    Level effectAlone;
    for (size_t i = 0; i < tail.size(); ++i) {
        const double predictedMusic = music[head.size() + i] * musicGain;
        const size_t frame = i / 2;
        const double predictedEffect = frame < pop.size() ? pop[frame] * effectGain : 0.0;
        both.Add(tail[i], predictedMusic + predictedEffect);
        effectAlone.Add(tail[i] - predictedMusic, predictedEffect);
    }
    EXPECT_GT(std::sqrt(effectAlone.signal / static_cast<double>(pop.size() * 2)), 500.0);
    EXPECT_LE(both.worst, 3.0);
    EXPECT_LT(std::sqrt(both.error / static_cast<double>(tail.size())), 2.0);
}

}  // namespace
