// The list box's input: pointer picking, double-clicks, the wheel, navigation and tree keys, and
// type-ahead.
#include <algorithm>
#include <cstring>

#include "engine/core/FileUtilities.h"
#include "engine/core/String.h"
#include "engine/core/TextHelpers.h"
#include "engine/graphics/Font.h"
#include "engine/input/TypedCodes.h"
#include "engine/ui/JHeader.h"
#include "engine/ui/JListBox.h"
#include "engine/ui/WindowToolkit.h"

namespace {

// After this long without a key, the typed prefix starts over. DrawTypeAheadHighlight uses the
// same 1000.
constexpr uint32_t kTypeAheadPause = 1000;

// The elapsed time is masked to 24 bits, so it stays correct across a wrap. For example, then =
// 0xFFFFF0 and now = 0x000010 give an elapsed time of 0x20.
bool IsOlderThan(uint32_t then, uint32_t limit) { return ((GetToolkitTime() - then) & 0xFFFFFFu) > limit; }

bool StartsWithNoCase(const char* text, const char* prefix) {
    // Only strlen(prefix) characters are compared, case-insensitively.
    return CompareNoCaseN(text, prefix, static_cast<uint32_t>(std::strlen(prefix))) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pointer

int CJListBox::RowAtPoint(const CWindowPoint& point) const {
    const int rowHeight = GetRowHeight();
    // The point is moved into row space by adding both scrolls and subtracting unit and the
    // absolute top. For example, with a top of 100, a unit of 2, currentScroll 40, a row height of
    // 20 and point.y 125, y is 63, which gives row 3.
    const int y = currentScroll + point.y + GetScrollY() - Unit() - GetAbsoluteRect().top;
    // The result is -1 when the row height is not positive, the point is above the first row, or
    // the point is past the last row.
    if (rowHeight <= 0 || y < 0) {
        return -1;
    }
    const int row = y / rowHeight;
    return row < GetRowCount() ? row : -1;
}

bool CJListBox::OnMousePress(platform::MouseButton button, const CWindowPoint& point, bool* keep) {
    if (button != platform::MouseButton::Left) {
        return CJWindow::OnMousePress(button, point, keep);
    }
    CJWindowWatch self(this);
    // pickingSuspended stops OnMouse from selecting rows while the base handles the press. The
    // watch then reports whether the press destroyed the list, and a destroyed list is left
    // untouched.
    pickingSuspended = true;
    const bool taken = CJWindow::OnMouseDown(button, point);
    if (!self) {
        return true;
    }
    pickingSuspended = false;
    if (taken) {
        if (keep != nullptr) {
            *keep = true;
        }
        return true;
    }
    // A left press the base did not take toggles the expansion of the selected row, then notifies
    // the parent with Invoked.
    if (selectedRow >= 0) {
        if (rows[static_cast<size_t>(selectedRow)].expanded) {
            Collapse(selectedRow);
        } else {
            Expand(selectedRow);
        }
        NotifyParent(WindowNotice::Invoked);
    }
    return true;
}

bool CJListBox::OnMouse(const CWindowPoint& point, const CWindowPoint& delta, platform::MouseButtons buttons,
                        CSequence** cursor) {
    // Only left-button drags inside the visible area, while picking is not suspended, select rows.
    // Everything else goes to the base.
    if (buttons != platform::MouseButton::Left || pickingSuspended || !IsInsideVisible(point)) {
        return CJWindow::OnMouse(point, delta, buttons, cursor);
    }
    // Rows are not picked when none are visible, or when only one is visible and a row is already
    // selected.
    if (visibleRows == 0 || (visibleRows == 1 && selectedRow >= 0)) {
        return true;
    }
    const int row = RowAtPoint(point);
    if (row >= 0) {
        SelectRow(row, false);
    }
    return true;
}

bool CJListBox::OnMouseWheel(int steps, const CWindowPoint&) {
    // With fewer than two visible rows, the wheel acts as the Up key for positive steps and the
    // Down key otherwise.
    if (visibleRows < 2) {
        return OnKeyDown(steps > 0 ? TypedKey::Up : TypedKey::Down);
    }
    // Otherwise only the target moves, one row per step within [0, GetMaxScroll()], and
    // StepSmoothScroll carries the list there over the following draws. For example, with a row
    // height of 20, a target of 100 and 2 steps, the new target is 60.
    targetScroll = std::clamp(targetScroll - steps * GetRowHeight(), 0, GetMaxScroll());
    return true;
}

int CJListBox::ColumnAt(const CWindowPoint& point, int* columnX) const {
    *columnX = 0;
    const CJHeader* columns = GetHeader();
    if (columns == nullptr || columns->GetColumnCount() < 2) {
        return 0;
    }
    // a is the x position inside the content. Whole columns narrower than a are subtracted while
    // columnX collects their widths. For example, with widths 50 and 80 and a = 70, the result is
    // column 1 with columnX = 50. With a = 50 exactly, it stays in column 0.
    int a = GetScrollX() + point.x - GetAbsoluteRect().left;
    int i = 0;
    while (i < columns->GetColumnCount() && columns->GetColumnWidth(i) < a) {
        a -= columns->GetColumnWidth(i);
        *columnX += columns->GetColumnWidth(i);
        ++i;
    }
    // The result is 0 when there is no multi-column header, and -1 past the last column, with
    // columnX reset.
    if (i < columns->GetColumnCount()) {
        return i;
    }
    *columnX = 0;
    return -1;
}

bool CJListBox::UpdateToolTip(const CWindowPoint& point) {
    // With several visible rows, the row under the pointer is used. Otherwise the selected row is
    // used.
    const int row = visibleRows > 1 ? RowAtPoint(point) : selectedRow;
    int columnX = 0;
    const int column = ColumnAt(point, &columnX);
    const CFont* font = GetFont();
    const char* text = GetRowText(row);
    if (row < 0 || column < 0 || text == nullptr || font == nullptr) {
        return CJWindow::UpdateToolTip(point);
    }
    const CJHeader* columns = GetHeader();
    std::string field = text;
    int available = GetWidth();
    if (columns != nullptr && columns->GetColumnCount() >= 2) {
        field.clear();
        const char* at = text;
        // The loop skips column tabs to reach the field. If the text has fewer fields, field stays
        // empty.
        for (int i = 0; i < column && at != nullptr; ++i) {
            at = std::strchr(at, '\t');
            at = at != nullptr ? at + 1 : nullptr;
        }
        if (at != nullptr) {
            const char* end = std::strchr(at, '\t');
            field.assign(at, end != nullptr ? end : at + std::strlen(at));
        }
        available = columns->GetColumnWidth(column);
    }
    const int unit = Unit();
    // The tip only appears when the field does not fit. The fit is judged against the column's
    // width, or the list's width without columns, with 2*unit+2 added for the margins.
    if (font->GetTextWidth(field.c_str()) + 2 * unit + 2 <= available) {
        return CJWindow::UpdateToolTip(point);
    }
    // The tip is placed at the column's left edge inside the list, level with the row on screen
    // after the smooth scroll.
    const CRect& place = GetAbsoluteRect();
    (void)ShowToolTip(field.c_str(), place.left + unit + columnX + 1,
                      row * GetRowHeight() + unit + place.top - currentScroll + 3);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Keys

int CJListBox::FirstSelectable(int from, int step) const {
    // The scan runs from from in the direction of step and returns the first selectable row, or -1
    // once it leaves [0, count).
    for (int r = from; r >= 0 && r < GetRowCount(); r += step) {
        if (IsRowSelectable(r)) {
            return r;
        }
    }
    return -1;
}

bool CJListBox::OnTreeKey(TypedKey key) {
    // Keys not handled here return false, so navigation and type-ahead still get them.
    switch (key) {
        case TypedKey::Left: {
            if (selectedRow < 0) {
                return true;
            }
            const CJListRow& row = rows[static_cast<size_t>(selectedRow)];
            // Left collapses an expanded row. Otherwise it moves to the parent row, first
            // expanding down to the parent item when that item has no row.
            if (row.expanded) {
                Collapse(selectedRow);
            } else if (row.depth > 0) {
                // The parent's item is kept by value and its row is looked up after any expansion,
                // since rows may have shifted.
                const TreeItem parentItem = row.parentItem;
                if (parentItem != -1 && RowOfItem(parentItem) < 0) {
                    ExpandToItem(parentItem);
                }
                SelectRow(RowOfItem(parentItem), false);
            }
            return true;
        }
        case TypedKey::Right:
        case TypedKey::Plus: Expand(selectedRow); return true;
        case TypedKey::Asterisk:
            // GetRowCount() is read again on each pass, so rows added by an expansion are visited
            // as well.
            for (int r = 0; r < GetRowCount(); ++r) {
                if (rows[static_cast<size_t>(r)].hasChildren && !rows[static_cast<size_t>(r)].expanded) {
                    Expand(r);
                }
            }
            return true;
        case TypedKey::Minus: Collapse(selectedRow); return true;
        case TypedKey::Slash:
            // Every expanded row that is visited gets collapsed.
            for (int r = 0; r < GetRowCount(); ++r) {
                if (rows[static_cast<size_t>(r)].expanded) {
                    Collapse(r);
                }
            }
            return true;
        default: return false;
    }
}

bool CJListBox::OnNavigationKey(TypedKey key) {
    // Each key picks a target, and FirstSelectable skips rows that cannot be selected. The target
    // is passed to SelectRow even when it is -1.
    const int count = GetRowCount();
    const int visible = static_cast<int>(visibleRows);
    int target = selectedRow;
    switch (key) {
        case TypedKey::Home: target = FirstSelectable(0, 1); break;
        case TypedKey::End: target = FirstSelectable(count - 1, -1); break;
        case TypedKey::Up:
            // Up at the first row and Down at the last row are consumed without moving.
            if (selectedRow == 0) {
                return true;
            }
            target = selectedRow < 0 ? FirstSelectable(0, 1) : FirstSelectable(selectedRow - 1, -1);
            break;
        case TypedKey::Down:
            if (selectedRow == count - 1) {
                return true;
            }
            target = selectedRow < 0 ? FirstSelectable(0, 1) : FirstSelectable(selectedRow + 1, 1);
            break;
        case TypedKey::PageUp:
            // PageUp searches forward from selectedRow minus visible, and PageDown searches back
            // from selectedRow plus visible. For example, with 5 visible rows, row 12 selected and
            // 30 rows, PageUp gives the first selectable row at or after 7, and PageDown the last
            // at or before 17. With no selection, which is -1, PageUp starts at the top.
            target = selectedRow < visible ? FirstSelectable(0, 1) : FirstSelectable(selectedRow - visible, 1);
            break;
        case TypedKey::PageDown:
            if (selectedRow + visible >= count) {
                target = FirstSelectable(count - 1, -1);
            } else if (selectedRow >= 0) {
                target = FirstSelectable(selectedRow + visible, -1);
            } else {
                target = FirstSelectable(0, 1);
            }
            break;
        default: return false;
    }
    SelectRow(target, false);
    return true;
}

void CJListBox::SelectMatch(int row, int offset) {
    Invalidate();
    // typing is true only while SelectRow runs.
    typing = true;
    SelectRow(row, false);
    typing = false;
    // matchOffset is where the match starts in the selected row's text. DrawTypeAheadHighlight
    // reads it.
    matchOffset = offset;
}

bool CJListBox::FindTypeAheadMatch() {
    // First pass: a row without children whose text begins with the prefix, ignoring case, matched
    // at offset 0.
    for (int r = 0; r < GetRowCount(); ++r) {
        const char* text = GetRowText(r);
        if (!rows[static_cast<size_t>(r)].hasChildren && text != nullptr && StartsWithNoCase(text, typeAhead)) {
            SelectMatch(r, 0);
            return true;
        }
    }
    // Second pass: FindRowContaining, first with true and then with false, which supplies the
    // offset.
    int offset = 0;
    int row = FindRowContaining(typeAhead, &offset, true);
    if (row < 0) {
        row = FindRowContaining(typeAhead, &offset, false);
    }
    if (row >= 0) {
        SelectMatch(row, offset);
        return true;
    }
    // Third pass: names in the source's list, matched in their file-name part. An entry with no
    // row is expanded to so that it gets one.
    CNamedList* list = source != nullptr ? source->GetList() : nullptr;
    if (list == nullptr) {
        return false;
    }
    for (int j = 0; j < list->GetCount(); ++j) {
        const char* name = list->GetName(j);
        const char* part = name != nullptr ? GetFileNamePart(name) : nullptr;
        const char* at = part != nullptr ? FindTextNoCase(part, typeAhead) : nullptr;
        if (at == nullptr) {
            continue;
        }
        if (RowOfItem(j) < 0) {
            ExpandToItem(j);
        }
        // The offset is placed in the row's own text when the row shows the entry's name.
        const int r = RowOfItem(j);
        const char* shown = GetRowText(r);
        const bool same = shown != nullptr && std::strcmp(shown, name) == 0;
        // The offset is measured from the whole name when the row shows it, and from the file-name
        // part otherwise.
        SelectMatch(r, static_cast<int>(at - (same ? name : part)));
        return true;
    }
    return false;
}

bool CJListBox::OnTypeAheadKey(TypedKey key) {
    // In list mode, Slash first extends the prefix to the selected text up to its next '/' after
    // the current prefix. The key then goes through the normal path below. For example, with
    // "data/maps" selected and "da" typed, the prefix becomes "data".
    if (key == TypedKey::Slash && !treeMode && selectedRow >= 0) {
        // A path is completed up to the next folder separator of the selected text.
        const char* text = GetSelectedText();
        const int length = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
        const char* slash = typeAheadLength < length ? std::strchr(text + typeAheadLength, '/') : nullptr;
        // The completion is only taken when it fits in the buffer.
        if (slash != nullptr && slash - text < kTypeAheadCapacity) {
            typeAheadLength = static_cast<int>(slash - text);
            std::memcpy(typeAhead, text, static_cast<size_t>(typeAheadLength));
            typeAhead[typeAheadLength] = 0;
            lastKeyTime = GetToolkitTime();
        }
    }
    const uint32_t code = CodeOf(key);
    // Keys outside printable ASCII, other than Backspace, clear the prefix and are not consumed.
    if ((code < 32 || code > 126) && key != TypedKey::Backspace) {
        ClearTypeAhead();
        return false;
    }
    // A pause longer than kTypeAheadPause starts a new prefix.
    if (typeAheadLength > 0 && IsOlderThan(lastKeyTime, kTypeAheadPause)) {
        ClearTypeAhead();
    }
    lastKeyTime = GetToolkitTime();
    // When the buffer is full, the key is consumed and ignored.
    if (typeAheadLength >= kTypeAheadCapacity) {
        return true;
    }
    if (key == TypedKey::Backspace) {
        if (typeAheadLength == 0) {
            // Backspace on an empty prefix is not consumed.
            return false;
        }
        typeAhead[--typeAheadLength] = 0;
    } else {
        typeAhead[typeAheadLength++] = static_cast<char>(code);
        typeAhead[typeAheadLength] = 0;
    }
    CJWindowWatch self(this);
    // The search stops here if a match was found or the list was destroyed while selecting.
    if (FindTypeAheadMatch() || !self) {
        return true;
    }
    if (errorSound) {
        // With errorSound, the character that failed is removed again before the sound plays.
        if (typeAheadLength > 0) {
            typeAhead[--typeAheadLength] = 0;
        }
        PlayWindowSound("Player Error.wav");
    }
    return true;
}

bool CJListBox::OnKeyDown(TypedKey key) {
    CJWindowWatch self(this);
    // Keys go to the base window first, then to tree keys in tree mode, then to navigation, and
    // last to type-ahead.
    if (CJWindow::OnKeyDown(key) || !self) {
        return true;
    }
    if (treeMode && OnTreeKey(key)) {
        return true;
    }
    if (OnNavigationKey(key)) {
        return true;
    }
    return OnTypeAheadKey(key);
}
