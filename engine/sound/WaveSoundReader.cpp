#include "engine/sound/WaveSoundReader.h"

#include <algorithm>
#include <cstring>

#include "engine/core/LittleEndian.h"

namespace {

constexpr uint32_t kRiffHeaderSize = 12;
constexpr uint32_t kChunkHeaderSize = 8;
// A "fmt " chunk may stop before the 18-byte record's extra-size field.
constexpr uint32_t kShortestFormat = 16;

bool IsPlayablePcm(const WaveFormat& format) {
    return format.formatTag == 1 && (format.channels == 1 || format.channels == 2) &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.samplesPerSec != 0;
}

}  // namespace

bool CWaveSoundReader::Open(std::unique_ptr<CFileStream> newStream) {
    Close();
    if (!newStream) {
        return false;
    }
    stream = std::move(newStream);
    uint8_t header[kRiffHeaderSize];
    if (stream->Read(header, kRiffHeaderSize) != kRiffHeaderSize) {
        return false;
    }
    const int64_t riffSize = le::Get32(header + 4);
    bool haveData = false;
    while (!(format && haveData) && stream->Tell() >= 0 && stream->Tell() < riffSize) {
        uint8_t chunk[kChunkHeaderSize];
        if (stream->Read(chunk, kChunkHeaderSize) != kChunkHeaderSize) {
            break;
        }
        const uint32_t size = le::Get32(chunk + 4);
        const int64_t body = stream->Tell();
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t record[WaveFormat::kStoredSize] = {};
            if (stream->Read(record, WaveFormat::kStoredSize) < kShortestFormat) {
                break;
            }
            format = std::make_unique<WaveFormat>(WaveFormat::FromBytes(record));
            format->extraSize = 0;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            haveData = true;
            dataPosition = static_cast<int32_t>(body);
            sourceSize = size;
        }
        // A chunk reaching the end of the file is the last one.
        const int64_t next = body + size;
        if (next >= riffSize || next > INT32_MAX || !stream->Seek(static_cast<int32_t>(next))) {
            break;
        }
    }
    if (!format || !haveData || !IsPlayablePcm(*format)) {
        Close();
        return false;
    }
    // A truncated file delivers only the bytes it holds.
    const int64_t available = std::max<int64_t>(int64_t{stream->GetSize()} - dataPosition, 0);
    sourceSize = static_cast<uint32_t>(std::min<int64_t>(sourceSize, available));
    dataSize = sourceSize;
    if (!stream->Seek(dataPosition)) {
        Close();
        return false;
    }
    return true;
}

uint32_t CWaveSoundReader::Read(void* buffer, uint32_t bytes) {
    if (!stream) {
        return 0;
    }
    const int64_t position = stream->Tell();
    const int64_t end = int64_t{dataPosition} + sourceSize;
    if (position < 0 || position >= end) {
        return 0;
    }
    return stream->Read(buffer, static_cast<uint32_t>(std::min<int64_t>(bytes, end - position)));
}

void CWaveSoundReader::Close() {
    CSoundReader::Close();
    dataPosition = 0;
    dataSize = 0;
    sourceSize = 0;
}

bool CWaveSoundReader::Rewind() { return stream && stream->Seek(dataPosition); }
