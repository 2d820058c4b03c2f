// The "Blend Amplify Light" blit type, and the 8-bit palette-table routines and kernels it shares
// with the palette blend types.
#include "engine/blit/BlendAmplifyLightBlit.h"

#include <algorithm>
#include <cmath>

#include "engine/blit/DefaultBlit.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/PixelRows.h"
#include "engine/blit/SpanLoopTable.h"
#include "engine/blit/pixel/SpanKernelGenerator.h"
#include "engine/blit/pixel/SpanTables.h"
#include "engine/core/Cpu.h"
#include "engine/graphics/Palette.h"

// Each amplify table is indexed by destination level and source level, both 5 bits, and holds the
// resulting level already shifted into its place in a 16-bit pixel: red at bit 11, green at bit 6,
// blue at bit 0. Amplify can then OR three lookups without shifting.
uint16_t AmplifyRedTable[32][32];
uint16_t AmplifyGreenTable[32][32];
uint16_t AmplifyBlueTable[32][32];

// Each level is the destination brightened in proportion to the source, rounded and capped at 31.
// For example, d=10, s=15 gives floor(10 + 4.84 + 0.5) = 15, and d=16, s=31 gives 32, capped to
// 31. A source of 0 leaves the destination unchanged. Every construction rebuilds the tables with
// the same values.
void BuildAmplifyTables() {
    for (int d = 0; d < 32; ++d) {
        for (int s = 0; s < 32; ++s) {
            const double v = std::floor(d + d * s / 31.0 + 0.5);
            const auto level = static_cast<uint16_t>(std::min(31.0, v));
            AmplifyRedTable[d][s] = static_cast<uint16_t>(level << 11);
            AmplifyGreenTable[d][s] = static_cast<uint16_t>(level << 6);
            AmplifyBlueTable[d][s] = level;
        }
    }
}

namespace {

// The row of CurrentPaletteTable a source index reads: the index itself at level 0, else the index
// nearest to its colour dimmed (the dimmed tables hold row offsets).
struct UndimmedRow {
    // Shifting by 8 gives the start of the index's 256-entry row in the 256 x 256 table.
    static uint32_t Of(uint32_t index) { return index << 8; }
};

template <const uint32_t (&Dimmed)[256]>
struct DimmedRow {
    // The mask keeps the lookup inside the 256-entry dimmed table for any index.
    static uint32_t Of(uint32_t index) { return Dimmed[index & 0xFF]; }
};

template <typename Row>
struct Table8 {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t* source, Count count) {
        // CurrentPaletteTable must be set before this runs; WithPaletteTable does that and clears
        // it afterwards.
        const uint8_t* table = CurrentPaletteTable;
        for (int p = 0; p < count; ++p) {
            // The source pixel picks the row and the destination pixel the column, so the table
            // maps each source and destination pair to one palette index.
            destination[p] = table[Row::Of(source[p]) + destination[p]];
        }
    }
};

template <typename Row>
struct TableFill8 {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t value, Count count) {
        // A fill has one source value for the whole span, so its row is looked up once rather than
        // per pixel.
        const uint8_t* row = CurrentPaletteTable + Row::Of(value & 0xFF);
        for (int p = 0; p < count; ++p) {
            destination[p] = row[destination[p]];
        }
    }
};

template <typename Row>
struct TableLevel {
    // These are built at compile time, so each dimming level has its literal and fill loops ready
    // before any draw.
    static constexpr auto literal = LoopTable(LiteralSet<Table8<Row>>.loop);
    static constexpr auto fill = LoopTable(FillSet<TableFill8<Row>>.loop);
    static SpanPair Pair() { return MakeSpanPair(literal, fill); }
};

inline uint32_t Amplify(uint32_t destination, uint32_t source) {
    // This splits both pixels into three 5-bit fields (bits 11-15, 6-10 and 0-4) and ORs the three
    // table results back into one pixel.
    return static_cast<uint32_t>(AmplifyRedTable[destination >> 11][source >> 11] |
                                 AmplifyGreenTable[(destination >> 6) & 31][(source >> 6) & 31] |
                                 AmplifyBlueTable[destination & 31][source & 31]);
}

struct Amplify16 {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t* source, Count count) {
        for (int p = 0; p < count; ++p) {
            StorePixel16(destination + 2 * p, Amplify(LoadPixel16(destination + 2 * p), LoadPixel16(source + 2 * p)));
        }
    }
};

struct AmplifyFill16 {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t value, Count count) {
        // Only the low 16 bits of the fill value are the colour.
        const uint32_t colour = value & 0xFFFF;
        for (int p = 0; p < count; ++p) {
            StorePixel16(destination + 2 * p, Amplify(LoadPixel16(destination + 2 * p), colour));
        }
    }
};

void White16(uint8_t* destination, int count) {
    for (int p = 0; p < count; ++p) {
        // 0xFFFF sets every bit, so every channel is at its brightest. The source and the fill
        // value are ignored.
        StorePixel16(destination + 2 * p, 0xFFFF);
    }
}

void SpanWhite16(uint8_t* destination, const uint8_t*, const uint8_t*, int count) { White16(destination, count); }

void SpanWhiteFill16(uint8_t* destination, uint32_t, uint32_t, int count) { White16(destination, count); }

constexpr auto kAmplify16 = LoopTable(LiteralSet<Amplify16>.loop);
constexpr auto kAmplifyFill16 = LoopTable(FillSet<AmplifyFill16>.loop);
constexpr auto kWhite16 = LoopTable<AlphaLiteralSpan>(&SpanWhite16);
constexpr auto kWhiteFill16 = LoopTable<AlphaFillSpan>(&SpanWhiteFill16);

// The type's table data, or null when it holds no 256 x 256 table.
const uint8_t* PaletteTableOf(CBlitType& type) {
    const CPalette& table = type.GetPaletteTable();
    return table.GetKind() == kPaletteBlend && table.HasData() ? table.GetData() : nullptr;
}

// Runs draw with CurrentPaletteTable pointing at the type's table, then resets it; a type without
// a table (no 8-bit display) draws nothing.
template <typename Draw>
void WithPaletteTable(CBlitType& type, Draw draw) {
    SelectAlphaRow(type);
    // SelectAlphaRow has already run by this point, even for a type that will draw nothing.
    const uint8_t* table = PaletteTableOf(type);
    if (table == nullptr) {
        return;
    }
    CurrentPaletteTable = table;
    draw();
    // The pointer is reset so that no kernel outside this draw reads a table that belongs to
    // another type.
    CurrentPaletteTable = nullptr;
}

template <bool Accelerated>
void DrawAmplified(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                   CBlitType& type) {
    const AlphaSpanPair white = MakeSpanPair(kWhite16, kWhiteFill16);
    // When SelectAlphaRow answers false, the amplify kernels draw. Otherwise the shared global
    // kernels draw, in their MMX form when Accelerated is set. In both cases the second span pair
    // is the white one.
    if (!SelectAlphaRow(type)) {
        DrawTwoPassRunLength(source, sr, destination, dr, MakeSpanPair(kAmplify16, kAmplifyFill16), white);
        return;
    }
    const SpanKernelTables& t = GetSpanKernelTable();
    const SpanPair global = Accelerated ? MakeSpanPair(t.SpanGlobal16MMX, t.SpanGlobalFill16MMX)
                                        : MakeSpanPair(t.SpanGlobal16, t.SpanGlobalFill16);
    DrawTwoPassRunLength(source, sr, destination, dr, global, white);
}

}  // namespace

const SpanPair (&PaletteTableLevels())[5] {
    // The entries are ordered undimmed, then 80, 60, 40 and 20. DrawLayeredRunLength8 receives the
    // whole array with the type's alpha step. The array is built on the first call and shared
    // afterwards.
    static const SpanPair levels[5] = {
        TableLevel<UndimmedRow>::Pair(),
        TableLevel<DimmedRow<DimmedIndexTable80>>::Pair(),
        TableLevel<DimmedRow<DimmedIndexTable60>>::Pair(),
        TableLevel<DimmedRow<DimmedIndexTable40>>::Pair(),
        TableLevel<DimmedRow<DimmedIndexTable20>>::Pair(),
    };
    return levels;
}

void BlitTable8To8(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                   CBlitType& type) {
    WithPaletteTable(type, [&] {
        ForEachRowPair(source, sr, destination, dr, [](uint8_t* d, const uint8_t* s, int width) {
            // A plain 8-bit blit reads the undimmed level only.
            LiteralSet<Table8<UndimmedRow>>.loop(d, s, width);
        });
    });
}

void BlitRleTable8To8(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                      CBlitType& type) {
    // The run-length draw has to happen inside WithPaletteTable, because each level's kernels read
    // CurrentPaletteTable.
    WithPaletteTable(
        type, [&] { DrawLayeredRunLength8(source, sr, destination, dr, type.GetAlphaStep(), PaletteTableLevels()); });
}

void BlitRleAmplify16To16(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                          CBlitType& type) {
    DrawAmplified<false>(source, sr, destination, dr, type);
}

void BlitRleAmplify16To16MMX(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                             CBlitType& type) {
    DrawAmplified<true>(source, sr, destination, dr, type);
}

void BlitRle24To24(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                   CBlitType& type) {
    const SpanKernelTables& t = GetSpanKernelTable();
    // The choice between the two sets of 24-bit kernels follows the same SelectAlphaRow answer as
    // the 16-bit amplify path.
    if (!SelectAlphaRow(type)) {
        DrawTwoPassRunLength(source, sr, destination, dr, MakeSpanPair(t.SpanCopy24, t.SpanFill24),
                             MakeSpanPair(t.SpanAlpha24, t.SpanAlphaFill24));
    } else {
        DrawTwoPassRunLength(source, sr, destination, dr, MakeSpanPair(t.SpanGlobal24, t.SpanGlobalFill24),
                             MakeSpanPair(t.SpanAlphaGlobal24, t.SpanAlphaGlobalFill24));
    }
}

void RegisterPaletteTableBlitters(CBlitType& type, BlitterRoutine layered16) {
    type.RegisterBlitter(8, kStoragePlain, 8, kStoragePlain, &BlitTable8To8);
    // The MMX choice is made once, when the blitter is registered, not on each draw.
    type.RegisterBlitter(16, kStoragePlain, 16, kStoragePlain, CpuHasMMX() ? &Blit16To16MMX : &Blit16To16);
    type.RegisterBlitter(24, kStoragePlain, 24, kStoragePlain, &Blit24To24);
    type.RegisterBlitter(32, kStoragePlain, 24, kStoragePlain, &Blit32To24);
    type.RegisterBlitter(32, kStoragePlain, 32, kStoragePlain, &Blit32To32);
    type.RegisterBlitter(8, kStorageBanded, 8, kStoragePlain, &BlitRleTable8To8);
    // Only the layered 16-bit blitter is supplied by the caller. The other seven are shared by
    // every type that calls this.
    type.RegisterBlitter(16, kStorageLayered, 16, kStoragePlain, layered16);
    type.RegisterBlitter(24, kStorageLayered, 24, kStoragePlain, &BlitRle24To24);
}

CBlendAmplifyLightBlit::CBlendAmplifyLightBlit() {
    // The tables are filled before the blitters are registered, so they are ready before any
    // amplify blit of this type can run.
    BuildAmplifyTables();
    RegisterPaletteTableBlitters(*this, CpuHasMMX() ? &BlitRleAmplify16To16MMX : &BlitRleAmplify16To16);
}

CBlendAmplifyLightBlit::~CBlendAmplifyLightBlit() = default;
