// The software mixer: 32 looping effect voices of mixed layouts, rates, volumes and pans (and the
// two music streams) mixed to 16-bit stereo, beside SDL's own mixing of as many sources of the same
// length at one volume each.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "bench/ReferenceTiming.h"
#include "platform/SoundOutput.h"

namespace {

constexpr size_t kFrames = 512;
constexpr int kVoices = 32;

std::vector<uint8_t> Noise(size_t bytes, uint32_t seed) {
    std::vector<uint8_t> data(bytes);
    for (uint8_t& value : data) {
        seed = seed * 1664525u + 1013904223u;
        value = static_cast<uint8_t>(seed >> 24);
    }
    return data;
}

// 32 voices and the given number of music streams against SDL mixing as many sources.
void MixAgainstSdl(benchmark::State& state, int streams) {
    platform::SoundMixer mixer;
    for (int i = 0; i < kVoices; ++i) {
        const uint16_t channels = (i % 3 == 0) ? 2 : 1;
        const uint16_t bits = (i % 4 == 0) ? 8 : 16;
        const platform::SoundMixer::BufferId id =
            mixer.CreateBuffer({22050, channels, bits}, Noise(20000 + 997 * i, i + 1));
        (void)mixer.SetFrequency(id, 11025 + 1000 * i);
        (void)mixer.SetVolume(id, -50 * i);
        (void)mixer.SetPan(id, 600 * i - 9000);
        (void)mixer.Play(id, true);
    }
    // The music streams: 100000-byte looping buffers of 16-bit stereo at the music volume.
    for (int i = 0; i < streams; ++i) {
        const platform::SoundMixer::BufferId stream = mixer.CreateStreamBuffer({22050, 2, 16}, 100000);
        (void)mixer.Write(stream, 0, Noise(100000, 500 + i).data(), 100000);
        (void)mixer.SetVolume(stream, -800);
        (void)mixer.Play(stream, true);
    }
    std::vector<int16_t> out(kFrames * 2);
    std::vector<std::vector<uint8_t>> sources;
    for (int i = 0; i < kVoices + streams; ++i) {
        sources.push_back(Noise(out.size() * sizeof(int16_t), 100 + i));
    }
    std::vector<int16_t> reference(out.size());
    bench::RunAgainstReference(
        state, [&] { mixer.Mix(out.data(), kFrames, 2); },
        [&] {
            std::fill(reference.begin(), reference.end(), 0);
            for (const auto& source : sources) {
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(reference.data()), source.data(), AUDIO_S16SYS,
                                   static_cast<Uint32>(source.size()), 100);
            }
        });
    benchmark::DoNotOptimize(out.data());
    state.counters["times_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrames / platform::SoundMixer::kOutputRate,
                           benchmark::Counter::kIsRate);
}

void BM_Mix32VoicesVsSdlMixAudio(benchmark::State& state) { MixAgainstSdl(state, 0); }
BENCHMARK(BM_Mix32VoicesVsSdlMixAudio)->Apply(bench::ReferenceCase);

void BM_Mix32VoicesAndTwoStreamsVsSdlMixAudio(benchmark::State& state) { MixAgainstSdl(state, 2); }
BENCHMARK(BM_Mix32VoicesAndTwoStreamsVsSdlMixAudio)->Apply(bench::ReferenceCase);

}  // namespace
