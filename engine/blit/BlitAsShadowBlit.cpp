// The "Blit As Shadow" blit type and its span kernels: each covered 5-6-5 pixel blends toward
// black by a level of 100 (opaque pixels) or 100 x alpha / 255 (translucent ones); raw 32-bit
// frames, as 32-bit screens keep them, shade their 32-bit destination alike.
#include "engine/blit/BlitAsShadowBlit.h"

#include "engine/blit/DefaultBlit.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/PixelRows.h"
#include "engine/blit/RunLengthBlit.h"
#include "engine/blit/SpanLoopTable.h"
#include "engine/blit/pixel/SpanKernelGenerator.h"
#include "engine/core/Cpu.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The shade strength out of 256. The 5-bit channels keep (32 - 12) / 32 of their value and the
// 6-bit green keeps (64 - 25) / 64, since k5 = 100 >> 3 = 12 and k6 = 100 >> 2 = 25.
constexpr int kShadowLevel = 100;

// Toward black with the level's k5 = level >> 3 and k6 = level >> 2, rounding toward minus infinity.
constexpr uint32_t ShadeShifted(uint32_t pixel, int level) {
    // Red 31 gives 31 + floor(-372 / 32) = 31 - 12 = 19, which is the static_assert below.
    const int k5 = level >> 3;
    const int k6 = level >> 2;
    const int red = static_cast<int>(pixel >> 11);
    const int green = static_cast<int>(pixel >> 5) & 63;
    const int blue = static_cast<int>(pixel) & 31;
    return static_cast<uint32_t>((red + ((-red * k5) >> 5)) << 11 | (green + ((-green * k6) >> 6)) << 5 |
                                 (blue + ((-blue * k5) >> 5)));
}

// The same rounded to nearest, as the four-pixel blocks compute it.
constexpr uint32_t ShadeRounded(uint32_t pixel, int level) {
    const int k5 = level >> 3;
    const int k6 = level >> 2;
    // Gives about d x (31 - k5) / 31, rounded. For d = 31 and k5 = 12: t = 605, and (605 + 18) >>
    // 5 = 19, the same as the shifted form.
    const auto five = [k5](int d) {
        const int t = d * (31 - k5) + 16;
        return (t + (t >> 5)) >> 5;
    };
    // The green sum is scaled by 16 and shifted by 10 so that it matches the 16-bit lane
    // arithmetic of ShadeLanes. For g = 63 and k6 = 25: t = 38816, (38816 + 606) >> 10 = 38.
    const int t = 16 * (static_cast<int>((pixel >> 5) & 63) * (63 - k6)) + 512;
    const int green = (t + (t >> 6)) >> 10;
    return static_cast<uint32_t>(five(static_cast<int>(pixel >> 11)) << 11 | green << 5 |
                                 five(static_cast<int>(pixel & 31)));
}

static_assert(ShadeShifted(0xF800, kShadowLevel) == 19u << 11);
static_assert(ShadeShifted(0x1234, 0) == 0x1234);
static_assert(ShadeRounded(0x1234, 0) == 0x1234);

#ifdef __SSE2__
// Works on eight 5-6-5 pixels at once, each with its own level, by the same formulas as
// ShadeRounded. With level 0 and green 63 the sum reaches 65016, so only unsigned (logical) shifts
// keep it correct.
inline __m128i ShadeLanes(__m128i pixels, __m128i levels) {
    const __m128i mask5 = _mm_set1_epi16(31);
    const __m128i mask6 = _mm_set1_epi16(63);
    const __m128i keep5 = _mm_sub_epi16(mask5, _mm_srli_epi16(levels, 3));
    const __m128i keep6 = _mm_sub_epi16(mask6, _mm_srli_epi16(levels, 2));
    const auto five = [&](__m128i d) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, keep5), _mm_set1_epi16(16));
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 5)), 5);
    };
    const __m128i red = five(_mm_srli_epi16(pixels, 11));
    const __m128i blue = five(_mm_and_si128(pixels, mask5));
    const __m128i green6 = _mm_and_si128(_mm_srli_epi16(pixels, 5), mask6);
    const __m128i t = _mm_add_epi16(_mm_slli_epi16(_mm_mullo_epi16(green6, keep6), 4), _mm_set1_epi16(512));
    const __m128i green = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 6)), 10);
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(red, 11), _mm_slli_epi16(green, 5)), blue);
}
#endif

// The level of each pixel of a run.
struct FixedLevel {
    int level;
    int At(int) const { return level; }
#ifdef __SSE2__
    // The one level is copied into all eight lanes.
    __m128i Lanes(int) const { return _mm_set1_epi16(static_cast<short>(level)); }
#endif
};

// floor(100 x alpha / 255) through the alpha row of 100.
struct TableLevels {
    const uint8_t* alpha;
    // At alpha 255 this gives the full 100, where ShiftedLevels gives 99.
    int At(int p) const { return AlphaScaleTable[kShadowLevel][alpha[p]]; }
};

// (100 x alpha) >> 8.
struct ShiftedLevels {
    const uint8_t* alpha;
    int At(int p) const { return (kShadowLevel * alpha[p]) >> 8; }
#ifdef __SSE2__
    __m128i Lanes(int p) const {
        // Reads the eight alpha bytes from p onward, widens them to 16 bits and scales each one.
        // Alpha 128 gives 12800 >> 8 = 50.
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + p));
        const __m128i wide = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
        return _mm_srli_epi16(_mm_mullo_epi16(wide, _mm_set1_epi16(kShadowLevel)), 8);
    }
#endif
};

template <typename Levels, typename Count>
void ShadePlain(uint8_t* destination, const Levels& levels, Count count) {
    // Each pixel is two bytes, so pixel p starts at byte 2p.
    for (int p = 0; p < count; ++p) {
        StorePixel16(destination + 2 * p, ShadeShifted(LoadPixel16(destination + 2 * p), levels.At(p)));
    }
}

// floor(count / 4) four-pixel blocks rounded to nearest, then the rest as the plain kernels do.
template <typename Levels, typename Count>
void ShadeBlocks(uint8_t* destination, const Levels& levels, Count count) {
    // For example, count 11 gives blocked 8, which is one register step, and then 3 pixels rounded
    // down. Count 7 gives blocked 4, which means four scalar rounded pixels, then 3 rounded down.
    const int blocked = count / 4 * 4;
    int p = 0;
#ifdef __SSE2__
    // Two blocks share one register; a last single block takes the scalar path.
    for (; p + 8 <= blocked; p += 8) {
        // Unaligned loads and stores, because spans start anywhere. The 16 bytes are eight pixels,
        // all before blocked.
        __m128i* at = reinterpret_cast<__m128i*>(destination + 2 * p);
        _mm_storeu_si128(at, ShadeLanes(_mm_loadu_si128(at), levels.Lanes(p)));
    }
#endif
    for (; p < blocked; ++p) {
        StorePixel16(destination + 2 * p, ShadeRounded(LoadPixel16(destination + 2 * p), levels.At(p)));
    }
    for (; p < count; ++p) {
        StorePixel16(destination + 2 * p, ShadeShifted(LoadPixel16(destination + 2 * p), levels.At(p)));
    }
}

template <bool Blocks, typename Levels, typename Count>
void Shade(uint8_t* destination, const Levels& levels, Count count) {
    // Chosen at compile time, so each kernel instantiation holds only one path.
    if constexpr (Blocks) {
        ShadeBlocks(destination, levels, count);
    } else {
        ShadePlain(destination, levels, count);
    }
}

template <bool Blocks>
struct ShadowOpaque {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t*, Count count) {
        // The source pixels are ignored: only the shape of the run matters.
        Shade<Blocks>(destination, FixedLevel{kShadowLevel}, count);
    }
};

template <bool Blocks>
struct ShadowOpaqueFill {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t, Count count) {
        // The fill colour is ignored for the same reason.
        Shade<Blocks>(destination, FixedLevel{kShadowLevel}, count);
    }
};

template <bool Blocks>
struct ShadowAlpha {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t*, const uint8_t* alpha, Count count) {
        // The block form needs Lanes, which TableLevels lacks, so here alpha is scaled by the
        // shift instead of the table. At alpha 255 it darkens by 99 rather than 100.
        if constexpr (Blocks) {
            ShadeBlocks(destination, ShiftedLevels{alpha}, count);
        } else {
            ShadePlain(destination, TableLevels{alpha}, count);
        }
    }
};

template <bool Blocks>
struct ShadowAlphaFill {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t, uint32_t alpha, Count count) {
        // One level serves the whole fill run. Alpha 128 gives (128 x 100) >> 8 = 50, in both
        // plain and block modes.
        Shade<Blocks>(destination, FixedLevel{static_cast<int>(((alpha & 0xFF) * kShadowLevel) >> 8)}, count);
    }
};

template <bool Blocks>
struct ShadowTables {
    // Each Blocks value gets its own four compile-time loop tables, one for each kind of span.
    static constexpr auto opaque = LoopTable(LiteralSet<ShadowOpaque<Blocks>>.loop);
    static constexpr auto opaqueFill = LoopTable(FillSet<ShadowOpaqueFill<Blocks>>.loop);
    static constexpr auto alpha = LoopTable(AlphaLiteralSet<ShadowAlpha<Blocks>>.loop);
    static constexpr auto alphaFill = LoopTable(AlphaFillSet<ShadowAlphaFill<Blocks>>.loop);
};

template <bool Blocks>
void DrawShadow(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                CBlitType& type) {
    // No shadow has a factor of its own: any other factor draws nothing.
    if (SelectAlphaRow(type)) {
        return;
    }
    using T = ShadowTables<Blocks>;
    // The first pair draws the opaque layer's literal and fill runs, and the second draws the
    // translucent layer's runs.
    DrawTwoPassRunLength(source, sr, destination, dr, MakeSpanPair(T::opaque, T::opaqueFill),
                         MakeSpanPair(T::alpha, T::alphaFill));
}

}  // namespace

void BlitShadow32To32(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                      CBlitType& type) {
    if (SelectAlphaRow(type)) {
        return;
    }
    // The alpha bands of the run-length encoder: nearly opaque pixels shade fully, nearly clear
    // ones not at all, the rest by their alpha.
    ForEachRowPair(source, sr, destination, dr, [](uint8_t* d, const uint8_t* s, int width) {
        // Four bytes per pixel, with alpha in byte 3. Only bytes 0 to 2 of the destination are
        // changed.
        for (int x = 0; x < width; ++x, s += 4, d += 4) {
            const int a = s[3];
            if (a <= 5) {
                continue;
            }
            // Alpha 128 gives 50, while alpha 250 to 255 gives the full 100.
            const int level = a >= 250 ? kShadowLevel : (a * kShadowLevel) >> 8;
            for (int c = 0; c < 3; ++c) {
                // Rounds toward minus infinity. With d = 255 and level 100: 255 + floor(-99.6) =
                // 155.
                d[c] = static_cast<uint8_t>(d[c] + ((-d[c] * level) >> 8));
            }
        }
    });
}

void BlitShadowRle16To16(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                         CBlitType& type) {
    DrawShadow<false>(source, sr, destination, dr, type);
}

void BlitShadowRle16To16MMX(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                            CBlitType& type) {
    DrawShadow<true>(source, sr, destination, dr, type);
}

CBlitAsShadowBlit::CBlitAsShadowBlit() {
    // The plain or block kernels are chosen once, when the type is built, and not on each draw.
    RegisterBlitter(16, kStorageLayered, 16, kStoragePlain,
                    CpuHasMMX() ? &BlitShadowRle16To16MMX : &BlitShadowRle16To16);
    RegisterBlitter(32, kStoragePlain, 32, kStoragePlain, &BlitShadow32To32);
}

CBlitAsShadowBlit::~CBlitAsShadowBlit() = default;
