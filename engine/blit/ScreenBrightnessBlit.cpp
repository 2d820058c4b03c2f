// The screen brightness blit types: saturation tables filled once per type, row walks over plain
// sources, and the accelerated 16-bit routines that work on eight pixels per step.
#include "engine/blit/ScreenBrightnessBlit.h"

#include <algorithm>

#include "engine/blit/DefaultBlit.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/pixel/Rect.h"
#include "engine/blit/pixel/SpanKernelGenerator.h"
#include "engine/core/Cpu.h"
#include "engine/graphics/Frame.h"

#ifdef __SSE2__
// SSE2 leaves the x87 state alone, so nothing needs resetting before the routines return.
#include <emmintrin.h>
#endif

namespace {

// Calls draw(destination row, source row, width) for each row of the two rectangles.
template <typename Draw>
void ForEachRow(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr, Draw draw) {
    const int32_t* sourceRows = source.GetRowOffsets();
    const int32_t* destinationRows = destination.GetRowOffsets();
    if (source.GetPixels() == nullptr || destination.GetPixels() == nullptr || sourceRows == nullptr ||
        destinationRows == nullptr || dr.Width() <= 0 || dr.Height() <= 0) {
        return;
    }
    const ptrdiff_t sourceSize = source.GetBytesPerPixel();
    const uint8_t* from = source.GetPixels() + (sourceRows[sr.top] + static_cast<ptrdiff_t>(sr.left)) * sourceSize;
    uint8_t* to = destination.GetPixels() + (destinationRows[dr.top] + static_cast<ptrdiff_t>(dr.left)) * 2;
    const ptrdiff_t sourceStep = static_cast<ptrdiff_t>(source.GetPitch()) * sourceSize;
    const ptrdiff_t destinationStep = static_cast<ptrdiff_t>(destination.GetPitch()) * 2;
    for (int row = 0; row < dr.Height(); ++row, from += sourceStep, to += destinationStep) {
        draw(to, from, dr.Width());
    }
}

// A 16-bit to 16-bit routine from a per-pixel operation.
template <typename Pixel>
void Blit16(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr, Pixel pixel) {
    ForEachRow(source, sr, destination, dr, [&pixel](uint8_t* d, const uint8_t* s, int width) {
        for (int x = 0; x < width; ++x) {
            StorePixel16(d + 2 * x, pixel(LoadPixel16(s + 2 * x)));
        }
    });
}

#ifdef __SSE2__
// The same with eight pixels per step (Group) and the rest one at a time (Pixel).
template <typename Group, typename Pixel>
void Blit16Wide(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr, Group group,
                Pixel pixel) {
    ForEachRow(source, sr, destination, dr, [&](uint8_t* d, const uint8_t* s, int width) {
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x), group(in));
        }
        for (; x < width; ++x) {
            StorePixel16(d + 2 * x, pixel(LoadPixel16(s + 2 * x)));
        }
    });
}

inline __m128i To555(__m128i p) {
    return _mm_or_si128(_mm_srli_epi16(_mm_and_si128(p, _mm_set1_epi16(static_cast<short>(0xFFC0))), 1),
                        _mm_and_si128(p, _mm_set1_epi16(0x001F)));
}

// Red and blue at the top of their lanes move by step5 << 11, green (at bits 10-15) by step6 << 10,
// each saturating (added when brightening, subtracted when darkening). The result is 5-6-5.
template <bool Brighten>
inline __m128i Shift565(__m128i p, __m128i step5, __m128i step6) {
    const auto Saturate = [](__m128i a, __m128i b) { return Brighten ? _mm_adds_epu16(a, b) : _mm_subs_epu16(a, b); };
    const __m128i redMask = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i red = _mm_and_si128(Saturate(_mm_and_si128(p, redMask), step5), redMask);
    const __m128i greenTop = _mm_slli_epi16(_mm_and_si128(p, _mm_set1_epi16(0x07E0)), 5);
    const __m128i green =
        _mm_srli_epi16(_mm_and_si128(Saturate(greenTop, step6), _mm_set1_epi16(static_cast<short>(0xFC00))), 5);
    const __m128i blue = _mm_srli_epi16(Saturate(_mm_slli_epi16(p, 11), step5), 11);
    return _mm_or_si128(_mm_or_si128(red, green), blue);
}

inline __m128i Step5Lanes(const CScreenLevelBlit& type) {
    return _mm_set1_epi16(static_cast<short>(type.GetStep5() << 11));
}
inline __m128i Step6Lanes(const CScreenLevelBlit& type) {
    return _mm_set1_epi16(static_cast<short>(type.GetStep6() << 10));
}
#endif

// One pixel as the accelerated routines compute it: the 5-6-5 channels moved with saturation.
inline uint32_t Shift565Pixel(uint32_t p, int step5, int step6, bool brighten) {
    const int sign = brighten ? 1 : -1;
    const int red = std::clamp(static_cast<int>(p >> 11) + sign * step5, 0, 31);
    const int green = std::clamp(static_cast<int>((p >> 5) & 63) + sign * step6, 0, 63);
    const int blue = std::clamp(static_cast<int>(p & 31) + sign * step5, 0, 31);
    return static_cast<uint32_t>((red << 11) | (green << 5) | blue);
}

// The 5-5-5 types' 8- and 24-bit routines convert only.
void RegisterConversions555(CBlitType& type) {
    type.RegisterBlitter(8, kStoragePlain, 16, kStoragePlain, &ScreenBlit8To555);
    type.RegisterBlitter(24, kStoragePlain, 16, kStoragePlain, &ScreenBlit24To555);
}

void RegisterConversions565(CBlitType& type) {
    type.RegisterBlitter(8, kStoragePlain, 16, kStoragePlain, &Blit8To16);
    type.RegisterBlitter(24, kStoragePlain, 16, kStoragePlain, &Blit24To16);
}

// The accelerated brighten and darken: the 5-6-5 channels moved with saturation, written out as
// 5-5-5 where the screen wants it.
template <bool Brighten, bool As555>
void ShiftBlit(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
               CBlitType& type) {
    SelectAlphaRow(type);
    const auto& t = static_cast<const CScreenLevelBlit&>(type);
    const int step5 = t.GetStep5();
    const int step6 = t.GetStep6();
    const auto pixel = [step5, step6](uint32_t p) {
        const uint32_t q = Shift565Pixel(p, step5, step6, Brighten);
        return As555 ? Pixel565To555(q) : q;
    };
#ifdef __SSE2__
    const __m128i s5 = Step5Lanes(t);
    const __m128i s6 = Step6Lanes(t);
    Blit16Wide(
        source, sr, destination, dr,
        [s5, s6](__m128i p) {
            const __m128i q = Shift565<Brighten>(p, s5, s6);
            return As555 ? To555(q) : q;
        },
        pixel);
#else
    Blit16(source, sr, destination, dr, pixel);
#endif
}

// The accelerated variants exist only where the vector instructions do.
bool UseAccelerated() {
#ifdef __SSE2__
    return CpuHasMMX();
#else
    return false;
#endif
}

}  // namespace

void CScreenLevelBlit::SetLevel(int value) {
    level = value < 0 ? 0 : (value > 254 ? 255 : value);
    step5 = level >> 3;
    step6 = level >> 2;
}

CScreenBrightnessBlit::CScreenBrightnessBlit() {
    RegisterConversions555(*this);
    RegisterBlitter(16, kStoragePlain, 16, kStoragePlain,
                    UseAccelerated() ? &ScreenBlit565To555MMX : &ScreenBlit565To555);
}

CScreenBrightnessBlit::~CScreenBrightnessBlit() = default;

CScreenBrightenBlit::CScreenBrightenBlit() {
    for (int i = 0; i < 64; ++i) {
        const int c = std::min(i, 31);
        red[i] = static_cast<uint16_t>(c << 10);
        green[i] = static_cast<uint16_t>(c << 5);
        blue[i] = static_cast<uint16_t>(c);
    }
    RegisterConversions555(*this);
    RegisterBlitter(16, kStoragePlain, 16, kStoragePlain,
                    UseAccelerated() ? &ScreenBrighten565To555MMX : &ScreenBrighten565To555);
}

CScreenBrightenBlit::~CScreenBrightenBlit() = default;

CScreenDarkenBlit::CScreenDarkenBlit() {
    for (int i = -32; i < 32; ++i) {
        const int c = std::max(i, 0);
        red[i + 32] = static_cast<uint16_t>(c << 10);
        green[i + 32] = static_cast<uint16_t>(c << 5);
        blue[i + 32] = static_cast<uint16_t>(c);
    }
    RegisterConversions555(*this);
    RegisterBlitter(16, kStoragePlain, 16, kStoragePlain,
                    UseAccelerated() ? &ScreenDarken565To555MMX : &ScreenDarken565To555);
}

CScreenDarkenBlit::~CScreenDarkenBlit() = default;

CScreenBrightenBlitAlt::CScreenBrightenBlitAlt() {
    for (int i = 0; i < 128; ++i) {
        green[i] = static_cast<uint16_t>(std::min(i, 63) << 5);
    }
    for (int i = 0; i < 64; ++i) {
        red[i] = static_cast<uint16_t>(std::min(i, 31) << 11);
        blue[i] = static_cast<uint16_t>(std::min(i, 31));
    }
    RegisterConversions565(*this);
    RegisterBlitter(16, kStoragePlain, 16, kStoragePlain,
                    UseAccelerated() ? &ScreenBrighten565MMX : &ScreenBrighten565);
}

CScreenBrightenBlitAlt::~CScreenBrightenBlitAlt() = default;

CScreenDarkenBlitAlt::CScreenDarkenBlitAlt() {
    for (int i = -64; i < 64; ++i) {
        green[i + 64] = static_cast<uint16_t>(std::max(i, 0) << 5);
    }
    for (int i = -32; i < 32; ++i) {
        red[i + 32] = static_cast<uint16_t>(std::max(i, 0) << 11);
        blue[i + 32] = static_cast<uint16_t>(std::max(i, 0));
    }
    RegisterConversions565(*this);
    RegisterBlitter(16, kStoragePlain, 16, kStoragePlain, &ScreenDarken565);
}

CScreenDarkenBlitAlt::~CScreenDarkenBlitAlt() = default;

// ---------------------------------------------------------------------------------------------
// Conversions

void ScreenBlit8To555(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                      CBlitType& type) {
    SelectAlphaRow(type);
    ForEachRow(source, sr, destination, dr, [](uint8_t* d, const uint8_t* s, int width) {
        for (int x = 0; x < width; ++x) {
            StorePixel16(d + 2 * x, GamePalette555[s[x]]);
        }
    });
}

void ScreenBlit24To555(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                       CBlitType& type) {
    SelectAlphaRow(type);
    ForEachRow(source, sr, destination, dr, [](uint8_t* d, const uint8_t* s, int width) {
        for (int x = 0; x < width; ++x, s += 3) {
            StorePixel16(d + 2 * x, RgbTo555(s[2], s[1], s[0]));
        }
    });
}

void ScreenBlit565To555(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                        CBlitType& type) {
    SelectAlphaRow(type);
    Blit16(source, sr, destination, dr, [](uint32_t p) { return Pixel565To555(p); });
}

void ScreenBlit565To555MMX(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                           CBlitType& type) {
#ifdef __SSE2__
    SelectAlphaRow(type);
    Blit16Wide(
        source, sr, destination, dr, [](__m128i p) { return To555(p); }, [](uint32_t p) { return Pixel565To555(p); });
#else
    ScreenBlit565To555(source, sr, destination, dr, type);
#endif
}

// ---------------------------------------------------------------------------------------------
// 5-5-5 screens

void ScreenBrighten565To555(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                            CBlitType& type) {
    SelectAlphaRow(type);
    const auto& t = static_cast<const CScreenBrightenBlit&>(type);
    const int step = t.GetStep5();
    Blit16(source, sr, destination, dr, [&t, step](uint32_t p) -> uint32_t {
        const uint32_t q = Pixel565To555(p);
        return t.red[((q >> 10) & 31) + step] | t.green[((q >> 5) & 31) + step] | t.blue[(q & 31) + step];
    });
}

void ScreenDarken565To555(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                          CBlitType& type) {
    SelectAlphaRow(type);
    const auto& t = static_cast<const CScreenDarkenBlit&>(type);
    const int base = 32 - t.GetStep5();
    Blit16(source, sr, destination, dr, [&t, base](uint32_t p) -> uint32_t {
        const uint32_t q = Pixel565To555(p);
        return t.red[((q >> 10) & 31) + base] | t.green[((q >> 5) & 31) + base] | t.blue[(q & 31) + base];
    });
}

void ScreenBrighten565To555MMX(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                               CBlitType& type) {
    ShiftBlit<true, true>(source, sr, destination, dr, type);
}

void ScreenDarken565To555MMX(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                             CBlitType& type) {
    ShiftBlit<false, true>(source, sr, destination, dr, type);
}

// ---------------------------------------------------------------------------------------------
// 5-6-5 screens

void ScreenBrighten565(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                       CBlitType& type) {
    SelectAlphaRow(type);
    const auto& t = static_cast<const CScreenBrightenBlitAlt&>(type);
    const int step5 = t.GetStep5();
    const int step6 = t.GetStep6();
    Blit16(source, sr, destination, dr, [&t, step5, step6](uint32_t p) -> uint32_t {
        return t.red[(p >> 11) + step5] | t.green[((p >> 5) & 63) + step6] | t.blue[(p & 31) + step5];
    });
}

void ScreenBrighten565MMX(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                          CBlitType& type) {
    ShiftBlit<true, false>(source, sr, destination, dr, type);
}

void ScreenDarken565(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                     CBlitType& type) {
    SelectAlphaRow(type);
    const auto& t = static_cast<const CScreenDarkenBlitAlt&>(type);
    const int red = 32 - t.GetStep5();
    const int green = 64 - t.GetStep6();
    Blit16(source, sr, destination, dr, [&t, red, green](uint32_t p) -> uint32_t {
        return t.red[(p >> 11) + red] | t.green[((p >> 5) & 63) + green] | t.blue[(p & 31) + red];
    });
}
