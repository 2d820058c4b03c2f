#include "engine/sound/SoundReader.h"

#include <algorithm>
#include <cstring>

#include "engine/core/LittleEndian.h"
#include "engine/sound/WaveSoundReader.h"

namespace {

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
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != "ogg"[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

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

CSoundReader::~CSoundReader() = default;

uint32_t CSoundReader::Read(void* buffer, uint32_t bytes) { return stream ? stream->Read(buffer, bytes) : 0; }

int32_t CSoundReader::Tell() { return stream ? stream->Tell() : -1; }

bool CSoundReader::Seek(int32_t position) { return stream && stream->Seek(position); }

void CSoundReader::Close() {
    format.reset();
    stream.reset();
}

bool CSoundReader::GetFormat(WaveFormat* out) const {
    if (!format) {
        return false;
    }
    *out = *format;
    out->formatTag = 1;
    out->extraSize = 0;
    return true;
}

bool CRawSoundReader::Open(std::unique_ptr<CFileStream> newStream) {
    Close();
    if (!newStream) {
        return false;
    }
    stream = std::move(newStream);
    dataSize = sourceSize = static_cast<uint32_t>(std::max(stream->GetSize(), 0));
    format = std::make_unique<WaveFormat>(WaveFormat::Pcm(1, 22050, 16));
    return true;
}

std::unique_ptr<CSoundReader> OpenSoundFile(const char* name, uint32_t flags) {
    auto stream = std::make_unique<CFileStream>();
    if (!stream->Open(name, flags | kOpenRead)) {
        return nullptr;
    }
    uint8_t header[12] = {};
    const uint32_t got = stream->Read(header, sizeof header);
    if (!stream->Seek(0)) {
        return nullptr;
    }
    std::unique_ptr<CSoundReader> reader;
    if (got == sizeof header && std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0) {
        reader = std::make_unique<CWaveSoundReader>();
    } else if (HasOggExtension(name)) {
        return nullptr;  // no Ogg decoder yet
    } else {
        reader = std::make_unique<CRawSoundReader>();
    }
    if (!reader->Open(std::move(stream))) {
        return nullptr;
    }
    return reader;
}
