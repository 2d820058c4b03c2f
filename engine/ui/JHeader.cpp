// The column header: layout, drawing, resizing and sort clicks.
#include "engine/ui/JHeader.h"

#include <algorithm>
#include <cstdlib>

#include "engine/graphics/Font.h"
#include "engine/ui/DrawingBrackets.h"
#include "engine/ui/JCallback.h"
#include "engine/ui/WindowToolkit.h"

namespace {
// A point counts as on a column's edge when it lies less than 4 pixels from the edge line, so a
// 7-pixel band is centred on it.
constexpr int kEdgeReach = 4;
}  // namespace

CJHeader::CJHeader(CJWindow* parent) : CJWindow(parent, "~CJHeader"), lineColor(175, 146, 54, 255) {
    // The initial height is the header font's glyph box, or 0 when there is no font.
    SetSize(100, GetFont() != nullptr ? GetFont()->GetGlyphBoxHeight() : 0);
}

CJHeader::~CJHeader() = default;

void CJHeader::AddColumn(const char* title, int width, CFont* columnFont, Justify alignment, int textSort,
                         int sortState) {
    auto column = std::make_unique<CJHeaderColumn>();
    // Each new column starts at the previous column's right edge. A null title becomes empty, and
    // a null font falls back to the header's own. Nothing is invalidated here.
    column->left = columns.empty() ? 0 : columns.back()->left + columns.back()->width;
    column->width = width;
    column->title = title != nullptr ? title : "";
    column->font = columnFont != nullptr ? columnFont : GetFont();
    column->alignment = alignment;
    column->textSort = textSort;
    column->sortState = sortState;
    columns.push_back(std::move(column));
}

void CJHeader::LayoutColumns() {
    Invalidate();
    int left = 0;
    for (const auto& column : columns) {
        column->left = left;
        left += column->width;
    }
    // With a fixed total width, the last column is sized so that its right edge meets that width
    // whenever it starts left of it. This can grow or shrink it: widths 40, 30 and 60 with a total
    // of 120 leave the last at 50.
    if (fixedTotalWidth != 0 && !columns.empty()) {
        CJHeaderColumn* last = columns.back().get();
        if (last->left < static_cast<int>(fixedTotalWidth)) {
            last->width = static_cast<int>(fixedTotalWidth) - last->left;
        }
    }
}

const CJHeaderColumn* CJHeader::GetColumn(int index) const {
    // An index out of range gives null, which the getters below turn into 0 or false.
    return index >= 0 && index < GetColumnCount() ? columns[static_cast<size_t>(index)].get() : nullptr;
}

int CJHeader::GetColumnWidth(int index) const {
    const CJHeaderColumn* column = GetColumn(index);
    return column != nullptr ? column->width : 0;
}

bool CJHeader::IsNumericSort(int index) const {
    const CJHeaderColumn* column = GetColumn(index);
    // A textSort of 0 marks a numeric column; a missing column is reported as not numeric.
    return column != nullptr && column->textSort == 0;
}

int CJHeader::GetSortState(int index) const {
    const CJHeaderColumn* column = GetColumn(index);
    return column != nullptr ? column->sortState : 0;
}

void CJHeader::Draw(CFrameInterface* surface) {
    if (surface == nullptr) {
        return;
    }
    // Titles are centred by the first column's font; without columns there is nothing to place.
    const CFont* firstFont = columns.empty() ? nullptr : columns.front()->font;
    // One vertical position, taken from the first column's font, is used for every title.
    const int y = firstFont != nullptr ? (GetHeight() - FontHeightOf(firstFont)) / 2 : 0;
    for (const auto& column : columns) {
        {
            CScopedClip clip(surface);
            // Each title is clipped to its own column, so a long one cannot spill into the next.
            // The clip is restored before the next column.
            clip.Intersect(
                CRect(column->left, clip.GetSaved().top, column->left + column->width, clip.GetSaved().bottom));
            if (column->font != nullptr) {
                // The x given is the anchor for the alignment: the left inset, the column's
                // middle, or the right edge less the inset.
                int x = column->left + textInset;
                if (column->alignment == Justify::Center) {
                    x = column->left + column->width / 2;
                } else if (column->alignment == Justify::Right) {
                    x = column->left + column->width - textInset;
                }
                column->font->DrawText(surface, x, y, column->title.GetText(), column->alignment, 0);
            }
        }
        // The separator is drawn on the column's last pixel, outside the clip, down the full
        // content height.
        const int x = column->left + column->width - 1;
        surface->DrawLine(x, 0, x, GetContentHeight() - 1, lineColor);
    }
    surface->DrawLine(0, GetContentHeight() - 1, GetContentWidth() - 1, GetContentHeight() - 1, lineColor);
    CJWindow::Draw(surface);
}

int CJHeader::EdgeAt(int x) const {
    for (size_t i = 0; i < columns.size(); ++i) {
        // The first column whose edge is within reach wins. With left 0 and width 50 the edge is
        // at 49, so x from 46 to 52 matches column 0.
        if (std::abs(x - (columns[i]->left + columns[i]->width - 1)) < kEdgeReach) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CJHeader::ColumnUnder(int x) const {
    int right = 0;
    // Right edges are accumulated from widths, and a point exactly on a column's right sum belongs
    // to that column. Points past the last column give -1.
    for (size_t i = 0; i < columns.size(); ++i) {
        right += columns[i]->width;
        if (right >= x) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CSequence* CJHeader::GetCursor(const CWindowPoint& point) {
    return EdgeAt(point.x) >= 0 ? GetCursorShape(7) : CJWindow::GetCursor(point);
}

bool CJHeader::OnMouse(const CWindowPoint& point, const CWindowPoint& delta, platform::MouseButtons buttons,
                       CSequence** cursor) {
    if (buttons != platform::MouseButton::Left) {
        return CJWindow::OnMouse(point, delta, buttons, cursor);
    }
    // The point is turned into header content coordinates, including the horizontal scroll.
    const int x = GetScrollX() + point.x - GetAbsoluteRect().left;
    // The mode is chosen only when the left button was not already held. A press on an edge
    // resizes, and anywhere else presses a column. The choice then holds for the rest of the drag.
    if (!GetPressedButtons().Has(platform::MouseButton::Left)) {
        resizeColumn = EdgeAt(x);
        if (resizeColumn == -1) {
            pressedColumn = ColumnUnder(x);
            pressed = pressedColumn != -1;
        }
    }
    if (resizeColumn != -1 && resizeColumn < GetColumnCount()) {
        CJHeaderColumn* column = columns[static_cast<size_t>(resizeColumn)].get();
        // The width never drops below 1 pixel. Each move lays the columns out again, and the
        // parent is told twice. Either notice may destroy the header, hence the watch.
        column->width = std::max(1, column->width + delta.x);
        LayoutColumns();
        CJWindowWatch self(this);
        NotifyParent(WindowNotice::Changed);
        if (self && GetParent() != nullptr) {
            GetParent()->Notify(this, WindowNotice::Changed);
        }
        if (self && cursor != nullptr) {
            *cursor = GetCursorShape(8);
        }
        return true;
    }
    if (pressed) {
        // stillInside follows whether the pointer is over the column first pressed, so only a
        // release there counts as a click.
        stillInside = ColumnUnder(x) == pressedColumn;
        return true;
    }
    return CJWindow::OnMouse(point, delta, buttons, cursor);
}

bool CJHeader::OnMouseUp(platform::MouseButton button, const CWindowPoint& point) {
    if (button == platform::MouseButton::Left && pressed) {
        pressed = false;
        if (stillInside && pressedColumn >= 0 && pressedColumn < GetColumnCount()) {
            // Clicking the current sort column flips its state between 0 and 1. Clicking another
            // column makes it current and leaves its state as it was.
            if (sortColumn == pressedColumn) {
                CJHeaderColumn* column = columns[static_cast<size_t>(pressedColumn)].get();
                column->sortState = column->sortState == 0 ? 1 : 0;
            }
            sortColumn = pressedColumn;
            pressedColumn = -1;
            CJWindowWatch self(this);
            // The parent's notice and then the callback may each destroy the header, so the watch
            // is checked after each before the base handler runs.
            if (GetParent() != nullptr) {
                GetParent()->Notify(this, WindowNotice::Invoked);
            }
            if (!self) {
                return true;
            }
            if (sortCallback != nullptr) {
                sortCallback->Invoke();
            }
            if (!self) {
                return true;
            }
        }
    }
    return CJWindow::OnMouseUp(button, point);
}
