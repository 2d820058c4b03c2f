// Bitmap fonts: a sequence whose frames are glyphs (frame i draws code First ASCII + i), stored like
// sequences with three extra numbers, cut from TGA character sheets, and drawing and measuring
// single-line, multi-line and word-wrapped narrow or 16-bit text; the "Fonts" list.
#pragma once

#include <cstdint>

#include "engine/core/String.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Justify.h"
#include "engine/graphics/Sequence.h"

class CBlitType;
class CFrameInterface;

// The eight numbers of a wrapped layout.
struct CWrapLayout {
    int32_t width = 0;
    int32_t gap = 0;
    Justify firstJustification = Justify::Left;
    int32_t firstLeftIndent = 0;
    int32_t firstRightIndent = 0;
    Justify nextJustification = Justify::Left;
    int32_t nextLeftIndent = 0;
    int32_t nextRightIndent = 0;
    bool operator==(const CWrapLayout&) const = default;
};

// Narrow or 16-bit text with its length, as the drawing and measuring code walks it.
struct CTextView {
    const char* narrow = nullptr;
    const WideChar* wide = nullptr;
    uint32_t length = 0;

    static CTextView Of(const char* text);
    static CTextView Of(const CString& text);
    uint32_t operator[](uint32_t i) const {
        return wide != nullptr ? static_cast<uint32_t>(wide[i]) : static_cast<uint8_t>(narrow[i]);
    }
    CTextView Sub(uint32_t start, uint32_t n) const;
    CString ToString() const;
};

class CFont : public CSequence {
    CAROMBLE_OBJECT_CLASS(CFont)

public:
    CFont();
    ~CFont() override;

    // Loads the cache; with "Ignore TGA Font Data" set the glyphs are dropped for one null glyph.
    bool Load(const char* folder, const char* name) override;
    bool LoadSourceFile(const char* folder, const char* name) override;
    bool WriteSource(CFileStream& stream, int quality, bool lossless, bool wasRLE) override;
    // Cuts the glyphs from "<folder>/-<name>.tga" (else "<folder>/-<name>/<name>.tga").
    virtual bool BuildFromTGA(const char* folder, const char* name, CFrameLoadStep* steps);
    // Cuts the glyphs from a 32-bit sheet; false (nothing cut) for Last ASCII below First ASCII.
    bool CutGlyphs(CFrame& sheet, CFrameLoadStep* steps);

    // Drawing, justified against x; a reference code of 20 or more makes
    // every character advance by its glyph's width, each glyph centred in that advance.
    void DrawString(CFrameInterface* dst, int x, int y, const CString& text, Justify justification = Justify::Left,
                    uint32_t referenceCode = 0);
    void DrawText(CFrameInterface* dst, int x, int y, const char* text, Justify justification = Justify::Left,
                  uint32_t referenceCode = 0);
    int DrawMultiLineString(CFrameInterface* dst, int x, int y, const CString& text, int gap, Justify justification);
    int DrawMultiLineText(CFrameInterface* dst, int x, int y, const char* text, int gap, Justify justification);
    void DrawNumber(CFrameInterface* dst, int x, int y, int value, Justify justification);
    // Word-wrapped to width, each line anchored on x; returns the height (trailing gap included). A
    // null dst only measures.
    int DrawStringInBox(CFrameInterface* dst, int x, int y, const CString& text, int width, int gap,
                        Justify justification);
    int DrawTextInBox(CFrameInterface* dst, int x, int y, const char* text, int width, int gap, Justify justification);
    // Paragraph by paragraph with first-line and next-line justification and indents; y advances.
    // Returns the number of lines.
    int DrawWrappedString(CFrameInterface* dst, int x, int* y, const CString& text, const CWrapLayout& layout);
    int DrawWrappedText(CFrameInterface* dst, int x, int* y, const char* text, const CWrapLayout& layout);

    // Measuring.
    int GetCharWidth(uint32_t code) const;
    int GetTextWidth(const char* text, int n = -1) const;
    int GetWideTextWidth(const CString& text, int n = -1) const;
    int GetMultiLineTextWidth(const char* text) const;
    int GetMultiLineStringWidth(const CString& text) const;
    int GetLineHeight() const;
    int GetGlyphBoxHeight() const;
    int GetTextHeight(const char* text, int gap) const;
    int GetStringHeight(const CString& text, int gap) const;
    int GetWrappedTextHeight(const char* text, const CWrapLayout& layout);
    int GetWrappedStringHeight(const CString& text, const CWrapLayout& layout);
    int GetWrappedTextWidth(const char* text, const CWrapLayout& layout);
    int GetWrappedStringWidth(const CString& text, const CWrapLayout& layout);
    CString WrapText(const char* text, int width);
    CString WrapString(const CString& text, int width);
    // How many characters make the next line of width; the line's characters into line when given.
    // Forced breaking takes at least one character of a non-empty text.
    int FindLineBreak(CTextView text, int width, CString* line, bool forced) const;

    uint32_t GetFirstCode() const { return firstCode; }
    uint32_t GetLastCode() const { return lastCode; }
    void SetCodeRange(uint32_t first, uint32_t last) {
        firstCode = first;
        lastCode = last;
    }
    uint32_t GetStoredLineHeight() const { return lineHeight; }
    void SetStoredLineHeight(uint32_t value) { lineHeight = value; }
    // The glyph a code draws with, or null (control codes, no glyph table, null glyphs).
    CFrame* GetGlyph(uint32_t code) const;
    // Wrapped layouts computed since construction (cache misses).
    uint32_t GetLayoutRecomputeCount() const { return layoutRecomputes; }

private:
    void DrawView(CFrameInterface* dst, int x, int y, CTextView text, Justify justification, uint32_t referenceCode);
    int DrawMultiLine(CFrameInterface* dst, int x, int y, CTextView text, int gap, Justify justification);
    int DrawInBox(CFrameInterface* dst, int x, int y, CTextView text, int width, int gap, Justify justification);
    int ViewWidth(CTextView text, int n) const;
    int MultiLineWidth(CTextView text) const;
    // One paragraph: draws (dst given) or measures; returns lines, adds the height to *height and
    // keeps the widest extent in *widest.
    int WrapParagraph(CFrameInterface* dst, int x, int y, CTextView text, const CWrapLayout& layout, int* height,
                      uint32_t* widest);
    int DrawWrapped(CFrameInterface* dst, int x, int* y, CTextView text, const CWrapLayout& layout);
    void UpdateWrappedLayout(CTextView text, const CWrapLayout& layout);
    CString Wrap(CTextView text, int width);

    CBlitType* glyphBlit;
    uint32_t firstCode = 32;
    uint32_t lastCode = 125;
    int32_t reserved = 0;
    uint32_t pointSize = 12;
    uint32_t alpha = 255;
    CColor generatedColor;
    uint8_t generateBold = 0;
    uint8_t generateAllCaps = 0;
    int32_t verticalOffset = 0;
    // The last wrapped layout measured.
    bool layoutValid = false;
    CString layoutText;
    CWrapLayout layoutKey;
    int32_t layoutHeight = 0;
    int32_t layoutLines = 0;
    int32_t layoutWidest = 0;
    uint32_t layoutRecomputes = 0;
    uint32_t lineHeight = 0;
};

// The "Fonts" list over "Fonts": every entry loads at start-up through its cache.
class CFontResourceList : public CResourceList {
public:
    CFontResourceList();
    ~CFontResourceList() override;

    CFont* GetFont(int i) { return static_cast<CFont*>(GetByIndex(i)); }
    CFont* GetFontByName(const char* name) { return static_cast<CFont*>(GetByName(name)); }

    CClassDescriptor* GetItemClass() const override;
    CObject* CreateObject(const char* folder, const char* name, CObject** slot) override;
    // "<folder>/-<name>/Properties.txt".
    void GetEntryPath(int i, CString* path) const override;
    const char* GetFallbackExtension() const override { return GetSequenceCacheExtension(); }
};

CFontResourceList& GetFontList();
// The "Fonts" entry of that name; a missing one is the fatal not-found report.
CFont* FindFontOrFail(const char* name);
// Registers and fills "Fonts" from "Fonts" and loads every entry; returns the entry count.
int FillFontList();

// The TrueType settings: whether fonts drop the glyphs of their sheets ("UnicodeFontInfo.txt",
// loaded on the first call).
bool IgnoreTGAFontData();
// Forgets the loaded settings so that the next query reads the file again.
void ResetTrueTypeFontInfo();
