// The frame window (staged).
#include "engine/ui/JFrameWindow.h"

#include <algorithm>

#include "engine/graphics/Font.h"
#include "engine/ui/ScreenWindow.h"
#include "engine/ui/SkinPainters.h"
#include "engine/ui/SkinTheme.h"
#include "engine/ui/WindowToolkit.h"

CJFrameWindow::CJFrameWindow(CJWindow* parent, const char* text) : CJPanel(parent, text) { InitFrame(); }

CJFrameWindow::CJFrameWindow(CJWindow* parent, const CString& text) : CJPanel(parent, text) { InitFrame(); }

CJFrameWindow::~CJFrameWindow() {
    delete framePainter;
    framePainter = nullptr;
    if (CScreenWindow* screen = GetScreenWindow()) {
        screen->HideToolTip();
    }
}

void CJFrameWindow::InitFrame() {
    movable = true;
    closeButton = nullptr;
    framePainter = GetTheme() != nullptr ? GetTheme()->CreateFramePainter(this) : nullptr;
    if (GetTextString().IsNotEmpty() && GetFont() != nullptr) {
        SetSize(std::max(GetWidth(), GetFont()->GetTextWidth(GetText()) + 3),
                std::max(GetHeight(), FontHeightOf(GetFont())));
    }
    SetBevelUnits(2);
}

int CJFrameWindow::GetClientTop() const {
    if (GetTextString().IsEmpty()) {
        return 0;
    }
    const int height = FontHeightOf(GetFont());
    return height + LayoutUnitOf(GetFont()) * 4 + 2;
}

void CJFrameWindow::DrawFrame(CFrameInterface* surface) {
    if (framePainter != nullptr) {
        framePainter->Draw(surface);
    }
}

void CJFrameWindow::Draw(CFrameInterface* surface) {
    DrawFrame(surface);
    CJWindow::Draw(surface);
}
