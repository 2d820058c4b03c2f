// The static text: measuring, drawing and the tool-tip of a cut-off line.
#include "engine/ui/JStaticText.h"

#include <cstring>

#include "engine/graphics/Font.h"
#include "engine/ui/SkinPainters.h"
#include "engine/ui/SkinTheme.h"
#include "engine/ui/WindowToolkit.h"

CJStaticText::CJStaticText(CJWindow* parent, const char* text) : CJWindow(parent, text) { Build(text); }

CJStaticText::CJStaticText(CJWindow* parent, const CString& text) : CJWindow(parent, text) { Build(text.GetText()); }

CJStaticText::~CJStaticText() = default;

// A painter is created only when a theme exists. Wrapping, the height limit and the layout indents
// are reset before SetText measures the text.
void CJStaticText::Build(const char* text) {
    painter = GetTheme() != nullptr ? GetTheme()->CreateStaticTextPainter(this) : nullptr;
    wrapWidth = -1;
    maximumHeight = -1;
    layoutParameters = {};
    if (const CFont* font = GetFont()) {
        // Starts at one line's height plus the frame and keeps the width; Measure may then change
        // both.
        SetSize(GetWidth(), font->GetLineHeight() + 2 * GetBevel() + 2);
    }
    SetText(text);
}

// The first line and later lines get separate justification and indents. The first line's
// justification is the label's alignment; later lines' justification is converted from stored slot
// 2.
CWrapLayout CJStaticText::MakeLayout(int boxWidth) const {
    CWrapLayout layout;
    layout.width = boxWidth;
    layout.gap = GetBevel();
    layout.firstJustification = alignment;
    layout.firstLeftIndent = layoutParameters[0];
    layout.firstRightIndent = layoutParameters[1];
    layout.nextJustification = JustifyFromStored(layoutParameters[2]);
    layout.nextLeftIndent = layoutParameters[3];
    layout.nextRightIndent = layoutParameters[4];
    return layout;
}

void CJStaticText::SetText(const char* newText) {
    // A null text counts as empty, and the text is only replaced when it differs. Measure still
    // runs every time, so a new wrap width or height limit takes effect when the same text is set
    // again.
    if (std::strcmp(newText != nullptr ? newText : "", GetText()) != 0) {
        CJWindow::SetText(newText);
    }
    Measure();
}

void CJStaticText::Measure() {
    CFont* font = GetFont();
    if (font == nullptr) {
        return;
    }
    // The frame is both bevels plus one pixel each side; a bevel of 2 gives 6.
    const int frame = 2 * GetBevel() + 2;
    const char* text = GetText();
    // The wrapped layout is given the wrap width minus the frame. The window takes the measured
    // size, which may be narrower than wrapWidth.
    if (wrapWidth != -1) {
        const CWrapLayout layout = MakeLayout(wrapWidth - frame);
        SetSize(font->GetWrappedTextWidth(text, layout) + frame, font->GetWrappedTextHeight(text, layout) + frame);
    } else if (text[0] != 0 && std::strpbrk(text, "\r\n") != nullptr) {
        multiLine = true;
        const int gap = LayoutUnitOf(font) * 2;
        SetSize(font->GetMultiLineTextWidth(text) + frame, font->GetTextHeight(text, gap) + frame);
    } else {
        multiLine = false;
        // Empty text is measured as a short placeholder so an empty label keeps a small width.
        // This width adds the bevels but not the two frame pixels.
        const int a = font->GetTextWidth(text[0] != 0 ? text : "XXX") + 2 * GetBevel();
        // A single line grows and never shrinks.
        if (GetWidth() < a) {
            SetSize(a, font->GetLineHeight() + frame);
        }
    }
    // The height limit is applied last and leaves the width as measured.
    if (maximumHeight != -1 && GetHeight() > maximumHeight) {
        SetSize(GetWidth(), maximumHeight);
    }
}

void CJStaticText::SetFont(CFont* newFont) {
    CJWindow::SetFont(newFont);
    // The size is reset to zero so the grow-only single-line rule in Measure can also shrink the
    // label for a smaller font.
    SetSize(0, 0);
    Measure();
}

// Returns the anchor x for the text: the middle for centred text, the inner right edge for
// right-aligned text, and the bevel for left-aligned text. DrawText then moves back by the text
// width to match.
int CJStaticText::AlignedX() const {
    switch (alignment) {
        case Justify::Center: return GetWidth() / 2;
        case Justify::Right: return GetWidth() - GetBevel() - 1;
        case Justify::Left: break;
    }
    return GetBevel();
}

void CJStaticText::Draw(CFrameInterface* surface) {
    CFont* font = GetFont();
    if (font != nullptr && surface != nullptr) {
        // Wrapped text starts inside the frame and uses the same layout width as Measure, so it
        // fits the measured height.
        if (wrapWidth != -1) {
            int y = GetBevel() + 1;
            (void)font->DrawWrappedText(surface, GetBevel(), &y, GetText(), MakeLayout(wrapWidth - 2 * GetBevel() - 2));
        } else if (multiLine) {
            (void)font->DrawMultiLineText(surface, AlignedX(), GetBevel() + 1, GetText(), GetBevel(), alignment);
        } else {
            DrawText(surface, AlignedX(), GetBevel() + 1, alignment);
        }
    }
    CJWindow::Draw(surface);
}

bool CJStaticText::UpdateToolTip(const CWindowPoint& point) {
    const CFont* font = GetFont();
    // Only a single unwrapped line wider than the window gets the full text as its own tip; all
    // other cases go to the base class.
    if (font == nullptr || wrapWidth != -1 || multiLine) {
        return CJWindow::UpdateToolTip(point);
    }
    const int width = font->GetTextWidth(GetText());
    if (width <= GetWidth()) {
        return CJWindow::UpdateToolTip(point);
    }
    // The tip is placed where the full text would start in screen coordinates, so it lies over the
    // cut-off label. Right-aligned with right 200, bevel 2 and width 150 gives x = 200 - 2 - 1 -
    // 150 = 47.
    const CRect& place = GetAbsoluteRect();
    int x = place.left + GetBevel();
    if (alignment == Justify::Center) {
        x = place.left + (GetWidth() - width) / 2;
    } else if (alignment == Justify::Right) {
        x = place.right - GetBevel() - 1 - width;
    }
    (void)ShowToolTip(GetText(), x, place.top + GetBevel() + 1);
    return true;
}
