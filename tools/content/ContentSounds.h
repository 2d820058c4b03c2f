// The sample sounds and music of the content builder: tones and noise computed here, written as
// RIFF "WAVE" files by the builder's own writer and as Ogg Vorbis through libvorbisenc.
#pragma once

#include <cstdint>
#include <vector>

namespace content {

// A RIFF "WAVE" file of PCM: "fmt " (18 bytes) and "data".
std::vector<uint8_t> MakeWaveFile(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& pcm);
// 16-bit samples (interleaved by channel) as a little-endian byte block.
std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples);
// Ogg Vorbis of 16-bit interleaved samples at the quality (-0.1 to 1); the same samples always give
// the same bytes. Empty when the encoder refuses.
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int channels, int rate, float quality);

// A sine tone with short fades at both ends.
std::vector<int16_t> MakeTone(double hz, double seconds, int rate, int channels, int16_t peak);

// The effect a "Sounds" entry names (its name below "Sounds/"), a short mono wave file of its own
// for each event; empty for a name without a design.
std::vector<uint8_t> MakeEffectSound(const char* name);

// The "Music/*.ogg" theme tracks loop kThemeSeconds of notes, kThemeNotesPerSecond of them a second:
// note k of a track of n sample frames starts at frame k * n / (notes in the loop), rounded up.
constexpr int kThemeSeconds = 4;
constexpr int kThemeNotesPerSecond = 4;

// Sounds and music of the manifest by their file below "Data/": "Sounds/!None.wav",
// "Sounds/Pop Brick.wav" and the "Music/*.ogg" theme tracks. Empty for another name.
std::vector<uint8_t> MakeSoundFile(const char* file);

}  // namespace content
