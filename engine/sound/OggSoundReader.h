// The reader of Ogg Vorbis files: 16-bit PCM decoded by libvorbisfile over the engine's streams.
#pragma once

#include <atomic>

#include "engine/sound/SoundReader.h"

struct OggVorbis_File;

class COggSoundReader : public CSoundReader {
public:
    // Borrows a decoder state from its pool.
    COggSoundReader();
    // Gives the decoder state back.
    ~COggSoundReader() override;

    [[nodiscard]] bool Open(std::unique_ptr<CFileStream> stream) override;
    // A second read of this reader while one runs returns 0 instead of entering the decoder twice.
    uint32_t Read(void* buffer, uint32_t bytes) override;
    // Positions are bytes of decoded PCM, on whole frames.
    int32_t Tell() override;
    bool Seek(int32_t position) override;
    void Close() override;
    bool Rewind() override;

private:
    OggVorbis_File* decoder = nullptr;
    bool opened = false;
    std::atomic<bool> busy = false;
};
