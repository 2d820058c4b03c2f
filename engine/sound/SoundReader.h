// Sound file readers: one sound file turned into 8-bit or 16-bit PCM, decoded whole for an effect
// or piece by piece for a stream.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/FileStream.h"

// The 18-byte wave format record of a RIFF "fmt " chunk, little-endian on disk.
struct WaveFormat {
    static constexpr uint32_t kStoredSize = 18;
    uint16_t formatTag = 1;  // 1 is PCM
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint32_t avgBytesPerSec = 44100;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
    uint16_t extraSize = 0;

    static WaveFormat FromBytes(const uint8_t* bytes);  // kStoredSize bytes
    static WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits);
};

class CSoundReader {
public:
    CSoundReader() = default;
    CSoundReader(const CSoundReader&) = delete;
    CSoundReader& operator=(const CSoundReader&) = delete;
    virtual ~CSoundReader();

    // Takes over an open stream positioned at the file's start.
    [[nodiscard]] virtual bool Open(std::unique_ptr<CFileStream> stream) = 0;
    // PCM bytes written; fewer at the end of the data or on an error.
    virtual uint32_t Read(void* buffer, uint32_t bytes);
    virtual int32_t Tell();  // bytes from the start of the file
    virtual bool Seek(int32_t position);
    virtual void Close();
    // Back to the first sample, with the decoder started afresh: where a looping stream goes on.
    virtual bool Rewind();

    // Decodes first + second bytes in one read into two destinations (the two regions of a lock on
    // a circular buffer); the bytes decoded. Without a second region this is Read.
    uint32_t ReadSplit(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes);
    // Decodes first + second bytes and blends them into what the two regions hold, sample by sample
    // at the format's sample size: level 1 keeps the old, 0 takes the decoded; the bytes decoded.
    uint32_t MixSplit(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes, float level);

    // The PCM format Read delivers; false before a successful Open.
    bool GetFormat(WaveFormat* format) const;
    const WaveFormat* GetFormatPointer() const { return format.get(); }
    uint32_t GetDataSize() const { return dataSize; }
    uint32_t GetSourceSize() const { return sourceSize; }

protected:
    // The pooled scratch block of split and mixed reads, borrowed at the first one.
    uint8_t* BorrowDecodeBlock();
    void GiveBackDecodeBlock();

    std::unique_ptr<WaveFormat> format;
    std::unique_ptr<CFileStream> stream;
    uint32_t dataSize = 0;
    uint32_t sourceSize = 0;
    uint8_t* decodeBlock = nullptr;
};

// Headerless 22050 Hz 16-bit mono PCM.
class CRawSoundReader : public CSoundReader {
public:
    [[nodiscard]] bool Open(std::unique_ptr<CFileStream> stream) override;
};

// Opens `name` (open flags of the file layer; read is added) with the reader its first bytes and
// its name call for; null when the file does not open or the reader refuses it.
std::unique_ptr<CSoundReader> OpenSoundFile(const char* name, uint32_t flags);
