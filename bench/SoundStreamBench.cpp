// One refill of the music stream: 40000 bytes of 22050 Hz stereo decoded from an Ogg Vorbis file by
// our reader over the engine's file stream into two buffer regions, beside libvorbisfile decoding
// the same bytes straight from memory.
#include <benchmark/benchmark.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/ReferenceTiming.h"
#include "engine/core/FileStream.h"
#include "engine/sound/SoundReader.h"
#include "tools/content/ContentSounds.h"

namespace {

// Bytes per refill. At 4 bytes per 16-bit stereo frame this is 10000 frames, about 0.45 s at 22050
// Hz.
constexpr uint32_t kRefillBytes = 40000;

// Builds interleaved stereo with the left channel scaled by 20000 and the right by 18000. It is a
// 110 Hz tone plus a second tone that steps through 440, 480, 520, 560 and 600 Hz every 5512
// frames and then repeats. Its peak of 0.5 gives at most 10000, well inside int16.
std::vector<int16_t> Music(int seconds) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds) * 22050 * 2);
    for (size_t i = 0; i < samples.size() / 2; ++i) {
        const double t = static_cast<double>(i) / 22050;
        const double value =
            0.3 * std::sin(2 * 3.14159 * 110 * t) + 0.2 * std::sin(2 * 3.14159 * (440 + 40 * (i / 5512 % 5)) * t);
        samples[i * 2] = static_cast<int16_t>(value * 20000);
        samples[i * 2 + 1] = static_cast<int16_t>(value * 18000);
    }
    return samples;
}

// Read cursor over the encoded bytes for the vorbisfile callbacks. The vector must outlive the
// reference decoder.
struct Memory {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

// Clamps the read to what remains, so at the end it returns 0 elements, which vorbisfile takes as
// end of stream. A trailing partial element is dropped by n / size.
size_t MemoryRead(void* out, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    const size_t n = std::min(size * count, m->bytes->size() - m->at);
    std::memcpy(out, m->bytes->data() + m->at, n);
    m->at += n;
    return n / size;
}

// Clamps the target to [0, size] and always reports success.
int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    const int64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<int64_t>(m->at)
                                              : static_cast<int64_t>(m->bytes->size());
    m->at = static_cast<size_t>(std::clamp<int64_t>(base + offset, 0, static_cast<int64_t>(m->bytes->size())));
    return 0;
}

long MemoryTell(void* source) { return static_cast<long>(static_cast<Memory*>(source)->at); }

void BM_OggRefill40000VsVorbisfileFromMemory(benchmark::State& state) {
    // 20 s of music is 1764000 PCM bytes, about 44 refills before the reader wraps. It is written
    // to a temporary file so that our reader goes through the engine's file stream.
    const std::vector<uint8_t> ogg = content::EncodeOgg(Music(20), 2, 22050, 0.4f);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "caromble-bench-refill.ogg";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
    std::unique_ptr<CSoundReader> reader = OpenSoundFile(path.string().c_str(), kOpenLiteral);
    if (reader == nullptr) {
        state.SkipWithError("the Ogg file does not open");
        return;
    }
    Memory memory{&ogg};
    OggVorbis_File reference;
    // No close callback: the memory belongs to the ogg vector.
    const ov_callbacks callbacks = {&MemoryRead, &MemorySeek, nullptr, &MemoryTell};
    ov_open_callbacks(&memory, &reference, nullptr, 0, callbacks);
    std::vector<uint8_t> buffer(100000);
    bench::RunAgainstReference(
        state,
        [&] {
            // A wrap: the refill's two regions.
            if (reader->ReadSplit(buffer.data() + 70000, 30000, buffer.data(), kRefillBytes - 30000) < kRefillBytes) {
                // A short read means the file ended, so the next refill starts again from the
                // beginning, as a looping stream does.
                reader->Rewind();
            }
        },
        [&] {
            uint32_t done = 0;
            int section = 0;
            while (done < kRefillBytes) {
                // Arguments: little-endian, 2-byte words, signed. Each call may return fewer bytes
                // than asked, so the loop keeps reading until 40000 are done.
                const long got = ov_read(&reference, reinterpret_cast<char*>(buffer.data()) + done,
                                         static_cast<int>(kRefillBytes - done), 0, 2, 1, &section);
                // Any result of zero or less restarts from PCM sample 0, which keeps the reference
                // looping like the case.
                if (got <= 0) {
                    ov_pcm_seek(&reference, 0);
                    continue;
                }
                done += static_cast<uint32_t>(got);
            }
        });
    ov_clear(&reference);
    std::filesystem::remove(path);
}
BENCHMARK(BM_OggRefill40000VsVorbisfileFromMemory)->Apply(bench::ReferenceCase);

}  // namespace
