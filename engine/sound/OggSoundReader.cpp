// Ogg Vorbis reader over libvorbisfile.
#include "engine/sound/OggSoundReader.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>

#include "engine/sound/SoundBlockPool.h"

namespace {

// Each block is the size of one decoder state, and each reader borrows one block for its whole
// life.
CSoundBlockPool& DecoderStatePool() {
    // Never destroyed: the exit handlers that stop the music's refill may run after this would go.
    static auto* pool = new CSoundBlockPool(sizeof(OggVorbis_File));
    return *pool;
}

CFileStream* StreamOf(void* source) { return static_cast<CFileStream*>(source); }

// Returns whole items read, with the request capped at INT32_MAX bytes. Example: with size 2 and 5
// bytes read, the result is 2 and the odd byte is not counted.
size_t ReadCallback(void* target, size_t size, size_t count, void* source) {
    if (size == 0 || count == 0) {
        return 0;
    }
    const size_t wanted = std::min<size_t>(size * count, INT32_MAX);
    return StreamOf(source)->Read(target, static_cast<uint32_t>(wanted)) / size;
}

// Every stream counts as seekable: the result is the stream's success as 0 or -1 never.
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
    CFileStream* stream = StreamOf(source);
    // An offset outside the 32-bit range reports failure without moving the stream.
    if (offset > INT32_MAX || offset < INT32_MIN) {
        return 1;
    }
    bool done = false;
    switch (whence) {
        case SEEK_SET: done = stream->Seek(static_cast<int32_t>(offset)); break;
        case SEEK_CUR: done = stream->SeekRelative(static_cast<int32_t>(offset)); break;
        default: done = stream->Seek(stream->GetSize()); break;
    }
    return done ? 0 : 1;
}

// The stream stays the reader's: Close deletes it.
int CloseCallback(void*) { return 1; }

long TellCallback(void* source) { return StreamOf(source)->Tell(); }

// These callbacks let libvorbisfile read through the engine's stream, which is passed as the data
// source.
const ov_callbacks kStreamCallbacks = {&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};

}  // namespace

// The decoder state is borrowed once here and reused across every Open and Close.
COggSoundReader::COggSoundReader() : decoder(static_cast<OggVorbis_File*>(DecoderStatePool().Take())) {}

COggSoundReader::~COggSoundReader() {
    Close();
    DecoderStatePool().Give(decoder);
}

bool COggSoundReader::Open(std::unique_ptr<CFileStream> newStream) {
    // Closing first releases the decoder and stream of any earlier file before the new one is
    // opened.
    Close();
    if (!newStream) {
        return false;
    }
    stream = std::move(newStream);
    if (ov_open_callbacks(stream.get(), decoder, nullptr, 0, kStreamCallbacks) != 0) {
        stream.reset();
        return false;
    }
    // Opened is set before the checks so that Close clears the decoder when the file is rejected.
    opened = true;
    const vorbis_info* info = ov_info(decoder, -1);
    const ogg_int64_t frames = ov_pcm_total(decoder, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate <= 0 || info->rate > 100000 ||
        frames < 0) {
        Close();
        return false;
    }
    // The decoded size is frames × channels × 2 bytes. Example: 44100 stereo frames give 176400
    // bytes. The result is capped at INT32_MAX.
    const uint64_t bytes = static_cast<uint64_t>(frames) * static_cast<uint64_t>(info->channels) * 2;
    dataSize = static_cast<uint32_t>(std::min<uint64_t>(bytes, INT32_MAX));
    // A negative stream size counts as 0.
    sourceSize = static_cast<uint32_t>(std::max(stream->GetSize(), 0));
    format = std::make_unique<WaveFormat>(
        WaveFormat::Pcm(static_cast<uint16_t>(info->channels), static_cast<uint32_t>(info->rate), 16));
    return true;
}

uint32_t COggSoundReader::Read(void* buffer, uint32_t bytes) {
    // The exchange both tests and sets busy, so a second caller gets 0 while a read is running.
    if (!opened || busy.exchange(true)) {
        return 0;
    }
    auto* target = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (done < bytes) {
        int section = 0;
        const uint32_t wanted = std::min<uint32_t>(bytes - done, INT32_MAX);
        // The arguments ask for little-endian, 16-bit, signed samples. ov_read may return fewer
        // bytes than asked, so the loop repeats until the buffer is full, the file ends, or an
        // error occurs.
        const long got = ov_read(decoder, target + done, static_cast<int>(wanted), 0, 2, 1, &section);
        if (got == 0) {
            break;
        }
        // Holes and bad links in the stream are skipped, and decoding continues.
        if (got == OV_HOLE || got == OV_EBADLINK) {
            continue;
        }
        if (got < 0) {
            break;
        }
        done += static_cast<uint32_t>(got);
    }
    busy = false;
    return done;
}

int32_t COggSoundReader::Tell() {
    if (!opened || format == nullptr) {
        return 0;
    }
    const ogg_int64_t frame = ov_pcm_tell(decoder);
    // Example: frame 1000 with blockAlign 4 (16-bit stereo) gives byte position 4000.
    return frame < 0 ? 0 : static_cast<int32_t>(std::min<ogg_int64_t>(frame * format->blockAlign, INT32_MAX));
}

bool COggSoundReader::Seek(int32_t position) {
    if (!opened || format == nullptr || position < 0) {
        return false;
    }
    // The division rounds down to a whole frame. Example: byte 4003 with blockAlign 4 seeks to
    // frame 1000.
    return ov_pcm_seek(decoder, position / format->blockAlign) == 0;
}

bool COggSoundReader::Rewind() { return Seek(0); }

void COggSoundReader::Close() {
    // Only an opened decoder is cleared, so repeated Close calls reach only the base Close.
    if (opened) {
        ov_clear(decoder);
        opened = false;
    }
    CSoundReader::Close();
}
