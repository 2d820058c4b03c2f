// The base window of the window toolkit, staged with what the sequence window needs: the tree of
// windows, the text, the size, the enabled flag, tool-tips and the per-frame update and drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/String.h"

class CFrameInterface;

struct CWindowPoint {
    int32_t x = 0;
    int32_t y = 0;
};

class CJWindow {
public:
    // The window joins the parent's children (the parent deletes it) when one is given.
    CJWindow(CJWindow* parent, const char* text);
    CJWindow(const CJWindow&) = delete;
    CJWindow& operator=(const CJWindow&) = delete;
    // Deletes the children and leaves the parent.
    virtual ~CJWindow();

    // Sets the window text; a "&" marks the accelerator letter.
    virtual void SetText(const char* text);
    // Sets the size, keeping the top-left corner.
    virtual void SetSize(int width, int height);
    // Asks the root window to show the tool-tip for this window at (x, y) (-1, -1: the default
    // place); false when the root is not a screen window.
    bool ShowToolTip(const char* text, int x, int y);
    // Passes the request to the parent; false without one.
    virtual bool UpdateToolTip(const CWindowPoint& point);
    // Per frame: the children's updates; drawing the children back to front.
    virtual void Update(float seconds);
    virtual void Draw(CFrameInterface* surface);
    // Whether this window is the root over the screen, which shows tool-tips.
    virtual bool IsScreenWindow() const { return false; }
    virtual bool ShowToolTipFor(CJWindow* window, const char* text, int x, int y) { return false; }

    bool HasChildren() const { return !children.empty(); }
    CJWindow* GetParent() const { return parent; }
    const CString& GetText() const { return text; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    bool IsEnabled() const { return enabled != 0; }
    void SetEnabled(bool on) { enabled = on ? 1 : 0; }

private:
    CJWindow* parent;
    std::vector<std::unique_ptr<CJWindow>> children;
    CString text;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t enabled = 1;
};
