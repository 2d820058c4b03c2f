/*
 * Checks how the sound opener handles bytes written to disk. RIFF WAVE files built with
 * wave_builder are parsed into a format and a data range; malformed or unsupported ones open as
 * null; files with no RIFF header open as raw PCM. OpenBytes writes each case to a file and opens
 * it through OpenSoundFile, and ReadAll drains the reader in small pieces, so reads that cross
 * sample boundaries and the end of the data are both exercised. Positions are byte offsets from
 * the start of the file, so where the data begins depends on the header layout the builder writes.
 */
#include "engine/sound/WaveSoundReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sound/SoundReader.h"
#include "tests/engine/sound/WaveFileBuilder.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace wb = wave_builder;

// Every open in these tests uses the same flags, the missing-file check included.
constexpr uint32_t kFlags = kOpenLiteral;

// The file is rewritten on each call, so cases that reuse a name such as "bad.wav" never see an
// earlier case's bytes.
std::unique_ptr<CSoundReader> OpenBytes(const std::string& name, const std::string& bytes) {
    testenv::WriteFile(name, bytes);
    return OpenSoundFile(name.c_str(), kFlags);
}

// The default of 7 bytes splits 16-bit samples and stereo frames across reads, and any chunk must
// fit the 64-byte buffer; the loop stops at the first read that returns 0.
std::string ReadAll(CSoundReader& reader, uint32_t chunk = 7) {
    std::string out;
    char buffer[64];
    for (uint32_t got; (got = reader.Read(buffer, chunk)) > 0;) {
        out.append(buffer, got);
    }
    return out;
}

TEST(WaveSoundReaderTest, ReadsPcmOfEitherDepthAndLayout) {
    struct Case {
        WaveFormat format;
        std::string samples;
    } cases[] = {
        {WaveFormat::Pcm(1, 22050, 16), std::string("\x01\x02\x03\x04\x05\x06", 6)},
        {WaveFormat::Pcm(2, 44100, 16), std::string("\x10\x20\x30\x40\x50\x60\x70\x80", 8)},
        {WaveFormat::Pcm(1, 11025, 8), std::string("\x80\x81\x7f", 3)},
        {WaveFormat::Pcm(2, 22050, 8), std::string("\x00\xff\x80\x80", 4)},
    };
    // Each case is wrapped in an 18-byte "fmt " chunk and a "data" chunk, and the reported format
    // must match what went in.
    for (const Case& c : cases) {
        auto reader = OpenBytes("pcm.wav", wb::Pcm(c.format, c.samples));
        ASSERT_NE(reader, nullptr);
        WaveFormat format;
        ASSERT_TRUE(reader->GetFormat(&format));
        EXPECT_EQ(format.channels, c.format.channels);
        EXPECT_EQ(format.samplesPerSec, c.format.samplesPerSec);
        EXPECT_EQ(format.bitsPerSample, c.format.bitsPerSample);
        EXPECT_EQ(format.blockAlign, c.format.blockAlign);
        EXPECT_EQ(format.formatTag, 1);
        EXPECT_EQ(format.extraSize, 0);
        // The data size is the byte count of the "data" chunk, not a count of frames: 6 bytes of
        // mono 16-bit is 3 frames but reports 6.
        EXPECT_EQ(reader->GetDataSize(), c.samples.size());
        EXPECT_EQ(ReadAll(*reader), c.samples);
    }
}

TEST(WaveSoundReaderTest, SkipsExtraChunksAndStopsAtTheDataEnd) {
    const std::string samples("\x01\x00\x02\x00\x03\x00", 6);
    // The "LIST" body has an odd length of 5, and a "junk" chunk follows "data", so the reader has
    // to skip chunks by their sizes and must not read past the data.
    const std::string file = wb::Riff(
        {wb::Chunk("LIST", std::string(5, 'L')), wb::FormatChunk(WaveFormat::Pcm(1, 22050, 16)),
         wb::Chunk("fact", std::string(4, '\0')), wb::Chunk("data", samples), wb::Chunk("junk", std::string(40, 'J'))});
    auto reader = OpenBytes("extra.wav", file);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetDataSize(), 6u);
    EXPECT_EQ(ReadAll(*reader), samples);
    // A zero-length read with a null buffer after the end returns 0 and does not fail.
    EXPECT_EQ(reader->Read(nullptr, 0), 0u);
}

TEST(WaveSoundReaderTest, SixteenByteFormatChunk) {
    const std::string samples("\x05\x00\x06\x00", 4);
    // A size of 16 cuts the extraSize field off the chunk, yet the reader still reports it as 0.
    const std::string file = wb::Riff({wb::FormatChunk(WaveFormat::Pcm(1, 22050, 16), 16), wb::Chunk("data", samples)});
    auto reader = OpenBytes("short-fmt.wav", file);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetFormatPointer()->bitsPerSample, 16);
    EXPECT_EQ(reader->GetFormatPointer()->extraSize, 0);
    EXPECT_EQ(ReadAll(*reader), samples);
}

TEST(WaveSoundReaderTest, TruncatedDataDeliversWhatTheFileHolds) {
    std::string file = wb::Pcm(WaveFormat::Pcm(1, 22050, 16), std::string(100, '\x11'));
    // The header is 46 bytes and the data 100, so the 146-byte file cut by 60 keeps 86 bytes, of
    // which 40 are data; the declared size of 100 is clamped to those 40.
    file.resize(file.size() - 60);
    auto reader = OpenBytes("cut.wav", file);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetDataSize(), 40u);
    EXPECT_EQ(ReadAll(*reader), std::string(40, '\x11'));
}

TEST(WaveSoundReaderTest, RefusesFilesItCannotPlay) {
    const WaveFormat pcm = WaveFormat::Pcm(1, 22050, 16);
    WaveFormat adpcm = pcm;
    adpcm.formatTag = 2;
    const std::string data = wb::Chunk("data", "abcd");
    const std::string cases[] = {
        wb::Riff({data}),                                                  // no "fmt "
        wb::Riff({wb::FormatChunk(pcm)}),                                  // no "data"
        wb::Riff({wb::FormatChunk(adpcm), data}),                          // compressed
        wb::Riff({wb::FormatChunk(WaveFormat::Pcm(3, 22050, 16)), data}),  // three channels
        wb::Riff({wb::FormatChunk(WaveFormat::Pcm(1, 22050, 24)), data}),  // 24-bit
        wb::Riff({wb::FormatChunk(pcm, 10), data}),                        // a cut "fmt "
        std::string("RIFF\xff\xff\xff\x7fWAVEfmt \x12\x00\x00", 19),       // ends inside a chunk
        std::string("RIFF\xff\xff\xff\xffWAVEjunk\xf0\xff\xff\xff", 20),   // a chunk past the end
    };
    int index = 0;
    for (const std::string& file : cases) {
        // Each file must open as null; the index in the message shows which case failed.
        EXPECT_EQ(OpenBytes("bad.wav", file), nullptr) << index;
        ++index;
    }
}

TEST(WaveSoundReaderTest, OtherFilesOpenAsRawPcmAndOggIsNotDecodedYet) {
    // Six bytes with no RIFF header under a .wav name open as raw data in the default format
    // checked below.
    auto raw = OpenBytes("plain.wav", "abcdef");
    ASSERT_NE(raw, nullptr);
    const WaveFormat* format = raw->GetFormatPointer();
    EXPECT_EQ(format->samplesPerSec, 22050u);
    EXPECT_EQ(format->channels, 1);
    EXPECT_EQ(format->bitsPerSample, 16);
    // 22050 frames per second times 1 channel times 2 bytes gives 44100.
    EXPECT_EQ(format->avgBytesPerSec, 44100u);
    EXPECT_EQ(raw->GetDataSize(), 6u);
    EXPECT_EQ(ReadAll(*raw), "abcdef");

    // Non-RIFF bytes under an ogg name, here with an upper-case extension, open nothing, and a
    // file that does not exist also gives null.
    EXPECT_EQ(OpenBytes("music.OGG", "not a wave"), nullptr);
    EXPECT_EQ(OpenSoundFile("missing.wav", kFlags), nullptr);
    // A RIFF header wins over the name.
    auto wave = OpenBytes("named.ogg", wb::Pcm(WaveFormat::Pcm(1, 22050, 8), "xy"));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(ReadAll(*wave), "xy");
}

TEST(WaveSoundReaderTest, SeekAndTellCountFromTheFileStart) {
    const std::string file = wb::Pcm(WaveFormat::Pcm(1, 22050, 8), "0123456789");
    auto reader = OpenBytes("seek.wav", file);
    ASSERT_NE(reader, nullptr);
    // The cast holds because a RIFF header was written, which the earlier test shows is what picks
    // the wave reader.
    auto* wave = static_cast<CWaveSoundReader*>(reader.get());
    // 12 bytes of RIFF header, plus 8 + 18 for the "fmt " chunk, plus the 8-byte "data" header,
    // gives 46.
    EXPECT_EQ(wave->GetDataPosition(), 46);
    EXPECT_EQ(reader->Tell(), 46);
    // 50 is 4 bytes into the data, so "0123" is skipped.
    ASSERT_TRUE(reader->Seek(50));
    EXPECT_EQ(ReadAll(*reader), "456789");
    // Once closed, reads return 0 and no format is available.
    reader->Close();
    EXPECT_EQ(reader->Read(nullptr, 4), 0u);
    EXPECT_EQ(reader->GetFormatPointer(), nullptr);
}

}  // namespace
