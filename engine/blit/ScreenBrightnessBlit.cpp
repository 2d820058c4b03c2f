// The screen brightness blit types: saturation tables filled once per type, row walks over plain
// sources, and the accelerated 16-bit routines that work on eight pixels per step.
#include "engine/blit/ScreenBrightnessBlit.h"

#include <algorithm>

#include "engine/blit/DefaultBlit.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/pixel/PixelLanes.h"
#include "engine/blit/pixel/Rect.h"
#include "engine/blit/pixel/SpanKernelGenerator.h"
#include "engine/core/Cpu.h"
#include "engine/graphics/Frame.h"

namespace {

RowPairs16 BeginRows(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr) {
    RowPairs16 rows;
    const int32_t* sourceRows = source.GetRowOffsets();
    const int32_t* destinationRows = destination.GetRowOffsets();
    if (source.GetPixels() == nullptr || destination.GetPixels() == nullptr || sourceRows == nullptr ||
        destinationRows == nullptr || dr.Width() <= 0 || dr.Height() <= 0) {
        return rows;
    }
    const ptrdiff_t sourceSize = source.GetBytesPerPixel();
    rows.from = source.GetPixels() + (sourceRows[sr.top] + static_cast<ptrdiff_t>(sr.left)) * sourceSize;
    rows.to = destination.GetPixels() + (destinationRows[dr.top] + static_cast<ptrdiff_t>(dr.left)) * 2;
    rows.fromStep = static_cast<ptrdiff_t>(source.GetPitch()) * sourceSize;
    rows.toStep = static_cast<ptrdiff_t>(destination.GetPitch()) * 2;
    rows.width = dr.Width();
    rows.height = dr.Height();
    return rows;
}

// Calls draw(destination row, source row, width) for each row of the two rectangles.
template <typename Draw>
void ForEachRow(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr, Draw draw) {
    RowPairs16 rows = BeginRows(source, sr, destination, dr);
    for (int row = 0; row < rows.height; ++row, rows.from += rows.fromStep, rows.to += rows.toStep) {
        draw(rows.to, rows.from, rows.width);
    }
}

// 5-6-5 to 5-5-5: red and the upper five green bits move down one bit, blue stays.
struct Convert555 {
    CAROMBLE_LANES_INLINE __m128i Lanes(__m128i p) const {
        return _mm_or_si128(_mm_srli_epi16(_mm_and_si128(p, _mm_set1_epi16(static_cast<short>(0xFFC0))), 1),
                            _mm_and_si128(p, _mm_set1_epi16(0x001F)));
    }
    CAROMBLE_AVX2 CAROMBLE_LANES_INLINE __m256i Lanes(__m256i p) const {
        return _mm256_or_si256(_mm256_srli_epi16(_mm256_and_si256(p, _mm256_set1_epi16(static_cast<short>(0xFFC0))), 1),
                               _mm256_and_si256(p, _mm256_set1_epi16(0x001F)));
    }
};

// Every channel of a 5-6-5 pixel moved by its step with saturation: red and blue by step5, green
// by greenStep; optionally written out as 5-5-5. Red (the top of the high byte) and blue (the
// bottom of the low byte) are each alone in their byte, so one byte-wise operation moves both;
// green straddles the bytes and moves in 16-bit lanes. Darkening subtracts with unsigned
// saturation, which stops at 0; brightening adds and takes the minimum with the channel's maximum
// (red's byte saturates first where the sum passes 255).
//
// Both variants of every type are this one operation: the accelerated ones move green by step6;
// the plain 5-5-5 ones convert first and move the 5-bit green by step5, which equals moving the
// 6-bit green by 2 x step5 and dropping its low bit afterwards; the plain 5-6-5 tables clamp.
constexpr short kRedBlue = static_cast<short>(0xF81F);
constexpr short kGreen = 0x07E0;

template <bool Brighten, bool As555>
struct ShiftChannels {
    short redBlue;  // step5 << 11 | step5: red's and blue's steps in their bytes
    short green;    // greenStep << 5

    ShiftChannels(int step5, int greenStep)
        : redBlue(static_cast<short>(step5 << 11 | step5)), green(static_cast<short>(greenStep << 5)) {}

    template <int Bits, typename V = typename VectorOps<Bits>::V>
    CAROMBLE_LANES_INLINE V Shift(V p) const {
        using O = VectorOps<Bits>;
        const V rb = O::And(p, O::Set(kRedBlue));
        const V g = O::And(p, O::Set(kGreen));
        V q;
        if constexpr (Brighten) {
            q = O::Or(O::Min8(O::AddSaturated8(rb, O::Set(redBlue)), O::Set(kRedBlue)),
                      O::Min16(O::Add16(g, O::Set(green)), O::Set(kGreen)));
        } else {
            q = O::Or(O::SubtractSaturated8(rb, O::Set(redBlue)), O::SubtractSaturated16(g, O::Set(green)));
        }
        if constexpr (As555) {
            // Red and the upper five green bits move down one bit; green's lowest bit is dropped.
            return O::Or(O::template ShiftRight<1>(O::And(q, O::Set(static_cast<short>(0xFFC0)))),
                         O::And(q, O::Set(0x001F)));
        } else {
            return q;
        }
    }

    CAROMBLE_LANES_INLINE __m128i Lanes(__m128i p) const { return Shift<128>(p); }
    CAROMBLE_AVX2 CAROMBLE_LANES_INLINE __m256i Lanes(__m256i p) const { return Shift<256>(p); }
};

// A 16-bit to 16-bit routine from a lane operation, in the widest lanes the processor has.
template <typename Op>
void Blit16(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr, const Op& op) {
    const RowPairs16 rows = BeginRows(source, sr, destination, dr);
    if (CpuHasAVX2()) {
        MapRows16Avx2(rows, op);
    } else {
        MapRows16Sse2(rows, op);
    }
}

template <bool Brighten, bool As555>
void ShiftBlit(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr, CBlitType& type,
               bool greenBySixBits) {
    SelectAlphaRow(type);
    const auto& t = static_cast<const CScreenLevelBlit&>(type);
    const int greenStep = greenBySixBits ? t.GetStep6() : 2 * t.GetStep5();
    Blit16(source, sr, destination, dr, ShiftChannels<Brighten, As555>(t.GetStep5(), greenStep));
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

bool UseAccelerated() { return CpuHasMMX(); }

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
    Blit16(source, sr, destination, dr, Convert555{});
}

void ScreenBlit565To555MMX(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                           CBlitType& type) {
    ScreenBlit565To555(source, sr, destination, dr, type);
}

// ---------------------------------------------------------------------------------------------
// 5-5-5 screens

void ScreenBrighten565To555(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                            CBlitType& type) {
    ShiftBlit<true, true>(source, sr, destination, dr, type, false);
}

void ScreenDarken565To555(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                          CBlitType& type) {
    ShiftBlit<false, true>(source, sr, destination, dr, type, false);
}

void ScreenBrighten565To555MMX(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                               CBlitType& type) {
    ShiftBlit<true, true>(source, sr, destination, dr, type, true);
}

void ScreenDarken565To555MMX(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                             CBlitType& type) {
    ShiftBlit<false, true>(source, sr, destination, dr, type, true);
}

// ---------------------------------------------------------------------------------------------
// 5-6-5 screens: the saturation tables and the saturating lanes give the same channels.

void ScreenBrighten565(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                       CBlitType& type) {
    ShiftBlit<true, false>(source, sr, destination, dr, type, true);
}

void ScreenBrighten565MMX(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                          CBlitType& type) {
    ShiftBlit<true, false>(source, sr, destination, dr, type, true);
}

void ScreenDarken565(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                     CBlitType& type) {
    ShiftBlit<false, false>(source, sr, destination, dr, type, true);
}
