// The reader of RIFF "WAVE" files holding PCM.
#pragma once

#include "engine/sound/SoundReader.h"

class CWaveSoundReader : public CSoundReader {
public:
    // Walks the chunks up to "fmt " and "data"; refuses a file without either, and formats other
    // than 8-bit or 16-bit PCM with one or two channels.
    [[nodiscard]] bool Open(std::unique_ptr<CFileStream> stream) override;
    // Never reads past the end of the "data" chunk, so chunks after it are not played.
    uint32_t Read(void* buffer, uint32_t bytes) override;
    void Close() override;
    // To the first sample of the "data" chunk, never to the header.
    bool Rewind() override;

    int32_t GetDataPosition() const { return dataPosition; }

private:
    int32_t dataPosition = 0;
};
