// 8-bit destinations: a blend of two palette indexes is a lookup in a 256 x 256 table of indexes.
#include "engine/blit/pixel/PaletteIndexTables.h"
#include "engine/blit/pixel/SpanKernelGenerator.h"

namespace {

// Copy and fill move whole words, then the 0 to 3 remaining bytes.
struct Copy8 {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t* source, Count count) {
        const int words = count / 4;
        for (int w = 0; w < words; ++w) {
            StoreWord(destination + 4 * w, LoadWord(source + 4 * w));
        }
        for (int p = words * 4; p < count; ++p) {
            destination[p] = source[p];
        }
    }
};

struct Fill8 {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t value, Count count) {
        const uint8_t index = static_cast<uint8_t>(value);
        const uint32_t word = index * 0x01010101u;
        const int words = count / 4;
        for (int w = 0; w < words; ++w) {
            StoreWord(destination + 4 * w, word);
        }
        for (int p = words * 4; p < count; ++p) {
            destination[p] = index;
        }
    }
};

// The tables are read through their current data at every pixel.
const uint8_t* Table20_80() { return Alpha20_80Table; }

const uint8_t* Table40_60() { return Alpha40_60Table; }

// Row is the colour that keeps the table's level: the destination for the 20/80 and 40/60 kernels,
// the source for 60/40 and 80/20, which read the same tables transposed.
template <const uint8_t* (*Table)(), bool SourceIsRow>
inline uint8_t Mix(uint8_t destination, uint8_t source) {
    const uint8_t* table = Table();
    return SourceIsRow ? table[source * 256 + destination] : table[destination * 256 + source];
}

template <const uint8_t* (*Table)(), bool SourceIsRow>
struct Blend8 {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t* source, Count count) {
        for (int p = 0; p < count; ++p) {
            destination[p] = Mix<Table, SourceIsRow>(destination[p], source[p]);
        }
    }
};

template <const uint8_t* (*Table)(), bool SourceIsRow>
struct BlendFill8 {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t value, Count count) {
        const uint8_t index = static_cast<uint8_t>(value);
        for (int p = 0; p < count; ++p) {
            destination[p] = Mix<Table, SourceIsRow>(destination[p], index);
        }
    }
};

}  // namespace

constinit const SpanKernelSet<LiteralSpan> SpanCopy8Kernels = LiteralSet<Copy8>;
constinit const SpanKernelSet<FillSpan> SpanFill8Kernels = FillSet<Fill8>;
constinit const SpanKernelSet<LiteralSpan> SpanBlend20_80Kernels = LiteralSet<Blend8<Table20_80, false>>;
constinit const SpanKernelSet<FillSpan> SpanBlendFill20_80Kernels = FillSet<BlendFill8<Table20_80, false>>;
constinit const SpanKernelSet<LiteralSpan> SpanBlend40_60Kernels = LiteralSet<Blend8<Table40_60, false>>;
constinit const SpanKernelSet<FillSpan> SpanBlendFill40_60Kernels = FillSet<BlendFill8<Table40_60, false>>;
constinit const SpanKernelSet<LiteralSpan> SpanBlend60_40Kernels = LiteralSet<Blend8<Table40_60, true>>;
constinit const SpanKernelSet<FillSpan> SpanBlendFill60_40Kernels = FillSet<BlendFill8<Table40_60, true>>;
constinit const SpanKernelSet<LiteralSpan> SpanBlend80_20Kernels = LiteralSet<Blend8<Table20_80, true>>;
constinit const SpanKernelSet<FillSpan> SpanBlendFill80_20Kernels = FillSet<BlendFill8<Table20_80, true>>;
