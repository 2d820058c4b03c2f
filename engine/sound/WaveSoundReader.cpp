/*
 * Parses a RIFF WAVE file and serves its sample bytes. Open walks the chunk headers until it has
 * both the format and the data chunk, cuts the data size to what the file holds, and leaves the
 * stream at the first sample. PCM is then read straight from the stream and never past the data
 * chunk. Other format tags go through the platform converter, which decodes whole source blocks
 * into a pending PCM buffer that reads of any size drain. Rewind and Close reset the decode
 * counters, so the next read starts again at the first sample.
 */
#include "engine/sound/WaveSoundReader.h"

#include <algorithm>
#include <cstring>

#include "engine/core/LittleEndian.h"
#include "platform/AudioConverter.h"

namespace {

// The RIFF header holds its 32-bit little-endian size at byte 4, and the chunk walk stops at that
// offset.
constexpr uint32_t kRiffHeaderSize = 12;
// Each chunk starts with a four-character id followed by a 32-bit little-endian body size.
constexpr uint32_t kChunkHeaderSize = 8;
// A "fmt " chunk may stop before the 18-byte record's extra-size field.
constexpr uint32_t kShortestFormat = 16;

bool IsPlayablePcm(const WaveFormat& format) {
    // Tag 1 is PCM in the WAVE format.
    return format.formatTag == 1 && (format.channels == 1 || format.channels == 2) &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.samplesPerSec != 0;
}

platform::AudioFormat ToAudioFormat(const WaveFormat& format) {
    platform::AudioFormat out;
    out.tag = format.formatTag;
    out.channels = format.channels;
    out.rate = format.samplesPerSec;
    out.avgBytesPerSec = format.avgBytesPerSec;
    out.blockAlign = format.blockAlign;
    out.bitsPerSample = format.bitsPerSample;
    return out;
}

}  // namespace

CWaveSoundReader::CWaveSoundReader() = default;

CWaveSoundReader::~CWaveSoundReader() = default;

bool CWaveSoundReader::Open(std::unique_ptr<CFileStream> newStream) {
    // Closing first leaves nothing from an earlier file, even when the new stream is null.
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
    uint32_t factSamples = 0;
    // The walk ends as soon as both chunks are found, so later chunks are never read. A data chunk
    // that comes before the format chunk is recorded, and the walk goes on.
    while (!(format && haveData) && stream->Tell() >= 0 && stream->Tell() < riffSize) {
        uint8_t chunk[kChunkHeaderSize];
        if (stream->Read(chunk, kChunkHeaderSize) != kChunkHeaderSize) {
            break;
        }
        const uint32_t size = le::Get32(chunk + 4);
        const int64_t body = stream->Tell();
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t record[WaveFormat::kStoredSize] = {};
            // The whole record is read even from a 16-byte chunk. The extra-size field is then
            // forced to 0, and the seek below goes back to the chunk's true end.
            if (stream->Read(record, WaveFormat::kStoredSize) < kShortestFormat) {
                break;
            }
            format = std::make_unique<WaveFormat>(WaveFormat::FromBytes(record));
            format->extraSize = 0;
        } else if (std::memcmp(chunk, "fact", 4) == 0) {
            uint8_t count[4] = {};
            if (stream->Read(count, 4) == 4) {
                // The count is multiplied by the PCM frame size to give the decoded length.
                factSamples = le::Get32(count);
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            haveData = true;
            dataPosition = static_cast<int32_t>(body);
            sourceSize = size;
        }
        // A chunk reaching the end of the file is the last one.
        const int64_t next = body + size;
        // The seek takes a 32-bit position, so a chunk ending beyond INT32_MAX ends the walk.
        if (next >= riffSize || next > INT32_MAX || !stream->Seek(static_cast<int32_t>(next))) {
            break;
        }
    }
    // Tags other than PCM pass here and are checked by the converter below.
    if (!format || !haveData || (format->formatTag == 1 && !IsPlayablePcm(*format))) {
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
    if (format->formatTag != 1 && !OpenConverter(*format, factSamples)) {
        Close();
        return false;
    }
    return true;
}

bool CWaveSoundReader::OpenConverter(WaveFormat fileFormat, uint32_t factSamples) {
    platform::AudioFormat pcm;
    // The platform chooses the PCM format that the file decodes to. The reader's format is
    // replaced with it, so callers see the decoded layout.
    if (!platform::SuggestPcmFormat(ToAudioFormat(fileFormat), &pcm)) {
        return false;
    }
    converter = platform::AudioConverter::Open(ToAudioFormat(fileFormat), pcm);
    if (converter == nullptr) {
        return false;
    }
    format = std::make_unique<WaveFormat>(WaveFormat::Pcm(pcm.channels, pcm.rate, pcm.bitsPerSample));
    // Without a "fact" chunk the data decodes to nothing. A count beyond what the data's blocks can
    // hold is cut to it, so a damaged count cannot ask for endless padding.
    const uint64_t frameBytes = uint64_t{pcm.bitsPerSample / 8u} * pcm.channels;
    // Blocks round up. For example, 10000 source bytes in 1024-byte blocks make 10 blocks; at 1000
    // samples per block and 4 bytes per frame, that caps the result at 40000 bytes.
    const uint64_t blocks = (uint64_t{sourceSize} + fileFormat.blockAlign - 1) / fileFormat.blockAlign;
    const uint64_t most = blocks * converter->SamplesPerBlock() * frameBytes;
    dataSize = static_cast<uint32_t>(std::min({frameBytes * factSamples, most, uint64_t{INT32_MAX}}));
    produced = 0;
    consumed = 0;
    blockAlign = fileFormat.blockAlign;
    return true;
}

uint32_t CWaveSoundReader::ReadCompressed(void* buffer, uint32_t bytes) {
    // Reads stop at dataSize. With 40000 bytes decodable and 38000 already produced, a 5000-byte
    // request yields 2000.
    const uint32_t wanted = std::min(bytes, dataSize - std::min(produced, dataSize));
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < wanted) {
        if (pendingAt < pending.size()) {
            const auto n = static_cast<uint32_t>(std::min<size_t>(pending.size() - pendingAt, wanted - done));
            std::memcpy(out + done, pending.data() + pendingAt, n);
            pendingAt += n;
            done += n;
            continue;
        }
        if (consumed >= sourceSize) {
            // The data fell short of the "fact" count: the rest is silence.
            std::memset(out + done, 0, wanted - done);
            done = wanted;
            break;
        }
        DecodeNextBlocks(wanted - done);
    }
    produced += done;
    return done;
}

void CWaveSoundReader::DecodeNextBlocks(uint32_t wanted) {
    // Whole blocks decode into the pending PCM, so that reads of any size can be served.
    uint32_t flags = platform::AudioConverter::kBlockAlign;
    // Because Rewind and Close zero consumed, the first decode afterwards passes kStart again and
    // so restarts the converter.
    if (consumed == 0) {
        flags |= platform::AudioConverter::kStart;
    }
    uint32_t source = converter->SourceBytesFor(std::max(wanted, 1u));
    // The last read takes only what is left and swaps block alignment for kEnd, so a partial final
    // block still decodes.
    if (consumed + source >= sourceSize) {
        source = sourceSize - consumed;
        flags = (flags & ~platform::AudioConverter::kBlockAlign) | platform::AudioConverter::kEnd;
    }
    if (conversionBuffer.size() < source) {
        conversionBuffer.resize(source);
    }
    const uint32_t got = stream->Read(conversionBuffer.data(), source);
    const uint32_t blockPcm = converter->SamplesPerBlock() * format->blockAlign;
    // The pending buffer is sized for every source block, rounded up, at the converter's samples
    // per block times the PCM bytes per frame. It is then cut to what was actually decoded.
    const uint32_t blocks = (source + blockAlign - 1) / blockAlign;
    pending.resize(static_cast<size_t>(blocks) * blockPcm);
    pendingAt = 0;
    uint32_t used = 0;
    uint32_t decoded = 0;
    if (!converter->Convert(conversionBuffer.data(), got, pending.data(), static_cast<uint32_t>(pending.size()), flags,
                            &used, &decoded)) {
        used = 0;
        decoded = 0;
    }
    pending.resize(decoded);
    // Source bytes the converter did not use go back to the stream, so the next decode starts with
    // them.
    if (used < got) {
        stream->SeekRelative(-static_cast<int32_t>(got - used));
    }
    // A short file, or data the converter cannot use, ends the source.
    consumed = got < source || (used == 0 && decoded == 0) ? sourceSize : consumed + used;
}

uint32_t CWaveSoundReader::Read(void* buffer, uint32_t bytes) {
    if (!stream) {
        return 0;
    }
    if (converter != nullptr) {
        return ReadCompressed(buffer, bytes);
    }
    const int64_t position = stream->Tell();
    // PCM reads use the stream position itself and are bounded by the end of the data chunk.
    const int64_t end = int64_t{dataPosition} + sourceSize;
    if (position < 0 || position >= end) {
        return 0;
    }
    return stream->Read(buffer, static_cast<uint32_t>(std::min<int64_t>(bytes, end - position)));
}

void CWaveSoundReader::Close() {
    CSoundReader::Close();
    converter.reset();
    produced = 0;
    consumed = 0;
    pending.clear();
    pendingAt = 0;
    dataPosition = 0;
    dataSize = 0;
    sourceSize = 0;
}

bool CWaveSoundReader::Rewind() {
    // With no stream, or when the seek fails, the result is false, but the counters are already
    // reset.
    produced = 0;
    consumed = 0;
    pending.clear();
    pendingAt = 0;
    return stream && stream->Seek(dataPosition);
}
