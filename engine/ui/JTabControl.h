// Page windows stacked in one place, one shown at a time, with a strip of bevelled tabs along the
// top; a click on a tab or Ctrl+Tab / Ctrl+Shift+Tab switches pages.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/input/TypedCodes.h"
#include "engine/ui/JWindow.h"

class CJTabControl : public CJWindow {
public:
    explicit CJTabControl(CJWindow* parent);

    void Draw(CFrameInterface* surface) override;
    bool OnMouseDown(platform::MouseButton button, const CWindowPoint& point) override;
    bool OnKeyDown(TypedKey key) override;
    void SetRect(const CRect& newRect) override;

    // The page becomes a child below the tabs and the selected page; returns its index.
    // Takes the page over; the caller keeps its own view of it.
    int AddPage(std::unique_ptr<CJWindow> page);
    // Shows and activates the page (with the switch sound unless silent), hiding the previous one.
    void SelectPage(int index, bool silent);
    CJWindow* FindPage(const char* pageText) const { return FindChild(pageText); }
    // Grows the control to hold every page.
    void FitToPages();
    void LayoutTabs();

    int GetPageCount() const { return static_cast<int>(pages.size()); }
    CJWindow* GetPage(int index) const;
    int GetSelectedPage() const { return selectedPage; }
    const CRect& GetTabRect(int index) const { return tabs[static_cast<size_t>(index)]; }
    int GetTabHeight() const { return tabHeight; }
    int GetOverlap() const { return overlap; }

private:
    std::vector<CJWindow*> pages;
    std::vector<CRect> tabs;
    int32_t tabHeight = 0;
    int32_t selectedPage = 0;
    int32_t overlap = 0;
};
