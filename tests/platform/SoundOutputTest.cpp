/*
 * Tests the software mixer and the audio device. Sample buffers are created, then played, stopped
 * and positioned, and shaped by volume, pan and frequency. Mix renders them into interleaved
 * 16-bit output, and the tests predict each value exactly or within a narrow range. Most tests
 * call Mix directly with no device, so each result depends only on the calls made before it. The
 * device test is skipped when no audio device opens.
 */
#include "platform/SoundOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using platform::SoundFormat;
using platform::SoundMixer;

// 16-bit mono samples holding one constant value.
std::vector<uint8_t> Constant16(int16_t value, size_t frames) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < frames; ++i) {
        // Each sample is written low byte first (little-endian), so a 16-bit value takes two bytes
        // per frame.
        bytes.push_back(static_cast<uint8_t>(value & 0xff));
        bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xff));
    }
    return bytes;
}

// 16-bit mono samples counting up from 0.
std::vector<uint8_t> Ramp16(size_t frames) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < frames; ++i) {
        // Frame i holds the value i, so a mixed sample shows which frame was read. Values wrap
        // past 65535, which is well beyond the sizes used here.
        bytes.push_back(static_cast<uint8_t>(i & 0xff));
        bytes.push_back(static_cast<uint8_t>((i >> 8) & 0xff));
    }
    return bytes;
}

std::vector<int16_t> MixStereo(SoundMixer& mixer, size_t frames) {
    // The output is interleaved: out[2k] is the left sample of frame k and out[2k+1] is the right
    // one.
    std::vector<int16_t> out(frames * 2);
    mixer.Mix(out.data(), frames, 2);
    return out;
}

TEST(SoundOutputTest, VolumeGainFollowsHundredthsOfADecibel) {
    // The expected gains follow 10^(hundredths / 2000). For example, -2000 gives 10^-1 = 0.1, and
    // -600 gives 10^-0.3, about 0.501.
    EXPECT_FLOAT_EQ(platform::VolumeGain(0), 1.0f);
    EXPECT_NEAR(platform::VolumeGain(-2000), 0.1f, 1e-6);
    EXPECT_NEAR(platform::VolumeGain(-600), std::pow(10.0f, -0.3f), 1e-6);
    EXPECT_NEAR(platform::VolumeGain(-3332), std::pow(10.0f, -3332.0f / 2000.0f), 1e-6);
    // -3332 still gives a small nonzero gain, but from -3333 down the gain is exactly zero.
    EXPECT_EQ(platform::VolumeGain(-3333), 0.0f);
    EXPECT_EQ(platform::VolumeGain(-10000), 0.0f);
}

TEST(SoundOutputTest, SilentWithNothingPlaying) {
    SoundMixer mixer;
    // An id of 0 means the buffer was refused. A buffer that is created but never played adds
    // nothing to the mix.
    const SoundMixer::BufferId id = mixer.CreateBuffer({}, Constant16(1000, 100));
    ASSERT_NE(id, 0);
    for (int16_t sample : MixStereo(mixer, 64)) {
        ASSERT_EQ(sample, 0);
    }
}

TEST(SoundOutputTest, VolumeScalesTheMix) {
    struct Case {
        int volume;
        int16_t expected;
    } cases[] = {{0, 10000}, {-2000, 1000}, {-600, 5012}, {-3333, 0}, {-5000, 0}};
    for (const Case& c : cases) {
        SoundMixer mixer;
        const SoundMixer::BufferId id = mixer.CreateBuffer({}, Constant16(10000, 500));
        ASSERT_TRUE(mixer.SetVolume(id, c.volume));
        ASSERT_TRUE(mixer.Play(id, false));
        const auto out = MixStereo(mixer, 100);
        EXPECT_EQ(out[0], c.expected) << c.volume;
        EXPECT_EQ(out[1], c.expected) << c.volume;
    }
}

TEST(SoundOutputTest, MasterVolumeScalesEverything) {
    SoundMixer mixer;
    const SoundMixer::BufferId id = mixer.CreateBuffer({}, Constant16(10000, 500));
    ASSERT_TRUE(mixer.Play(id, true));
    mixer.SetMasterVolume(-2000);
    EXPECT_EQ(mixer.GetMasterVolume(), -2000);
    // 10000 at a master gain of 0.1 gives 1000, and -3333 silences everything, just as it does for
    // one buffer.
    EXPECT_EQ(MixStereo(mixer, 10)[0], 1000);
    mixer.SetMasterVolume(-3333);
    EXPECT_EQ(MixStereo(mixer, 10)[0], 0);
}

TEST(SoundOutputTest, PanAttenuatesTheOtherChannel) {
    struct Case {
        int pan;
        int16_t left;
        int16_t right;
    } cases[] = {{0, 10000, 10000}, {-2000, 10000, 1000}, {2000, 1000, 10000}, {-10000, 10000, 0}, {10000, 0, 10000}};
    for (const Case& c : cases) {
        SoundMixer mixer;
        const SoundMixer::BufferId id = mixer.CreateBuffer({}, Constant16(10000, 500));
        ASSERT_TRUE(mixer.SetPan(id, c.pan));
        EXPECT_EQ(mixer.GetPan(id), c.pan);
        ASSERT_TRUE(mixer.Play(id, false));
        const auto out = MixStereo(mixer, 10);
        EXPECT_EQ(out[0], c.left) << c.pan;
        EXPECT_EQ(out[1], c.right) << c.pan;
    }
    SoundMixer mixer;
    const SoundMixer::BufferId id = mixer.CreateBuffer({}, Constant16(10000, 10));
    // Pans outside -10000..10000 are refused, and the earlier pan of 0 is kept.
    EXPECT_FALSE(mixer.SetPan(id, 10001));
    EXPECT_FALSE(mixer.SetPan(id, -10001));
    EXPECT_EQ(mixer.GetPan(id), 0);
}

TEST(SoundOutputTest, StereoAndEightBitSamples) {
    SoundMixer mixer;
    const SoundMixer::BufferId stereo =
        mixer.CreateBuffer({22050, 2, 16}, {0x10, 0x27, 0x18, 0xfc, 0x10, 0x27, 0x18, 0xfc});
    // The sums stay below the limiter's knee: this is the exact mix.
    const SoundMixer::BufferId eight = mixer.CreateBuffer({22050, 1, 8}, {160, 160});
    ASSERT_NE(stereo, 0);
    ASSERT_NE(eight, 0);
    ASSERT_TRUE(mixer.Play(stereo, false));
    ASSERT_TRUE(mixer.Play(eight, false));
    const auto out = MixStereo(mixer, 3);
    // 8-bit samples are unsigned. 160 lies 32 above the midpoint 128, and scaled by 256 it gives
    // the 32 * 256 added to both channels of frame 0.
    EXPECT_EQ(out[0], 10000 + 32 * 256);
    EXPECT_EQ(out[1], -1000 + 32 * 256);
    EXPECT_EQ(out[2], 10000 + 32 * 256);
    // Both buffers hold two frames, so frame 2 is silent and both buffers have ended.
    EXPECT_EQ(out[4], 0);
    EXPECT_FALSE(mixer.IsPlaying(stereo));
    EXPECT_FALSE(mixer.IsPlaying(eight));
}

TEST(SoundOutputTest, MonoOutputAveragesTheChannels) {
    SoundMixer mixer;
    const SoundMixer::BufferId id = mixer.CreateBuffer({}, Constant16(8000, 10));
    ASSERT_TRUE(mixer.SetPan(id, 10000));
    ASSERT_TRUE(mixer.Play(id, false));
    int16_t out[4] = {};
    // With one output channel, the right channel's 8000 and the silenced left channel's 0 average
    // to 4000.
    mixer.Mix(out, 4, 1);
    EXPECT_EQ(out[0], 4000);
}

TEST(SoundOutputTest, OneShotEndsAndLoopingWraps) {
    SoundMixer mixer;
    const SoundMixer::BufferId once = mixer.CreateBuffer({}, Ramp16(4));
    ASSERT_TRUE(mixer.Play(once, false));
    EXPECT_TRUE(mixer.IsPlaying(once));
    EXPECT_FALSE(mixer.IsLooping(once));
    auto out = MixStereo(mixer, 6);
    // The one-shot buffer plays its four frames and then gives silence.
    EXPECT_EQ((std::vector<int16_t>{out[0], out[2], out[4], out[6], out[8], out[10]}),
              (std::vector<int16_t>{0, 1, 2, 3, 0, 0}));
    EXPECT_FALSE(mixer.IsPlaying(once));

    const SoundMixer::BufferId loop = mixer.CreateBuffer({}, Ramp16(4));
    ASSERT_TRUE(mixer.Play(loop, true));
    EXPECT_TRUE(mixer.IsLooping(loop));
    out = MixStereo(mixer, 6);
    // The looping buffer wraps after frame 3 and plays frames 0 and 1 again.
    EXPECT_EQ((std::vector<int16_t>{out[0], out[2], out[4], out[6], out[8], out[10]}),
              (std::vector<int16_t>{0, 1, 2, 3, 0, 1}));
    EXPECT_TRUE(mixer.IsPlaying(loop));
    // Positions are counted in bytes: six frames into a four-frame loop is frame 2, which is 4
    // bytes.
    EXPECT_EQ(mixer.GetPosition(loop), 4u);
}

TEST(SoundOutputTest, FrequencyStepsThroughTheSamples) {
    struct Case {
        int frequency;
        std::vector<int16_t> expected;
    } cases[] = {{22050, {0, 1, 2, 3}}, {44100, {0, 2, 4, 6}}, {11025, {0, 0, 1, 1}}};
    for (const Case& c : cases) {
        SoundMixer mixer;
        const SoundMixer::BufferId id = mixer.CreateBuffer({}, Ramp16(100));
        ASSERT_TRUE(mixer.SetFrequency(id, c.frequency));
        ASSERT_TRUE(mixer.Play(id, false));
        const auto out = MixStereo(mixer, 4);
        EXPECT_EQ((std::vector<int16_t>{out[0], out[2], out[4], out[6]}), c.expected) << c.frequency;
    }
    SoundMixer mixer;
    const SoundMixer::BufferId id = mixer.CreateBuffer({44100, 1, 16}, Ramp16(10));
    EXPECT_EQ(mixer.GetFrequency(id), 44100);
    // The accepted range is 100..100000, inclusive. A refused value leaves the frequency
    // unchanged.
    EXPECT_FALSE(mixer.SetFrequency(id, 99));
    EXPECT_FALSE(mixer.SetFrequency(id, 100001));
    EXPECT_EQ(mixer.GetFrequency(id), 44100);
    EXPECT_TRUE(mixer.SetFrequency(id, 100));
    EXPECT_TRUE(mixer.SetFrequency(id, 100000));
    EXPECT_EQ(mixer.GetFrequency(id), 100000);
}

TEST(SoundOutputTest, DuplicatesShareSamplesAndPlayApart) {
    SoundMixer mixer;
    const SoundMixer::BufferId source = mixer.CreateBuffer({}, Constant16(1000, 8));
    ASSERT_TRUE(mixer.SetVolume(source, -2000));
    ASSERT_TRUE(mixer.Play(source, true));
    const SoundMixer::BufferId copy = mixer.Duplicate(source);
    ASSERT_NE(copy, 0);
    EXPECT_FALSE(mixer.IsPlaying(copy));
    EXPECT_FALSE(mixer.IsLooping(copy));
    EXPECT_EQ(mixer.GetVolume(copy), -2000);
    ASSERT_TRUE(mixer.SetVolume(copy, 0));
    ASSERT_TRUE(mixer.Play(copy, false));
    // The source at -2000 adds 100 and the copy at full volume adds 1000, which gives 1100.
    EXPECT_EQ(MixStereo(mixer, 1)[0], 1100);
    mixer.Release(source);
    // The copy keeps playing its samples after the source is released.
    EXPECT_EQ(MixStereo(mixer, 1)[0], 1000);
    EXPECT_EQ(mixer.BufferCount(), 1u);
    // A released id is unknown, so duplicating it gives 0.
    EXPECT_EQ(mixer.Duplicate(source), 0);
}

TEST(SoundOutputTest, StopKeepsThePositionAndSetPositionMovesIt) {
    SoundMixer mixer;
    const SoundMixer::BufferId id = mixer.CreateBuffer({}, Ramp16(100));
    ASSERT_TRUE(mixer.Play(id, false));
    MixStereo(mixer, 10);
    ASSERT_TRUE(mixer.Stop(id));
    // Ten 16-bit mono frames are 20 bytes. Stop silences the buffer but keeps this position.
    EXPECT_EQ(mixer.GetPosition(id), 20u);
    EXPECT_EQ(MixStereo(mixer, 1)[0], 0);
    ASSERT_TRUE(mixer.SetPosition(id, 100));
    ASSERT_TRUE(mixer.Play(id, false));
    // Byte 100 is frame 50, whose ramp value is 50.
    EXPECT_EQ(MixStereo(mixer, 1)[0], 50);
    // The buffer holds 200 bytes, so 202 lies past its end.
    EXPECT_FALSE(mixer.SetPosition(id, 202));
}

// Loud voices summed: exact up to the limiter's knee, then rising ever more slowly and never
// reaching full scale, with the sign kept, however many voices play at full level.
TEST(SoundOutputTest, LoudSumsAreLimitedBelowFullScale) {
    // The 10000 x 2 and 5000 x 1 rows must come out exact. The rest must fall between the knee and
    // 32000, with the sign kept.
    const struct {
        int16_t sample;
        int voices;
        int low;  // the output lies in [low, high]
        int high;
    } cases[] = {
        {10000, 2, 20000, 20000},  {12000, 2, 23500, 23900},     {20000, 2, 30500, 31500},    {20000, 4, 31900, 31999},
        {32767, 32, 31999, 32000}, {-32768, 32, -32000, -31999}, {-15000, 2, -28500, -27900}, {5000, 1, 5000, 5000},
    };
    for (const auto& c : cases) {
        SoundMixer mixer;
        for (int i = 0; i < c.voices; ++i) {
            const SoundMixer::BufferId id = mixer.CreateBuffer({}, Constant16(c.sample, 4));
            ASSERT_TRUE(mixer.Play(id, false));
        }
        const std::vector<int16_t> out = MixStereo(mixer, 1);
        EXPECT_GE(out[0], c.low) << c.sample << " x " << c.voices;
        EXPECT_LE(out[0], c.high) << c.sample << " x " << c.voices;
        EXPECT_EQ(out[1], out[0]);
    }

    // Thirty-two loud voices of changing phase, mono and stereo: no sample reaches full scale.
    for (const int channels : {1, 2}) {
        SoundMixer mixer;
        for (int v = 0; v < 32; ++v) {
            std::vector<uint8_t> bytes;
            for (int i = 0; i < 2048; ++i) {
                // Each voice is a full-scale sine with its own rate and phase, so the peaks of the
                // voices meet at different frames.
                const auto value = static_cast<int16_t>(std::lrint(32767.0 * std::sin(0.01 * i * (v + 1) + v)));
                bytes.push_back(static_cast<uint8_t>(value & 0xff));
                bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xff));
            }
            const SoundMixer::BufferId id = mixer.CreateBuffer({}, bytes);
            ASSERT_TRUE(mixer.Play(id, true));
        }
        std::vector<int16_t> out(2048 * static_cast<size_t>(channels));
        mixer.Mix(out.data(), 2048, channels);
        int peak = 0;
        for (const int16_t sample : out) {
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
        // The peak must be high enough to show that the loud sum passes through, yet never exceed
        // 32000.
        EXPECT_GT(peak, 31000) << channels;
        EXPECT_LE(peak, 32000) << channels;
    }
}

TEST(SoundOutputTest, BadInputIsRefused) {
    SoundMixer mixer;
    // Only 1 or 2 channels and 8 or 16 bits are accepted.
    EXPECT_EQ(mixer.CreateBuffer({22050, 3, 16}, Ramp16(4)), 0);
    EXPECT_EQ(mixer.CreateBuffer({22050, 1, 12}, Ramp16(4)), 0);
    EXPECT_FALSE(mixer.Play(99, false));
    EXPECT_FALSE(mixer.SetVolume(0, 0));
    EXPECT_FALSE(mixer.IsPlaying(-1));
    // Half a frame is cut off.
    const SoundMixer::BufferId odd = mixer.CreateBuffer({}, {1, 0, 2});
    // The 3-byte buffer keeps 2 bytes, so position 2 is its end and is accepted, while 4 lies
    // beyond it.
    EXPECT_EQ(mixer.SetPosition(odd, 2), true);
    EXPECT_FALSE(mixer.SetPosition(odd, 4));
}

TEST(SoundOutputTest, StreamBufferWritesWrapAndCursorsLead) {
    SoundMixer mixer;
    const SoundMixer::BufferId id = mixer.CreateStreamBuffer({}, 16);
    ASSERT_NE(id, 0);
    EXPECT_EQ(mixer.GetSize(id), 16u);
    const std::vector<uint8_t> ramp = Ramp16(8);
    // Frames 0 and 1 land at the end, frames 2 to 7 wrap to the start.
    ASSERT_TRUE(mixer.Write(id, 12, ramp.data(), 16));
    // An offset equal to the size, or a length larger than the size, is refused.
    EXPECT_FALSE(mixer.Write(id, 16, ramp.data(), 2));
    EXPECT_FALSE(mixer.Write(id, 0, ramp.data(), 17));
    ASSERT_TRUE(mixer.Play(id, true));
    // The buffer now holds the frames 2,3,4,5,6,7,0,1, so ten looping frames give 2..7, 0, 1, 2,
    // 3.
    const auto out = MixStereo(mixer, 10);
    EXPECT_EQ((std::vector<int16_t>{out[0], out[2], out[12], out[14], out[16], out[18]}),
              (std::vector<int16_t>{2, 3, 0, 1, 2, 3}));
    uint32_t play = 0;
    uint32_t write = 0;
    ASSERT_TRUE(mixer.GetCursors(id, &play, &write));
    // Ten frames into an eight-frame loop is frame 2, which is byte 4.
    EXPECT_EQ(play, 4u);
    EXPECT_EQ(write, 12u);
    EXPECT_FALSE(mixer.GetCursors(999, &play, &write));

    const SoundMixer::BufferId eight = mixer.CreateStreamBuffer({22050, 1, 8}, 4);
    ASSERT_TRUE(mixer.Play(eight, true));
    // The 4 comes from the 16-bit stream, which is still looping and now at its frame 2.
    EXPECT_EQ(MixStereo(mixer, 1)[0], 4);  // silent 8-bit samples add nothing
}

TEST(SoundOutputTest, ChangesWhileAnotherThreadMixes) {
    SoundMixer mixer;
    std::atomic<bool> done{false};
    // Mix runs in a loop on a second thread while the main thread creates, plays, changes and
    // releases buffers. The test passes if every call succeeds and both threads finish.
    std::thread audio([&] {
        std::vector<int16_t> out(256 * 2);
        while (!done) {
            mixer.Mix(out.data(), 256, 2);
        }
    });
    for (int i = 0; i < 200; ++i) {
        const SoundMixer::BufferId id = mixer.CreateBuffer({}, Ramp16(64 + i));
        ASSERT_NE(id, 0);
        const SoundMixer::BufferId copy = mixer.Duplicate(id);
        EXPECT_TRUE(mixer.Play(id, i % 2 == 0));
        EXPECT_TRUE(mixer.Play(copy, false));
        // The pans run from -5000 to 4950, and the frequencies from 1000 to 60700, so every call
        // stays within range and must succeed.
        EXPECT_TRUE(mixer.SetPan(copy, i * 50 - 5000));
        EXPECT_TRUE(mixer.SetFrequency(id, 1000 + i * 300));
        mixer.Release(id);
        if (i % 3 == 0) {
            mixer.Release(copy);
        }
    }
    done = true;
    audio.join();
}

TEST(SoundOutputTest, DeviceOpensOverTheMixer) {
    SoundMixer mixer;
    platform::SoundDevice device;
    if (!device.Open(&mixer, 2)) {
        GTEST_SKIP() << "no audio device";
    }
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(device.Channels(), 2);
    // Opening an open device again switches it to the new channel count.
    ASSERT_TRUE(device.Open(&mixer, 1));
    EXPECT_EQ(device.Channels(), 1);
    device.Close();
    EXPECT_FALSE(device.IsOpen());
}

}  // namespace
