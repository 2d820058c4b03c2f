// The reader of RIFF "WAVE" files: PCM directly, IMA and Microsoft ADPCM through the platform's
// converter.
#pragma once

#include <memory>
#include <vector>

#include "engine/sound/SoundReader.h"

namespace platform {
class AudioConverter;
}

class CWaveSoundReader : public CSoundReader {
public:
    CWaveSoundReader();
    ~CWaveSoundReader() override;

    // Walks the chunks up to "fmt " and "data"; refuses a file without either, PCM other than 8 or
    // 16 bits with one or two channels, and compressed formats the converter cannot decode.
    [[nodiscard]] bool Open(std::unique_ptr<CFileStream> stream) override;
    // Never reads past the end of the "data" chunk, so chunks after it are not played. Compressed
    // data decodes up to the "fact" sample count, padded with silence when the data falls short.
    uint32_t Read(void* buffer, uint32_t bytes) override;
    void Close() override;
    // To the first sample of the "data" chunk, never to the header, with the decoder started afresh.
    bool Rewind() override;

    int32_t GetDataPosition() const { return dataPosition; }
    bool IsCompressed() const { return converter != nullptr; }

private:
    bool OpenConverter(WaveFormat fileFormat, uint32_t factSamples);
    uint32_t ReadCompressed(void* buffer, uint32_t bytes);
    void DecodeNextBlocks(uint32_t wanted);

    int32_t dataPosition = 0;
    std::unique_ptr<platform::AudioConverter> converter;
    std::vector<uint8_t> conversionBuffer;
    std::vector<uint8_t> pending;  // decoded PCM not yet read
    size_t pendingAt = 0;
    uint32_t produced = 0;  // PCM bytes handed out, padding included
    uint32_t consumed = 0;  // source bytes used
    uint16_t blockAlign = 0;
};
