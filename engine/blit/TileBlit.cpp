// The tiling and texture-wrap blit types. Every read is bounded by the source frame itself, since
// these types' source rectangles are phases, not parts of the source.
#include "engine/blit/TileBlit.h"

#include <algorithm>
#include <cstring>

#include "engine/blit/DefaultBlit.h"
#include "engine/blit/PixelRows.h"
#include "engine/blit/pixel/SpanKernelGenerator.h"

namespace {

// value mod size, in 0 .. size - 1 also for negative values.
int Wrap(int value, int size) {
    // C++ `%` keeps the sign of the dividend, so a negative remainder is lifted by one size:
    // Wrap(-3, 10) gives -3 + 10 = 7. The size must be positive; every caller here checks the
    // frame size first.
    const int r = value % size;
    return r < 0 ? r + size : r;
}

// The power-of-two size the texture types use on one axis: 2^log2, never past the frame's size.
int TextureSize(int log2, int size) {
    // The shift count is masked to 0..15, and the size is then halved until it fits. For example,
    // log2 7 on a 100-pixel frame gives 128 and then 64. Any size of 1 or more yields a power of
    // two of at least 1.
    int texture = 1 << (log2 & 15);
    while (texture > size) {
        texture >>= 1;
    }
    return texture;
}

// One axis of a pattern: where a line starts in the source and after how many pixels it repeats.
struct PatternAxis {
    // The period is the number of source pixels after which a line or column starts over. Start
    // folds any phase, negative ones included, into 0 .. period - 1.
    int period;
    int Start(int phase) const { return Wrap(phase, period); }
};

// An axis that is not wrapped still repeats, but with the frame's full width or height as its
// period rather than a power of two.
PatternAxis AxisOf(bool wrapped, int log2, int size) { return {wrapped ? TextureSize(log2, size) : size}; }

// Size is the number of bytes per pixel, so a run of pixels is copied as count x Size bytes.
template <int Size>
void DrawPattern(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr, bool wrapX,
                 bool wrapY) {
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    // Nothing is drawn for an empty source, an empty destination rectangle, or when PixelAt gives
    // no address for either starting pixel.
    if (width <= 0 || height <= 0 || dr.IsEmpty() || PixelAt(source, 0, 0) == nullptr ||
        PixelAt(destination, dr.left, dr.top) == nullptr) {
        return;
    }
    const PatternAxis across = AxisOf(wrapX, source.GetWidthLog2(), width);
    const PatternAxis down = AxisOf(wrapY, source.GetHeightLog2(), height);
    // Every destination row starts at the same column, so the horizontal phase is folded once,
    // outside the row loop.
    const int first = across.Start(sr.left);
    int row = down.Start(sr.top);
    for (int k = 0; k < dr.Height(); ++k) {
        const uint8_t* line = PixelAt(source, 0, row);
        uint8_t* to = PixelAt(destination, dr.left, dr.top + k);
        // Each stretch up to the period's end is one copy.
        for (int j = 0, column = first; j < dr.Width();) {
            // The copy stops at the period's end or at the rectangle's right edge, whichever comes
            // first. For example, with period 64, first column 60 and width 10, it copies columns
            // 60..63 and then 0..5. The period never exceeds the frame's width.
            const int count = std::min(across.period - column, dr.Width() - j);
            std::memcpy(to + static_cast<ptrdiff_t>(j) * Size, line + static_cast<ptrdiff_t>(column) * Size,
                        static_cast<size_t>(count) * Size);
            j += count;
            column = 0;
        }
        // Stepping down wraps the source row to 0 at the period, so the row stays inside the
        // frame.
        if (++row == down.period) {
            row = 0;
        }
    }
}

// Rewrites the stored values of one plane's rows with texture pixels; the walk is bounded by the
// plane's own length.
void RecolourPlane(uint8_t* block, const int32_t* rows, int width, int height, CFrameInterface& texture,
                   const CRect& sr) {
    if (block == nullptr || rows == nullptr) {
        return;
    }
    // The plane starts with its length in bytes, copied rather than dereferenced so the read needs
    // no alignment. Offsets at or past it are never touched.
    uint32_t length;
    std::memcpy(&length, block, sizeof length);
    // The texture sizes are powers of two, so `& (size - 1)` is the modulo, for negative
    // coordinates too. With width 100 the mask is 63: x 70 reads column 6, and x -1 reads column
    // 63.
    const int maskX = TextureSize(texture.GetWidthLog2(), texture.GetWidth()) - 1;
    const int maskY = TextureSize(texture.GetHeightLog2(), texture.GetHeight()) - 1;
    const auto colour = [&](const uint8_t* line, int x) { return LoadPixel16(line + 2 * (x & maskX)); };
    for (int r = 0; r < height; ++r) {
        const uint8_t* line = PixelAt(texture, 0, (sr.top + r) & maskY);
        uint32_t at = static_cast<uint32_t>(rows[r]);
        int x = sr.left;
        for (int covered = 0; covered < width && at < length;) {
            const uint8_t c = block[at++];
            // With the top bit set, the byte is a skip of up to 127 pixels that stores no colours,
            // so only x advances.
            if ((c & 0x80) != 0) {
                x += c & 0x7F;
                covered += c & 0x7F;
                continue;
            }
            // The low six bits count the pixels. Bit 6 set means that many stored colours follow;
            // clear means one colour fills the run and takes the texture colour at its first
            // pixel.
            const int n = c & 0x3F;
            const int values = (c & 0x40) != 0 ? n : 1;
            // A run whose colours would end past the plane's length ends this row's walk.
            if (at + 2u * static_cast<uint32_t>(values) > length) {
                break;
            }
            for (int m = 0; m < values; ++m, at += 2) {
                StorePixel16(block + at, colour(line, x + m));
            }
            x += n;
            covered += n;
        }
    }
}

}  // namespace

void TileBlit(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
              CBlitType& type) {
    // This routine is registered for plain and layered sources alike; each tile is drawn by the
    // default type, whichever storage the source has.
    const int w = source.GetWidth();
    const int h = source.GetHeight();
    if (w <= 0 || h <= 0 || source.GetPixels() == nullptr || dr.IsEmpty()) {
        return;
    }
    CBlitType& draw = GetDefaultBlit();
    // The phase is taken within one tile, so the tiles cover the rectangle whatever the phase.
    for (int y = -Wrap(sr.top, h); y < dr.Height(); y += h) {
        for (int x = -Wrap(sr.left, w); x < dr.Width(); x += w) {
            CRect from(0, 0, w, h);
            CRect to(dr.left + x, dr.top + y, dr.left + x + w, dr.top + y + h);
            // Each whole-frame tile is clipped against the destination rectangle, and only the
            // tiles ClipBlitRects accepts are drawn.
            if (ClipBlitRects(dr, from, to)) {
                DrawWithType(draw, source, from, destination, to);
            }
        }
    }
}

// Each expansion defines a routine that ignores its blit type and fixes the bytes per pixel and
// the wrapped axes.
#define CAROMBLE_PATTERN_ROUTINE(Name, Size, WrapX, WrapY)                                                           \
    void Name(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr, CBlitType&) { \
        DrawPattern<Size>(source, sr, destination, dr, WrapX, WrapY);                                                \
    }

CAROMBLE_PATTERN_ROUTINE(TextureWrap8, 1, true, true)
CAROMBLE_PATTERN_ROUTINE(TextureWrap16, 2, true, true)
CAROMBLE_PATTERN_ROUTINE(TextureWrap24, 3, true, true)
CAROMBLE_PATTERN_ROUTINE(TextureWrap32, 4, true, true)
CAROMBLE_PATTERN_ROUTINE(TextureWrapX8, 1, true, false)
CAROMBLE_PATTERN_ROUTINE(TextureWrapX16, 2, true, false)
CAROMBLE_PATTERN_ROUTINE(TextureWrapX24, 3, true, false)
CAROMBLE_PATTERN_ROUTINE(TextureWrapX32, 4, true, false)
CAROMBLE_PATTERN_ROUTINE(TextureWrapY8, 1, false, true)
CAROMBLE_PATTERN_ROUTINE(TextureWrapY16, 2, false, true)
CAROMBLE_PATTERN_ROUTINE(TextureWrapY24, 3, false, true)
CAROMBLE_PATTERN_ROUTINE(TextureWrapY32, 4, false, true)

#undef CAROMBLE_PATTERN_ROUTINE

void TextureFillShape16(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect&,
                        CBlitType&) {
    // The destination rectangle is ignored. Both planes are recoloured over the destination's full
    // size, and DiscardRunLengthForms runs only after both are rewritten.
    if (source.GetWidth() <= 0 || source.GetHeight() <= 0 || source.GetPixels() == nullptr) {
        return;
    }
    const int width = destination.GetWidth();
    const int height = destination.GetHeight();
    RecolourPlane(destination.GetPixels(), destination.GetRowOffsets(), width, height, source, sr);
    RecolourPlane(destination.GetLayer4Pixels(), destination.GetLayer4RowOffsets(), width, height, source, sr);
    destination.DiscardRunLengthForms();
}

// SetPatternClipping is called before any routine is registered. Layered sources are accepted at
// 8, 16 and 24 bits, but not at 32.
CTileBlit::CTileBlit() {
    SetPatternClipping();
    for (int bits : {8, 16, 24, 32}) {
        RegisterBlitter(bits, kStoragePlain, bits, kStoragePlain, &TileBlit);
        if (bits != 32) {
            RegisterBlitter(bits, kStorageLayered, bits, kStoragePlain, &TileBlit);
        }
    }
}

CTileBlit::~CTileBlit() = default;

// Of the texture types, only this one also takes a 16-bit plain source onto a 16-bit layered
// destination, and it does so by recolouring the destination's stored runs.
CTextureWrapBlit::CTextureWrapBlit() {
    SetPatternClipping();
    RegisterBlitter(8, kStoragePlain, 8, kStoragePlain, &TextureWrap8);
    RegisterBlitter(16, kStoragePlain, 16, kStoragePlain, &TextureWrap16);
    RegisterBlitter(24, kStoragePlain, 24, kStoragePlain, &TextureWrap24);
    RegisterBlitter(16, kStoragePlain, 16, kStorageLayered, &TextureFillShape16);
    RegisterBlitter(32, kStoragePlain, 32, kStoragePlain, &TextureWrap32);
}

CTextureWrapBlit::~CTextureWrapBlit() = default;

// The X and Y variants register only plain copies and differ from each other only in which axis
// uses the power-of-two period.
CTextureWrapXBlit::CTextureWrapXBlit() {
    SetPatternClipping();
    RegisterBlitter(8, kStoragePlain, 8, kStoragePlain, &TextureWrapX8);
    RegisterBlitter(16, kStoragePlain, 16, kStoragePlain, &TextureWrapX16);
    RegisterBlitter(24, kStoragePlain, 24, kStoragePlain, &TextureWrapX24);
    RegisterBlitter(32, kStoragePlain, 32, kStoragePlain, &TextureWrapX32);
}

CTextureWrapXBlit::~CTextureWrapXBlit() = default;

CTextureWrapYBlit::CTextureWrapYBlit() {
    SetPatternClipping();
    RegisterBlitter(8, kStoragePlain, 8, kStoragePlain, &TextureWrapY8);
    RegisterBlitter(16, kStoragePlain, 16, kStoragePlain, &TextureWrapY16);
    RegisterBlitter(24, kStoragePlain, 24, kStoragePlain, &TextureWrapY24);
    RegisterBlitter(32, kStoragePlain, 32, kStoragePlain, &TextureWrapY32);
}

CTextureWrapYBlit::~CTextureWrapYBlit() = default;
