// A panel with a skin-painted frame and a title bar. Staged: the frame, its painter, its drawing
// and its title height; the close button, dragging and the dialog chain arrive with the controls.
#pragma once

#include "engine/ui/JPanel.h"

class CFramePainter;
class CJButton;

class CJFrameWindow : public CJPanel {
public:
    CJFrameWindow(CJWindow* parent, const char* text);
    CJFrameWindow(CJWindow* parent, const CString& text);
    ~CJFrameWindow() override;

    void Draw(CFrameInterface* surface) override;
    bool IsActive() const override { return HasFocus(); }
    int GetClientTop() const override;
    virtual void DrawFrame(CFrameInterface* surface);

    CJButton* GetCloseButton() const { return closeButton; }
    CFramePainter* GetFramePainter() const { return framePainter; }
    bool IsMovable() const { return movable; }

protected:
    void InitFrame();

    CJButton* closeButton = nullptr;
    bool movable = true;
    CFramePainter* framePainter = nullptr;
};
