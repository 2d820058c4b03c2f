// Font sheets rendered through FreeType. A proportional sheet has a marker column at x 0 (the top
// line at y 0, the line height below it) and a bottom row whose markers close each glyph; a
// fixed-width sheet is one cell per code. Symbols below the printable range are drawn by hand.
#include "tools/content/ContentFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/graphics/Frame.h"

namespace content {

namespace {

// The fields follow FontDesign's order: name, face file, pixel size, first and last code, fixed
// width, then red, green and blue. Only the monospaced numbers design starts below 32, so its
// cells for codes 24 to 31 come before the space. Codes 24 and 28 to 31 get hand-drawn symbols,
// and 25 to 27 stay empty.
constexpr FontDesign kDesigns[] = {
    {"Small Blue", "DejaVuSans.ttf", 11, 32, 125, false, 120, 170, 255},
    {"Dorudedozu", "DejaVuSans-Bold.ttf", 13, 32, 125, false, 255, 220, 120},
    {"OCR Monospaced Numbers", "DejaVuSansMono.ttf", 12, 24, 125, true, 230, 230, 230},
    {"Big White", "DejaVuSans-Bold.ttf", 22, 32, 125, false, 255, 255, 255},
    {"Yellow Header", "DejaVuSerifCondensed-Bold.ttf", 10, 32, 125, false, 255, 215, 40},
    {"Numbers Blue", "DejaVuSansMono-Bold.ttf", 15, 32, 90, false, 90, 150, 255},
    // The skin's texts: dark on its light panels, so they stay readable when the screen is brightened.
    {"Small Navy", "DejaVuSans.ttf", 11, 32, 125, false, 4, 6, 18},
    {"Navy Header", "DejaVuSerifCondensed-Bold.ttf", 10, 32, 125, false, 20, 28, 80},
};

// Lets unique_ptr close the face on every return path of RenderGlyphs.
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
// Does the same for the library. Because the library's owner is declared before the face's, the
// face is released first.
struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};

// One rendered code. coverage holds width × rows bytes, row after row with no padding. A code
// below 32, or one FreeType cannot load, keeps all zeros and an empty coverage.
struct Glyph {
    int advance = 0;
    int left = 0;  // bitmap offset from the pen
    int top = 0;   // bitmap rows above the baseline
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;
};

// A design's glyphs, one per code of its range, with the face's metrics at its size.
struct RenderedFont {
    // Indexed by code minus the design's first code. Every code in the range has a slot, even an
    // empty one.
    std::vector<Glyph> glyphs;
    int ascender = 0;
    int descender = 0;  // rows below the baseline
    int lineGap = 0;    // the face's line height
};

// Writes the design's colour in the sheet's blue, green, red, alpha byte order. It writes only
// inside the clip box [clipLeft, clipRight) × [0, clipBottom), so a glyph never spills into the
// next cell or into the marker row.
void Plot(CFrame& sheet, const FontDesign& design, int x, int y, int alpha, int clipLeft, int clipRight,
          int clipBottom) {
    if (x < clipLeft || x >= clipRight || y < 0 || y >= clipBottom || alpha <= 0) {
        return;
    }
    uint8_t* p = sheet.PixelAddress(x, y);
    if (p == nullptr) {
        return;
    }
    p[0] = design.blue;
    p[1] = design.green;
    p[2] = design.red;
    // Alpha keeps the larger of the old and new values, so an overlapping faint pixel never thins
    // a solid one: 200 followed by 90 stays 200.
    p[3] = static_cast<uint8_t>(std::max<int>(p[3], std::min(alpha, 255)));
}

// The close cross and the four arrows, filled inside a cell.
void DrawSymbol(CFrame& sheet, const FontDesign& design, uint32_t code, int x0, int width, int height) {
    // The symbol is a square one pixel inside the cell's shorter side, centred in the cell. u and
    // v run from −0.5 to 0.5 across it. A 7 × 15 cell gives size 5, a left margin of 1 and a top
    // of 5.
    const int size = std::min(width, height) - 2;
    const int left = x0 + (width - size) / 2;
    const int top = (height - size) / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) - 0.5f;
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) - 0.5f;
            bool inside = false;
            switch (code) {
                // The cross is two diagonal bands of half-width 0.12. Each arrow is a triangle
                // with its tip 0.4 from the centre, whose half-width grows by 0.7 per unit away
                // from the tip; the four arrow cases are rotations of one another.
                case kCloseCrossCode: inside = std::fabs(u - v) < 0.12f || std::fabs(u + v) < 0.12f; break;
                case kArrowUpCode: inside = v > -0.4f && v < 0.3f && std::fabs(u) < (v + 0.4f) * 0.7f; break;
                case kArrowDownCode: inside = v < 0.4f && v > -0.3f && std::fabs(u) < (0.4f - v) * 0.7f; break;
                case kArrowRightCode: inside = u < 0.4f && u > -0.3f && std::fabs(v) < (0.4f - u) * 0.7f; break;
                case kArrowLeftCode: inside = u > -0.4f && u < 0.3f && std::fabs(v) < (u + 0.4f) * 0.7f; break;
                default: break;
            }
            if (inside) {
                // Clips to this cell, so a symbol cannot reach its neighbours.
                Plot(sheet, design, left + x, top + y, 255, x0, x0 + width, height);
            }
        }
    }
}

// Starts its own FreeType library and face on each call, so every sheet or caption reopens the
// face file. Face metrics come in 26.6 fixed point, and >> 6 drops the fraction.
bool RenderGlyphs(const FontDesign& design, RenderedFont* font, std::string* error) {
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) {
        *error = "FreeType does not start";
        return false;
    }
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library(rawLibrary);
    const std::string path = std::string(GetDejaVuFolder()) + "/" + design.face;
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), path.c_str(), 0, &rawFace) != 0) {
        *error = "cannot open " + path;
        return false;
    }
    std::unique_ptr<FT_FaceRec_, FaceDeleter> face(rawFace);
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(design.pixelSize)) != 0) {
        *error = "cannot size " + path;
        return false;
    }
    font->ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    // FreeType's descender is negative. It is shifted first and negated afterwards, so −200
    // (−3.125 px) becomes −4 and then 4 rows.
    font->descender = static_cast<int>(-(face->size->metrics.descender >> 6));
    font->lineGap = static_cast<int>(face->size->metrics.height >> 6);
    for (uint32_t code = design.first; code <= design.last; ++code) {
        Glyph glyph;
        // Codes below 32 are never asked of FreeType. They keep an empty glyph, so the index still
        // equals code minus first.
        if (code >= 32 && FT_Load_Char(face.get(), code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            // Adding 32 rounds the 26.6 advance to the nearest pixel: 400 (6.25 px) gives 6, and
            // 416 (6.5 px) gives 7.
            glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = static_cast<int>(slot->bitmap.width);
            glyph.rows = static_cast<int>(slot->bitmap.rows);
            for (int y = 0; y < glyph.rows; ++y) {
                // The bitmap's pitch can exceed its width, so each row is copied from its own
                // start.
                const uint8_t* row = slot->bitmap.buffer + static_cast<ptrdiff_t>(y) * slot->bitmap.pitch;
                glyph.coverage.insert(glyph.coverage.end(), row, row + glyph.width);
            }
        }
        font->glyphs.push_back(std::move(glyph));
    }
    return true;
}

// A glyph with a negative left bearing is moved right to the cell's edge instead of being cut off.
// Its rows start at the baseline minus its top.
void DrawGlyph(CFrame& sheet, const FontDesign& design, const Glyph& glyph, int x0, int cellWidth, int baseline,
               int clipBottom) {
    const int left = x0 + std::max(0, glyph.left);
    for (int y = 0; y < glyph.rows; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            Plot(sheet, design, left + x, baseline - glyph.top + y,
                 glyph.coverage[static_cast<size_t>(y * glyph.width + x)], x0, x0 + cellWidth, clipBottom);
        }
    }
}

}  // namespace

// Renders the whole code range on each call. A first pass sums the advances of the characters in
// range; characters outside it add nothing. The pen then starts half that width left of centreX,
// so advances 6, 7 and 6 give a width of 19 and a start at centreX − 9.
bool DrawWords(CFrame& picture, const FontDesign& design, int centreX, int baseline, const char* text,
               std::string* error) {
    RenderedFont font;
    if (!RenderGlyphs(design, &font, error)) {
        return false;
    }
    const std::vector<Glyph>& glyphs = font.glyphs;
    auto glyphOf = [&](char c) -> const Glyph* {
        const auto code = static_cast<uint32_t>(static_cast<unsigned char>(c));
        return code >= design.first && code <= design.last ? &glyphs[code - design.first] : nullptr;
    };
    int width = 0;
    for (const char* c = text; *c != 0; ++c) {
        width += glyphOf(*c) != nullptr ? glyphOf(*c)->advance : 0;
    }
    int pen = centreX - width / 2;
    for (const char* c = text; *c != 0; ++c) {
        const Glyph* glyph = glyphOf(*c);
        if (glyph == nullptr) {
            continue;
        }
        // Coverage blends the design's colour over the picture, which keeps its own alpha.
        for (int y = 0; y < glyph->rows; ++y) {
            for (int x = 0; x < glyph->width; ++x) {
                uint8_t* p = picture.PixelAddress(pen + glyph->left + x, baseline - glyph->top + y);
                const int cover = glyph->coverage[static_cast<size_t>(y * glyph->width + x)];
                if (p == nullptr || cover == 0) {
                    continue;
                }
                const uint8_t colour[3] = {design.blue, design.green, design.red};
                for (int i = 0; i < 3; ++i) {
                    // Blends with rounding: picture 0, colour 255 and cover 128 give (32640 + 127)
                    // / 255 = 128. p[3] is left as it was.
                    p[i] = static_cast<uint8_t>((p[i] * (255 - cover) + colour[i] * cover + 127) / 255);
                }
            }
        }
        pen += glyph->advance;
    }
    return true;
}

std::span<const FontDesign> GetFontDesigns() { return kDesigns; }

// Searches linearly by exact name. The first match wins, and an unknown name gives null.
const FontDesign* FindFontDesign(const char* name) {
    for (const FontDesign& design : kDesigns) {
        if (std::strcmp(design.name, name) == 0) {
            return &design;
        }
    }
    return nullptr;
}

const char* GetDejaVuFolder() { return "/usr/share/fonts/truetype/dejavu"; }

// In fixed-width mode, every cell is as wide as the widest advance (at least 1). The sheet is as
// high as ascender plus descender, with the baseline on the ascender row. For example, 102 codes
// with a cell of 7 give a sheet 714 pixels wide.
bool DrawFontSheet(const FontDesign& design, CFrame& sheet, std::string* error) {
    RenderedFont font;
    if (!RenderGlyphs(design, &font, error)) {
        return false;
    }
    const std::vector<Glyph>& glyphs = font.glyphs;
    const int glyphHeight = font.ascender + font.descender;
    if (design.fixedWidth) {
        int cell = 1;
        for (const Glyph& glyph : glyphs) {
            cell = std::max(cell, glyph.advance);
        }
        sheet.Create(cell * static_cast<int>(glyphs.size()), glyphHeight, 32);
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const int x0 = static_cast<int>(i) * cell;
            const uint32_t code = design.first + static_cast<uint32_t>(i);
            if (code < 32) {
                DrawSymbol(sheet, design, code, x0, cell, glyphHeight);
            } else {
                DrawGlyph(sheet, design, glyphs[i], x0, cell, font.ascender, glyphHeight);
            }
        }
        return true;
    }
    // Proportional: glyph rows 0 to H - 2, markers in column 0 and the bottom row.
    const int lineHeight = std::max(font.lineGap, glyphHeight);
    // lineHeight is never below glyphHeight, so height is lineHeight + 2. For example, ascender
    // 11, descender 3 and line gap 13 give glyphHeight 14, lineHeight 14 and height 16, with a
    // marker at (0, 14) and the closing row at 15.
    const int height = std::max(glyphHeight, lineHeight + 1) + 1;
    // Counts one column for the markers plus each code's advance. Each advance has a floor of 1,
    // so a code with no glyph still gets its own closing marker. The two extra columns passed to
    // Create leave room for the last marker.
    int width = 1;
    for (const Glyph& glyph : glyphs) {
        width += std::max(1, glyph.advance);
    }
    sheet.Create(width + 2, height, 32);
    auto mark = [&sheet](int x, int y) {
        uint8_t* p = sheet.PixelAddress(x, y);
        p[0] = p[1] = p[2] = p[3] = 255;
    };
    mark(0, 0);
    mark(0, lineHeight);
    int x = 1;
    for (const Glyph& glyph : glyphs) {
        const int advance = std::max(1, glyph.advance);
        // Each glyph is clipped to its advance and kept above the marker row. The marker at the
        // next x then closes it.
        DrawGlyph(sheet, design, glyph, x, advance, font.ascender, height - 1);
        x += advance;
        mark(x, height - 1);
    }
    return true;
}

}  // namespace content
