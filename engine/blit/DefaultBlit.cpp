// The default blit type and its routines: row walks over plain pixels, and run-length sources drawn
// through the span tables.
#include "engine/blit/DefaultBlit.h"

#include <cstring>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/RunLengthBlit.h"
#include "engine/blit/SpanLoopTable.h"
#include "engine/blit/pixel/Rect.h"
#include "engine/blit/pixel/SpanKernelGenerator.h"
#include "engine/blit/pixel/SpanTables.h"
#include "engine/core/Cpu.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Palette.h"

namespace {

// The rows a plain routine walks: both start pointers and the byte step from one row to the next.
struct RowWalk {
    // Points at the first byte of the row being drawn; Next moves it by sourceStep bytes.
    const uint8_t* source = nullptr;
    uint8_t* destination = nullptr;
    // Each step is the frame's pitch times its bytes per pixel, so a padded frame steps further
    // than width times bytes per pixel.
    ptrdiff_t sourceStep = 0;
    ptrdiff_t destinationStep = 0;
    int width = 0;
    int height = 0;

    // A walk that BeginWalk returned untouched has width 0, so it reads as empty and no routine
    // draws.
    bool Empty() const { return width <= 0 || height <= 0; }
    void Next() {
        source += sourceStep;
        destination += destinationStep;
    }
};

// Finds each rectangle's first byte through the frame's row offset table: (offset of row top +
// left) times bytes per pixel. For example, a 16-bit frame whose row 10 starts at offset 6400
// gives byte 2 × (6400 + 5) = 12810 for top 10, left 5.
RowWalk BeginWalk(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr) {
    RowWalk walk;
    const int32_t* sourceRows = source.GetRowOffsets();
    const int32_t* destinationRows = destination.GetRowOffsets();
    // A missing pixel buffer or row table on either frame leaves the walk empty, so nothing is
    // drawn.
    if (source.GetPixels() == nullptr || destination.GetPixels() == nullptr || sourceRows == nullptr ||
        destinationRows == nullptr) {
        return walk;
    }
    const ptrdiff_t sourceSize = source.GetBytesPerPixel();
    const ptrdiff_t destinationSize = destination.GetBytesPerPixel();
    walk.source = source.GetPixels() + (sourceRows[sr.top] + static_cast<ptrdiff_t>(sr.left)) * sourceSize;
    walk.destination =
        destination.GetPixels() + (destinationRows[dr.top] + static_cast<ptrdiff_t>(dr.left)) * destinationSize;
    walk.sourceStep = source.GetPitch() * sourceSize;
    walk.destinationStep = destination.GetPitch() * destinationSize;
    // Width and height come from the destination rectangle only, so the source rectangle must
    // cover at least as many rows and columns.
    walk.width = dr.Width();
    walk.height = dr.Height();
    return walk;
}

// Calls draw(destination row, source row, width) for every row.
template <typename Draw>
void ForEachRow(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr, Draw draw) {
    RowWalk walk = BeginWalk(source, sr, destination, dr);
    if (walk.Empty()) {
        return;
    }
    // Next runs after each draw, so draw always gets the pointers of the current row; an empty
    // walk never calls draw.
    for (int row = 0; row < walk.height; ++row, walk.Next()) {
        draw(walk.destination, walk.source, walk.width);
    }
}

// Rows that follow each other without a gap on both sides (whole frames of equal width) move as
// one block; overlapping rows (a frame drawn onto itself) keep memmove's order.
void CopyRows(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
              int bytesPerPixel) {
    // The walk is taken first only to choose between one block copy and a copy per row.
    const RowWalk walk = BeginWalk(source, sr, destination, dr);
    if (walk.Empty()) {
        return;
    }
    // For example, a 320-pixel 16-bit row is 640 bytes, and 200 such rows make one 128000-byte
    // memcpy when both steps are exactly 640.
    const auto rowBytes = static_cast<ptrdiff_t>(walk.width) * bytesPerPixel;
    const auto total = static_cast<size_t>(rowBytes) * static_cast<size_t>(walk.height);
    // memcpy needs the two byte ranges not to meet; this checks the whole span of total bytes on
    // each side.
    const bool separate = walk.destination + total <= walk.source || walk.source + total <= walk.destination;
    if (walk.sourceStep == rowBytes && walk.destinationStep == rowBytes && separate) {
        std::memcpy(walk.destination, walk.source, total);
        return;
    }
    // ForEachRow walks the rows again from the start; the lambda ignores its width argument
    // because rowBytes already includes bytesPerPixel.
    ForEachRow(source, sr, destination, dr,
               [rowBytes](uint8_t* d, const uint8_t* s, int) { std::memmove(d, s, static_cast<size_t>(rowBytes)); });
}

// The colours an 8-bit source is drawn with on deeper destinations: the type's RGB table when it
// has one, else the source's own palette, else the game palette; null when none is loaded.
const uint8_t* ColoursFor(CFrameInterface& source, CBlitType& type) {
    // Only a palette of RGB kind that holds data counts. A table of another kind on the type is
    // skipped and the search goes on to the next source.
    const auto usable = [](const CPalette* palette) {
        return palette != nullptr && palette->GetKind() == kPaletteRgb && palette->HasData();
    };
    if (usable(&type.GetPaletteTable())) {
        return type.GetPaletteTable().GetData();
    }
    // GetPalette may return null, which the lambda rejects; the other two candidates are
    // references, so their addresses are never null.
    if (CPalette* own = source.GetPalette(); usable(own)) {
        return own->GetData();
    }
    if (usable(&GetGamePalette())) {
        return GetGamePalette().GetData();
    }
    return nullptr;
}

// Returns the data only when the table is of the expected inverse kind and loaded, and null
// otherwise; the 16- and 24-to-8 routines then draw nothing.
const uint8_t* InverseTable(const CPalette& table, uint32_t kind) {
    return table.GetKind() == kind && table.HasData() ? table.GetData() : nullptr;
}

// The blend factor of an opaque source pixel once SelectAlphaRow has chosen the type's row: the
// type's alpha byte.
int GlobalFactor() { return CurrentAlphaRow[255]; }

// A 5-6-5 pixel as blue, green and red bytes with zero low bits.
void Expand565(uint8_t* bgr, uint32_t pixel) {
    // Blue is bits 0 to 4, green bits 5 to 10 and red bits 11 to 15. Each is shifted up without
    // copying its high bits into the low ones, so white 0xFFFF becomes 248, 252, 248.
    bgr[0] = static_cast<uint8_t>((pixel & 31) << 3);
    bgr[1] = static_cast<uint8_t>(((pixel >> 5) & 63) << 2);
    bgr[2] = static_cast<uint8_t>(((pixel >> 11) & 31) << 3);
}

// Every source pixel blended into the destination at the type's factor (the row SelectAlphaRow
// chose): colour(source pixel, scratch) gives its blue, green and red. A 4-byte destination keeps
// its alpha byte.
template <int SourceSize, int DestinationSize, typename Colour>
void BlendAtFactor(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                   Colour colour) {
    // The factor is read once per call, so every pixel in the rectangle blends at the same level.
    const int factor = GlobalFactor();
    ForEachRow(source, sr, destination, dr, [factor, colour](uint8_t* d, const uint8_t* s, int width) {
        // A scratch buffer for the colour callback, which returns either this buffer or a pointer
        // into the source or a palette.
        uint8_t scratch[3];
        for (int x = 0; x < width; ++x, s += SourceSize, d += DestinationSize) {
            // Blend24 writes three bytes only, which is why the fourth byte of a 4-byte
            // destination stays as it was.
            Blend24(d, colour(s, scratch), factor);
        }
    });
}

}  // namespace

// The blend factor is compared with exactly 1.0f, so any other value selects a row indexed by
// GetAlphaByte. On false, CurrentAlphaRow is left as it was.
bool SelectAlphaRow(const CBlitType& type) {
    if (type.GetAlpha() == 1.0f) {
        return false;
    }
    CurrentAlphaRow = AlphaScaleTable[type.GetAlphaByte()];
    return true;
}

// Example: destination 200, source 100, factor 128 gives 200 + (-12800 / 255) = 200 - 50 = 150.
// Factor 255 gives the source exactly, and factor 0 leaves the destination unchanged.
void Blend24(uint8_t* destination, const uint8_t* source, int factor) {
    for (int c = 0; c < 3; ++c) {
        const int d = destination[c];
        destination[c] = static_cast<uint8_t>(d + (source[c] - d) * factor / 255);
    }
}

// At factor 1.0 the rows are copied one byte per pixel; the alpha byte does not choose among
// kernels.
void Blit8To8(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
              CBlitType& type) {
    if (!SelectAlphaRow(type)) {
        CopyRows(source, sr, destination, dr, 1);
        return;
    }
    // Every factor below 1.0 draws 80 % source over 20 % destination.
    ForEachRow(source, sr, destination, dr,
               [](uint8_t* d, const uint8_t* s, int width) { SpanBlend20_80Kernels.loop(d, s, width); });
}

// Converts through the conversion span at every factor. SelectAlphaRow is called only so that it
// updates CurrentAlphaRow, and its result is not used.
void Blit8To16(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
               CBlitType& type) {
    SelectAlphaRow(type);
    ForEachRow(source, sr, destination, dr,
               [](uint8_t* d, const uint8_t* s, int width) { SpanConvert8To16Loop(d, s, width); });
}

namespace {

template <int DestinationSize>
void Blit8ToDeep(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                 CBlitType& type) {
    // When no RGB palette is found, nothing is drawn at any factor. Index s reads colours + 3 × s,
    // so index 5 reads table bytes 15, 16 and 17.
    const bool blend = SelectAlphaRow(type);
    const uint8_t* colours = ColoursFor(source, type);
    if (colours == nullptr) {
        return;
    }
    if (blend) {
        BlendAtFactor<1, DestinationSize>(source, sr, destination, dr,
                                          [colours](const uint8_t* s, uint8_t*) { return colours + 3 * s[0]; });
        return;
    }
    ForEachRow(source, sr, destination, dr, [colours](uint8_t* d, const uint8_t* s, int width) {
        for (int x = 0; x < width; ++x, d += DestinationSize) {
            std::memcpy(d, colours + 3 * s[x], 3);
            if constexpr (DestinationSize == 4) {
                // Only the copy path writes an opaque alpha byte; the blend path leaves the
                // destination's alpha byte as it was.
                d[3] = 255;
            }
        }
    });
}

template <int DestinationSize>
void Blit16ToDeep(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                  CBlitType& type) {
    // The blend path unpacks each 5-6-5 pixel into scratch bytes so that Blend24 gets blue, green
    // and red; the copy path uses the conversion loops instead.
    if (SelectAlphaRow(type)) {
        BlendAtFactor<2, DestinationSize>(source, sr, destination, dr, [](const uint8_t* s, uint8_t* bgr) {
            Expand565(bgr, LoadPixel16(s));
            return static_cast<const uint8_t*>(bgr);
        });
        return;
    }
    ForEachRow(source, sr, destination, dr, [](uint8_t* d, const uint8_t* s, int width) {
        if constexpr (DestinationSize == 3) {
            SpanConvert16To24Loop(d, s, width);
        } else {
            SpanConvert16To32Loop(d, s, width);
        }
    });
}

}  // namespace

void Blit8To24(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
               CBlitType& type) {
    Blit8ToDeep<3>(source, sr, destination, dr, type);
}

void Blit8To32(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
               CBlitType& type) {
    Blit8ToDeep<4>(source, sr, destination, dr, type);
}

void Blit16To8(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
               CBlitType& type) {
    SelectAlphaRow(type);
    // The whole 16-bit pixel is the index, so the table must hold 65536 entries; pixel 0x1234
    // reads entry 4660. The blend factor is ignored here.
    const uint8_t* inverse = InverseTable(InvColorTable16, kPaletteInverse16);
    if (inverse == nullptr) {
        return;  // only an 8-bit display has the table
    }
    ForEachRow(source, sr, destination, dr, [inverse](uint8_t* d, const uint8_t* s, int width) {
        for (int x = 0; x < width; ++x) {
            d[x] = inverse[LoadPixel16(s + 2 * x)];
        }
    });
}

void Blit16To16(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                CBlitType& type) {
    // Copies at factor 1.0 the same way Blit8To8 does, with two bytes per pixel.
    if (!SelectAlphaRow(type)) {
        CopyRows(source, sr, destination, dr, 2);
        return;
    }
    // The global-alpha span takes its level from CurrentAlphaRow[255], the type's alpha byte.
    ForEachRow(source, sr, destination, dr,
               [](uint8_t* d, const uint8_t* s, int width) { BlendRowGlobal16(d, s, width, false); });
}

// Differs from Blit16To16 only in the flag passed to BlendRowGlobal16.
void Blit16To16MMX(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                   CBlitType& type) {
    if (!SelectAlphaRow(type)) {
        CopyRows(source, sr, destination, dr, 2);
        return;
    }
    ForEachRow(source, sr, destination, dr,
               [](uint8_t* d, const uint8_t* s, int width) { BlendRowGlobal16(d, s, width, true); });
}

void Blit16To24(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                CBlitType& type) {
    Blit16ToDeep<3>(source, sr, destination, dr, type);
}

void Blit16To32(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                CBlitType& type) {
    Blit16ToDeep<4>(source, sr, destination, dr, type);
}

void Blit24To8(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
               CBlitType& type) {
    SelectAlphaRow(type);
    // The blend factor is ignored here.
    const uint8_t* inverse = InverseTable(InvColorTable15, kPaletteInverse15);
    if (inverse == nullptr) {
        return;  // only an 8-bit display has the table
    }
    ForEachRow(source, sr, destination, dr, [inverse](uint8_t* d, const uint8_t* s, int width) {
        for (int x = 0; x < width; ++x, s += 3) {
            // Source bytes are blue, green and red. Each goes through ChannelTable5 and is packed
            // as red << 10, green << 5, then blue.
            d[x] = inverse[(ChannelTable5[s[2]] << 10) + (ChannelTable5[s[1]] << 5) + ChannelTable5[s[0]]];
        }
    });
}

void Blit24To16(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                CBlitType& type) {
    // The blend factor is ignored: every pixel is packed to 5-6-5, with source byte 2 as red and
    // byte 0 as blue.
    SelectAlphaRow(type);
    ForEachRow(source, sr, destination, dr, [](uint8_t* d, const uint8_t* s, int width) {
        for (int x = 0; x < width; ++x, s += 3) {
            StorePixel16(d + 2 * x, RgbTo565(s[2], s[1], s[0]));
        }
    });
}

void Blit24To24(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                CBlitType& type) {
    if (SelectAlphaRow(type)) {
        // The source bytes already are blue, green and red, so the callback returns the source
        // pointer itself.
        BlendAtFactor<3, 3>(source, sr, destination, dr, [](const uint8_t* s, uint8_t*) { return s; });
        return;
    }
    CopyRows(source, sr, destination, dr, 3);
}

void Blit24To32(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                CBlitType& type) {
    if (SelectAlphaRow(type)) {
        BlendAtFactor<3, 4>(source, sr, destination, dr, [](const uint8_t* s, uint8_t*) { return s; });
        return;
    }
    // The copy path drops no colour and writes alpha 255 into each destination pixel.
    ForEachRow(source, sr, destination, dr, [](uint8_t* d, const uint8_t* s, int width) {
        for (int x = 0; x < width; ++x, s += 3, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 255;
        }
    });
}

namespace {

// 32-bit pixels whose own alpha is scaled by the selected alpha row, onto 3- or 4-byte destination
// pixels (a 4-byte destination keeps its alpha byte).
template <int DestinationBytes>
void BlendScaledAlpha(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr) {
    // The row is captured once. scale maps each pixel's own alpha through the type's row: alpha 5
    // or below leaves the destination untouched, a scaled value of 251 or more copies the colour,
    // and anything between blends.
    const int32_t* scale = CurrentAlphaRow;
    ForEachRow(source, sr, destination, dr, [scale](uint8_t* d, const uint8_t* s, int width) {
        for (int x = 0; x < width; ++x, s += 4, d += DestinationBytes) {
            const int a = s[3];
            if (a <= 5) {
                continue;
            }
            // Example: if scale[128] were 64, a pixel with alpha 128 would blend at 64 / 255,
            // about a quarter of the way toward the source.
            const int e = scale[a];
            if (e >= 251) {
                std::memcpy(d, s, 3);
            } else {
                Blend24(d, s, e);
            }
        }
    });
}

}  // namespace

void Blit32To24(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                CBlitType& type) {
    if (!SelectAlphaRow(type)) {
        // At factor 1.0 the pixel's own alpha is the factor. Alpha 253 or more copies, 0 skips,
        // and the rest blend; source 255 at alpha 100 over destination 0 gives 255 × 100 / 255 =
        // 100.
        ForEachRow(source, sr, destination, dr, [](uint8_t* d, const uint8_t* s, int width) {
            for (int x = 0; x < width; ++x, s += 4, d += 3) {
                const int a = s[3];
                if (a >= 253) {
                    std::memcpy(d, s, 3);
                } else if (a != 0) {
                    Blend24(d, s, a);
                }
            }
        });
        return;
    }
    BlendScaledAlpha<3>(source, sr, destination, dr);
}

void Blit32To32(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                CBlitType& type) {
    if (!SelectAlphaRow(type)) {
        // Whole 4-byte pixels are copied, so the destination takes the source's alpha bytes.
        CopyRows(source, sr, destination, dr, 4);
        return;
    }
    // Below 1.0 the pixels blend as onto a 24-bit destination.
    BlendScaledAlpha<4>(source, sr, destination, dr);
}

void BlitRle8To8(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                 CBlitType& type) {
    // SelectAlphaRow's result is not used here; it only updates CurrentAlphaRow.
    SelectAlphaRow(type);
    const SpanKernelTables& t = GetSpanKernelTable();
    // Five copy and fill pairs, ordered from plain copy up to the 80/20 blend, passed with the
    // type's alpha step.
    const SpanPair levels[5] = {
        MakeSpanPair(t.SpanCopy8, t.SpanFill8),
        MakeSpanPair(t.SpanBlend20_80, t.SpanBlendFill20_80),
        MakeSpanPair(t.SpanBlend40_60, t.SpanBlendFill40_60),
        MakeSpanPair(t.SpanBlend60_40, t.SpanBlendFill60_40),
        MakeSpanPair(t.SpanBlend80_20, t.SpanBlendFill80_20),
    };
    DrawLayeredRunLength8(source, sr, destination, dr, type.GetAlphaStep(), levels);
}

void BlitRle8To16(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                  CBlitType& type) {
    SelectAlphaRow(type);
    const SpanConvertTables& c = GetSpanConvertTables();
    const SpanPair convert = MakeSpanPair(c.SpanConvert8To16, c.SpanConvertFill8To16);
    // All five levels hold the same conversion pair, so runs convert without blending whatever the
    // level is.
    const SpanPair levels[5] = {convert, convert, convert, convert, convert};
    DrawLayeredRunLength8(source, sr, destination, dr, type.GetAlphaStep(), levels);
}

void BlitRle16To16(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                   CBlitType& type) {
    const SpanKernelTables& t = GetSpanKernelTable();
    // At factor 1.0 the runs are drawn in place without the span tables fetched above.
    if (!SelectAlphaRow(type)) {
        // The copy and per-pixel alpha spans, drawn in place.
        DrawRunLength16AtFullAlpha(source, sr, destination, dr, false);
    } else {
        // The first pair draws opaque runs at the factor, and the second draws runs with per-pixel
        // alpha.
        DrawTwoPassRunLength(source, sr, destination, dr, MakeSpanPair(t.SpanGlobal16, t.SpanGlobalFill16),
                             MakeSpanPair(t.SpanAlphaGlobal16, t.SpanAlphaGlobalFill16));
    }
}

void BlitRle16To16MMX(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                      CBlitType& type) {
    // Differs from BlitRle16To16 only in the flag and in the accelerated span pairs.
    if (!SelectAlphaRow(type)) {
        DrawRunLength16AtFullAlpha(source, sr, destination, dr, true);
    } else {
        const SpanKernelTables& t = GetSpanKernelTable();
        DrawTwoPassRunLength(source, sr, destination, dr, MakeSpanPair(t.SpanGlobal16MMX, t.SpanGlobalFill16MMX),
                             MakeSpanPair(t.SpanAlphaGlobal16MMX, t.SpanAlphaGlobalFill16MMX));
    }
}

namespace {

// 5-6-5 runs blended into 3- or 4-byte pixels below blend factor 1.0, as the plain routines blend:
// the opaque plane at the factor, translucent pixels at their own alpha times the factor. A 4-byte
// destination keeps its alpha byte.
template <int DestinationSize>
struct Global16ToDeep {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t* source, Count count) {
        // Read once per run, so every pixel of the run blends at the type's factor; a count of 0
        // draws nothing.
        const int level = GlobalFactor();
        for (int p = 0; p < count; ++p) {
            uint8_t bgr[3];
            Expand565(bgr, LoadPixel16(source + 2 * p));
            Blend24(destination + DestinationSize * p, bgr, level);
        }
    }
};

template <int DestinationSize>
struct GlobalFill16ToDeep {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t value, Count count) {
        // A fill run repeats one value, so the colour is unpacked once; only the low 16 bits hold
        // the pixel.
        uint8_t bgr[3];
        Expand565(bgr, value & 0xFFFF);
        const int level = GlobalFactor();
        for (int p = 0; p < count; ++p) {
            Blend24(destination + DestinationSize * p, bgr, level);
        }
    }
};

template <int DestinationSize>
struct AlphaGlobal16ToDeep {
    template <typename Count>
    static void Draw(uint8_t* destination, const uint8_t* source, const uint8_t* alpha, Count count) {
        for (int p = 0; p < count; ++p) {
            uint8_t bgr[3];
            Expand565(bgr, LoadPixel16(source + 2 * p));
            // Each pixel's alpha byte indexes the selected row, so alpha 255 blends at
            // GlobalFactor's level and other alphas at their own entries of that row.
            Blend24(destination + DestinationSize * p, bgr, CurrentAlphaRow[alpha[p]]);
        }
    }
};

template <int DestinationSize>
struct AlphaGlobalFill16ToDeep {
    template <typename Count>
    static void Draw(uint8_t* destination, uint32_t value, uint32_t alpha, Count count) {
        uint8_t bgr[3];
        Expand565(bgr, value & 0xFFFF);
        // Only the low byte of alpha indexes the row.
        const int level = CurrentAlphaRow[alpha & 0xFF];
        for (int p = 0; p < count; ++p) {
            Blend24(destination + DestinationSize * p, bgr, level);
        }
    }
};

template <int DestinationSize>
struct GlobalTables16ToDeep {
    // Four constexpr tables, one per span kind, each built from one of the Draw structs above.
    static constexpr auto literal = LoopTable(LiteralSet<Global16ToDeep<DestinationSize>>.loop);
    static constexpr auto fill = LoopTable(FillSet<GlobalFill16ToDeep<DestinationSize>>.loop);
    static constexpr auto alphaLiteral = LoopTable(AlphaLiteralSet<AlphaGlobal16ToDeep<DestinationSize>>.loop);
    static constexpr auto alphaFill = LoopTable(AlphaFillSet<AlphaGlobalFill16ToDeep<DestinationSize>>.loop);
};

// At blend factor 1.0 through the conversion spans; below it blended by the factor.
template <int DestinationSize>
void BlitRle16ToDeep(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                     CBlitType& type) {
    if (SelectAlphaRow(type)) {
        using Tables = GlobalTables16ToDeep<DestinationSize>;
        DrawTwoPassRunLength(source, sr, destination, dr, MakeSpanPair(Tables::literal, Tables::fill),
                             MakeSpanPair(Tables::alphaLiteral, Tables::alphaFill));
        return;
    }
    const SpanConvertTables& c = GetSpanConvertTables();
    // Chosen at compile time: the 24-bit pairs for 3-byte destinations and the 32-bit pairs for
    // 4-byte ones.
    if constexpr (DestinationSize == 3) {
        DrawTwoPassRunLength(source, sr, destination, dr, MakeSpanPair(c.SpanConvert16To24, c.SpanConvertFill16To24),
                             MakeSpanPair(c.SpanConvertAlpha16To24, c.SpanConvertAlphaFill16To24));
    } else {
        DrawTwoPassRunLength(source, sr, destination, dr, MakeSpanPair(c.SpanConvert16To32, c.SpanConvertFill16To32),
                             MakeSpanPair(c.SpanConvertAlpha16To32, c.SpanConvertAlphaFill16To32));
    }
}

}  // namespace

void BlitRle16To24(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                   CBlitType& type) {
    BlitRle16ToDeep<3>(source, sr, destination, dr, type);
}

void BlitRle16To32(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                   CBlitType& type) {
    BlitRle16ToDeep<4>(source, sr, destination, dr, type);
}

// Arguments are source bits, source storage, destination bits, destination storage and routine.
// The MMX choice is made once, here, when the routines are registered.
void RegisterSharedBlitters(CBlitType& type) {
    type.RegisterBlitter(24, kStoragePlain, 24, kStoragePlain, &Blit24To24);
    type.RegisterBlitter(24, kStoragePlain, 32, kStoragePlain, &Blit24To32);
    type.RegisterBlitter(32, kStoragePlain, 24, kStoragePlain, &Blit32To24);
    type.RegisterBlitter(32, kStoragePlain, 32, kStoragePlain, &Blit32To32);
    type.RegisterBlitter(8, kStorageBanded, 8, kStoragePlain, &BlitRle8To8);
    type.RegisterBlitter(8, kStorageBanded, 16, kStoragePlain, &BlitRle8To16);
    type.RegisterBlitter(16, kStorageLayered, 16, kStoragePlain, CpuHasMMX() ? &BlitRle16To16MMX : &BlitRle16To16);
}

// Registers its own plain conversions, then the shared set, then the layered 16-to-24 and 16-to-32
// routines that the shared set leaves out.
CDefaultBlit::CDefaultBlit() {
    RegisterBlitter(8, kStoragePlain, 8, kStoragePlain, &Blit8To8);
    RegisterBlitter(8, kStoragePlain, 16, kStoragePlain, &Blit8To16);
    RegisterBlitter(8, kStoragePlain, 24, kStoragePlain, &Blit8To24);
    RegisterBlitter(8, kStoragePlain, 32, kStoragePlain, &Blit8To32);
    RegisterBlitter(16, kStoragePlain, 8, kStoragePlain, &Blit16To8);
    RegisterBlitter(16, kStoragePlain, 16, kStoragePlain, &Blit16To16);
    RegisterBlitter(16, kStoragePlain, 24, kStoragePlain, &Blit16To24);
    RegisterBlitter(16, kStoragePlain, 32, kStoragePlain, &Blit16To32);
    RegisterBlitter(24, kStoragePlain, 8, kStoragePlain, &Blit24To8);
    RegisterBlitter(24, kStoragePlain, 16, kStoragePlain, &Blit24To16);
    RegisterSharedBlitters(*this);
    RegisterBlitter(16, kStorageLayered, 24, kStoragePlain, &BlitRle16To24);
    RegisterBlitter(16, kStorageLayered, 32, kStoragePlain, &BlitRle16To32);
}

CDefaultBlit::~CDefaultBlit() = default;
