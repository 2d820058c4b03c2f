// IMA and Microsoft ADPCM decoding.
#include "platform/AudioConverter.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Step sizes indexed by ImaChannel::index, which Decode keeps within 0..88, the 89 entries of the
// table.
constexpr int kImaSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
                               25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
                               88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
                               307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
                               1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
                               3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
                               12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the nibble's three low bits, so the sign bit never moves the step index: magnitudes 0
// to 3 lower it by one, larger ones raise it.
constexpr int kImaIndexShift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
// Indexed by the whole nibble (0..15); MsChannel::Decode multiplies delta by the entry and divides
// by 256, so entries under 256 shrink the step and larger ones grow it.
constexpr int kMsAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
// Predictor weight pairs (c1, c2) in 1/256 units, one row picked per channel by the block header;
// DecodeMs caps the header byte at 6, so any byte selects a row.
constexpr int kMsCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};

// Saturates rather than wrapping when a prediction runs past the 16-bit range.
int16_t Clamp16(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

// Little-endian signed 16 bits: the bytes 0x34, 0x12 give 0x1234.
int16_t Get16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// One channel's IMA decoder state, seeded from the block header and advanced by each nibble.
struct ImaChannel {
    int predictor = 0;
    int index = 0;

    // Example: step 16, nibble 5 (bits 2 and 0) gives diff 2 + 16 + 4 = 22, added because bit 3 is
    // clear, and the index then rises by 4.
    int16_t Decode(int nibble) {
        const int step = kImaSteps[index];
        int diff = step >> 3;
        if (nibble & 4) {
            diff += step;
        }
        if (nibble & 2) {
            diff += step >> 1;
        }
        if (nibble & 1) {
            diff += step >> 2;
        }
        predictor = std::clamp(predictor + ((nibble & 8) ? -diff : diff), -32768, 32767);
        index = std::clamp(index + kImaIndexShift[nibble & 7], 0, 88);
        return static_cast<int16_t>(predictor);
    }
};

// One channel's Microsoft ADPCM state; DecodeMs overwrites every default from the block header.
struct MsChannel {
    int c1 = 256;
    int c2 = 0;
    int delta = 16;
    int sample1 = 0;
    int sample2 = 0;

    int16_t Decode(int nibble) {
        // Example: c1 512, c2 -256, sample1 100, sample2 90 predict (51200 - 23040) / 256 = 110.
        const int predicted = (sample1 * c1 + sample2 * c2) / 256;
        // Nibbles 8..15 are read as -8..-1.
        const int signedNibble = nibble >= 8 ? nibble - 16 : nibble;
        const int16_t sample = Clamp16(predicted + signedNibble * delta);
        sample2 = sample1;
        sample1 = sample;
        // Bounded so that damaged data cannot overflow the arithmetic.
        delta = std::clamp(delta * kMsAdapt[nibble] / 256, 16, 0x7FFFF);
        return sample;
    }
};

// The 4-byte header of each channel carries one sample and each later byte two; mono with
// blockAlign 256 gives 252 * 8 / 4 + 1 = 505. Zero when the block is no bigger than its headers.
uint32_t ImaSamplesPerBlock(const AudioFormat& f) {
    const uint32_t header = 4u * f.channels;
    return f.blockAlign > header ? (f.blockAlign - header) * 8 / (4u * f.channels) + 1 : 0;
}

// The 7-byte header of each channel carries two samples; mono with blockAlign 256 gives 249 * 2 +
// 2 = 500.
uint32_t MsSamplesPerBlock(const AudioFormat& f) {
    const uint32_t header = 7u * f.channels;
    return f.blockAlign > header ? (f.blockAlign - header) * 2 / f.channels + 2 : 0;
}

// Samples of 0 from a block too small for its headers fail the final check.
bool IsDecodable(const AudioFormat& f) {
    if ((f.tag != AudioFormat::kImaAdpcm && f.tag != AudioFormat::kMsAdpcm) || f.bitsPerSample != 4 ||
        (f.channels != 1 && f.channels != 2) || f.rate == 0 || f.rate > 100000) {
        return false;
    }
    const uint32_t samples = f.tag == AudioFormat::kImaAdpcm ? ImaSamplesPerBlock(f) : MsSamplesPerBlock(f);
    // IMA data comes in 4-byte words per channel.
    const bool wordsFit = f.tag != AudioFormat::kImaAdpcm || (f.blockAlign - 4u * f.channels) % (4u * f.channels) == 0;
    return samples >= 2 && samples <= 0x10000 && wordsFit;
}

}  // namespace

// Example: stereo at 22050 suggests blockAlign 4 and 88200 bytes a second.
bool SuggestPcmFormat(const AudioFormat& source, AudioFormat* pcm) {
    if (!IsDecodable(source)) {
        return false;
    }
    pcm->tag = AudioFormat::kPcm;
    pcm->channels = source.channels;
    pcm->rate = source.rate;
    pcm->bitsPerSample = 16;
    pcm->blockAlign = static_cast<uint16_t>(2 * source.channels);
    pcm->avgBytesPerSec = pcm->rate * pcm->blockAlign;
    return true;
}

// The scratch buffer holds one decoded block: samplesPerBlock frames of at most two channels.
AudioConverter::AudioConverter(const AudioFormat& source, uint32_t samplesPerBlock)
    : source_(source), samplesPerBlock_(samplesPerBlock), scratch_(static_cast<size_t>(samplesPerBlock) * 2) {}

// The destination's blockAlign and avgBytesPerSec are not compared, only tag, channels, rate and
// sample width.
std::unique_ptr<AudioConverter> AudioConverter::Open(const AudioFormat& source, const AudioFormat& pcm) {
    AudioFormat expected;
    if (!SuggestPcmFormat(source, &expected) || pcm.tag != AudioFormat::kPcm || pcm.channels != expected.channels ||
        pcm.rate != expected.rate || pcm.bitsPerSample != 16) {
        return nullptr;
    }
    const uint32_t samples =
        source.tag == AudioFormat::kImaAdpcm ? ImaSamplesPerBlock(source) : MsSamplesPerBlock(source);
    return std::unique_ptr<AudioConverter>(new AudioConverter(source, samples));
}

// Whole blocks, rounded up: with 505 mono samples a block (1010 PCM bytes), 1011 bytes need 2
// blocks; the product is capped at UINT32_MAX.
uint32_t AudioConverter::SourceBytesFor(uint32_t pcmBytes) const {
    const uint32_t blockPcm = samplesPerBlock_ * 2u * source_.channels;
    const uint64_t blocks = (static_cast<uint64_t>(pcmBytes) + blockPcm - 1) / blockPcm;
    return static_cast<uint32_t>(std::min<uint64_t>(blocks * source_.blockAlign, UINT32_MAX));
}

bool AudioConverter::Convert(const uint8_t* source, uint32_t sourceBytes, uint8_t* pcm, uint32_t pcmBytes,
                             uint32_t flags, uint32_t* sourceUsed, uint32_t* pcmUsed) {
    *sourceUsed = 0;
    *pcmUsed = 0;
    // A null buffer is accepted only with a size of zero.
    if ((source == nullptr && sourceBytes > 0) || (pcm == nullptr && pcmBytes > 0)) {
        return false;
    }
    const uint32_t frameBytes = 2u * source_.channels;
    // Each pass decodes one source block into scratch and copies all its frames or stops, so
    // sourceUsed always ends on a block boundary except after a short last block.
    while (*sourceUsed < sourceBytes) {
        const uint32_t left = sourceBytes - *sourceUsed;
        const uint32_t blockBytes = std::min<uint32_t>(left, source_.blockAlign);
        // Only the end of the data may hold a shorter block.
        if (blockBytes < source_.blockAlign && (flags & kEnd) == 0) {
            break;
        }
        const uint32_t frames = DecodeBlock(source + *sourceUsed, blockBytes, scratch_.data());
        const uint32_t bytes = frames * frameBytes;
        if (bytes > pcmBytes - *pcmUsed) {
            // A block that does not fit after others waits for the next call; with kBlockAlign
            // even the first is not cut.
            if (*pcmUsed > 0 || (flags & kBlockAlign) != 0) {
                break;
            }
            // A destination smaller than one block takes what fits of it.
            std::memcpy(pcm, scratch_.data(), pcmBytes);
            *pcmUsed = pcmBytes;
            *sourceUsed += blockBytes;
            break;
        }
        std::memcpy(pcm + *pcmUsed, scratch_.data(), bytes);
        *pcmUsed += bytes;
        *sourceUsed += blockBytes;
    }
    // True even when nothing fit; the counts then stay zero.
    return true;
}

uint32_t AudioConverter::DecodeBlock(const uint8_t* block, uint32_t bytes, int16_t* out) const {
    return source_.tag == AudioFormat::kImaAdpcm ? DecodeIma(block, bytes, out) : DecodeMs(block, bytes, out);
}

// Each channel's header holds its first sample and a step index byte, clamped to 0..88, and that
// sample is written as frame 0.
uint32_t AudioConverter::DecodeIma(const uint8_t* block, uint32_t bytes, int16_t* out) const {
    const uint32_t channels = source_.channels;
    if (bytes < 4 * channels) {
        return 0;
    }
    // Two slots suffice because IsDecodable admits only one or two channels.
    ImaChannel state[2];
    for (uint32_t c = 0; c < channels; ++c) {
        state[c].predictor = Get16(block + 4 * c);
        state[c].index = std::clamp<int>(block[4 * c + 2], 0, 88);
        out[c] = static_cast<int16_t>(state[c].predictor);
    }
    // After the headers: per channel in turn, 4 bytes (8 samples) at a time.
    const uint32_t words = (bytes - 4 * channels) / (4 * channels);
    for (uint32_t w = 0; w < words; ++w) {
        for (uint32_t c = 0; c < channels; ++c) {
            // Stereo words alternate: left word, right word, left word, and so on.
            const uint8_t* data = block + 4 * channels + (w * channels + c) * 4;
            for (uint32_t i = 0; i < 8; ++i) {
                // The low nibble of each byte comes first.
                const int nibble = (i & 1) ? data[i / 2] >> 4 : data[i / 2] & 15;
                out[(1 + w * 8 + i) * channels + c] = state[c].Decode(nibble);
            }
        }
    }
    // A short last block yields only its whole words: 1 + 8 frames for each.
    return 1 + words * 8;
}

// Header layout: one predictor byte per channel, then the 16-bit deltas, the sample1 values and
// the sample2 values; sample2 is the older and is output first.
uint32_t AudioConverter::DecodeMs(const uint8_t* block, uint32_t bytes, int16_t* out) const {
    const uint32_t channels = source_.channels;
    if (bytes < 7 * channels) {
        return 0;
    }
    MsChannel state[2];
    for (uint32_t c = 0; c < channels; ++c) {
        const int predictor = std::min<int>(block[c], 6);
        state[c].c1 = kMsCoefficients[predictor][0];
        state[c].c2 = kMsCoefficients[predictor][1];
        state[c].delta = Get16(block + channels + 2 * c);
        state[c].sample1 = Get16(block + 3 * channels + 2 * c);
        state[c].sample2 = Get16(block + 5 * channels + 2 * c);
        out[c] = static_cast<int16_t>(state[c].sample2);
        out[channels + c] = static_cast<int16_t>(state[c].sample1);
    }
    const uint8_t* data = block + 7 * channels;
    const uint32_t nibbles = (bytes - 7 * channels) * 2;
    // With stereo an odd count of nibbles leaves one that is not decoded.
    const uint32_t frames = 2 + nibbles / channels;
    for (uint32_t n = 0; n < nibbles / channels * channels; ++n) {
        // The high nibble comes first, the opposite of IMA.
        const int nibble = (n & 1) ? data[n / 2] & 15 : data[n / 2] >> 4;
        // In stereo successive nibbles alternate between the channels.
        out[2 * channels + n] = state[n % channels].Decode(nibble);
    }
    return frames;
}

}  // namespace platform
