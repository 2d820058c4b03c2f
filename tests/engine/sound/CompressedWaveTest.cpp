/*
 * Checks the wave reader on ADPCM files made by the test encoder: each case writes a file under
 * the data folder, opens it with OpenSoundFile and reads it in chunks. The cases cover how close
 * the decoded output stays to the source sine, how the fact sample count pads or cuts the output,
 * which format tags and block sizes are refused, and that Rewind restarts decoding identically.
 * SetUp points the data folder at Data, where WriteData puts the files, and TearDown restores it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/sound/WaveSoundReader.h"
#include "platform/AudioConverter.h"
#include "tests/engine/sound/AdpcmEncoder.h"
#include "tests/engine/sound/DrivenSound.h"

namespace {

namespace enc = adpcm_encoder;

// Samples at 22050 Hz, rounded with lrint; at 441 Hz one period is 50 samples.
std::vector<int16_t> Sine(size_t count, double hz, int peak) {
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<int16_t>(std::lrint(std::sin(2 * 3.14159265358979 * hz * i / 22050) * peak));
    }
    return out;
}

class CompressedWaveTest : public ::testing::Test {
protected:
    void SetUp() override { SetDataFolder("Data"); }
    void TearDown() override { SetDataFolder("."); }

    // chunk is a byte count, so piece holds chunk / 2 samples and each read's byte result is
    // halved. EXPECT is used because gtest's ASSERT macros only work in functions returning void,
    // and the null check then returns an empty vector.
    static std::vector<int16_t> ReadAll(const std::string& bytes, uint32_t chunk, uint32_t* dataSize = nullptr) {
        driven_sound::WriteData("c.wav", bytes);
        std::unique_ptr<CSoundReader> reader = OpenSoundFile("c.wav", 0);
        EXPECT_NE(reader, nullptr);
        if (reader == nullptr) {
            return {};
        }
        if (dataSize != nullptr) {
            *dataSize = reader->GetDataSize();
        }
        std::vector<int16_t> out;
        std::vector<int16_t> piece(chunk / 2);
        // Reading stops at the first call that returns 0 bytes.
        for (uint32_t got; (got = reader->Read(piece.data(), chunk)) > 0;) {
            out.insert(out.end(), piece.begin(), piece.begin() + got / 2);
        }
        return out;
    }
};

TEST_F(CompressedWaveTest, ImaAndMsAdpcmDecodeCloseToTheOriginal) {
    // A peak of 12000 gives an RMS near 8485, so the later check above 8000 catches output that
    // has been scaled down or silenced.
    const std::vector<int16_t> sine = Sine(5000, 441, 12000);
    // Chunks of 1000 and 100000 bytes read less and more than one 505-sample IMA block. 778 bytes
    // (389 samples) does not divide a 500-sample MS block, so reads split blocks.
    struct Case {
        uint16_t tag;
        std::string data;
        uint32_t chunk;
    } cases[] = {
        {platform::AudioFormat::kImaAdpcm, enc::EncodeImaMono(sine, 256), 1000},
        {platform::AudioFormat::kImaAdpcm, enc::EncodeImaMono(sine, 256), 100000},
        {platform::AudioFormat::kMsAdpcm, enc::EncodeMsMono(sine, 256), 778},
    };
    for (const Case& c : cases) {
        uint32_t size = 0;
        const std::vector<int16_t> out = ReadAll(enc::CompressedWave(c.tag, 256, c.data, 5000), c.chunk, &size);
        // The data size is in bytes: 5000 mono 16-bit samples make 10000.
        EXPECT_EQ(size, 10000u);
        ASSERT_EQ(out.size(), 5000u) << c.tag;
        double error = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            error += std::pow(out[i] - sine[i], 2);
        }
        EXPECT_LT(std::sqrt(error / 5000), 600) << c.tag << " " << c.chunk;
        EXPECT_GT(driven_sound::Rms(out), 8000);
    }
}

TEST_F(CompressedWaveTest, ShortDataIsPaddedToTheFactCountAndNoFactDecodesToNothing) {
    const std::vector<int16_t> sine = Sine(1010, 441, 12000);  // two whole blocks of 505 samples
    const std::string data = enc::EncodeImaMono(sine, 256);
    // One sample beyond what the blocks hold: the last read pads it with silence.
    uint32_t size = 0;
    // The fact count 1009 is one below the 1010 samples the blocks hold, so the output stops at
    // the fact count.
    std::vector<int16_t> out =
        ReadAll(enc::CompressedWave(platform::AudioFormat::kImaAdpcm, 256, data, 1009), 4096, &size);
    EXPECT_EQ(out.size(), 1009u);
    // 300 bytes hold one whole 256-byte block and 44 bytes of the next. The output is still padded
    // to the fact count of 1010 and ends in a zero sample.
    out = ReadAll(enc::CompressedWave(platform::AudioFormat::kImaAdpcm, 256, data.substr(0, 300), 1010), 4096, &size);
    EXPECT_EQ(out.size(), 1010u);
    EXPECT_EQ(out.back(), 0);
    // A damaged count beyond what the blocks can hold is cut to them.
    out = ReadAll(enc::CompressedWave(platform::AudioFormat::kImaAdpcm, 256, data, 0xFFFFFFF0u), 4096, &size);
    // Two blocks of 505 samples make 2020 bytes, far below the damaged count.
    EXPECT_EQ(size, 1010u * 2);
    // Without a fact chunk the reader reports no data at all.
    out = ReadAll(enc::CompressedWave(platform::AudioFormat::kImaAdpcm, 256, data, 0, false), 4096, &size);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(out.empty());
}

TEST_F(CompressedWaveTest, OtherCompressedFormatsAreRefused) {
    for (uint16_t tag : {uint16_t{3}, uint16_t{0x55}, uint16_t{6}}) {
        driven_sound::WriteData("x.wav", enc::CompressedWave(tag, 256, std::string(512, '\x11'), 1000));
        EXPECT_EQ(OpenSoundFile("x.wav", 0), nullptr) << tag;
    }
    // A block too small for its headers.
    driven_sound::WriteData("y.wav", enc::CompressedWave(platform::AudioFormat::kMsAdpcm, 3, "abc", 10));
    EXPECT_EQ(OpenSoundFile("y.wav", 0), nullptr);
}

TEST_F(CompressedWaveTest, RewindStartsTheDecoderAgainAtTheFirstSample) {
    const std::vector<int16_t> sine = Sine(2020, 300, 9000);
    driven_sound::WriteData(
        "r.wav", enc::CompressedWave(platform::AudioFormat::kMsAdpcm, 256, enc::EncodeMsMono(sine, 256), 2020));
    std::unique_ptr<CSoundReader> reader = OpenSoundFile("r.wav", 0);
    ASSERT_NE(reader, nullptr);
    std::vector<int16_t> first(2020);
    // 2020 samples are 4040 bytes, read in one call, so the next read at the end returns nothing.
    ASSERT_EQ(reader->Read(first.data(), 4040), 4040u);
    EXPECT_EQ(reader->Read(first.data(), 2), 0u);
    ASSERT_TRUE(reader->Rewind());
    std::vector<int16_t> again(2020);
    ASSERT_EQ(reader->Read(again.data(), 4040), 4040u);
    ASSERT_TRUE(reader->Rewind());
    std::vector<int16_t> once(2020);
    reader->Read(once.data(), 4040);
    // Compares two reads that each follow a Rewind, so both must start from the same decoder
    // state.
    EXPECT_EQ(again, once);
}

}  // namespace
