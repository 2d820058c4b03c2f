// Sound files: a wave (or raw) file opened by name, decoded whole as an effect voice does, played
// through the mixer, then read again after seeking as a stream does.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/sound/SoundReader.h"
#include "platform/SoundOutput.h"
#include "tests/engine/sound/WaveFileBuilder.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void PlayWhole(CSoundReader& reader) {
    WaveFormat format;
    if (!reader.GetFormat(&format)) {
        return;
    }
    // In pieces, as the voices decode: a damaged size is never allocated up front.
    std::vector<uint8_t> data;
    while (data.size() < reader.GetDataSize()) {
        const size_t at = data.size();
        data.resize(at + std::min<size_t>(65536, reader.GetDataSize() - at));
        const uint32_t got = reader.Read(data.data() + at, static_cast<uint32_t>(data.size() - at));
        data.resize(at + got);
        if (got == 0) {
            break;
        }
    }
    platform::SoundMixer mixer;
    const platform::SoundMixer::BufferId id =
        mixer.CreateBuffer({format.samplesPerSec, format.channels, format.bitsPerSample}, std::move(data));
    (void)mixer.SetFrequency(id, static_cast<int>(format.samplesPerSec));
    (void)mixer.Play(id, true);
    int16_t out[2 * 64];
    mixer.Mix(out, 64, 2);
}

void ReadInPieces(CSoundReader& reader, int32_t start) {
    if (!reader.Seek(start)) {
        return;
    }
    uint8_t piece[97];
    while (reader.Read(piece, sizeof piece) > 0) {
    }
}

void FuzzWaveSound(const uint8_t* data, size_t size) {
    for (const char* name : {"sound.wav", "sound.ogg"}) {
        fuzz::WriteFile(name, data, size);
        auto reader = OpenSoundFile(name, kOpenLiteral);
        if (!reader) {
            continue;
        }
        const int32_t start = reader->Tell();
        PlayWhole(*reader);
        ReadInPieces(*reader, start);
        ReadInPieces(*reader, 0);
    }
}

std::vector<std::string> WaveSoundSeeds() {
    namespace wb = wave_builder;
    const std::string samples = "\x01\x02\x03\x04\x05\x06\x07\x08";
    return {
        wb::Pcm(WaveFormat::Pcm(1, 22050, 16), samples),
        wb::Pcm(WaveFormat::Pcm(2, 44100, 8), samples),
        wb::Riff({wb::Chunk("LIST", "abc"), wb::FormatChunk(WaveFormat::Pcm(2, 11025, 16), 16),
                  wb::Chunk("data", samples), wb::Chunk("junk", "zz")}),
        std::string("raw sample bytes"),
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("wave-sound", FuzzWaveSound, WaveSoundSeeds);
