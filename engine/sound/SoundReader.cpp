/*
 * Opens a sound file with the reader that its header or name calls for, and hands out PCM through
 * Read, Seek and Tell. The base class forwards these to the owned file stream; the decoding
 * readers it creates take over from there. ReadSplit and MixSplit decode one span into a pooled
 * scratch block, borrowed on first use, then copy or blend it into the two regions of a
 * circular-buffer lock. Close and the destructor give the block back. GetFormat reports plain PCM
 * whatever tag the stored record held.
 */
#include "engine/sound/SoundReader.h"

#include <algorithm>
#include <cstring>

#include "engine/core/LittleEndian.h"
#include "engine/sound/OggSoundReader.h"
#include "engine/sound/SoundBlockPool.h"
#include "engine/sound/WaveSoundReader.h"

namespace {

// Caps one split or mixed read: asking for 30000 + 80000 bytes decodes 100000, with 30000 going to
// the first region and 70000 to the second.
constexpr uint32_t kDecodeBlockBytes = 100000;

// Matches only a last extension of exactly three letters spelling ogg in any case: "x.OGG"
// matches, while "x.ogg2" and "x" do not.
bool HasOggExtension(const char* name) {
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr) {
        return false;
    }
    const char* extension = dot + 1;
    if (std::strlen(extension) != 3) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        const char c = extension[i];
        // Lowers ASCII letters by hand, so the test ignores case without depending on the locale.
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != "ogg"[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Reads each field at its fixed little-endian offset, so the result depends neither on host byte
// order nor on struct padding.
WaveFormat WaveFormat::FromBytes(const uint8_t* bytes) {
    WaveFormat format;
    format.formatTag = le::Get16(bytes);
    format.channels = le::Get16(bytes + 2);
    format.samplesPerSec = le::Get32(bytes + 4);
    format.avgBytesPerSec = le::Get32(bytes + 8);
    format.blockAlign = le::Get16(bytes + 12);
    format.bitsPerSample = le::Get16(bytes + 14);
    format.extraSize = le::Get16(bytes + 16);
    return format;
}

// Derives the block and rate fields from the others: 2 channels of 16 bits at 44100 Hz give
// blockAlign 4 and avgBytesPerSec 176400.
WaveFormat WaveFormat::Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    WaveFormat format;
    format.formatTag = 1;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = bits;
    format.blockAlign = static_cast<uint16_t>(bits / 8 * channels);
    format.avgBytesPerSec = rate * format.blockAlign;
    format.extraSize = 0;
    return format;
}

// Gives the block back, so a reader dropped without Close keeps no pool block.
CSoundReader::~CSoundReader() { GiveBackDecodeBlock(); }

// Takes a block only when none is held, so every split read until Close reuses the same one.
uint8_t* CSoundReader::BorrowDecodeBlock() {
    if (decodeBlock == nullptr) {
        decodeBlock = static_cast<uint8_t*>(DecodeBlockPool().Take());
    }
    return decodeBlock;
}

// Clearing the pointer keeps a later call from handing the same block back again.
void CSoundReader::GiveBackDecodeBlock() {
    DecodeBlockPool().Give(decodeBlock);
    decodeBlock = nullptr;
}

bool CSoundReader::Rewind() { return Seek(0); }

uint32_t CSoundReader::ReadSplit(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) {
    // With one region this is a plain Read, not capped by the block size.
    if (second == nullptr || secondBytes == 0) {
        return Read(first, firstBytes);
    }
    const uint32_t total = std::min(firstBytes + secondBytes, kDecodeBlockBytes);
    firstBytes = std::min(firstBytes, total);
    secondBytes = total - firstBytes;
    uint8_t* block = BorrowDecodeBlock();
    const uint32_t got = Read(block, total);
    // Whole regions are copied whatever was decoded; the caller counts only what was.
    std::memcpy(first, block, firstBytes);
    std::memcpy(second, block + firstBytes, secondBytes);
    return got;
}

namespace {

// Moves each sample to signed by subtracting the bias, interpolates old toward decoded by weight,
// clamps it, then restores the bias. For 8-bit, old 200, decoded 100, weight 0.25: 72 + 0.25 ×
// (−100) = 47, stored as 175.
template <typename Sample>
void Blend(Sample* old, const Sample* decoded, uint32_t count, float weight, int low, int high, int bias) {
    for (uint32_t i = 0; i < count; ++i) {
        const float was = static_cast<float>(static_cast<int>(old[i]) - bias);
        const float now = static_cast<float>(static_cast<int>(decoded[i]) - bias);
        const int mixed = std::clamp(static_cast<int>(was + weight * (now - was)), low, high);
        old[i] = static_cast<Sample>(mixed + bias);
    }
}

void BlendRegion(uint8_t* region, const uint8_t* decoded, uint32_t bytes, float weight, bool eightBit) {
    if (eightBit) {
        // 8-bit samples are unsigned, centred on 128.
        Blend(region, decoded, bytes, weight, -127, 127, 128);
        return;
    }
    // Regions of a 16-bit buffer start on whole samples; copies keep the access aligned.
    const uint32_t count = bytes / 2;
    for (uint32_t i = 0; i < count; ++i) {
        int16_t was;
        int16_t now;
        std::memcpy(&was, region + i * 2, 2);
        std::memcpy(&now, decoded + i * 2, 2);
        Blend(&was, &now, 1, weight, -32767, 32767, 0);
        std::memcpy(region + i * 2, &was, 2);
    }
}

}  // namespace

// Unlike ReadSplit, a single region still goes through the block, because the blend needs the
// decoded bytes apart from the region's own.
uint32_t CSoundReader::MixSplit(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes, float level) {
    if (second == nullptr) {
        secondBytes = 0;
    }
    const uint32_t total = std::min(firstBytes + secondBytes, kDecodeBlockBytes);
    firstBytes = std::min(firstBytes, total);
    secondBytes = total - firstBytes;
    uint8_t* block = BorrowDecodeBlock();
    const uint32_t got = Read(block, total);
    // Past the decoded bytes the blend runs towards silence.
    const bool eightBit = format != nullptr && format->bitsPerSample == 8;
    std::memset(block + got, eightBit ? 0x80 : 0, total - got);
    // Level 1 gives weight 0 and keeps the old data. Level 0.25 gives 0.75, moving three quarters
    // of the way to the decoded data.
    const float weight = 1.0f - level;
    BlendRegion(static_cast<uint8_t*>(first), block, firstBytes, weight, eightBit);
    if (secondBytes > 0) {
        BlendRegion(static_cast<uint8_t*>(second), block + firstBytes, secondBytes, weight, eightBit);
    }
    // Returns the decoded count, not the span, so the caller sees the end of data even though the
    // whole span was blended.
    return got;
}

// With no stream, Read gives 0, Tell −1 and Seek false; this is how a closed reader answers.
uint32_t CSoundReader::Read(void* buffer, uint32_t bytes) { return stream ? stream->Read(buffer, bytes) : 0; }

int32_t CSoundReader::Tell() { return stream ? stream->Tell() : -1; }

bool CSoundReader::Seek(int32_t position) { return stream && stream->Seek(position); }

// Dropping the format makes GetFormat fail until the next successful Open.
void CSoundReader::Close() {
    GiveBackDecodeBlock();
    format.reset();
    stream.reset();
}

bool CSoundReader::GetFormat(WaveFormat* out) const {
    if (!format) {
        return false;
    }
    *out = *format;
    // Callers always get PCM with no extra bytes, since that is what Read delivers.
    out->formatTag = 1;
    out->extraSize = 0;
    return true;
}

bool CRawSoundReader::Open(std::unique_ptr<CFileStream> newStream) {
    // Closes first, so a reused reader lets go of its previous stream and block.
    Close();
    if (!newStream) {
        return false;
    }
    stream = std::move(newStream);
    // The whole file is sample data; a negative size counts as 0.
    dataSize = sourceSize = static_cast<uint32_t>(std::max(stream->GetSize(), 0));
    format = std::make_unique<WaveFormat>(WaveFormat::Pcm(1, 22050, 16));
    return true;
}

std::unique_ptr<CSoundReader> OpenSoundFile(const char* name, uint32_t flags) {
    auto stream = std::make_unique<CFileStream>();
    if (!stream->Open(name, flags | kOpenRead)) {
        return nullptr;
    }
    // Twelve bytes cover "RIFF", the chunk size and "WAVE".
    uint8_t header[12] = {};
    const uint32_t got = stream->Read(header, sizeof header);
    // Rewinds because the chosen reader's Open expects the stream at the file's start; a failed
    // seek rejects the file.
    if (!stream->Seek(0)) {
        return nullptr;
    }
    std::unique_ptr<CSoundReader> reader;
    // The header is checked before the name, so a RIFF WAVE file named .ogg still opens as wave.
    // Any other file not named .ogg is read as raw PCM.
    if (got == sizeof header && std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0) {
        reader = std::make_unique<CWaveSoundReader>();
    } else if (HasOggExtension(name)) {
        reader = std::make_unique<COggSoundReader>();
    } else {
        reader = std::make_unique<CRawSoundReader>();
    }
    // The stream has moved into the reader and goes away with it.
    if (!reader->Open(std::move(stream))) {
        return nullptr;
    }
    return reader;
}
