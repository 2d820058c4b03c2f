// 24-bit destinations (blue, green, red bytes) and the conversion of 5-6-5 runs to 24 and 32 bits.
#include "engine/blit/pixel/SpanKernelGenerator.h"
#include "engine/blit/pixel/SpanTables.h"

namespace {

// Divides by 256, truncating toward zero, so a = 255 stops one step short of the source from
// above and from below alike.
inline uint8_t MixChannel(int destination, int source, int alpha) {
    // With destination 100, source 200 and alpha 128 the result is 100 + 100 * 128 / 256 = 150;
    // alpha 0 returns the destination unchanged.
    return static_cast<uint8_t>(destination + (source - destination) * alpha / 256);
}

// Mixes the three bytes of one pixel separately at the same level, so a level of 0 leaves the
// pixel as it was.
inline void BlendPixel24(uint8_t* destination, const uint8_t* source, int alpha) {
    destination[0] = MixChannel(destination[0], source[0], alpha);
    destination[1] = MixChannel(destination[1], source[1], alpha);
    destination[2] = MixChannel(destination[2], source[2], alpha);
}

// Splits the low three bytes of a packed colour into memory order: 0x00C08040 gives 0x40, 0x80,
// 0xC0, and the top byte is dropped.
struct FillBytes {
    uint8_t bytes[3];

    explicit FillBytes(uint32_t value)
        : bytes{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16)} {}
};

// A run of count pixels is 3 * count bytes, moved as whole 4-byte words and then a tail of 0 to 3
// bytes: count 5 is 15 bytes, so 3 words and 3 single bytes.
struct Copy24 {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t* source, Count count) {
        const int size = 3 * count;
        const int words = size / 4;
        for (int w = 0; w < words; ++w) {
            StoreWord(destination + 4 * w, LoadWord(source + 4 * w));
        }
        for (int i = words * 4; i < size; ++i) {
            destination[i] = source[i];
        }
    }
};

struct Fill24 {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t value, Count count) {
        const FillBytes colour(value);
        // Four pixels make three whole words.
        const uint32_t low = value & 0xFFFFFF;
        // Read as the bytes of a little-endian word, with colour bytes c0 c1 c2: first is c0 c1 c2
        // c0, second is c1 c2 c0 c1 and third is c2 c0 c1 c2.
        const uint32_t first = low | (low << 24);
        const uint32_t second = (low >> 8) | (low << 16);
        const uint32_t third = (low >> 16) | (low << 8);
        // With count 6, one block writes pixels 0 to 3 as 12 bytes, and the byte loop writes
        // pixels 4 and 5.
        const int blocks = count / 4;
        for (int q = 0; q < blocks; ++q) {
            uint8_t* at = destination + 12 * q;
            StoreWord(at, first);
            StoreWord(at + 4, second);
            StoreWord(at + 8, third);
        }
        for (int p = blocks * 4; p < count; ++p) {
            uint8_t* at = destination + 3 * p;
            at[0] = colour.bytes[0];
            at[1] = colour.bytes[1];
            at[2] = colour.bytes[2];
        }
    }
};

// One level for the whole blit, taken from the top entry of the row the blitter chose.
inline int GlobalLevel() { return CurrentAlphaRow[255]; }

// Only the low byte selects the entry, so the index stays within 0 to 255.
inline int ScaledLevel(uint32_t alpha) { return CurrentAlphaRow[alpha & 0xFF]; }

template <bool Scaled>
struct AlphaLiteral24 {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t* source, const uint8_t* alpha, Count count) {
        for (int p = 0; p < count; ++p) {
            // Scaled kernels pass each pixel's alpha byte through the current row, which combines
            // it with the blit's level; unscaled kernels blend with the raw byte.
            const int level = Scaled ? ScaledLevel(alpha[p]) : alpha[p];
            BlendPixel24(destination + 3 * p, source + 3 * p, level);
        }
    }
};

template <bool Scaled>
struct AlphaFill24 {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t value, uint32_t alpha, Count count) {
        const FillBytes colour(value);
        // The run has one colour and one alpha, so the level is worked out once before the loop.
        const int level = Scaled ? ScaledLevel(alpha) : static_cast<int>(alpha & 0xFF);
        for (int p = 0; p < count; ++p) {
            BlendPixel24(destination + 3 * p, colour.bytes, level);
        }
    }
};

struct Global24 {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t* source, Count count) {
        // Read once per run: the row cannot change while a run is drawn.
        const int level = GlobalLevel();
        for (int p = 0; p < count; ++p) {
            BlendPixel24(destination + 3 * p, source + 3 * p, level);
        }
    }
};

struct GlobalFill24 {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t value, Count count) {
        const FillBytes colour(value);
        const int level = GlobalLevel();
        for (int p = 0; p < count; ++p) {
            BlendPixel24(destination + 3 * p, colour.bytes, level);
        }
    }
};

// A 5-6-5 pixel widened to 8-bit channels with zero low bits.
inline void Expand565(uint8_t* destination, uint32_t pixel) {
    // For 0xFFFF the bytes become 248, 252, 248; for 0xF800 only the third byte is set, to 248.
    destination[0] = static_cast<uint8_t>((pixel & 31) << 3);
    destination[1] = static_cast<uint8_t>(((pixel >> 5) & 63) << 2);
    destination[2] = static_cast<uint8_t>(((pixel >> 11) & 31) << 3);
}

}  // namespace

// constinit makes these sets constant-initialised, so FillSpanTables can copy them however early
// it runs.
constinit const SpanKernelSet<LiteralSpan> SpanCopy24Kernels = LiteralSet<Copy24>;
constinit const SpanKernelSet<FillSpan> SpanFill24Kernels = FillSet<Fill24>;
constinit const SpanKernelSet<AlphaLiteralSpan> SpanAlpha24Kernels = AlphaLiteralSet<AlphaLiteral24<false>>;
constinit const SpanKernelSet<AlphaFillSpan> SpanAlphaFill24Kernels = AlphaFillSet<AlphaFill24<false>>;
constinit const SpanKernelSet<LiteralSpan> SpanGlobal24Kernels = LiteralSet<Global24>;
constinit const SpanKernelSet<FillSpan> SpanGlobalFill24Kernels = FillSet<GlobalFill24>;
constinit const SpanKernelSet<AlphaLiteralSpan> SpanAlphaGlobal24Kernels = AlphaLiteralSet<AlphaLiteral24<true>>;
constinit const SpanKernelSet<AlphaFillSpan> SpanAlphaGlobalFill24Kernels = AlphaFillSet<AlphaFill24<true>>;

// The source advances 2 bytes per pixel and the destination 3.
void SpanConvert16To24Loop(uint8_t* destination, const uint8_t* source, int count) {
    for (int p = 0; p < count; ++p) {
        Expand565(destination + 3 * p, LoadPixel16(source + 2 * p));
    }
}

void SpanConvertFill16To24Loop(uint8_t* destination, uint32_t value, int count) {
    for (int p = 0; p < count; ++p) {
        // Only the low 16 bits of the fill value are the pixel.
        Expand565(destination + 3 * p, value & 0xFFFF);
    }
}

// A 24-bit destination has no alpha byte, so the alpha variants keep the alpha-span signature for
// their tables but write the colour as the plain conversion does.
void SpanConvertAlpha16To24Loop(uint8_t* destination, const uint8_t* source, const uint8_t*, int count) {
    SpanConvert16To24Loop(destination, source, count);
}

void SpanConvertAlphaFill16To24Loop(uint8_t* destination, uint32_t value, uint32_t, int count) {
    SpanConvertFill16To24Loop(destination, value, count);
}

void SpanConvert16To32Loop(uint8_t* destination, const uint8_t* source, int count) {
    for (int p = 0; p < count; ++p) {
        Expand565(destination + 4 * p, LoadPixel16(source + 2 * p));
        // Without a per-pixel alpha the fourth byte is written as 255.
        destination[4 * p + 3] = 255;
    }
}

void SpanConvertFill16To32Loop(uint8_t* destination, uint32_t value, int count) {
    for (int p = 0; p < count; ++p) {
        Expand565(destination + 4 * p, value & 0xFFFF);
        destination[4 * p + 3] = 255;
    }
}

void SpanConvertAlpha16To32Loop(uint8_t* destination, const uint8_t* source, const uint8_t* alpha, int count) {
    for (int p = 0; p < count; ++p) {
        Expand565(destination + 4 * p, LoadPixel16(source + 2 * p));
        // The pixel's alpha byte is stored as the fourth byte as it stands; the colour bytes are
        // not scaled by it.
        destination[4 * p + 3] = alpha[p];
    }
}

void SpanConvertAlphaFill16To32Loop(uint8_t* destination, uint32_t value, uint32_t alpha, int count) {
    for (int p = 0; p < count; ++p) {
        Expand565(destination + 4 * p, value & 0xFFFF);
        // Only the low byte of the fill alpha is kept.
        destination[4 * p + 3] = static_cast<uint8_t>(alpha);
    }
}
