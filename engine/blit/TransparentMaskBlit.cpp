// The "Transparent Mask" blit type: colour-keyed copies, alpha-blended 32-bit sources and
// run-length sources with their translucency.
#include "engine/blit/TransparentMaskBlit.h"

#include <cstring>

#include "engine/blit/BlendAmplifyLightBlit.h"
#include "engine/blit/DefaultBlit.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/PixelRows.h"
#include "engine/blit/RunLengthBlit.h"
#include "engine/blit/SpanLoopTable.h"
#include "engine/blit/pixel/SpanKernelGenerator.h"
#include "engine/blit/pixel/SpanTables.h"
#include "engine/graphics/Palette.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The colours of an 8-bit source on deeper destinations: its own palette, else the game palette.
const uint8_t* KeyedColours(CFrameInterface& source) {
    // A palette is used only if it is present, holds RGB entries and has data.
    const auto usable = [](const CPalette* palette) {
        return palette != nullptr && palette->GetKind() == kPaletteRgb && palette->HasData();
    };
    // The source's own palette wins. The game palette is the fallback, and null means neither is
    // usable.
    if (CPalette* own = source.GetPalette(); usable(own)) {
        return own->GetData();
    }
    return usable(&GetGamePalette()) ? GetGamePalette().GetData() : nullptr;
}

// Walks the rows and calls put(destination pixel, source pixel, value) for every source value other
// than 0.
template <int SourceSize, int DestinationSize, typename Put>
void BlitKeyed(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr, CBlitType& type,
               Put put) {
    SelectAlphaRow(type);
    // A source value of 0, whether an 8-bit index or a whole 16-bit pixel, is the colour key, and
    // its destination pixel is left as it was.
    ForEachRowPair(source, sr, destination, dr, [put](uint8_t* d, const uint8_t* s, int width) {
        for (int x = 0; x < width; ++x, s += SourceSize, d += DestinationSize) {
            // A one-byte source is read as an index; a two-byte source is read as a 16-bit pixel.
            const uint32_t value = SourceSize == 1 ? s[0] : LoadPixel16(s);
            if (value != 0) {
                put(d, s, value);
            }
        }
    });
}

template <int DestinationSize>
void BlitKeyed8ToDeep(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                      CBlitType& type) {
    const uint8_t* colours = KeyedColours(source);
    // With no usable palette nothing is drawn, but SelectAlphaRow is still called, as on the
    // drawing path.
    if (colours == nullptr) {
        SelectAlphaRow(type);
        return;
    }
    BlitKeyed<1, DestinationSize>(source, sr, destination, dr, type,
                                  [colours](uint8_t* d, const uint8_t*, uint32_t index) {
                                      // Palette entries are three bytes each, copied in their
                                      // stored order; index 255 reads bytes 765..767.
                                      std::memcpy(d, colours + 3 * index, 3);
                                      if constexpr (DestinationSize == 4) {
                                          d[3] = 255;
                                      }
                                  });
}

// 24-bit run-length values onto 32-bit pixels: the colour bytes, then alpha 255.
inline void Put24To32(uint8_t* destination, const uint8_t* colour) {
    std::memcpy(destination, colour, 3);
    destination[3] = 255;
}

// Each colour byte moves by (source - destination) x level / 256, truncated toward zero, as the
// 24-bit spans blend.
inline void Blend24To32(uint8_t* destination, const uint8_t* colour, int level) {
    for (int c = 0; c < 3; ++c) {
        const int d = destination[c];
        // The division truncates toward zero, so level 255 falls one short of the source. For
        // example, d 0 with source 255 gives 255 x 255 / 256 = 254, and d 200 with source 100
        // gives 200 - 99 = 101.
        destination[c] = static_cast<uint8_t>(d + (colour[c] - d) * level / 256);
    }
    destination[3] = 255;
}

struct FillColour {
    uint8_t bytes[3];
    // The low byte of the fill value becomes the first colour byte, so a fill lands in the same
    // byte order as a copied literal.
    explicit FillColour(uint32_t value)
        : bytes{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16)} {}
};

struct Copy24To32 {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t* source, Count count) {
        for (int p = 0; p < count; ++p) {
            Put24To32(destination + 4 * p, source + 3 * p);
        }
    }
};

struct Fill24To32 {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t value, Count count) {
        const FillColour colour(value);
        for (int p = 0; p < count; ++p) {
            Put24To32(destination + 4 * p, colour.bytes);
        }
    }
};

template <bool Scaled>
inline int PixelLevel(uint32_t alpha) {
    // Scaled levels go through CurrentAlphaRow as it stands when the span runs; unscaled levels
    // are the alpha byte itself.
    return Scaled ? CurrentAlphaRow[alpha & 0xFF] : static_cast<int>(alpha & 0xFF);
}

template <bool Scaled>
struct Alpha24To32 {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t* source, const uint8_t* alpha, Count count) {
        for (int p = 0; p < count; ++p) {
            Blend24To32(destination + 4 * p, source + 3 * p, PixelLevel<Scaled>(alpha[p]));
        }
    }
};

template <bool Scaled>
struct AlphaFill24To32 {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t value, uint32_t alpha, Count count) {
        const FillColour colour(value);
        const int level = PixelLevel<Scaled>(alpha);
        for (int p = 0; p < count; ++p) {
            Blend24To32(destination + 4 * p, colour.bytes, level);
        }
    }
};

struct Global24To32 {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t* source, Count count) {
        // The whole run takes the level that a fully opaque alpha of 255 maps to.
        const int level = CurrentAlphaRow[255];
        for (int p = 0; p < count; ++p) {
            Blend24To32(destination + 4 * p, source + 3 * p, level);
        }
    }
};

struct GlobalFill24To32 {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t value, Count count) {
        const FillColour colour(value);
        const int level = CurrentAlphaRow[255];
        for (int p = 0; p < count; ++p) {
            Blend24To32(destination + 4 * p, colour.bytes, level);
        }
    }
};

// LoopTable places the set's one general loop in all 64 entries, so whichever entry the run-length
// walker picks, the same loop draws.
constexpr auto kCopy24To32 = LoopTable(LiteralSet<Copy24To32>.loop);
constexpr auto kFill24To32 = LoopTable(FillSet<Fill24To32>.loop);
constexpr auto kAlpha24To32 = LoopTable(AlphaLiteralSet<Alpha24To32<false>>.loop);
constexpr auto kAlphaFill24To32 = LoopTable(AlphaFillSet<AlphaFill24To32<false>>.loop);
constexpr auto kGlobal24To32 = LoopTable(LiteralSet<Global24To32>.loop);
constexpr auto kGlobalFill24To32 = LoopTable(FillSet<GlobalFill24To32>.loop);
constexpr auto kAlphaGlobal24To32 = LoopTable(AlphaLiteralSet<Alpha24To32<true>>.loop);
constexpr auto kAlphaGlobalFill24To32 = LoopTable(AlphaFillSet<AlphaFill24To32<true>>.loop);

}  // namespace

void BlitKeyed8To8(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                   CBlitType& type) {
    BlitKeyed<1, 1>(source, sr, destination, dr, type,
                    [](uint8_t* d, const uint8_t*, uint32_t index) { *d = static_cast<uint8_t>(index); });
}

void BlitKeyed8To16(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                    CBlitType& type) {
    // 8-bit sources on 16-bit destinations always take their colours from GamePalette565, never
    // from the source's own palette.
    BlitKeyed<1, 2>(source, sr, destination, dr, type,
                    [](uint8_t* d, const uint8_t*, uint32_t index) { StorePixel16(d, GamePalette565[index]); });
}

void BlitKeyed8To24(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                    CBlitType& type) {
    BlitKeyed8ToDeep<3>(source, sr, destination, dr, type);
}

void BlitKeyed8To32(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                    CBlitType& type) {
    BlitKeyed8ToDeep<4>(source, sr, destination, dr, type);
}

void BlitKeyed16To16(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                     CBlitType& type) {
    SelectAlphaRow(type);
    ForEachRowPair(source, sr, destination, dr, [](uint8_t* d, const uint8_t* s, int width) {
        int x = 0;
#ifdef __SSE2__
        // Eight pixels at a time: the source where it is not 0, the destination where it is.
        const __m128i zero = _mm_setzero_si128();
        // The SSE2 loop works eight pixels at a time, and the scalar loop finishes the rest. For
        // example, width 21 takes two vector steps and then 5 single pixels.
        for (; x + 8 <= width; x += 8) {
            const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * x));
            __m128i* at = reinterpret_cast<__m128i*>(d + 2 * x);
            // Lanes where the source is 0 become all ones and keep the loaded destination.
            // Elsewhere the destination part is zero, so OR leaves the source pixel.
            const __m128i transparent = _mm_cmpeq_epi16(from, zero);
            const __m128i under = _mm_and_si128(transparent, _mm_loadu_si128(at));
            // All eight destination pixels are written back, including those that keep their old
            // value.
            _mm_storeu_si128(at, _mm_or_si128(under, from));
        }
#endif
        for (; x < width; ++x) {
            const uint32_t pixel = LoadPixel16(s + 2 * x);
            if (pixel != 0) {
                StorePixel16(d + 2 * x, pixel);
            }
        }
    });
}

void BlitKeyed16To24(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                     CBlitType& type) {
    // Each non-zero 16-bit source pixel is converted alone, as a span of one.
    BlitKeyed<2, 3>(source, sr, destination, dr, type,
                    [](uint8_t* d, const uint8_t* s, uint32_t) { SpanConvert16To24Loop(d, s, 1); });
}

void BlitAlpha32To32(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                     CBlitType& type) {
    const bool scaled = SelectAlphaRow(type);
    const int32_t* scale = CurrentAlphaRow;
    ForEachRowPair(source, sr, destination, dr, [scaled, scale](uint8_t* d, const uint8_t* s, int width) {
        for (int x = 0; x < width; ++x, s += 4, d += 4) {
            const int a = s[3];
            // The thresholds of Blit32To24: nearly opaque copies, nearly clear leaves the destination.
            const int level = scaled ? (a <= 5 ? 0 : scale[a]) : a;
            if (level == 0) {
                continue;
            }
            // The copy threshold is 251 when scaled and 253 when not. An unscaled alpha of 252
            // therefore still blends.
            if (level >= (scaled ? 251 : 253)) {
                std::memcpy(d, s, 3);
            } else {
                Blend24(d, s, level);
            }
            // Only drawn pixels get alpha 255; skipped pixels keep their destination alpha.
            d[3] = 255;
        }
    });
}

void BlitRle24To32(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                   CBlitType& type) {
    if (!SelectAlphaRow(type)) {
        // Each call passes two kernel pairs: the first pair's kernels take no alpha, and the
        // second pair's take alpha per pixel or per fill. SelectAlphaRow's result picks the set
        // scaled by CurrentAlphaRow.
        DrawTwoPassRunLength(source, sr, destination, dr, MakeSpanPair(kCopy24To32, kFill24To32),
                             MakeSpanPair(kAlpha24To32, kAlphaFill24To32));
    } else {
        DrawTwoPassRunLength(source, sr, destination, dr, MakeSpanPair(kGlobal24To32, kGlobalFill24To32),
                             MakeSpanPair(kAlphaGlobal24To32, kAlphaGlobalFill24To32));
    }
}

CTransparentMaskBlit::CTransparentMaskBlit() {
    // FillSpanTables runs before any routine is registered.
    FillSpanTables();
    RegisterBlitter(8, kStoragePlain, 8, kStoragePlain, &BlitKeyed8To8);
    RegisterBlitter(8, kStoragePlain, 16, kStoragePlain, &BlitKeyed8To16);
    RegisterBlitter(8, kStoragePlain, 24, kStoragePlain, &BlitKeyed8To24);
    RegisterBlitter(8, kStoragePlain, 32, kStoragePlain, &BlitKeyed8To32);
    RegisterBlitter(16, kStoragePlain, 16, kStoragePlain, &BlitKeyed16To16);
    RegisterBlitter(16, kStoragePlain, 24, kStoragePlain, &BlitKeyed16To24);
    RegisterSharedBlitters(*this);
    // 32-bit sprites keep their transparent pixels on 32-bit screens too (the entry keeps its place).
    RegisterBlitter(32, kStoragePlain, 32, kStoragePlain, &BlitAlpha32To32);
    RegisterBlitter(24, kStorageLayered, 24, kStoragePlain, &BlitRle24To24);
    RegisterBlitter(24, kStorageLayered, 32, kStoragePlain, &BlitRle24To32);
}

CTransparentMaskBlit::~CTransparentMaskBlit() = default;
