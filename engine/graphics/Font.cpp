// Bitmap fonts: glyph lookup, drawing and measuring, line breaking and wrapped layouts.
#include "engine/graphics/Font.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/ColorProperty.h"
#include "engine/graphics/Frame.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/ScalarProperties.h"

namespace {

// Codes below this never draw and have no glyph. A reference code at or above it switches DrawView
// to fixed advance.
constexpr uint32_t kFirstDrawnCode = 20;
// Bound on GetLineHeight in both directions. Sums of many lines then fit in 64 bits and are
// saturated to int.
constexpr int64_t kMaxLineHeight = 65535;

// A 64-bit sum of lines held to the range of the int results.
int Saturate(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The whole text up to the first newline from start, and where the next line begins (length when none).
uint32_t LineEnd(CTextView text, uint32_t start) {
    // Scans from start to the first '\n', or to length. For "ab\ncd", start 0 gives 2, and callers
    // continue at 3. A start equal to length returns length, which is an empty line.
    uint32_t end = start;
    while (end < text.length && text[end] != '\n') {
        ++end;
    }
    return end;
}

}  // namespace

// A null pointer becomes an empty narrow view. The length comes from strlen, so the view ends at
// the first zero byte.
CTextView CTextView::Of(const char* text) {
    CTextView view;
    view.narrow = text != nullptr ? text : "";
    view.length = static_cast<uint32_t>(std::strlen(view.narrow));
    return view;
}

// Exactly one of narrow and wide is set. operator[] picks the wide reading whenever wide is
// non-null.
CTextView CTextView::Of(const CString& text) {
    CTextView view;
    if (text.IsWide()) {
        view.wide = text.GetWideText();
    } else {
        view.narrow = text.GetText();
    }
    view.length = text.GetLength();
    return view;
}

// Keeps the same kind of text and offsets its pointer. There is no bounds check: callers keep
// start + n within the original length.
CTextView CTextView::Sub(uint32_t start, uint32_t n) const {
    CTextView view = *this;
    if (wide != nullptr) {
        view.wide = wide + start;
    } else {
        view.narrow = narrow + start;
    }
    view.length = n;
    return view;
}

// Narrow text is copied by length. Wide text is first copied into a u16string to get a terminated
// buffer for the CString constructor.
CString CTextView::ToString() const {
    if (wide == nullptr) {
        CString text;
        text.SetText(narrow, length);
        return text;
    }
    std::u16string copy(wide, length);
    return CString(copy.c_str());
}

CAROMBLE_REGISTER_CLASS(CFont, CSequence, 8.0f)

void CFont::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // Fonts have no rate of their own: the inherited rate has no text line.
    if (CPropertyDescriptor* rate = d->FindProperty("Frames Per Second")) {
        rate->SetName("");
    }
    d->AddProperty(std::make_unique<CUIntProperty>("", FieldOf(&CFont::lineHeight), 0, 0, nullptr, 0, 0));
    // The defaults given here (32, 125, 255, 12) are the same values as the field initialisers in
    // the header.
    d->AddProperty(std::make_unique<CUIntProperty>("First ASCII", FieldOf(&CFont::firstCode), 0, 32, nullptr, 0, 255));
    d->AddProperty(std::make_unique<CUIntProperty>("Last ASCII", FieldOf(&CFont::lastCode), 0, 125, nullptr, 0, 255));
    d->AddProperty(
        std::make_unique<CBitFlagProperty>("Fixed Width", FieldOf(&CFont::flags), kSequenceFixedWidth, 0, 1, nullptr));
    static const CColor white(255, 255, 255, 255);
    d->AddProperty(
        std::make_unique<CColorProperty>("Generated Color", FieldOf(&CFont::generatedColor), 0, &white, nullptr));
    d->AddProperty(std::make_unique<CUIntProperty>("Alpha", FieldOf(&CFont::alpha), 0, 255, nullptr, 0, 255));
    d->AddProperty(std::make_unique<CUIntProperty>("Point Size", FieldOf(&CFont::pointSize), 0, 12, nullptr, 1, 72));
    d->AddProperty(std::make_unique<CBoolProperty>("Generate Bold", FieldOf(&CFont::generateBold), 0, 0, nullptr));
    d->AddProperty(
        std::make_unique<CBoolProperty>("Generate All Caps", FieldOf(&CFont::generateAllCaps), 0, 0, nullptr));
    d->AddProperty(
        std::make_unique<CIntProperty>("Vertical Offset", FieldOf(&CFont::verticalOffset), 0, 0, nullptr, 0, 0));
}

// Glyphs are blitted with the transparent-mask blit type.
CFont::CFont() : glyphBlit(GetBlitTypes().transparentMask) {
    ConstructOwnProperties();
    reserved = 0;
}

CFont::~CFont() { DestructOwnProperties(); }

// ---- Glyphs and measuring --------------------------------------------------------------------

CFrame* CFont::GetGlyph(uint32_t code) const {
    // Null for control codes and for a font with no frames, so callers can treat both as zero
    // width.
    if (code < kFirstDrawnCode || GetFrameCount() == 0) {
        return nullptr;
    }
    // Signed 64-bit subtraction, so a code below First ASCII goes negative instead of wrapping.
    const int64_t index = static_cast<int64_t>(code) - static_cast<int64_t>(firstCode);
    // Codes outside the glyph table fall back to frame 0. With First ASCII 32, 'A' (65) is frame
    // 33, while code 9000 in a 94-frame font is frame 0. A null frame still yields null.
    return GetFrame(index >= 0 && index < GetFrameCount() ? static_cast<int>(index) : 0);
}

int CFont::GetCharWidth(uint32_t code) const {
    const CFrame* glyph = GetGlyph(code);
    return glyph != nullptr ? glyph->GetWidth() : 0;
}

// A negative n measures the whole view; otherwise at most n characters are measured. Widths are
// summed in 64 bits and then saturated.
int CFont::ViewWidth(CTextView text, int n) const {
    const uint32_t count = n < 0 ? text.length : std::min(text.length, static_cast<uint32_t>(n));
    int64_t width = 0;
    for (uint32_t i = 0; i < count; ++i) {
        width += GetCharWidth(text[i]);
    }
    return Saturate(width);
}

int CFont::GetTextWidth(const char* text, int n) const { return ViewWidth(CTextView::Of(text), n); }
int CFont::GetWideTextWidth(const CString& text, int n) const { return ViewWidth(CTextView::Of(text), n); }

// The loop runs while start <= length. A trailing newline therefore measures one more empty line,
// and empty text is one line of width 0.
int CFont::MultiLineWidth(CTextView text) const {
    int widest = 0;
    for (uint32_t start = 0; start <= text.length;) {
        const uint32_t end = LineEnd(text, start);
        widest = std::max(widest, ViewWidth(text.Sub(start, end - start), -1));
        start = end + 1;
    }
    return widest;
}

int CFont::GetMultiLineTextWidth(const char* text) const { return MultiLineWidth(CTextView::Of(text)); }
int CFont::GetMultiLineStringWidth(const CString& text) const { return MultiLineWidth(CTextView::Of(text)); }

// The stored height plus the Y offset of the first non-null frame. CutGlyphs sets that offset to
// -top, so a top marker at 3 and a stored 20 give 17.
int CFont::GetLineHeight() const {
    int64_t height = lineHeight;
    for (int i = 0; i < GetFrameCount(); ++i) {
        if (const CFrame* glyph = GetFrame(i)) {
            height += glyph->GetOffsetY();
            break;
        }
    }
    // Stored heights come from files: held to what a picture can be, so that sums of lines stay in range.
    return static_cast<int>(std::clamp<int64_t>(height, -kMaxLineHeight, kMaxLineHeight));
}

int CFont::GetGlyphBoxHeight() const { return GetSequenceBounds().bottom - GetSequenceBounds().top; }

// Lines are the newlines plus one, with gaps only between lines. For "a\nb" with height 16 and gap
// 2: 2*16 + 1*2 = 34.
int CFont::GetTextHeight(const char* text, int gap) const {
    const CTextView view = CTextView::Of(text);
    int lines = 1;
    for (uint32_t i = 0; i < view.length; ++i) {
        lines += view[i] == '\n' ? 1 : 0;
    }
    return Saturate(int64_t{lines} * GetLineHeight() + int64_t{lines - 1} * gap);
}

int CFont::GetStringHeight(const CString& text, int gap) const {
    const CTextView view = CTextView::Of(text);
    int lines = 1;
    for (uint32_t i = 0; i < view.length; ++i) {
        lines += view[i] == '\n' ? 1 : 0;
    }
    return Saturate(int64_t{lines} * GetLineHeight() + int64_t{lines - 1} * gap);
}

// ---- Drawing ---------------------------------------------------------------------------------

void CFont::DrawView(CFrameInterface* dst, int x, int y, CTextView text, Justify justification,
                     uint32_t referenceCode) {
    // Nothing is drawn for a null target, empty text or a font without frames.
    if (dst == nullptr || text.length == 0 || GetFrameCount() == 0) {
        return;
    }
    const bool fixedAdvance = referenceCode >= kFirstDrawnCode;
    // In fixed mode every character advances by the reference glyph's width.
    const int advance = fixedAdvance ? GetCharWidth(referenceCode) : 0;
    int64_t lineWidth = 0;
    if (fixedAdvance) {
        for (uint32_t i = 0; i < text.length; ++i) {
            // The fixed-mode line width counts only codes 32 and above.
            lineWidth += text[i] >= 32 ? advance : 0;
        }
    } else {
        lineWidth = ViewWidth(text, -1);
    }
    int64_t pen = x;
    // Centring starts the pen at half the line width left of x: width 50 at x 100 starts at 75.
    // Right justification ends the line at x.
    if (justification == Justify::Center) {
        pen = x - lineWidth / 2;
    } else if (justification == Justify::Right) {
        pen = x - lineWidth;
    }
    // Fonts without lower-case glyphs draw narrow text upper-cased.
    const bool upper = text.wide == nullptr && lastCode < 95;
    for (uint32_t i = 0; i < text.length; ++i) {
        uint32_t code = text[i];
        // Control codes are skipped without moving the pen. This includes the newlines that
        // DrawInBox lines still carry.
        if (code < kFirstDrawnCode) {
            continue;
        }
        if (upper) {
            // Narrow codes are at most 255, so toupper gets a valid unsigned char value.
            code = static_cast<uint8_t>(std::toupper(static_cast<int>(code)));
        }
        CFrame* glyph = GetGlyph(code);
        const int width = glyph != nullptr ? glyph->GetWidth() : 0;
        if (glyph != nullptr) {
            // A fixed-mode glyph is centred in its advance: advance 10 with glyph width 6 draws 2
            // pixels in.
            dst->BlitAt(glyph, Saturate(fixedAdvance ? pen + (advance - width) / 2 : pen), y, glyphBlit);
        }
        // In proportional mode a missing glyph advances by 0.
        pen += fixedAdvance ? advance : width;
    }
}

void CFont::DrawString(CFrameInterface* dst, int x, int y, const CString& text, Justify justification,
                       uint32_t referenceCode) {
    DrawView(dst, x, y, CTextView::Of(text), justification, referenceCode);
}

void CFont::DrawText(CFrameInterface* dst, int x, int y, const char* text, Justify justification,
                     uint32_t referenceCode) {
    DrawView(dst, x, y, CTextView::Of(text), justification, referenceCode);
}

// Empty text returns 0 without drawing. Otherwise every newline-separated line is drawn
// proportionally and counted, and y moves down by line height plus gap per line. A trailing
// newline adds one empty line.
int CFont::DrawMultiLine(CFrameInterface* dst, int x, int y, CTextView text, int gap, Justify justification) {
    if (text.length == 0) {
        return 0;
    }
    int lines = 0;
    for (uint32_t start = 0; start <= text.length;) {
        const uint32_t end = LineEnd(text, start);
        DrawView(dst, x, y, text.Sub(start, end - start), justification, 0);
        y = Saturate(int64_t{y} + GetLineHeight() + gap);
        ++lines;
        start = end + 1;
    }
    return lines;
}

int CFont::DrawMultiLineString(CFrameInterface* dst, int x, int y, const CString& text, int gap,
                               Justify justification) {
    return DrawMultiLine(dst, x, y, CTextView::Of(text), gap, justification);
}

int CFont::DrawMultiLineText(CFrameInterface* dst, int x, int y, const char* text, int gap, Justify justification) {
    return DrawMultiLine(dst, x, y, CTextView::Of(text), gap, justification);
}

void CFont::DrawNumber(CFrameInterface* dst, int x, int y, int value, Justify justification) {
    CString text;
    // Decimal text, drawn proportionally through the narrow path.
    text.Format("%d", value);
    DrawText(dst, x, y, text.GetText(), justification, 0);
}

// ---- Line breaking ---------------------------------------------------------------------------

int CFont::FindLineBreak(CTextView text, int width, CString* line, bool forced) const {
    // Whole words are taken first. Each chunk is a word with the space or newline after it. The
    // space counts in the chunk's width; the newline does not.
    const auto limit = static_cast<uint32_t>(width);
    uint32_t taken = 0;
    uint32_t lineWidth = 0;
    while (taken < text.length) {
        uint32_t end = taken;
        while (end < text.length && text[end] != ' ' && text[end] != '\n') {
            ++end;
        }
        const bool newline = end < text.length && text[end] == '\n';
        const uint32_t chunkEnd = end < text.length ? end + 1 : end;
        const auto chunkWidth =
            static_cast<uint32_t>(ViewWidth(text.Sub(taken, (newline ? end : chunkEnd) - taken), -1));
        // A chunk is accepted only while the line stays strictly below the limit. With width 50
        // and 10-pixel characters, "ab cd" takes "ab " (30), then rejects "cd" (30+20 is not below
        // 50), so 3 characters are taken. A lone newline is always taken, even at width 0.
        if (!(lineWidth + chunkWidth < limit) && !(newline && end == taken)) {
            break;
        }
        lineWidth += chunkWidth;
        taken = chunkEnd;
        // A newline is included in the line and ends it.
        if (newline) {
            break;
        }
    }
    // No whole word fits. Unforced breaking reports 0 so the caller can try a wider line. Forced
    // breaking cuts the word one character at a time under the same strict limit: width 25 with
    // 10-pixel characters takes 2.
    if (taken == 0 && text.length != 0) {
        if (!forced) {
            return 0;
        }
        uint32_t soFar = 0;
        while (taken < text.length) {
            const auto next = static_cast<uint32_t>(GetCharWidth(text[taken]));
            if (!(soFar + next < limit)) {
                break;
            }
            soFar += next;
            ++taken;
        }
        // A line always takes a character, so wrapping makes progress however narrow the width.
        taken = std::max<uint32_t>(taken, 1);
    }
    // The copied line keeps its trailing space or newline. Wrap strips these; drawing skips the
    // newline.
    if (line != nullptr) {
        *line = text.Sub(0, taken).ToString();
    }
    return static_cast<int>(taken);
}

// Leading spaces are skipped before each line, and the loop stops when only spaces remain. Forced
// breaking moves at least one character per pass, so the loop ends for any width. Every line adds
// height plus gap, which includes the last gap, and empty text gives 0.
int CFont::DrawInBox(CFrameInterface* dst, int x, int y, CTextView text, int width, int gap, Justify justification) {
    int64_t height = 0;
    uint32_t position = 0;
    CString line;
    while (true) {
        while (position < text.length && text[position] == ' ') {
            ++position;
        }
        if (position >= text.length) {
            break;
        }
        const CTextView rest = text.Sub(position, text.length - position);
        // The line text is only copied when it will be drawn; measuring asks for the count alone.
        const int taken = FindLineBreak(rest, width, dst != nullptr ? &line : nullptr, true);
        if (dst != nullptr) {
            DrawView(dst, x, Saturate(y + height), CTextView::Of(line), justification, 0);
        }
        height += int64_t{GetLineHeight()} + gap;
        position += static_cast<uint32_t>(taken);
    }
    return Saturate(height);
}

int CFont::DrawStringInBox(CFrameInterface* dst, int x, int y, const CString& text, int width, int gap,
                           Justify justification) {
    return DrawInBox(dst, x, y, CTextView::Of(text), width, gap, justification);
}

int CFont::DrawTextInBox(CFrameInterface* dst, int x, int y, const char* text, int width, int gap,
                         Justify justification) {
    return DrawInBox(dst, x, y, CTextView::Of(text), width, gap, justification);
}

// Lines are joined with "\n", and each line's trailing spaces and newlines are dropped. "ab cd" at
// width 50 with 10-pixel characters gives "ab\ncd". Empty text gives an empty string.
CString CFont::Wrap(CTextView text, int width) {
    CString out;
    uint32_t position = 0;
    bool first = true;
    while (position < text.length) {
        const CTextView rest = text.Sub(position, text.length - position);
        const auto taken = static_cast<uint32_t>(FindLineBreak(rest, width, nullptr, true));
        uint32_t keep = taken;
        while (keep > 0 && (rest[keep - 1] == ' ' || rest[keep - 1] == '\n')) {
            --keep;
        }
        if (!first) {
            out += "\n";
        }
        out += rest.Sub(0, keep).ToString();
        first = false;
        position += taken;
    }
    return out;
}

CString CFont::WrapText(const char* text, int width) { return Wrap(CTextView::Of(text), width); }
CString CFont::WrapString(const CString& text, int width) { return Wrap(CTextView::Of(text), width); }

// ---- Wrapped paragraphs ----------------------------------------------------------------------

int CFont::WrapParagraph(CFrameInterface* dst, int x, int y, CTextView text, const CWrapLayout& layout, int* height,
                         uint32_t* widest) {
    // a is the width available to the current line, starting with the first-line indents. b is the
    // width for every later line.
    int a = layout.width - layout.firstLeftIndent - layout.firstRightIndent;
    const int b = layout.width - layout.nextLeftIndent - layout.nextRightIndent;
    Justify justification = layout.firstJustification;
    int indent = layout.firstLeftIndent;
    int lines = 0;
    uint32_t position = 0;
    CString line;
    while (true) {
        while (position < text.length && text[position] == ' ') {
            ++position;
        }
        const CTextView rest = text.Sub(position, text.length - position);
        // Forced only when the current width is at least the next one. A first line narrower than
        // later lines never splits a word; it stays empty and the word moves to the wider lines.
        const int taken = FindLineBreak(rest, a, &line, a >= b);
        if (taken > 0) {
            position += static_cast<uint32_t>(taken);
            const int lineWidth = ViewWidth(CTextView::Of(line), -1);
            int anchor = x + indent;
            int extent = indent + lineWidth;
            // The extent is where the line ends, measured from the paragraph's left. For centring
            // with indent 10, a 200 and a 60-pixel line, the anchor is x+110 and the extent is 10
            // + 130 = 140.
            if (justification == Justify::Center) {
                anchor += a / 2;
                extent = indent + ((a + lineWidth) >> 1);
            } else if (justification == Justify::Right) {
                anchor += a;
                extent = indent + a;
            }
            if (dst != nullptr) {
                DrawView(dst, anchor, Saturate(int64_t{y} + *height), CTextView::Of(line), justification, 0);
            }
            *widest = std::max(*widest, static_cast<uint32_t>(extent));
        } else if (a >= b) {
            break;
        }
        ++lines;
        // From the second line on, width, justification and indent switch to the next-line values.
        // An empty paragraph thus counts one line only when the first width is narrower.
        a = b;
        *height = Saturate(int64_t{*height} + GetLineHeight() + layout.gap);
        justification = layout.nextJustification;
        indent = layout.nextLeftIndent;
        if (position >= text.length && a >= b) {
            break;
        }
    }
    return lines;
}

// Paragraphs are split at newlines. Because start < length, a trailing newline adds no paragraph,
// while a newline between two others makes an empty paragraph. *y moves down by each paragraph's
// height, gaps included. The widest extent is computed here but not returned.
int CFont::DrawWrapped(CFrameInterface* dst, int x, int* y, CTextView text, const CWrapLayout& layout) {
    int lines = 0;
    uint32_t widest = 0;
    for (uint32_t start = 0; start < text.length;) {
        const uint32_t end = LineEnd(text, start);
        int height = 0;
        lines += WrapParagraph(dst, x, *y, text.Sub(start, end - start), layout, &height, &widest);
        *y = Saturate(int64_t{*y} + height);
        start = end + 1;
    }
    return lines;
}

int CFont::DrawWrappedString(CFrameInterface* dst, int x, int* y, const CString& text, const CWrapLayout& layout) {
    return DrawWrapped(dst, x, y, CTextView::Of(text), layout);
}

int CFont::DrawWrappedText(CFrameInterface* dst, int x, int* y, const char* text, const CWrapLayout& layout) {
    return DrawWrapped(dst, x, y, CTextView::Of(text), layout);
}

void CFont::UpdateWrappedLayout(CTextView text, const CWrapLayout& layout) {
    // Counts cache misses, as reported by GetLayoutRecomputeCount.
    ++layoutRecomputes;
    int lines = 0;
    uint32_t widest = 0;
    for (uint32_t start = 0; start < text.length;) {
        const uint32_t end = LineEnd(text, start);
        int height = 0;
        lines += WrapParagraph(nullptr, 0, 0, text.Sub(start, end - start), layout, &height, &widest);
        start = end + 1;
    }
    layoutLines = lines;
    layoutWidest = static_cast<int32_t>(widest);
    // Height comes from the total line count, with gaps only between lines. Three lines of height
    // 16 with gap 4 give 56, one gap less than DrawWrapped moves y.
    layoutHeight = Saturate(int64_t{lines} * GetLineHeight() + int64_t{lines - 1} * layout.gap);
    layoutKey = layout;
    layoutText = text.ToString();
    layoutValid = true;
}

namespace {

// Equal only for the same kind of text with the same code units. Narrow and wide texts with the
// same characters differ, so they recompute.
bool SameText(const CString& cached, CTextView text) {
    const CTextView held = CTextView::Of(cached);
    if (held.length != text.length || (held.wide == nullptr) != (text.wide == nullptr)) {
        return false;
    }
    for (uint32_t i = 0; i < text.length; ++i) {
        if (held[i] != text[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

int CFont::GetWrappedTextHeight(const char* text, const CWrapLayout& layout) {
    const CTextView view = CTextView::Of(text);
    // The cache holds one layout. Any change of layout fields or text recomputes and replaces it.
    if (!layoutValid || !(layoutKey == layout) || !SameText(layoutText, view)) {
        UpdateWrappedLayout(view, layout);
    }
    return layoutHeight;
}

int CFont::GetWrappedStringHeight(const CString& text, const CWrapLayout& layout) {
    const CTextView view = CTextView::Of(text);
    if (!layoutValid || !(layoutKey == layout) || !SameText(layoutText, view)) {
        UpdateWrappedLayout(view, layout);
    }
    return layoutHeight;
}

int CFont::GetWrappedTextWidth(const char* text, const CWrapLayout& layout) {
    (void)GetWrappedTextHeight(text, layout);
    return layoutWidest;
}

int CFont::GetWrappedStringWidth(const CString& text, const CWrapLayout& layout) {
    (void)GetWrappedStringHeight(text, layout);
    return layoutWidest;
}
