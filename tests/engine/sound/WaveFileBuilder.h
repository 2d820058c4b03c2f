// Builds RIFF "WAVE" files chunk by chunk, odd layouts included, for the sound reader's tests and
// fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sound/SoundReader.h"
#include "tests/engine/core/ZipTestBuilder.h"

namespace wave_builder {

using ziptest::Put16;
using ziptest::Put32;

inline std::string Chunk(const char* id, const std::string& body) {
    std::string out(id, 4);
    Put32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

// A "fmt " chunk of 16 or 18 bytes.
inline std::string FormatChunk(const WaveFormat& format, uint32_t size = 18) {
    std::string body;
    Put16(body, format.formatTag);
    Put16(body, format.channels);
    Put32(body, format.samplesPerSec);
    Put32(body, format.avgBytesPerSec);
    Put16(body, format.blockAlign);
    Put16(body, format.bitsPerSample);
    Put16(body, format.extraSize);
    body.resize(size, '\0');
    return Chunk("fmt ", body);
}

// The RIFF header before the given chunks; its size counts what follows the size field.
inline std::string Riff(const std::vector<std::string>& chunks) {
    std::string body = "WAVE";
    for (const std::string& chunk : chunks) {
        body += chunk;
    }
    std::string out = "RIFF";
    Put32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

inline std::string Pcm(const WaveFormat& format, const std::string& samples) {
    return Riff({FormatChunk(format), Chunk("data", samples)});
}

}  // namespace wave_builder
