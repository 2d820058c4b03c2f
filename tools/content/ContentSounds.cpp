// Sample sounds and music.
#include "tools/content/ContentSounds.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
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
    const int count = rate / 8;
    std::vector<int16_t> samples(static_cast<size_t>(count));
    uint32_t noise = 12345;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double envelope = std::exp(-t * 40.0);
        noise = noise * 1103515245u + 12345u;
        const double hiss = (static_cast<double>((noise >> 16) & 0x7FFF) / 16384.0 - 1.0) * 0.3;
        const double tone = std::sin(2 * kPi * (900.0 - 4000.0 * t) * t);
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lrint((tone + hiss) * envelope * 20000.0));
    }
    return samples;
}

// A theme loop: a bass line under a melody, distinct per track.
std::vector<int16_t> MakeTheme(int seed, int rate) {
    constexpr double kSeconds = 4.0;
    const int count = static_cast<int>(kSeconds * rate);
    std::vector<int16_t> samples(static_cast<size_t>(count) * 2);
    const double bass = 55.0 * (1.0 + seed * 0.25);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const int step = static_cast<int>(t * 4.0);
        const double melody = 220.0 * std::pow(2.0, ((step * (seed + 3)) % 8) / 12.0);
        const double beat = std::exp(-std::fmod(t, 0.5) * 8.0);
        const double left = 0.35 * std::sin(2 * kPi * bass * t) * beat + 0.2 * std::sin(2 * kPi * melody * t);
        const double right = 0.35 * std::sin(2 * kPi * bass * t) * beat + 0.2 * std::sin(2 * kPi * melody * 1.5 * t);
        samples[static_cast<size_t>(i) * 2] = static_cast<int16_t>(std::lrint(left * 20000.0));
        samples[static_cast<size_t>(i) * 2 + 1] = static_cast<int16_t>(std::lrint(right * 20000.0));
    }
    return samples;
}

}  // namespace

std::vector<uint8_t> MakeWaveFile(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& pcm) {
    std::vector<uint8_t> out;
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
    PutTag(out, "RIFF");
    Put32(out, static_cast<uint32_t>(4 + 8 + 18 + 8 + pcm.size()));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 18);
    Put16(out, 1);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * blockAlign);
    Put16(out, blockAlign);
    Put16(out, bits);
    Put16(out, 0);
    PutTag(out, "data");
    Put32(out, static_cast<uint32_t>(pcm.size()));
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    out.reserve(samples.size() * 2);
    for (const int16_t sample : samples) {
        Put16(out, static_cast<uint16_t>(sample));
    }
    return out;
}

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
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) {
        AppendPage(out, page);
    }
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    constexpr size_t kChunk = 4096;
    size_t done = 0;
    bool endOfStream = false;
    while (!endOfStream) {
        const size_t n = std::min(kChunk, frames - done);
        if (n == 0) {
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
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(out, page);
                    endOfStream = ogg_page_eos(&page) != 0;
                }
            }
        }
        if (n == 0) {
            while (ogg_stream_flush(&stream, &page) != 0) {
                AppendPage(out, page);
            }
            endOfStream = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> MakeSoundFile(const char* file) {
    const std::string name = file;
    constexpr int kRate = 22050;
    if (name == "Sounds/!None.wav") {
        return MakeWaveFile(1, kRate, 16, std::vector<uint8_t>(64, 0));
    }
    if (name == "Sounds/Pop Brick.wav") {
        return MakeWaveFile(1, kRate, 16, PcmBytes(MakePop(kRate)));
    }
    static const char* const kThemes[] = {"Music/Rockfast.ogg", "Music/Infinity Fast.ogg", "Music/SpaceRumble fast.ogg",
                                          "Music/Water Fast.ogg"};
    for (int i = 0; i < 4; ++i) {
        if (name == kThemes[i]) {
            return EncodeOgg(MakeTheme(i, kRate), 2, kRate, 0.1f);
        }
    }
    return {};
}

}  // namespace content
