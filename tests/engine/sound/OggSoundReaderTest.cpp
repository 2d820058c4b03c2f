/*
 * Tests the sound readers that OpenSoundFile picks by file content and name. Ogg files decode to
 * 16-bit PCM, while a file with no RIFF header and no .ogg name is read as raw PCM. Positions,
 * sizes and reads are all in bytes of decoded data. Further tests check how a reader blends its
 * samples into existing buffers with MixSplit and how ReadSplit fills two regions using a block
 * from the decode pool. The last test shows how a block pool grows and reuses blocks.
 */
#include "engine/sound/OggSoundReader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/sound/SoundBlockPool.h"
#include "tests/engine/sound/DrivenSound.h"

namespace {

using driven_sound::Bytes;

class OggSoundReaderTest : public ::testing::Test {
protected:
    void SetUp() override { SetDataFolder("Data"); }
    void TearDown() override { SetDataFolder("."); }
};

TEST_F(OggSoundReaderTest, OpensByNameWhateverTheCaseOfTheExtension) {
    const std::vector<int16_t> tone = content::MakeTone(500, 1.0, 22050, 2, 9000);
    const std::string ogg = Bytes(content::EncodeOgg(tone, 2, 22050, 0.5f));
    for (const char* name : {"a.ogg", "B.OGG"}) {
        driven_sound::WriteData(name, ogg);
        std::unique_ptr<CSoundReader> reader = OpenSoundFile(name, 0);
        ASSERT_NE(reader, nullptr) << name;
        ASSERT_NE(dynamic_cast<COggSoundReader*>(reader.get()), nullptr);
        WaveFormat format;
        ASSERT_TRUE(reader->GetFormat(&format));
        EXPECT_EQ(format.channels, 2);
        EXPECT_EQ(format.samplesPerSec, 22050u);
        EXPECT_EQ(format.bitsPerSample, 16);
        EXPECT_EQ(format.blockAlign, 4);
        // One second of stereo 16-bit audio: 22050 frames of 4 bytes, 88200 bytes in all.
        EXPECT_EQ(reader->GetDataSize(), 22050u * 4);
        std::vector<int16_t> pcm(22050 * 2);
        EXPECT_EQ(reader->Read(pcm.data(), 22050 * 4), 22050u * 4);
        // The RMS of a sine of peak 9000 is 9000 divided by the square root of two; the tolerance
        // allows for lossy coding.
        EXPECT_NEAR(driven_sound::Rms(pcm), 9000 / std::sqrt(2.0), 300);
        // Positions are bytes of whole frames; a seek comes back to the same samples.
        ASSERT_TRUE(reader->Seek(4000));
        EXPECT_EQ(reader->Tell(), 4000);
        int16_t again[8];
        reader->Read(again, sizeof again);
        // Byte 4000 is frame 1000 at 4 bytes a frame, which is interleaved sample 2000 of the
        // first read; a difference of 2 is allowed for decoding.
        EXPECT_NEAR(again[0], pcm[2000], 2);
        ASSERT_TRUE(reader->Rewind());
        EXPECT_EQ(reader->Tell(), 0);
    }
    // Without a RIFF header and not named ".ogg", a file is raw 22050 Hz 16-bit mono PCM.
    driven_sound::WriteData("c.wav", ogg);
    std::unique_ptr<CSoundReader> raw = OpenSoundFile("c.wav", 0);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(dynamic_cast<COggSoundReader*>(raw.get()), nullptr);
    // The raw reader counts every byte of the file as data.
    EXPECT_EQ(raw->GetDataSize(), ogg.size());
}

TEST_F(OggSoundReaderTest, DamagedFilesAreRefused) {
    const std::string ogg = Bytes(content::EncodeOgg(content::MakeTone(500, 0.5, 22050, 1, 9000), 1, 22050, 0.5f));
    // An empty file, 10 bytes, 60 bytes and a third of the stream: each may be refused with null,
    // but a reader that opens must not deliver more bytes than it reports.
    for (size_t cut : {size_t{0}, size_t{10}, size_t{60}, ogg.size() / 3}) {
        driven_sound::WriteData("cut.ogg", ogg.substr(0, cut));
        std::unique_ptr<CSoundReader> reader = OpenSoundFile("cut.ogg", 0);
        if (reader != nullptr) {
            std::vector<uint8_t> pcm(100000);
            EXPECT_LE(reader->Read(pcm.data(), static_cast<uint32_t>(pcm.size())), reader->GetDataSize());
        }
    }
    driven_sound::WriteData("junk.ogg", std::string(5000, 'x'));
    // 5000 bytes of text under an .ogg name is refused outright rather than read as raw data.
    EXPECT_EQ(OpenSoundFile("junk.ogg", 0), nullptr);
}

// A raw reader over given 16-bit samples, for the split and mixed reads.
std::unique_ptr<CSoundReader> RawOf(const std::vector<int16_t>& samples, const char* name) {
    // The bytes are the samples in memory order with no header, so OpenSoundFile reads them as raw
    // 16-bit mono.
    std::string bytes(samples.size() * 2, '\0');
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    driven_sound::WriteData(name, bytes);
    return OpenSoundFile(name, 0);
}

TEST_F(OggSoundReaderTest, MixSplitBlendsSixteenBitSamples) {
    struct Case {
        int16_t old;
        int16_t decoded;
        float level;
        int16_t expected;
    } cases[] = {
        {1000, 1000, 0.5f, 1000}, {-32768, 0, 1.0f, -32767},    {100, 300, 0.0f, 300},
        {100, 300, 0.5f, 200},    {32767, 32767, 0.25f, 32767},
    };
    // MixSplit weights the old sample by level and the decoded one by the rest. So 100 and 300 at
    // 0.5 give 200, and at 0 only the decoded 300 remains. At level 1, -32768 comes back as
    // -32767, and 32767 blended with itself stays 32767 without overflow.
    for (const Case& c : cases) {
        std::unique_ptr<CSoundReader> reader = RawOf({c.decoded, c.decoded}, "mix.raw");
        int16_t first = c.old;
        int16_t second = c.old;
        // Each region is 2 bytes, one sample, so the call reports 4 bytes for both.
        EXPECT_EQ(reader->MixSplit(&first, 2, &second, 2, c.level), 4u);
        EXPECT_EQ(first, c.expected) << c.old << " " << c.decoded << " " << c.level;
        EXPECT_EQ(second, c.expected);
    }
}

TEST_F(OggSoundReaderTest, MixSplitBlendsEightBitSamplesByteByByte) {
    // 8-bit samples are unsigned with 0x80 as silence; the file holds one sample 100 above it and
    // one 100 below.
    driven_sound::WriteData("eight.wav",
                            Bytes(content::MakeWaveFile(1, 22050, 8, std::vector<uint8_t>{0x80 + 100, 0x80 - 100})));
    std::unique_ptr<CSoundReader> reader = OpenSoundFile("eight.wav", 0);
    ASSERT_NE(reader, nullptr);
    uint8_t region[2] = {0x80, 0x80};
    // One byte per region: the first gets the upper sample, the second the lower one.
    EXPECT_EQ(reader->MixSplit(region, 1, region + 1, 1, 0.5f), 2u);
    // Halfway between silence and the decoded bytes, each byte its own sample.
    EXPECT_EQ(region[0], 0x80 + 50);
    EXPECT_EQ(region[1], 0x80 - 50);
}

TEST_F(OggSoundReaderTest, SplitReadsFillBothRegionsAndShareOnePooledBlock) {
    std::vector<int16_t> samples(100);
    for (int i = 0; i < 100; ++i) {
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(i);
    }
    const size_t blocksBefore = DecodeBlockPool().GetBlockCount();
    std::unique_ptr<CSoundReader> reader = RawOf(samples, "split.raw");
    int16_t first[30];
    int16_t second[20];
    // 60 and 40 bytes, 30 and 20 samples: the first call gets samples 0 to 49, split at 30.
    EXPECT_EQ(reader->ReadSplit(first, sizeof first, second, sizeof second), 100u);
    EXPECT_EQ(first[29], 29);
    EXPECT_EQ(second[0], 30);
    // The second call continues at sample 50, so the last sample of the second region is 99.
    EXPECT_EQ(reader->ReadSplit(first, sizeof first, second, sizeof second), 100u);
    EXPECT_EQ(second[19], 99);
    // The split reads take a block the pool already held rather than growing it; the reader keeps
    // that block until it is destroyed, when the free count rises by one.
    EXPECT_EQ(DecodeBlockPool().GetBlockCount(), blocksBefore);
    const size_t freeWhileHeld = DecodeBlockPool().GetFreeCount();
    reader.reset();
    EXPECT_EQ(DecodeBlockPool().GetFreeCount(), freeWhileHeld + 1);
    // Without a second region the read is a plain read.
    std::unique_ptr<CSoundReader> plain = RawOf(samples, "plain.raw");
    // With no second region only the first region's 60 bytes are read.
    EXPECT_EQ(plain->ReadSplit(first, sizeof first, nullptr, 0), sizeof first);
}

TEST_F(OggSoundReaderTest, PoolsStartWithThreeBlocksAndGrowWhenAllAreTaken) {
    CSoundBlockPool pool(64);
    // A new pool holds three blocks; the fourth Take finds none free and adds one.
    EXPECT_EQ(pool.GetBlockCount(), 3u);
    void* a = pool.Take();
    void* b = pool.Take();
    void* c = pool.Take();
    void* d = pool.Take();
    EXPECT_EQ(pool.GetBlockCount(), 4u);
    pool.Give(b);
    // The block given back last is the one taken next.
    EXPECT_EQ(pool.Take(), b);
    for (void* block : {a, b, c, d}) {
        pool.Give(block);
    }
    EXPECT_EQ(pool.GetFreeCount(), 4u);
}

}  // namespace
