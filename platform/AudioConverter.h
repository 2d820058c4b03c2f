// Compressed wave data to PCM, in the manner of the audio compression calls the sound readers were
// written against: a PCM format suggested for a compressed one, a conversion stream, source sizes
// for a wanted amount of PCM, and block-wise conversion. IMA ADPCM and Microsoft ADPCM are decoded;
// other formats are refused.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

struct AudioFormat {
    static constexpr uint16_t kPcm = 1;
    static constexpr uint16_t kMsAdpcm = 2;
    static constexpr uint16_t kImaAdpcm = 0x11;

    uint16_t tag = kPcm;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint32_t avgBytesPerSec = 44100;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
};

// The 16-bit PCM format a compressed one decodes to; false for a format that cannot be decoded.
[[nodiscard]] bool SuggestPcmFormat(const AudioFormat& source, AudioFormat* pcm);

class AudioConverter {
public:
    // Conversion flags.
    static constexpr uint32_t kStart = 1;
    static constexpr uint32_t kEnd = 2;
    static constexpr uint32_t kBlockAlign = 4;

    // Null for a pair of formats it cannot convert.
    static std::unique_ptr<AudioConverter> Open(const AudioFormat& source, const AudioFormat& pcm);

    // The source bytes (whole blocks) that decode to at least the PCM bytes.
    [[nodiscard]] uint32_t SourceBytesFor(uint32_t pcmBytes) const;
    // Decodes whole blocks that fit in both buffers; with kEnd a last, shorter block as far as its
    // bytes go. False for bad arguments.
    bool Convert(const uint8_t* source, uint32_t sourceBytes, uint8_t* pcm, uint32_t pcmBytes, uint32_t flags,
                 uint32_t* sourceUsed, uint32_t* pcmUsed);
    [[nodiscard]] uint32_t SamplesPerBlock() const { return samplesPerBlock_; }

private:
    AudioConverter(const AudioFormat& source, uint32_t samplesPerBlock);
    // Decodes one block of `bytes` bytes; the frames written.
    uint32_t DecodeBlock(const uint8_t* block, uint32_t bytes, int16_t* out) const;
    uint32_t DecodeIma(const uint8_t* block, uint32_t bytes, int16_t* out) const;
    uint32_t DecodeMs(const uint8_t* block, uint32_t bytes, int16_t* out) const;

    AudioFormat source_;
    uint32_t samplesPerBlock_;
    std::vector<int16_t> scratch_;
};

}  // namespace platform
