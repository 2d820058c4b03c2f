// The demo command "PlaySoundFromStream": a cached sound name over the sound list, played by index.
#include <gtest/gtest.h>

#include "engine/sound/SoundList.h"
#include "engine/sound/SoundVoice.h"
#include "game/DemoStream.h"
#include "game/StreamBlockReader.h"
#include "tests/engine/sound/DrivenSound.h"
#include "tools/demo-stream/DemoStreamEncoder.h"

namespace {

using driven_sound::Rms;
using driven_sound::SquareWave;
using driven_sound::WriteData;

class PlaySoundFromStreamTest : public driven_sound::DrivenSoundTest {
protected:
    void SetUp() override {
        DrivenSoundTest::SetUp();
        WriteData("Sounds/!None.wav", SquareWave(0.5, 500));
        WriteData("Sounds/Bell.wav", SquareWave(0.5, 1000));
        WriteData("Sounds/Drum.wav", SquareWave(0.5, 3000));
        ASSERT_EQ(CSoundList::Load("Sounds", "Sounds", ".wav", ".ogg"), 3);
        stream.BuildCommandTable(0);
        ASSERT_STREQ(stream.GetCommand(kPlaySound)->GetName(), "PlaySoundFromStream");
    }

    // Appends to the clip, which keeps its name caches.
    void Play(const std::vector<uint8_t>& bytes) {
        stream.AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        while (stream.HasBytes(1)) {
            stream.ReadCommand();
        }
    }

    static constexpr uint32_t kPlaySound = 11;
    CDemoStream stream;
};

TEST_F(PlaySoundFromStreamTest, NamedSoundPlaysAndItsCachedIndexPlaysItAgain) {
    demostream::Encoder encoder;
    // The recording machine's list had 40 entries; its entry 7 was "Drum.wav".
    encoder.Command(kPlaySound).Int32(40).Bits(7, 6).Name("Drum.wav");
    Play(encoder.bytes);
    EXPECT_FALSE(stream.IsExhausted());
    EXPECT_NEAR(Rms(Advance(2200)), 3000, 100);  // a whole number of the square's periods
    GetSoundManager().AdvanceFrame();
    demostream::Encoder again;
    again.Command(kPlaySound).Bits(7, 6);
    Play(again.bytes);
    // The first voice and a duplicate in step: twice the level.
    EXPECT_NEAR(Rms(Advance(2205)), 6000, 200);
}

}  // namespace
