// Every shown frame goes through here. 16-bit pixels are widened by bit replication in vector lanes:
// sixteen pixels a step in AVX2 where the processor has it, eight in SSE2 elsewhere; a 256 KB table
// per layout would not stay in the cache. Both forms give the bytes of the one-pixel formula.
#include "platform/PixelConversion.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CAROMBLE_X86_VECTORS 1
#endif

#include "platform/CpuFeatures.h"

namespace platform {
namespace {

// The scalar form the vector paths must match byte for byte. In 5-6-5 red is bits 11-15, green
// 5-10 and blue 0-4; 0xF800, for example, gives red field 31, green 0 and blue 0.
uint32_t Unpack16(uint32_t pixel, Layout16 layout) {
    if (layout == Layout16::Rgb565) {
        return MakeArgb(Widen5(pixel >> 11), Widen6((pixel >> 5) & 0x3F), Widen5(pixel & 0x1F));
    }
    // The top bit of a 5-5-5 pixel is unused.
    return MakeArgb(Widen5((pixel >> 10) & 0x1F), Widen5((pixel >> 5) & 0x1F), Widen5(pixel & 0x1F));
}

// Pitches are in bytes, so the step is taken on a byte pointer, and the product is in ptrdiff_t
// rather than int.
uint32_t* OutRow(uint32_t* out, int outPitch, int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + static_cast<ptrdiff_t>(y) * outPitch);
}

// Each source byte indexes the palette, and the entry is copied as it stands with no alpha forced;
// the caller has already checked that the palette is not null.
void ConvertRows8(const PixelSource& s, uint32_t* out, int outPitch) {
    const uint32_t* palette = s.palette;
    for (int y = 0; y < s.height; ++y) {
        const uint8_t* row = s.pixels + static_cast<ptrdiff_t>(y) * s.pitch;
        uint32_t* to = OutRow(out, outPitch, y);
        for (int x = 0; x < s.width; ++x) {
            to[x] = palette[row[x]];
        }
    }
}

#ifdef CAROMBLE_X86_VECTORS
// Where each channel of a 16-bit layout sits: red at RedShift, green at 5 with GreenBits bits.
template <Layout16 L>
struct Channels16 {
    // Green starts at bit 5 in both layouts; 5-5-5 has red one bit lower and one bit less of
    // green.
    static constexpr int kRedShift = L == Layout16::Rgb565 ? 11 : 10;
    static constexpr int kGreenBits = L == Layout16::Rgb565 ? 6 : 5;
};

// Eight pixels in 16-bit lanes to two registers of four 0xFFRRGGBB words: each channel shifted to
// the top of its byte and its top bits repeated below.
template <Layout16 L>
inline void Widen8(__m128i p, __m128i& low, __m128i& high) {
    // Red shifted right by kR-3 puts its 5 bits at 3-7 (mask 0xF8), and by kR+2 puts its top 3
    // bits at 0-2. For 5-6-5 red 31 (0xF800): (0xF800>>8)&0xF8 is 0xF8, (0xF800>>13)&7 is 7,
    // giving 0xFF.
    constexpr int kR = Channels16<L>::kRedShift;
    constexpr int kG = Channels16<L>::kGreenBits;
    const __m128i top5 = _mm_set1_epi16(0xF8);
    const __m128i top = kG == 6 ? _mm_set1_epi16(0xFC) : top5;
    const __m128i red = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, kR - 3), top5),
                                     _mm_and_si128(_mm_srli_epi16(p, kR + 2), _mm_set1_epi16(7)));
    // For 5-6-5 green goes right 3 to sit at bits 2-7, and right 9 so its top 2 bits fill 0-1. For
    // 5-5-5 the shifts are 2 and 7, with 3 low bits.
    const __m128i green =
        _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 5 - (8 - kG)), top),
                     _mm_and_si128(_mm_srli_epi16(p, 5 + 2 * kG - 8), _mm_set1_epi16(kG == 6 ? 3 : 7)));
    const __m128i blue =
        _mm_or_si128(_mm_and_si128(_mm_slli_epi16(p, 3), top5), _mm_and_si128(_mm_srli_epi16(p, 2), _mm_set1_epi16(7)));
    // Each 16-bit lane holds blue low and green high, and its partner holds red low and 0xFF high.
    // Interleaving the two gives 32-bit words reading 0xFFRRGGBB on little-endian x86: low holds
    // pixels 0-3 and high holds pixels 4-7.
    const __m128i blueGreen = _mm_or_si128(blue, _mm_slli_epi16(green, 8));
    const __m128i redAlpha = _mm_or_si128(red, _mm_set1_epi16(static_cast<short>(0xFF00)));
    low = _mm_unpacklo_epi16(blueGreen, redAlpha);
    high = _mm_unpackhi_epi16(blueGreen, redAlpha);
}

template <Layout16 L>
int ConvertRow16Sse2(const uint8_t* row, uint32_t* to, int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m128i low;
        __m128i high;
        // Two bytes a pixel, so pixel x starts at byte 2x. The load is unaligned, and the loop
        // condition keeps all 16 bytes inside the row.
        Widen8<L>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * x)), low, high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x + 4), high);
    }
    // Returns how many pixels were done, a multiple of 8; the caller converts the rest.
    return x;
}

// The same widening on sixteen pixels. The 64-bit quarters are first ordered 0, 2, 1, 3, so that the
// unpacks, which work inside each 128-bit half, give pixels 0-7 and 8-15 in order.
template <Layout16 L>
__attribute__((target("avx2"))) int ConvertRow16Avx2(const uint8_t* row, uint32_t* to, int width) {
    constexpr int kR = Channels16<L>::kRedShift;
    constexpr int kG = Channels16<L>::kGreenBits;
    const __m256i top5 = _mm256_set1_epi16(0xF8);
    const __m256i top = _mm256_set1_epi16(kG == 6 ? 0xFC : 0xF8);
    const __m256i low3 = _mm256_set1_epi16(7);
    const __m256i greenLow = _mm256_set1_epi16(kG == 6 ? 3 : 7);
    const __m256i alpha = _mm256_set1_epi16(static_cast<short>(0xFF00));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i p =
            _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2 * x)), 0xD8);
        const __m256i red = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(p, kR - 3), top5),
                                            _mm256_and_si256(_mm256_srli_epi16(p, kR + 2), low3));
        const __m256i green = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(p, 5 - (8 - kG)), top),
                                              _mm256_and_si256(_mm256_srli_epi16(p, 5 + 2 * kG - 8), greenLow));
        const __m256i blue = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(p, 3), top5),
                                             _mm256_and_si256(_mm256_srli_epi16(p, 2), low3));
        const __m256i blueGreen = _mm256_or_si256(blue, _mm256_slli_epi16(green, 8));
        const __m256i redAlpha = _mm256_or_si256(red, alpha);
        // The low unpack holds pixels 0-7 and the high unpack pixels 8-15, so they go to x and
        // x+8.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), _mm256_unpacklo_epi16(blueGreen, redAlpha));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x + 8), _mm256_unpackhi_epi16(blueGreen, redAlpha));
    }
    return x;
}

template <Layout16 L>
void ConvertRows16Vector(const PixelSource& s, uint32_t* out, int outPitch) {
    // The processor is asked once a frame, not once a row. For width 27, AVX2 takes 16 pixels,
    // SSE2 the next 8 (at most one block is left), and the loop below the last 3.
    const bool avx2 = CpuHasAvx2();
    for (int y = 0; y < s.height; ++y) {
        const uint8_t* row = s.pixels + static_cast<ptrdiff_t>(y) * s.pitch;
        uint32_t* to = OutRow(out, outPitch, y);
        int x = avx2 ? ConvertRow16Avx2<L>(row, to, s.width) : 0;
        x += ConvertRow16Sse2<L>(row + 2 * x, to + x, s.width - x);
        for (; x < s.width; ++x) {
            uint16_t pixel;
            // Copying avoids an unaligned uint16_t read; the pixel is in native byte order.
            std::memcpy(&pixel, row + 2 * x, sizeof pixel);
            to[x] = Unpack16(pixel, L);
        }
    }
}
#endif

void ConvertRows16(const PixelSource& s, uint32_t* out, int outPitch) {
#ifdef CAROMBLE_X86_VECTORS
    // The layout is tested once a frame; each template fixes its shifts at compile time.
    if (s.layout == Layout16::Rgb565) {
        ConvertRows16Vector<Layout16::Rgb565>(s, out, outPitch);
    } else {
        ConvertRows16Vector<Layout16::Rgb555>(s, out, outPitch);
    }
#else
    for (int y = 0; y < s.height; ++y) {
        const uint8_t* row = s.pixels + static_cast<ptrdiff_t>(y) * s.pitch;
        uint32_t* to = OutRow(out, outPitch, y);
        for (int x = 0; x < s.width; ++x) {
            uint16_t pixel;
            std::memcpy(&pixel, row + 2 * x, sizeof pixel);
            to[x] = Unpack16(pixel, s.layout);
        }
    }
#endif
}

void ConvertRows24(const PixelSource& s, uint32_t* out, int outPitch) {
    for (int y = 0; y < s.height; ++y) {
        const uint8_t* row = s.pixels + static_cast<ptrdiff_t>(y) * s.pitch;
        uint32_t* to = OutRow(out, outPitch, y);
        for (int x = 0; x < s.width; ++x) {
            const uint8_t* p = row + 3 * x;
            // Source bytes lie in memory as blue, green, red.
            to[x] = MakeArgb(p[2], p[1], p[0]);
        }
    }
}

void ConvertRows32(const PixelSource& s, uint32_t* out, int outPitch) {
    for (int y = 0; y < s.height; ++y) {
        const uint8_t* row = s.pixels + static_cast<ptrdiff_t>(y) * s.pitch;
        uint32_t* to = OutRow(out, outPitch, y);
        for (int x = 0; x < s.width; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, row + 4 * x, sizeof pixel);
            // The source's top byte is dropped and alpha is forced to 0xFF; memcpy reads the
            // possibly unaligned word.
            to[x] = 0xFF000000u | (pixel & 0x00FFFFFFu);
        }
    }
}

}  // namespace

// The one-pixel formula, for callers that convert a single colour.
uint32_t Argb16(uint16_t pixel, Layout16 layout) { return Unpack16(pixel, layout); }

void ConvertToArgb8888(const PixelSource& source, uint32_t* out, int outPitch) {
    // Nothing is written for null buffers, an empty frame or an output pitch below a row of 4-byte
    // pixels; width 640, for example, needs at least 2560. The source pitch is not checked.
    if (source.pixels == nullptr || out == nullptr || source.width <= 0 || source.height <= 0 ||
        outPitch < source.width * static_cast<int>(sizeof(uint32_t))) {
        return;
    }
    switch (source.bitDepth) {
        case 8:
            // An 8-bit frame with no palette leaves the output untouched, as does any depth other
            // than 8, 16, 24 or 32.
            if (source.palette != nullptr) {
                ConvertRows8(source, out, outPitch);
            }
            break;
        case 16: ConvertRows16(source, out, outPitch); break;
        case 24: ConvertRows24(source, out, outPitch); break;
        case 32: ConvertRows32(source, out, outPitch); break;
        default: break;
    }
}

}  // namespace platform
