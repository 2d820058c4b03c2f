// A panel with a skin-painted frame and a title bar, an optional close button at its top-right
// corner and, when movable, pointer dragging.
#pragma once

#include <memory>

#include "engine/ui/JPanel.h"

class CFramePainter;
class CJButton;

class CJFrameWindow : public CJPanel {
public:
    CJFrameWindow(CJWindow* parent, const char* text);
    CJFrameWindow(CJWindow* parent, const CString& text);
    ~CJFrameWindow() override;

    void Draw(CFrameInterface* surface) override;
    bool OnMousePress(platform::MouseButton button, const CWindowPoint& point, bool* keep) override;
    bool OnMouseDown(platform::MouseButton button, const CWindowPoint& point) override;
    bool OnMouseUp(platform::MouseButton button, const CWindowPoint& point) override;
    bool OnMouse(const CWindowPoint& point, const CWindowPoint& delta, platform::MouseButtons buttons,
                 CSequence** cursor) override;
    void Notify(CJWindow* child, WindowNotice code) override;
    bool IsActive() const override { return HasFocus(); }
    void SetRect(const CRect& newRect) override;
    int GetClientTop() const override;
    virtual void DrawFrame(CFrameInterface* surface);

    // Adds the close button when there is none.
    void AddCloseButton();
    CJButton* GetCloseButton() const { return closeButton; }
    CFramePainter* GetFramePainter() const { return framePainter.get(); }
    bool IsMovable() const { return movable; }
    void SetMovable(bool on) { movable = on; }

protected:
    void InitFrame();

    CJButton* closeButton = nullptr;
    bool movable = true;
    std::unique_ptr<CFramePainter> framePainter;

private:
    bool IsInsideFrame(const CWindowPoint& point) const;
    void PlaceCloseButton();
};
