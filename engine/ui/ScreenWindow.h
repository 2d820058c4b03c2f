// The root of the window tree: covers the screen frame, turns the mouse state and the typed-key ring
// into window events once per update, auto-repeats held buttons for the windows that ask, and
// draws the tree and the single tool-tip.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/input/TypedCodes.h"
#include "engine/ui/JWindow.h"

class COffsetClippedProxyFrame;

// The application's key handler, reached after the windows declined a key. The application sets
// it at start; without one no key reaches it.
using ApplicationKeyHandler = bool (*)(TypedKey key);
void SetApplicationKeyHandler(ApplicationKeyHandler handler);

class CScreenWindow : public CJWindow {
public:
    // The font, when given, becomes the toolkit's default font.
    CScreenWindow(CFrameInterface* screen, CFont* font);
    ~CScreenWindow() override;

    void Update(float seconds) override;
    void Draw(CFrameInterface* surface) override;
    bool OnKeyDown(TypedKey key) override;
    bool IsScreenWindow() const override { return true; }
    void GrowToFit(CJWindow*, int) override {}
    bool UpdateToolTip(const CWindowPoint& point) override;
    // Draws the tree when shown; either way the tree counts as drawn (no longer invalidated).
    virtual void DrawIfShown();
    // Whether anything the tree shows changed since it was last drawn: a window changed (see
    // CJWindow::Invalidate), input reached the tree, or a window moves on its own.
    bool IsInvalidated() const { return invalidated; }
    void MarkInvalidated() { invalidated = true; }

    void SuspendInput();
    void ResumeInput();
    bool IsInputOn() const { return inputOn; }

    void ShowToolTip(CJWindow* window, const char* tip, int x, int y) { LayoutToolTip(window, -1, tip, x, y); }
    void HideToolTip() { LayoutToolTip(nullptr, -1, nullptr, 0, -1); }
    void LayoutToolTip(CJWindow* window, int keyPosition, const char* tip, int x, int y);
    const CString& GetToolTipText() const { return toolTipText; }
    const CString& GetToolTipLines() const { return toolTipLines; }
    const CRect& GetToolTipBox() const { return toolTipBox; }
    bool IsToolTipUnderlined() const { return underlineOn; }
    int GetUnderlineFrom() const { return underlineFrom; }
    int GetUnderlineTo() const { return underlineTo; }

    // Delay and interval in milliseconds; 0 takes the keyboard's repeat delay and interval.
    void StartMouseRepeat(CJWindow* window, int delay, int interval);
    bool HasMouseRepeatFired() const;
    CJWindow* GetRepeatWindow(platform::MouseButton button) const;
    // Dispatches a pointer move when the pointer moved since the last dispatch.
    void SyncPointer();
    COffsetClippedProxyFrame* GetDrawingTarget() const { return target.get(); }
    // The previous update's button mask starts empty again (tests).
    static void ResetButtonMask();

private:
    struct RepeatRecord {
        CJWindowWatch window;
        uint32_t nextFire = 0;
        uint32_t interval = 0;
        bool fired = false;
    };

    void DispatchButtons(const CWindowPoint& point);
    void DispatchKeys();
    void RefreshPointer();
    void ApplyCursor(CSequence* cursor);
    bool OnClipboardKey(TypedKey key);
    void DrawToolTip();

    std::unique_ptr<COffsetClippedProxyFrame> target;
    CFrameInterface* screenFrame = nullptr;
    bool inputOn = true;
    bool savedPointerVisible = false;
    CFont* toolTipFont = nullptr;
    CColor toolTipFill;
    CColor toolTipFrame;
    CString toolTipText;
    CString toolTipLines;
    CRect toolTipBox;
    bool underlineOn = false;
    int32_t underlineRow = 0;
    int32_t underlineFrom = 0;
    int32_t underlineTo = 0;
    CWindowPoint lastPointer;
    std::array<RepeatRecord, platform::kMouseButtons.size()> repeats;
    platform::MouseButton currentButton = platform::MouseButton::Left;
    // A new tree has not been drawn yet.
    bool invalidated = true;
};
