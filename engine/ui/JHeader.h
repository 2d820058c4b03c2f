// The row of column titles above a list box: columns with a width, an alignment and a sort kind
// and direction, resized by dragging their right edges; a click on a title asks the attached list
// to sort by that column, a second click reverses the direction.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/JCallback.h"
#include "engine/ui/JWindow.h"

struct CJHeaderColumn {
    int32_t left = 0;
    int32_t width = 0;
    CString title;
    CFont* font = nullptr;              // not owned; the header's font when none is given
    Justify alignment = Justify::Left;  // of the title and the cells
    int32_t textSort = 0;               // not 0: by text, 0: by number
    int32_t sortState = 0;              // 1 descending, anything else ascending
};

class CJHeader : public CJWindow {
public:
    explicit CJHeader(CJWindow* parent);
    ~CJHeader() override;

    void Draw(CFrameInterface* surface) override;
    bool OnMouse(const CWindowPoint& point, const CWindowPoint& delta, platform::MouseButtons buttons,
                 CSequence** cursor) override;
    bool OnMouseUp(platform::MouseButton button, const CWindowPoint& point) override;
    CSequence* GetCursor(const CWindowPoint& point) override;

    void AddColumn(const char* title, int width, CFont* columnFont, Justify alignment, int textSort, int sortState);
    // Lays the columns out left to right; with a fixed total width the last column ends there.
    void LayoutColumns();
    int GetColumnWidth(int index) const;
    bool IsNumericSort(int index) const;
    int GetSortState(int index) const;
    // Takes the callback, deleting the previous one.
    void SetSortCallback(std::unique_ptr<CJCallback> callback) { sortCallback = std::move(callback); }

    int GetColumnCount() const { return static_cast<int>(columns.size()); }
    const CJHeaderColumn* GetColumn(int index) const;
    int GetSortColumn() const { return sortColumn; }
    void SetSortColumn(int column) {
        sortColumn = column;
        Invalidate();
    }
    int GetTextInset() const { return textInset; }
    void SetFixedTotalWidth(int width) { fixedTotalWidth = static_cast<uint32_t>(width); }
    int GetResizeColumn() const { return resizeColumn; }
    int GetPressedColumn() const { return pressedColumn; }

private:
    // The column whose right edge lies within 3 pixels of x, or -1.
    int EdgeAt(int x) const;
    // The first column whose right edge is at or beyond x, or -1.
    int ColumnUnder(int x) const;

    std::vector<std::unique_ptr<CJHeaderColumn>> columns;
    CColor lineColor;
    int32_t resizeColumn = -1;
    uint32_t fixedTotalWidth = 0;
    int32_t textInset = 3;
    int32_t sortColumn = 0;
    bool stillInside = false;
    bool pressed = false;
    int32_t pressedColumn = -1;
    std::unique_ptr<CJCallback> sortCallback;
};
