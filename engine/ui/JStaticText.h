// A label of one line, several lines or word-wrapped text that measures itself on every change of
// text or font, with the whole text as a tool-tip when a single line is cut off.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/ui/JWindow.h"

class CStaticTextPainter;
struct CWrapLayout;

class CJStaticText : public CJWindow {
public:
    CJStaticText(CJWindow* parent, const char* text);
    CJStaticText(CJWindow* parent, const CString& text);
    ~CJStaticText() override;

    void Draw(CFrameInterface* surface) override;
    void SetText(const char* newText) override;
    void SetFont(CFont* newFont) override;
    bool UpdateToolTip(const CWindowPoint& point) override;

    virtual void SetAlignment(Justify n) { alignment = n; }
    virtual void SetTextKeepSize(const char* newText) { CJWindow::SetText(newText); }
    virtual void SetFontKeepSize(CFont* newFont) { CJWindow::SetFont(newFont); }

    // -1: no wrapping, no height limit. Callers set the text again to re-measure.
    void SetWrapWidth(int width) { wrapWidth = width; }
    void SetMaximumHeight(int height) { maximumHeight = height; }
    Justify GetAlignment() const { return alignment; }
    bool IsMultiLine() const { return multiLine; }
    CStaticTextPainter* GetPainter() const { return painter.get(); }

private:
    void Build(const char* text);
    void Measure();
    CWrapLayout MakeLayout(int boxWidth) const;
    int AlignedX() const;

    CString toolTipText;
    bool toolTipOn = false;
    bool multiLine = false;
    int32_t wrapWidth = -1;
    int32_t maximumHeight = -1;
    Justify alignment = Justify::Left;
    std::array<int32_t, 5> layoutParameters{};
    std::unique_ptr<CStaticTextPainter> painter;
};
