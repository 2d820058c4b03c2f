// 16-bit 5-6-5 destinations: copy, the shift-rounded blends, the accelerated set that blends
// four-pixel blocks rounded to nearest, and the conversion of 8-bit indexes.
#include "engine/blit/pixel/PaletteIndexTables.h"
#include "engine/blit/pixel/SpanKernelGenerator.h"
#include "engine/blit/pixel/SpanTables.h"

// SSE2 and AVX2 leave the x87 state alone, so no register-state reset is needed before returning.
#include "engine/blit/pixel/Blend565Lanes.h"
#include "platform/CpuFeatures.h"

#include <type_traits>

namespace {

static_assert(BlendShifted(0x0000, 0xFFFF, 128) == 0x7BEF);
static_assert(BlendRounded(0x0000, 0xFFFF, 128) == 0x8410);
static_assert(BlendShifted(0x0000, 0xFFFF, 255) == 0xF7DE);
static_assert(BlendShifted(0xFFFF, 0x0000, 255) == 0x0000);
static_assert(BlendRounded(0x0000, 0xFFFF, 255) == 0xFFFF);
static_assert(BlendRounded(0x1234, 0xFFFF, 0) == 0x1234);

inline __m128i Load8Pixels(const uint8_t* at) { return Load128(at); }

inline __m128i Load4Pixels(const uint8_t* at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)); }

inline __m128i Load8Alphas(const uint8_t* at) { return VectorOps<128>::LoadBytes(at); }

inline __m128i Load4Alphas(const uint8_t* at) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(LoadWord(at))), _mm_setzero_si128());
}

// Pixel sources: the run's own pixels, or one fill colour (the low 16 bits of the value).
struct LiteralPixels {
    const uint8_t* pixels;

    uint32_t Pixel(int p) const { return LoadPixel16(pixels + 2 * p); }
    __m128i Lanes8(int p) const { return Load8Pixels(pixels + 2 * p); }
    __m128i Lanes4(int p) const { return Load4Pixels(pixels + 2 * p); }
};

struct FillPixel {
    uint32_t colour;

    explicit FillPixel(uint32_t value) : colour(value & 0xFFFF) {}
    uint32_t Pixel(int) const { return colour; }
    __m128i Lanes8(int) const { return _mm_set1_epi16(static_cast<short>(colour)); }
    __m128i Lanes4(int) const { return Lanes8(0); }
};

// Alpha byte sources. Block() gives the level of a pixel inside a four-pixel block, Single() that
// of a remaining pixel; only the per-pixel-times-global literal kernels tell them apart.
struct PixelAlphas {
    const uint8_t* alpha;

    int Block(int p) const { return alpha[p]; }
    int Single(int p) const { return alpha[p]; }
    __m128i Lanes8(int p) const { return Load8Alphas(alpha + p); }
    __m128i Lanes4(int p) const { return Load4Alphas(alpha + p); }
};

// Each pixel's alpha byte scaled by the blit's alpha through CurrentAlphaRow.
struct ScaledPixelAlphas {
    const uint8_t* alpha;

    int Block(int p) const { return CurrentAlphaRow[alpha[p]]; }
    int Single(int p) const { return CurrentAlphaRow[alpha[p]]; }
};

// Blocks scale by (k x A) >> 8 instead of the row's floor(k x A / 255), A being the blit's alpha
// byte; the remaining pixels still read the row.
struct BlockScaledPixelAlphas {
    const uint8_t* alpha;
    int global;

    explicit BlockScaledPixelAlphas(const uint8_t* alphas) : alpha(alphas), global(CurrentAlphaRow[255] & 0xFF) {}
    int Block(int p) const { return (alpha[p] * global) >> 8; }
    int Single(int p) const { return CurrentAlphaRow[alpha[p]]; }
    __m128i Scale(__m128i lanes) const {
        return _mm_srli_epi16(_mm_mullo_epi16(lanes, _mm_set1_epi16(static_cast<short>(global))), 8);
    }
    __m128i Lanes8(int p) const { return Scale(Load8Alphas(alpha + p)); }
    __m128i Lanes4(int p) const { return Scale(Load4Alphas(alpha + p)); }
};

// One level for the whole run (the run's alpha byte, the global level, or their product).
struct RunAlpha {
    int level;

    int Block(int) const { return level; }
    int Single(int) const { return level; }
    __m128i Lanes8(int) const { return _mm_set1_epi16(static_cast<short>(level)); }
    __m128i Lanes4(int) const { return Lanes8(0); }
};

inline int GlobalLevel() { return CurrentAlphaRow[255]; }

inline int ScaledRunLevel(uint32_t alpha) { return CurrentAlphaRow[alpha & 0xFF]; }

// Whether an alpha source offers lanes (the scaled per-pixel alphas read a table per pixel).
template <typename Alphas>
concept HasAlphaLanes = requires(const Alphas& alphas) {
    alphas.Lanes8(0);
};

// Whether a run width known at compile time fills whole 8-pixel registers (no scalar tail).
template <typename Count>
constexpr bool kWholeRegisters = false;
template <int N>
constexpr bool kWholeRegisters<std::integral_constant<int, N>> = N % 8 == 0;

template <typename Source, typename Alphas, typename Count>
inline void DrawShifted(uint8_t* destination, const Source& source, const Alphas& alphas, Count count) {
    int p = 0;
    if constexpr (HasAlphaLanes<Alphas>) {
        for (; p + 8 <= count; p += 8) {
            uint8_t* at = destination + 2 * p;
            Store128(at, BlendShiftedLanes<128>(Load8Pixels(at), source.Lanes8(p), alphas.Lanes8(p)));
        }
        if constexpr (kWholeRegisters<Count>) {
            return;
        }
    }
    for (; p < count; ++p) {
        uint8_t* at = destination + 2 * p;
        StorePixel16(at, BlendShifted(LoadPixel16(at), source.Pixel(p), alphas.Single(p)));
    }
}

// floor(count / 4) blocks with the rounded blend, then the count mod 4 remaining pixels with the
// shifted blend, so a run's last pixels round differently depending on its length.
template <typename Source, typename Alphas, typename Count>
inline void DrawBlocks(uint8_t* destination, const Source& source, const Alphas& alphas, Count count) {
    const int blocked = count / 4 * 4;
    int p = 0;
    // Blocks are independent, so two of them share one register.
    for (; p + 8 <= blocked; p += 8) {
        uint8_t* at = destination + 2 * p;
        Store128(at, BlendRoundedLanes<128>(Load8Pixels(at), source.Lanes8(p), alphas.Lanes8(p)));
    }
    if (p < blocked) {
        uint8_t* at = destination + 2 * p;
        const __m128i blended = BlendRoundedLanes<128>(Load4Pixels(at), source.Lanes4(p), alphas.Lanes4(p));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), blended);
        p += 4;
    }
    for (; p < count; ++p) {
        uint8_t* at = destination + 2 * p;
        StorePixel16(at, BlendShifted(LoadPixel16(at), source.Pixel(p), alphas.Single(p)));
    }
}

// A whole row at one level in registers of the width's lanes: every lane shifted, or (Rounded)
// the lanes of the row's first floor(count / 4) x 4 pixels rounded and the rest shifted. The last
// partial register passes through a buffer.
template <int Bits, bool Rounded>
CAROMBLE_LANES_INLINE int BlendRowRegisters(uint8_t* destination, const uint8_t* source, int p, int count, int level) {
    using O = VectorOps<Bits>;
    const typename O::V alpha = O::Set(static_cast<short>(level));
    const int blocked = Rounded ? count / 4 * 4 : 0;
    for (; p + O::kLanes <= count; p += O::kLanes) {
        uint8_t* at = destination + 2 * p;
        O::Store(at, BlendSplitLanes<Bits>(O::Load(at), O::Load(source + 2 * p), alpha, blocked - p));
    }
    return p;
}

// Pixels p .. count - 1 (fewer than eight) through a buffer.
template <bool Rounded>
CAROMBLE_LANES_INLINE void BlendRowTail(uint8_t* destination, const uint8_t* source, int p, int count, int level) {
    if (p < count) {
        const int bytes = 2 * (count - p);
        const __m128i alpha = _mm_set1_epi16(static_cast<short>(level));
        const int blocked = Rounded ? count / 4 * 4 : 0;
        const __m128i blended = BlendSplitLanes<128>(LoadPartial128(destination + 2 * p, bytes),
                                                     LoadPartial128(source + 2 * p, bytes), alpha, blocked - p);
        StorePartial128(destination + 2 * p, blended, bytes);
    }
}

template <bool Rounded>
void BlendRowSse2(uint8_t* destination, const uint8_t* source, int count, int level) {
    const int p = BlendRowRegisters<128, Rounded>(destination, source, 0, count, level);
    BlendRowTail<Rounded>(destination, source, p, count, level);
}

template <bool Rounded>
CAROMBLE_AVX2 void BlendRowAvx2(uint8_t* destination, const uint8_t* source, int count, int level) {
    int p = BlendRowRegisters<256, Rounded>(destination, source, 0, count, level);
    p = BlendRowRegisters<128, Rounded>(destination, source, p, count, level);
    BlendRowTail<Rounded>(destination, source, p, count, level);
}

// Copy and fill move words of two pixels, then the odd pixel.
struct Copy16 {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t* source, Count count) {
        const int words = count / 2;
        for (int w = 0; w < words; ++w) {
            StoreWord(destination + 4 * w, LoadWord(source + 4 * w));
        }
        if (count % 2 != 0) {
            StorePixel16(destination + 4 * words, LoadPixel16(source + 4 * words));
        }
    }
};

inline void FillPixels16(uint8_t* destination, uint32_t colour, int count) {
    const uint32_t word = colour | (colour << 16);
    const int words = count / 2;
    for (int w = 0; w < words; ++w) {
        StoreWord(destination + 4 * w, word);
    }
    if (count % 2 != 0) {
        StorePixel16(destination + 4 * words, colour);
    }
}

struct Fill16 {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t value, Count count) {
        FillPixels16(destination, value & 0xFFFF, count);
    }
};

// The two walks as types, so each kernel below is written once for both. Blocks scale the
// per-pixel alpha by the global one their own way, so the walk also says which scaled source to use.
struct ShiftedWalk {
    template <typename Source, typename Alphas, typename Count>
    static void Draw(uint8_t* destination, const Source& source, const Alphas& alphas, Count count) {
        DrawShifted(destination, source, alphas, count);
    }
    static ScaledPixelAlphas Scaled(const uint8_t* alpha) { return ScaledPixelAlphas{alpha}; }
};

struct BlockWalk {
    template <typename Source, typename Alphas, typename Count>
    static void Draw(uint8_t* destination, const Source& source, const Alphas& alphas, Count count) {
        DrawBlocks(destination, source, alphas, count);
    }
    static BlockScaledPixelAlphas Scaled(const uint8_t* alpha) { return BlockScaledPixelAlphas(alpha); }
};

template <typename Walk>
struct Alpha16 {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t* source, const uint8_t* alpha, Count count) {
        Walk::Draw(destination, LiteralPixels{source}, PixelAlphas{alpha}, count);
    }
};

template <typename Walk>
struct AlphaFill16 {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t value, uint32_t alpha, Count count) {
        Walk::Draw(destination, FillPixel(value), RunAlpha{static_cast<int>(alpha & 0xFF)}, count);
    }
};

template <typename Walk>
struct Global16 {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t* source, Count count) {
        Walk::Draw(destination, LiteralPixels{source}, RunAlpha{GlobalLevel()}, count);
    }
};

template <typename Walk>
struct GlobalFill16 {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t value, Count count) {
        Walk::Draw(destination, FillPixel(value), RunAlpha{GlobalLevel()}, count);
    }
};

template <typename Walk>
struct AlphaGlobal16 {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t* source, const uint8_t* alpha, Count count) {
        Walk::Draw(destination, LiteralPixels{source}, Walk::Scaled(alpha), count);
    }
};

template <typename Walk>
struct AlphaGlobalFill16 {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t value, uint32_t alpha, Count count) {
        Walk::Draw(destination, FillPixel(value), RunAlpha{ScaledRunLevel(alpha)}, count);
    }
};

}  // namespace

constinit const SpanKernelSet<LiteralSpan> SpanCopy16Kernels = LiteralSet<Copy16>;
constinit const SpanKernelSet<FillSpan> SpanFill16Kernels = FillSet<Fill16>;
constinit const SpanKernelSet<AlphaLiteralSpan> SpanAlpha16Kernels = AlphaLiteralSet<Alpha16<ShiftedWalk>>;
constinit const SpanKernelSet<AlphaFillSpan> SpanAlphaFill16Kernels = AlphaFillSet<AlphaFill16<ShiftedWalk>>;
constinit const SpanKernelSet<LiteralSpan> SpanGlobal16Kernels = LiteralSet<Global16<ShiftedWalk>>;
constinit const SpanKernelSet<FillSpan> SpanGlobalFill16Kernels = FillSet<GlobalFill16<ShiftedWalk>>;
constinit const SpanKernelSet<AlphaLiteralSpan> SpanAlphaGlobal16Kernels = AlphaLiteralSet<AlphaGlobal16<ShiftedWalk>>;
constinit const SpanKernelSet<AlphaFillSpan> SpanAlphaGlobalFill16Kernels =
    AlphaFillSet<AlphaGlobalFill16<ShiftedWalk>>;
constinit const SpanKernelSet<AlphaLiteralSpan> SpanAlpha16MMXKernels = AlphaLiteralSet<Alpha16<BlockWalk>>;
constinit const SpanKernelSet<AlphaFillSpan> SpanAlphaFill16MMXKernels = AlphaFillSet<AlphaFill16<BlockWalk>>;
constinit const SpanKernelSet<LiteralSpan> SpanGlobal16MMXKernels = LiteralSet<Global16<BlockWalk>>;
constinit const SpanKernelSet<FillSpan> SpanGlobalFill16MMXKernels = FillSet<GlobalFill16<BlockWalk>>;
constinit const SpanKernelSet<AlphaLiteralSpan> SpanAlphaGlobal16MMXKernels = AlphaLiteralSet<AlphaGlobal16<BlockWalk>>;
constinit const SpanKernelSet<AlphaFillSpan> SpanAlphaGlobalFill16MMXKernels =
    AlphaFillSet<AlphaGlobalFill16<BlockWalk>>;

void BlendRowGlobal16(uint8_t* destination, const uint8_t* source, int count, bool rounded) {
    const int level = GlobalLevel();
    if (count <= 0) {
        return;
    }
    if (platform::CpuHasAvx2()) {
        rounded ? BlendRowAvx2<true>(destination, source, count, level)
                : BlendRowAvx2<false>(destination, source, count, level);
    } else {
        rounded ? BlendRowSse2<true>(destination, source, count, level)
                : BlendRowSse2<false>(destination, source, count, level);
    }
}

void SpanConvert8To16Loop(uint8_t* destination, const uint8_t* source, int count) {
    for (int p = 0; p < count; ++p) {
        StorePixel16(destination + 2 * p, GamePalette565[source[p]]);
    }
}

void SpanConvertFill8To16Loop(uint8_t* destination, uint32_t value, int count) {
    FillPixels16(destination, GamePalette565[value & 0xFF] & 0xFFFF, count);
}
