// Sample sounds and music.
#include "tools/content/ContentSounds.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace content {

namespace {

constexpr double kPi = 3.14159265358979323846;

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(tag[i]));
    }
}

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// A short falling pop with a little deterministic noise.
std::vector<int16_t> MakePop(int rate) {
    // An eighth of a second: 2756 samples at 22050 Hz.
    const int count = rate / 8;
    std::vector<int16_t> samples(static_cast<size_t>(count));
    // A fixed seed gives the same hiss, and so the same pop bytes, on every build.
    uint32_t noise = 12345;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The envelope falls by e^-40 per second, so at the last sample (t near 0.125) it is about
        // 0.007 of its start.
        const double envelope = std::exp(-t * 40.0);
        noise = noise * 1103515245u + 12345u;
        // Bits 16 to 30 of the generator give 0 to 32767, which maps to roughly -1 to 1 and is
        // then scaled to 0.3.
        const double hiss = (static_cast<double>((noise >> 16) & 0x7FFF) / 16384.0 - 1.0) * 0.3;
        // The phase term 900t - 4000t² makes the pitch drop as t grows.
        const double tone = std::sin(2 * kPi * (900.0 - 4000.0 * t) * t);
        // Tone plus hiss stays within 1.3, so the peak is at most 26000 and fits int16 without
        // clamping.
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lrint((tone + hiss) * envelope * 20000.0));
    }
    return samples;
}

// How loud a note is at each of its samples: it rises from silence over its attack and falls back
// to silence by its last sample, so the next note (and the loop's start after the last) begins
// without a jump.
double NoteEnvelope(int at, int length, int attack, int release) {
    // The result is 0 at sample 0 and at sample length - 1. With attack 110 and release 220, a
    // 1000-sample note is at full level only from sample 110 to 779.
    return std::min({1.0, static_cast<double>(at) / attack, static_cast<double>(length - 1 - at) / release});
}

// Where a theme's note begins: note k of a loop of `frames` starts at k * frames / notes, rounded up.
int NoteStart(int note, int frames, int notes) {
    // This is integer ceiling division. With 10 frames and 3 notes, note 1 starts at (10 + 2) / 3
    // = 4 and note 2 at 7, and note 3 gives exactly 10, so the last note ends at the loop's end.
    // The 64-bit product keeps note * frames from overflowing.
    return static_cast<int>((static_cast<int64_t>(note) * frames + notes - 1) / notes);
}

// A theme loop: a bass line under a melody, distinct per track. The bass's pitch fits a whole
// number of cycles into the loop; every note of either voice has its own attack and release.
std::vector<int16_t> MakeTheme(int seed, int rate) {
    const int count = kThemeSeconds * rate;
    constexpr int kNotes = kThemeSeconds * kThemeNotesPerSecond;
    constexpr int kNotesPerBeat = 2;
    // At 22050 Hz this gives a 110-sample attack (5 ms) and a 220-sample release (10 ms). Both are
    // at least 1, so NoteEnvelope never divides by zero.
    const int attack = std::max(1, rate / 200);
    const int release = std::max(1, rate / 100);
    // The samples are interleaved stereo, left then right, so the buffer holds two values per
    // frame.
    std::vector<int16_t> samples(static_cast<size_t>(count) * 2);
    // Seeds 0 to 3 give 55, 68.75, 82.5 and 96.25 Hz.
    const double bass = 55.0 * (1.0 + seed * 0.25);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        // This is the index of the note holding sample i, from 0 to kNotes - 1, and it agrees with
        // the spans NoteStart gives.
        const int step = static_cast<int>(static_cast<int64_t>(i) * kNotes / count);
        const int noteStart = NoteStart(step, count, kNotes);
        const int noteLength = NoteStart(step + 1, count, kNotes) - noteStart;
        // The bass sounds once per pair of notes: its beat starts at step rounded down to even and
        // lasts two notes.
        const int beatStart = NoteStart(step - step % kNotesPerBeat, count, kNotes);
        const int beatLength = NoteStart(step - step % kNotesPerBeat + kNotesPerBeat, count, kNotes) - beatStart;
        // Time is counted from the note's start, so each melody note begins at zero phase, under
        // its attack.
        const double noteTime = static_cast<double>(i - noteStart) / rate;
        // (step * (seed + 3)) % 8 picks 0 to 7 semitones above 220 Hz. For seed 0 at step 3, 9 % 8
        // = 1 gives about 233 Hz.
        const double melody = 220.0 * std::pow(2.0, ((step * (seed + 3)) % 8) / 12.0);
        const double tone = 0.2 * NoteEnvelope(i - noteStart, noteLength, attack, release);
        // Each bass hit decays by e^-8 per second from its beat start. It also fades in and out,
        // so it meets the next beat without a jump.
        const double beat = std::exp(-static_cast<double>(i - beatStart) / rate * 8.0) *
                            NoteEnvelope(i - beatStart, beatLength, attack, release);
        const double low = 0.35 * std::sin(2 * kPi * bass * t) * beat;
        const double left = low + tone * std::sin(2 * kPi * melody * noteTime);
        // The right channel plays the melody 1.5 times higher over the same bass.
        const double right = low + tone * std::sin(2 * kPi * melody * 1.5 * noteTime);
        // The peak magnitude is 0.35 + 0.2 = 0.55, so samples stay within 11000 and need no clamp.
        samples[static_cast<size_t>(i) * 2] = static_cast<int16_t>(std::lrint(left * 20000.0));
        samples[static_cast<size_t>(i) * 2 + 1] = static_cast<int16_t>(std::lrint(right * 20000.0));
    }
    return samples;
}

// How an effect sounds: a voice gliding from one pitch to another (or stepping through notes),
// with noise mixed in, under an envelope that rises quickly and falls at its own rate.
enum class Voice { Sine, Triangle, Square, Saw, Bell };

// MakeEffect reads one of these per sound. startHz must be nonzero, since the pitch ratio divides
// endHz by it.
struct EffectDesign {
    const char* name;  // below "Sounds/"
    Voice voice;
    float startHz;
    float endHz;  // the glide's end; with steps, the last note
    int steps;    // 0 glides; otherwise the notes sound one after another, evenly spaced in pitch
    float seconds;
    float noise;     // 0 pure tone, 1 noise only
    float decay;     // the envelope's fall per second (larger is shorter)
    float wobbleHz;  // tremolo rate; 0 for none
    float level;     // the peak's share of the others' peak
};

// One design per event, so each event can be told from the others by ear. A play sound lasts at
// least 0.15 s (its envelope may fall sooner), so a voice started in one frame still plays in the next.
// The menu balls bounce several times a second under the menu music: their tick stays below it.
constexpr EffectDesign kEffects[] = {
    {"UI/Button Action.wav", Voice::Square, 1400.0f, 1100.0f, 0, 0.04f, 0.0f, 60.0f, 0.0f, 1.0f},
    {"UI/Button Switch.wav", Voice::Triangle, 900.0f, 1300.0f, 2, 0.07f, 0.0f, 30.0f, 0.0f, 1.0f},
    {"UI/Button Flip.wav", Voice::Sine, 500.0f, 2000.0f, 0, 0.08f, 0.6f, 25.0f, 0.0f, 1.0f},
    {"UI/Button Hover.wav", Voice::Triangle, 1800.0f, 2400.0f, 0, 0.15f, 0.1f, 45.0f, 0.0f, 1.0f},
    {"UI/Menu Ball Bounce.wav", Voice::Bell, 2200.0f, 2000.0f, 0, 0.15f, 0.05f, 60.0f, 0.0f, 0.15f},
    {"Player Error.wav", Voice::Square, 180.0f, 170.0f, 0, 0.18f, 0.1f, 8.0f, 30.0f, 1.0f},
    {"Ball In Play.wav", Voice::Sine, 400.0f, 800.0f, 0, 0.15f, 0.0f, 12.0f, 0.0f, 1.0f},
    {"Bomb Dropped.wav", Voice::Sine, 1500.0f, 300.0f, 0, 0.45f, 0.0f, 3.0f, 0.0f, 1.0f},
    {"Bomb Explode.wav", Voice::Sine, 90.0f, 40.0f, 0, 0.6f, 0.85f, 6.0f, 0.0f, 1.0f},
    {"Bounce.wav", Voice::Sine, 660.0f, 620.0f, 0, 0.15f, 0.0f, 50.0f, 0.0f, 1.0f},
    {"Brick Change.wav", Voice::Triangle, 587.0f, 880.0f, 0, 0.15f, 0.1f, 18.0f, 0.0f, 1.0f},
    {"Brick Placed.wav", Voice::Square, 220.0f, 160.0f, 0, 0.15f, 0.3f, 60.0f, 0.0f, 1.0f},
    {"Brick Turned Off.wav", Voice::Square, 500.0f, 250.0f, 0, 0.15f, 0.0f, 15.0f, 0.0f, 1.0f},
    {"Brick Turned On.wav", Voice::Square, 250.0f, 500.0f, 0, 0.15f, 0.0f, 15.0f, 0.0f, 1.0f},
    {"Completed Game.wav", Voice::Triangle, 523.0f, 1047.0f, 4, 0.8f, 0.0f, 2.0f, 0.0f, 1.0f},
    {"Damaged Brick.wav", Voice::Triangle, 440.0f, 380.0f, 0, 0.15f, 0.35f, 35.0f, 0.0f, 1.0f},
    {"Default Spark.wav", Voice::Sine, 2000.0f, 2500.0f, 0, 0.15f, 0.7f, 70.0f, 0.0f, 1.0f},
    {"Electric/Can Catch.wav", Voice::Saw, 233.0f, 233.0f, 0, 0.2f, 0.05f, 8.0f, 25.0f, 1.0f},
    {"Electric/Catch.wav", Voice::Saw, 932.0f, 466.0f, 0, 0.15f, 0.1f, 20.0f, 0.0f, 1.0f},
    {"Electric/Hold.wav", Voice::Saw, 277.0f, 277.0f, 0, 0.3f, 0.1f, 3.0f, 50.0f, 1.0f},
    {"Extra Ball.wav", Voice::Sine, 660.0f, 1320.0f, 3, 0.35f, 0.0f, 4.0f, 0.0f, 1.0f},
    {"Fast.wav", Voice::Sine, 300.0f, 1200.0f, 0, 0.25f, 0.0f, 6.0f, 12.0f, 1.0f},
    {"Fire Ball.wav", Voice::Saw, 110.0f, 330.0f, 0, 0.35f, 0.5f, 5.0f, 0.0f, 1.0f},
    {"Fire Big Gun.wav", Voice::Square, 160.0f, 60.0f, 0, 0.3f, 0.45f, 10.0f, 0.0f, 1.0f},
    {"Fire Gun.wav", Voice::Square, 1300.0f, 600.0f, 0, 0.15f, 0.15f, 30.0f, 0.0f, 1.0f},
    {"Game Over.wav", Voice::Triangle, 392.0f, 196.0f, 3, 0.9f, 0.0f, 1.5f, 0.0f, 1.0f},
    {"Indestructible Brick.wav", Voice::Bell, 1480.0f, 1480.0f, 0, 0.2f, 0.0f, 14.0f, 0.0f, 1.0f},
    {"Level Ending Tune.wav", Voice::Sine, 392.0f, 784.0f, 5, 0.9f, 0.0f, 1.5f, 0.0f, 1.0f},
    {"Lost Ball.wav", Voice::Saw, 440.0f, 110.0f, 0, 0.5f, 0.05f, 3.0f, 0.0f, 1.0f},
    {"Multiply 3.wav", Voice::Square, 523.0f, 784.0f, 3, 0.24f, 0.0f, 6.0f, 0.0f, 1.0f},
    {"Multiply 8.wav", Voice::Square, 523.0f, 1568.0f, 8, 0.4f, 0.0f, 4.0f, 0.0f, 1.0f},
    {"Normal Ball.wav", Voice::Triangle, 494.0f, 494.0f, 0, 0.15f, 0.0f, 12.0f, 0.0f, 1.0f},
    {"Power Ups/Big Gun.wav", Voice::Square, 207.0f, 415.0f, 2, 0.3f, 0.1f, 5.0f, 0.0f, 1.0f},
    {"Power Ups/Catcher.wav", Voice::Triangle, 415.0f, 415.0f, 0, 0.25f, 0.0f, 6.0f, 16.0f, 1.0f},
    {"Power Ups/Gun Deploy.wav", Voice::Saw, 311.0f, 622.0f, 0, 0.2f, 0.05f, 8.0f, 0.0f, 1.0f},
    {"Rail Ball.wav", Voice::Sine, 740.0f, 740.0f, 0, 0.3f, 0.0f, 5.0f, 9.0f, 1.0f},
    {"Score.wav", Voice::Bell, 988.0f, 1319.0f, 2, 0.2f, 0.0f, 10.0f, 0.0f, 1.0f},
    {"Ship Explode.wav", Voice::Saw, 120.0f, 30.0f, 0, 0.8f, 0.8f, 4.0f, 0.0f, 1.0f},
    {"Slow.wav", Voice::Sine, 1200.0f, 300.0f, 0, 0.3f, 0.0f, 5.0f, 12.0f, 1.0f},
    {"Small Ball.wav", Voice::Sine, 1760.0f, 2637.0f, 0, 0.15f, 0.0f, 25.0f, 0.0f, 1.0f},
    {"Snap On Larger Shiled.wav", Voice::Triangle, 349.0f, 698.0f, 0, 0.15f, 0.05f, 14.0f, 0.0f, 1.0f},
    {"Snap On Smaller Shiled.wav", Voice::Triangle, 698.0f, 349.0f, 0, 0.15f, 0.05f, 14.0f, 0.0f, 1.0f},
    {"Start Round.wav", Voice::Sine, 330.0f, 494.0f, 2, 0.4f, 0.0f, 4.0f, 0.0f, 1.0f},
    {"Thrust.wav", Voice::Sine, 80.0f, 100.0f, 0, 0.2f, 0.9f, 6.0f, 0.0f, 1.0f},
    {"Timeout.wav", Voice::Sine, 880.0f, 660.0f, 2, 0.3f, 0.0f, 6.0f, 0.0f, 1.0f},
};

// Evaluates a voice at a phase counted in cycles; cycle keeps only the fraction, so each wave
// repeats once per phase unit. Square and saw peak at 0.6 and 0.7, while sine and triangle reach
// 1. Bell's second partial reads the full phase, because 2.76 times cycle would jump at every
// cycle wrap.
double VoiceAt(Voice voice, double phase) {
    const double cycle = phase - std::floor(phase);
    switch (voice) {
        case Voice::Sine: return std::sin(2 * kPi * cycle);
        // The triangle is -1 at cycle 0 and 1, and +1 at cycle 0.5.
        case Voice::Triangle: return 1.0 - 4.0 * std::fabs(cycle - 0.5);
        case Voice::Square: return cycle < 0.5 ? 0.6 : -0.6;
        case Voice::Saw: return (2.0 * cycle - 1.0) * 0.7;
        case Voice::Bell: return 0.6 * std::sin(2 * kPi * cycle) + 0.4 * std::sin(2 * kPi * 2.76 * phase);
    }
    return 0.0;
}

std::vector<int16_t> MakeEffect(const EffectDesign& design, int rate) {
    // The count is truncated: Bounce's 0.15 s at 22050 Hz gives 3307 samples.
    const int count = static_cast<int>(design.seconds * static_cast<float>(rate));
    std::vector<int16_t> samples(static_cast<size_t>(count));
    // This is 55 samples at 22050 Hz.
    const int attack = std::max(1, rate / 400);
    // Release is never more than a quarter of the sound. It is 220 samples both for 0.15 s (count
    // / 4 = 826) and for Button Action's 0.04 s (882 / 4 = 220).
    const int release = std::max(1, std::min(count / 4, rate / 100));
    // Pitch moves geometrically as startHz * ratio^position, so equal steps of position are equal
    // musical intervals.
    const double ratio = static_cast<double>(design.endHz) / design.startHz;
    uint32_t noise = 0x2545F491u;
    double phase = 0.0;
    double low = 0.0;
    for (int i = 0; i < count; ++i) {
        const double along = static_cast<double>(i) / count;
        // A glide moves smoothly; steps hold each note, spaced evenly in pitch from first to last.
        const double position = design.steps > 1 ? std::floor(along * design.steps) / (design.steps - 1) : along;
        const double hz = design.startHz * std::pow(ratio, std::min(1.0, position));
        // Phase accumulates per sample rather than being hz * t, so a changing pitch never makes
        // the wave jump.
        phase += hz / rate;
        // This is a fixed-seed linear congruential generator, so the noise is the same on every
        // build. Its top 24 bits map to -1 to 1 on the next line.
        noise = noise * 1664525u + 1013904223u;
        const double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
        // A one-pole low-pass blends by (4 hz + 1500) / rate, which is about 0.084 at 90 Hz and
        // 0.43 at 2000 Hz.
        low += (white - low) * std::min(1.0, (hz * 4.0 + 1500.0) / rate);  // noise coloured by the voice's pitch
        const double t = static_cast<double>(i) / rate;
        // The envelope multiplies three factors: an exponential fall at decay per second, a linear
        // rise over attack samples, and a linear fall to 0 at the last sample.
        double envelope = std::exp(-t * design.decay) * std::min(1.0, static_cast<double>(i) / attack) *
                          std::min(1.0, static_cast<double>(count - 1 - i) / release);
        if (design.wobbleHz > 0.0f) {
            // The tremolo swings the envelope between 0.3 and 1.0.
            envelope *= 0.65 + 0.35 * std::sin(2 * kPi * design.wobbleHz * t);
        }
        // noise sets the share of filtered noise against voice, and the filtered noise is doubled
        // before mixing.
        const double value = VoiceAt(design.voice, phase) * (1.0 - design.noise) + low * 2.0 * design.noise;
        // The value is clamped to -1..1 and then scaled by 22000 times level, so Menu Ball Bounce
        // (level 0.15) peaks at 3300.
        samples[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lrint(std::clamp(value * envelope, -1.0, 1.0) * 22000.0 * design.level));
    }
    return samples;
}

}  // namespace

// Searches linearly for the exact name below "Sounds/" and renders the first match as a mono
// 16-bit 22050 Hz wave. An unknown name gives an empty vector.
std::vector<uint8_t> MakeEffectSound(const char* name) {
    for (const EffectDesign& design : kEffects) {
        if (std::strcmp(design.name, name) == 0) {
            constexpr int kRate = 22050;
            return MakeWaveFile(1, kRate, 16, PcmBytes(MakeEffect(design, kRate)));
        }
    }
    return {};
}

// Builds a RIFF wave with an 18-byte fmt chunk and one data chunk, all little-endian. Mono 16-bit
// gives a block align of 2 and a byte rate of twice the sample rate.
std::vector<uint8_t> MakeWaveFile(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& pcm) {
    std::vector<uint8_t> out;
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
    PutTag(out, "RIFF");
    // The RIFF size counts everything after this field: 4 for "WAVE", 8 + 18 for the fmt chunk, 8
    // for the data header, then the samples.
    Put32(out, static_cast<uint32_t>(4 + 8 + 18 + 8 + pcm.size()));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 18);
    // Format code 1 means plain PCM.
    Put16(out, 1);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * blockAlign);
    Put16(out, blockAlign);
    Put16(out, bits);
    // An extra-format size of 0 fills the last two of the fmt chunk's 18 bytes.
    Put16(out, 0);
    PutTag(out, "data");
    Put32(out, static_cast<uint32_t>(pcm.size()));
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

// Each sample becomes two bytes, low byte first, and the unsigned cast keeps the two's-complement
// bits of negative values.
std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    out.reserve(samples.size() * 2);
    for (const int16_t sample : samples) {
        Put16(out, static_cast<uint16_t>(sample));
    }
    return out;
}

// Produces a sine at hz with linear fades in and out, writing the same value to every channel,
// interleaved. For example, 0.5 s at 22050 Hz gives 11025 frames and a 220-sample fade.
std::vector<int16_t> MakeTone(double hz, double seconds, int rate, int channels, int16_t peak) {
    const int count = static_cast<int>(seconds * rate);
    const int fade = std::max(1, std::min(count / 4, rate / 100));
    std::vector<int16_t> samples(static_cast<size_t>(count) * static_cast<size_t>(channels));
    for (int i = 0; i < count; ++i) {
        const double envelope =
            std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(count - 1 - i) / fade});
        const auto value = static_cast<int16_t>(std::lrint(std::sin(2 * kPi * hz * i / rate) * peak * envelope));
        for (int c = 0; c < channels; ++c) {
            samples[static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] = value;
        }
    }
    return samples;
}

// Encodes the samples as Vorbis VBR in a single Ogg stream, reading interleaved frames of channels
// values each. It returns an empty vector if the encoder rejects the channel count, rate or
// quality.
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int channels, int rate, float quality) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 20261214);  // a fixed serial keeps the bytes the same on every build
    ogg_packet header;
    ogg_packet commentPacket;
    ogg_packet codebooks;
    // The three header packets come first, and flushing puts them on pages of their own before any
    // audio page.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) {
        AppendPage(out, page);
    }
    // The count is in frames, not values, so 8000 stereo values are 4000 frames. They are fed in
    // chunks of up to 4096.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    constexpr size_t kChunk = 4096;
    size_t done = 0;
    bool endOfStream = false;
    while (!endOfStream) {
        // done never exceeds frames, so the subtraction cannot wrap. n reaches 0 once every frame
        // is fed, at once for empty input.
        const size_t n = std::min(kChunk, frames - done);
        if (n == 0) {
            // Writing 0 frames tells the encoder the input has ended, so it emits its last blocks.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c) {
                    buffer[c][i] =
                        samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] / 32768.0f;
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        // Each ready block is turned into packets, and every page that fills is appended.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(out, page);
                    // This is set by the page carrying the stream's end flag.
                    endOfStream = ogg_page_eos(&page) != 0;
                }
            }
        }
        // After the final input, any partly filled page is flushed and the loop stops, whether or
        // not an end-flagged page was seen.
        if (n == 0) {
            while (ogg_stream_flush(&stream, &page) != 0) {
                AppendPage(out, page);
            }
            endOfStream = true;
        }
    }
    // These are cleared in the reverse of their set-up order.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Maps a path to generated bytes: a silent wave, the pop, or one of four theme loops. Any other
// name gives an empty vector.
std::vector<uint8_t> MakeSoundFile(const char* file) {
    const std::string name = file;
    constexpr int kRate = 22050;
    if (name == "Sounds/!None.wav") {
        // 64 zero bytes make 32 silent mono samples.
        return MakeWaveFile(1, kRate, 16, std::vector<uint8_t>(64, 0));
    }
    if (name == "Sounds/Pop Brick.wav") {
        return MakeWaveFile(1, kRate, 16, PcmBytes(MakePop(kRate)));
    }
    static const char* const kThemes[] = {"Music/Rockfast.ogg", "Music/Infinity Fast.ogg", "Music/SpaceRumble fast.ogg",
                                          "Music/Water Fast.ogg"};
    // The theme's index is MakeTheme's seed, so each track gets its own bass and melody, encoded
    // as stereo Vorbis at quality 0.1.
    for (int i = 0; i < 4; ++i) {
        if (name == kThemes[i]) {
            return EncodeOgg(MakeTheme(i, kRate), 2, kRate, 0.1f);
        }
    }
    return {};
}

}  // namespace content
