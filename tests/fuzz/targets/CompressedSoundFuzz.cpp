// Compressed sounds: Ogg Vorbis and IMA or Microsoft ADPCM wave files opened by name, read whole in
// pieces, and streamed in split and blended reads after a seek and a rewind, as the stream player does.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/sound/SoundReader.h"
#include "platform/AudioConverter.h"
#include "tests/engine/sound/AdpcmEncoder.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tools/content/ContentSounds.h"

namespace {

// Each round reads into two parts of one 6000-byte region: 2500 bytes, then 1500. It then mixes
// the same split at half volume.
void Stream(CSoundReader& reader) {
    std::vector<uint8_t> region(6000);
    uint32_t total = 0;
    for (int round = 0; round < 64; ++round) {
        const uint32_t got = reader.ReadSplit(region.data(), 2500, region.data() + 2500, 1500);
        reader.MixSplit(region.data(), 2500, region.data() + 2500, 1500, 0.5f);
        total += got;
        // Stops on an empty read, or once the running total passes the reported data size, so a
        // reader that never ends cannot loop. There are at most 64 rounds of up to 4000 bytes
        // each.
        if (got == 0 || total > reader.GetDataSize()) {
            break;
        }
    }
    (void)reader.Seek(reader.Tell() / 2);
    (void)reader.Read(region.data(), 1000);
    (void)reader.Rewind();
    (void)reader.Read(region.data(), 3000);
}

void FuzzCompressedSound(const uint8_t* data, size_t size) {
    // The same bytes are tried under both extensions, so both the Ogg path and the wave path see
    // every input.
    for (const char* name : {"sound.ogg", "sound.wav"}) {
        fuzz::WriteFile(name, data, size);
        auto reader = OpenSoundFile(name, kOpenLiteral);
        // Input that does not open as a sound is skipped, not treated as a failure.
        if (!reader) {
            continue;
        }
        Stream(*reader);
    }
}

std::vector<std::string> CompressedSoundSeeds() {
    namespace enc = adpcm_encoder;
    // A 0.2-second 440 Hz mono tone at 22050 Hz is the source for the Ogg seed and for all three
    // ADPCM seeds.
    std::vector<int16_t> tone = content::MakeTone(440.0, 0.2, 22050, 1, 9000);
    const std::vector<uint8_t> ogg = content::EncodeOgg(tone, 1, 22050, 0.1f);
    const std::vector<uint8_t> stereo =
        content::EncodeOgg(content::MakeTone(300.0, 0.1, 22050, 2, 9000), 2, 22050, 0.1f);
    // The seeds are mono and stereo Ogg, IMA ADPCM with 256-byte blocks, and Microsoft ADPCM with
    // 128-byte blocks. The last is Microsoft ADPCM with 64-byte blocks and a zero sample count.
    return {
        std::string(ogg.begin(), ogg.end()),
        std::string(stereo.begin(), stereo.end()),
        enc::CompressedWave(platform::AudioFormat::kImaAdpcm, 256, enc::EncodeImaMono(tone, 256),
                            static_cast<uint32_t>(tone.size())),
        enc::CompressedWave(platform::AudioFormat::kMsAdpcm, 128, enc::EncodeMsMono(tone, 128),
                            static_cast<uint32_t>(tone.size())),
        enc::CompressedWave(platform::AudioFormat::kMsAdpcm, 64, enc::EncodeMsMono(tone, 64), 0, false),
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("compressed-sound", FuzzCompressedSound, CompressedSoundSeeds);
