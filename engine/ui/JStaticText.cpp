// The static text (staged).
#include "engine/ui/JStaticText.h"

#include "engine/graphics/Font.h"
#include "engine/ui/SkinPainters.h"
#include "engine/ui/SkinTheme.h"

CJStaticText::CJStaticText(CJWindow* parent, const char* text) : CJWindow(parent, text) { Build(); }

CJStaticText::CJStaticText(CJWindow* parent, const CString& text) : CJWindow(parent, text) { Build(); }

CJStaticText::~CJStaticText() { delete painter; }

void CJStaticText::Build() {
    painter = GetTheme() != nullptr ? GetTheme()->CreateStaticTextPainter(this) : nullptr;
    FitText();
}

void CJStaticText::FitText() {
    const CFont* font = GetFont();
    if (font == nullptr) {
        return;
    }
    SetSize(font->GetMultiLineTextWidth(GetText()), font->GetTextHeight(GetText(), 0));
}

void CJStaticText::SetText(const char* newText) {
    CJWindow::SetText(newText);
    FitText();
}

void CJStaticText::SetFont(CFont* newFont) {
    CJWindow::SetFont(newFont);
    FitText();
}

void CJStaticText::Draw(CFrameInterface* surface) {
    if (CFont* font = GetFont()) {
        font->DrawMultiLineText(surface, 0, 0, GetText(), 0, 0);
    }
    CJWindow::Draw(surface);
}
