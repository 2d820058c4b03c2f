// Small IMA and Microsoft ADPCM encoders that make compressed wave fixtures for the reader's tests
// and the fuzz seeds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/sound/WaveFileBuilder.h"

namespace adpcm_encoder {

namespace wb = wave_builder;

// Step sizes indexed by the encoder's step index, which is clamped to 0..88 so every lookup stays
// inside the table.
inline const int kImaSteps[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Index change for a nibble's three magnitude bits: magnitudes 0 to 3 step down by one, and 4 to 7
// step up by 2, 4, 6 or 8.
inline const int kImaIndexShift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// One mono IMA block per samplesPerBlock samples (the last one padded with its final sample).
inline std::string EncodeImaMono(const std::vector<int16_t>& samples, uint16_t blockAlign) {
    // The header holds the first sample, so a block carries one sample plus two per remaining
    // byte. For blockAlign 256 that is (256 - 4) * 2 + 1 = 505 samples, and their 504 nibbles fill
    // exactly 252 bytes after the 4-byte header.
    const size_t perBlock = (blockAlign - 4u) * 2u + 1u;
    std::string out;
    for (size_t start = 0; start < samples.size(); start += perBlock) {
        // Each block restarts from its own first sample with step index 0, so blocks decode
        // independently of each other.
        int predictor = samples[start];
        int index = 0;
        std::string block;
        wb::Put16(block, static_cast<uint16_t>(predictor));
        block += static_cast<char>(index);
        block += '\0';
        uint8_t pending = 0;
        for (size_t i = 1; i < perBlock; ++i) {
            // Past the end of the input the target repeats the last sample, which pads the final
            // block to full length.
            const int target = start + i < samples.size() ? samples[start + i] : samples.back();
            const int step = kImaSteps[index];
            int diff = target - predictor;
            int nibble = 0;
            if (diff < 0) {
                nibble = 8;
                diff = -diff;
            }
            // Quantises diff against step in three halving stages, building the reconstructed
            // delta from step/8 as it goes. With index 0 (step 7) and diff 10: bit 4 is set (delta
            // 7, diff 3), bit 2 is set (delta 10, diff 0) and bit 1 is not. That gives nibble 6
            // and a predictor 10 higher.
            int delta = step >> 3;
            if (diff >= step) {
                nibble |= 4;
                diff -= step;
                delta += step;
            }
            if (diff >= step >> 1) {
                nibble |= 2;
                diff -= step >> 1;
                delta += step >> 1;
            }
            if (diff >= step >> 2) {
                nibble |= 1;
                delta += step >> 2;
            }
            // The encoder follows the decoder's reconstruction rather than the input, so
            // quantisation error does not build up from one sample to the next.
            predictor = std::clamp(predictor + ((nibble & 8) ? -delta : delta), -32768, 32767);
            // Nibble 6 from the example raises the index by 6.
            index = std::clamp(index + kImaIndexShift[nibble & 7], 0, 88);
            // The first nibble of each pair waits as the low nibble; the second becomes the high
            // nibble, and then the byte is written.
            if ((i - 1) % 2 == 0) {
                pending = static_cast<uint8_t>(nibble);
            } else {
                block += static_cast<char>(pending | (nibble << 4));
            }
        }
        out += block;
    }
    return out;
}

// Microsoft ADPCM, mono, every block with the first coefficient pair (256, 0).
inline std::string EncodeMsMono(const std::vector<int16_t>& samples, uint16_t blockAlign) {
    // Scale factors for the next delta, indexed by the 4-bit code. Codes with a signed value from
    // -3 to 3 shrink delta by 230/256, and larger magnitudes grow it.
    static const int kAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
    // The header is a coefficient index byte, a 16-bit delta and two 16-bit samples, 7 bytes in
    // all, so blockAlign 256 gives (256 - 7) * 2 + 2 = 500 samples.
    const size_t perBlock = (blockAlign - 7u) * 2u + 2u;
    std::string out;
    for (size_t start = 0; start < samples.size(); start += perBlock) {
        auto at = [&](size_t i) { return start + i < samples.size() ? samples[start + i] : samples.back(); };
        int sample2 = at(0);
        int sample1 = at(1);
        int delta = 16;
        std::string block;
        block += '\0';
        wb::Put16(block, static_cast<uint16_t>(delta));
        // The second input sample is stored before the first.
        wb::Put16(block, static_cast<uint16_t>(sample1));
        wb::Put16(block, static_cast<uint16_t>(sample2));
        uint8_t pending = 0;
        for (size_t i = 2; i < perBlock; ++i) {
            const int predicted = sample1;  // (256 x sample1 + 0 x sample2) / 256
            // Integer division truncates toward zero. With delta 16, a difference of 50 gives
            // nibble 3 and reconstructs 48, while a difference of -50 gives -3, stored as code 13.
            int nibble = (at(i) - predicted) / delta;
            nibble = std::clamp(nibble, -8, 7);
            const int sample = std::clamp(predicted + nibble * delta, -32768, 32767);
            sample2 = sample1;
            sample1 = sample;
            const int code = nibble & 15;
            // With code 3, delta becomes 16 * 230 / 256 = 14, which is raised back to the floor of
            // 16.
            delta = std::max(16, delta * kAdapt[code] / 256);
            // Since i starts at 2, each even i puts its code in the high nibble, and the following
            // odd i completes the byte.
            if (i % 2 == 0) {
                pending = static_cast<uint8_t>(code << 4);
            } else {
                block += static_cast<char>(pending | code);
            }
        }
        out += block;
    }
    return out;
}

// A compressed wave file: "fmt " with the tag, "fact" (unless told not to) and "data".
inline std::string CompressedWave(uint16_t tag, uint16_t blockAlign, const std::string& data, uint32_t factSamples,
                                  bool withFact = true) {
    WaveFormat format;
    format.formatTag = tag;
    format.channels = 1;
    format.samplesPerSec = 22050;
    format.avgBytesPerSec = 11100;
    format.blockAlign = blockAlign;
    format.bitsPerSample = 4;
    std::string fact;
    wb::Put32(fact, factSamples);
    // Chunks go in the order fmt, optional fact, data; the format always declares mono, 22050 Hz
    // and 4 bits per sample.
    std::vector<std::string> chunks = {wb::FormatChunk(format)};
    if (withFact) {
        chunks.push_back(wb::Chunk("fact", fact));
    }
    chunks.push_back(wb::Chunk("data", data));
    return wb::Riff(chunks);
}

}  // namespace adpcm_encoder
