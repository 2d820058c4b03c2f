// A label of one or more lines that measures itself. Staged: the text, its painter and its size;
// wrapping and the other layouts arrive with the controls.
#pragma once

#include "engine/ui/JWindow.h"

class CStaticTextPainter;

class CJStaticText : public CJWindow {
public:
    CJStaticText(CJWindow* parent, const char* text);
    CJStaticText(CJWindow* parent, const CString& text);
    ~CJStaticText() override;

    void Draw(CFrameInterface* surface) override;
    void SetText(const char* newText) override;
    void SetFont(CFont* newFont) override;

private:
    void Build();
    void FitText();

    CStaticTextPainter* painter = nullptr;
};
