// The list box's drawing: frame, selection, type-ahead highlight, rows in columns, tree lines and
// icons, and the smooth scroll step.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/blit/BlitType.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/object/ResourceList.h"
#include "engine/ui/DrawingBrackets.h"
#include "engine/ui/JHeader.h"
#include "engine/ui/JListBox.h"
#include "engine/ui/JScrollBar.h"
#include "engine/ui/WindowToolkit.h"

namespace {

enum TreeIcon { kOpenFolder, kClosedFolder, kFile };

// The three icons, looked up once per texture list.
struct TreeIcons {
    const CResourceList* list = nullptr;
    std::array<CFrame*, 3> frames{};
};

// A function-local static caches the three frames and reloads them whenever GetWindowTextureList
// returns a different list than last time. A null list leaves all three frames null, so callers
// must handle null entries.
const std::array<CFrame*, 3>& GetTreeIcons() {
    static TreeIcons icons;
    CResourceList* list = GetWindowTextureList();
    if (icons.list != list) {
        icons.list = list;
        // The old frames are cleared first so that a name missing from the new list does not keep
        // a frame from the previous list.
        icons.frames = {};
        static constexpr const char* kNames[3] = {"Folder Open Icon", "Folder Closed Icon", "File Icon"};
        for (size_t i = 0; list != nullptr && i < 3; ++i) {
            const int index = list->Find(kNames[i], -1);
            if (index >= 0) {
                list->SetUserByte(index, 1);
                // The dynamic_cast leaves the entry null when the resource is not a CFrame, and
                // DrawIcon then draws nothing for it.
                icons.frames[i] = dynamic_cast<CFrame*>(list->GetByIndex(index));
            }
        }
    }
    return icons.frames;
}

void DrawIcon(CFrameInterface* surface, TreeIcon which, int x, int y) {
    // The frame is centred on (x, y). For example, a 16x12 frame drawn at (40, 20) is blitted at
    // (32, 14).
    CFrame* frame = GetTreeIcons()[which];
    if (frame != nullptr) {
        (void)surface->BlitAt(frame, x - frame->GetWidth() / 2, y - frame->GetHeight() / 2, TransparentMaskBlit());
    }
}

}  // namespace

int CJListBox::GetIconWidth() const {
    // Null frames count as width 0, so the result is 0 when none of the icons exist.
    // DrawTreeDecoration treats that as having no icons.
    int widest = 0;
    for (const CFrame* frame : GetTreeIcons()) {
        widest = std::max(widest, frame != nullptr ? frame->GetWidth() : 0);
    }
    return widest;
}

void CJListBox::DrawOpenFolderIcon(CFrameInterface* surface, int x, int y) { DrawIcon(surface, kOpenFolder, x, y); }

void CJListBox::DrawClosedFolderIcon(CFrameInterface* surface, int x, int y) { DrawIcon(surface, kClosedFolder, x, y); }

void CJListBox::DrawFileIcon(CFrameInterface* surface, int x, int y) { DrawIcon(surface, kFile, x, y); }

// ---------------------------------------------------------------------------------------------
// Tree lines

void CJListBox::DrawLastBranch(CFrameInterface* surface, int x, int y) {
    // Each branch fills one indent-wide cell starting at x. e is the cell's horizontal centre, and
    // m is the row's vertical middle. (c & ~1) rounds the indent down to even, so with an indent
    // of 17, e = x+8 and the stub ends at x+16.
    const int c = GetIndent();
    const int e = x + c / 2;
    const int m = y + GetRowHeight() / 2;
    // The vertical part runs only from the row's top to its middle, which gives the L-shaped end
    // of a branch.
    surface->DrawLine(e, y, e, m, GetBackColor());
    surface->DrawLine(e, m, x + (c & ~1), m, GetBackColor());
}

void CJListBox::DrawFirstBranch(CFrameInterface* surface, int x, int y) {
    const int c = GetIndent();
    const int h = GetRowHeight();
    const int e = x + c / 2;
    const int m = y + h / 2;
    // The vertical part runs from the middle down to the row height rounded down to even.
    surface->DrawLine(e, m, e, y + (h & ~1), GetBackColor());
    surface->DrawLine(e, m, x + (c & ~1), m, GetBackColor());
}

void CJListBox::DrawMiddleBranch(CFrameInterface* surface, int x, int y) {
    const int c = GetIndent();
    const int h = GetRowHeight();
    const int e = x + c / 2;
    const int m = y + h / 2;
    // The vertical part spans the whole row, with the stub going right from its middle.
    surface->DrawLine(e, y, e, y + (h & ~1), GetBackColor());
    surface->DrawLine(e, m, x + (c & ~1), m, GetBackColor());
}

void CJListBox::DrawVerticalLine(CFrameInterface* surface, int x, int y) {
    const int e = x + GetIndent() / 2;
    // This draws a plain full-height line through the cell with no stub.
    surface->DrawLine(e, y, e, y + GetRowHeight(), GetBackColor());
}

// ---------------------------------------------------------------------------------------------
// Rows

int CJListBox::BarClipRight() const { return scrollBar != nullptr ? scrollBar->GetRect().left - 1 : INT32_MAX; }

void CJListBox::DrawSelection(CFrameInterface* surface, int y) {
    // The area is in window-local coordinates. The window's absolute top-left is passed as the
    // offset so that ClipRect can move the bar's absolute rect into the same space and trim the
    // area away from the bar.
    CRect area(0, 0, GetContentWidth(), GetContentHeight());
    if (scrollBar != nullptr) {
        (void)scrollBar->ClipRect(&area, CWindowPoint{GetAbsoluteRect().left, GetAbsoluteRect().top});
    }
    const int unit = Unit();
    // The band is inset by unit+1 on the left and unit+1 on the right. For example, with a content
    // width of 200, a unit of 2 and no bar, it spans x 3 to 197.
    surface->FillBox(unit + area.left + 1, y, area.right - unit - 1, y + GetRowHeight(), GetExtraColor());
}

void CJListBox::DrawRow(CFrameInterface* surface, int x, int y, int dx, int dy, int row) {
    // DrawList passes dx as the icon width plus the depth indent, and dy as half the text margin.
    DrawRowText(surface, x + dx, y + dy, GetRowText(row));
}

void CJListBox::DrawRowText(CFrameInterface* surface, int x, int y, const char* text) {
    CFont* font = GetFont();
    if (text == nullptr || font == nullptr) {
        return;
    }
    CScopedClip clip(surface);
    // bounds starts from the clip the surface had on entry and is cut one pixel left of the scroll
    // bar. INT32_MAX means there is no bar, which leaves the right edge unchanged.
    CRect bounds = clip.GetSaved();
    bounds.right = std::min(bounds.right, BarClipRight());
    const CJHeader* columns = GetHeader();
    // With fewer than two header columns, the whole text is drawn as one string with its tabs
    // included.
    if (columns == nullptr || columns->GetColumnCount() < 2) {
        clip.Intersect(bounds);
        font->DrawText(surface, x, y, text, Justify::Left, 0);
        return;
    }
    std::string field;
    int left = 0;
    const char* at = text;
    // The text is split at tabs, one field per column. Fields past the last column are never
    // drawn. When the text runs out of tabs, at becomes null and the loop ends early.
    for (int i = 0; i < columns->GetColumnCount() && at != nullptr; ++i) {
        const char* end = std::strchr(at, '\t');
        field.assign(at, end != nullptr ? end : at + std::strlen(at));
        const int width = columns->GetColumnWidth(i);
        clip.Set(bounds);
        // Each field is clipped to its column's span within the saved bounds, so a long field
        // cannot spill into the next column.
        clip.Intersect(CRect(left, bounds.top, left + width, bounds.bottom));
        const Justify alignment = columns->GetColumn(i)->alignment;
        const int inset = columns->GetTextInset();
        // The anchor is width/2 for centred text, width minus inset for right-aligned text and
        // inset for left-aligned text. For example, a right-aligned column 80 wide with an inset
        // of 4 anchors at left+76.
        const int offset =
            alignment == Justify::Center ? width / 2 : (alignment == Justify::Right ? width - inset : inset);
        font->DrawText(surface, x + left + offset, y, field.c_str(), alignment, 0);
        left += width;
        at = end != nullptr ? end + 1 : nullptr;
    }
}

void CJListBox::DrawTreeDecoration(CFrameInterface* surface, int row, int y, int iconWidth, int indent) {
    const CJListRow& r = rows[static_cast<size_t>(row)];
    // g matches the left offset DrawList uses for the rows.
    const int g = Unit() + 1;
    const int rowHeight = GetRowHeight();
    if (iconWidth != 0) {
        // The icon is centred in the icon area after the depth indent. For example, at depth 2
        // with an indent of 16, an icon width of 12 and g = 3, x = 32+6+3 = 41.
        const int x = indent * r.depth + iconWidth / 2 + g;
        if (!r.hasChildren) {
            DrawFileIcon(surface, x, y + rowHeight / 2);
        } else if (r.expanded) {
            DrawOpenFolderIcon(surface, x, y + rowHeight / 2);
        } else {
            DrawClosedFolderIcon(surface, x, y + rowHeight / 2);
        }
    }
    // Depth level k gets the cell at g + (k-1)*indent, and bit k of lastChildMask picks its shape.
    // At the row's own level, a set bit gives the L branch and a clear bit gives the middle
    // branch. At outer levels, a clear bit draws a through line and a set bit leaves the cell
    // empty.
    for (int k = 1; k <= r.depth; ++k) {
        const int x = g + (k - 1) * indent;
        // The k < 32 guard keeps the shift inside the 32-bit mask. Levels 32 and deeper read as
        // not-last, so they always get lines.
        const bool last = k < 32 && (r.lastChildMask & (1u << k)) != 0;
        if (k == r.depth) {
            if (last) {
                DrawLastBranch(surface, x, y);
            } else {
                DrawMiddleBranch(surface, x, y);
            }
        } else if (!last) {
            DrawVerticalLine(surface, x, y);
        }
    }
}

void CJListBox::DrawTypeAheadHighlight(CFrameInterface* surface, int y, int iconWidth, int indent) {
    if (typeAheadLength == 0) {
        return;
    }
    // Once the toolkit time is past lastKeyTime + 1000, with the sum wrapped to 24 bits, the whole
    // type-ahead state is cleared and nothing is drawn.
    if (IsToolkitTimeAfter(GetToolkitTime(), (lastKeyTime + 1000u) & 0xFFFFFFu)) {
        typeAhead[0] = 0;
        typeAheadLength = 0;
        matchOffset = 0;
        lastKeyTime = 0;
        return;
    }
    // Drawn again until the highlight's time is over.
    Invalidate();
    // DrawList only calls this with selectedRow inside the row range, which keeps the rows lookup
    // below in bounds.
    const char* text = GetSelectedText();
    const CFont* font = GetFont();
    // The match belongs to the selected row's text; one that does not fit it draws nothing.
    if (text == nullptr || font == nullptr || matchOffset < 0 ||
        static_cast<size_t>(matchOffset) + static_cast<size_t>(typeAheadLength) > std::strlen(text)) {
        return;
    }
    // This is the same left edge DrawRow gives the row's text: g plus the icon width plus the
    // depth indent.
    const int x0 = indent * rows[static_cast<size_t>(selectedRow)].depth + Unit() + iconWidth + 1;
    // from skips the width of the text before the match, and width covers the matched characters.
    // For example, with matchOffset 3 and a length of 2, characters 3 and 4 are highlighted.
    const int from = x0 + font->GetTextWidth(text, matchOffset);
    const int width = font->GetTextWidth(text + matchOffset, typeAheadLength);
    surface->FillBox(from, y, from + width, y + GetRowHeight(), GetHighlightColor());
}

void CJListBox::StepSmoothScroll() {
    // Each draw moves currentScroll one step toward targetScroll.
    const int d = targetScroll - currentScroll;
    if (d == 0) {
        return;
    }
    const int s = d > 0 ? 1 : -1;
    const int rowHeight = GetRowHeight();
    // When the distance is more than a row, the scroll jumps to exactly one row short of the
    // target. From there it moves 4 pixels per draw and snaps once it is within 4. For example,
    // with a row height of 20 and a distance of 50, the remaining distances are 20, 16, 12, 8, 4
    // and then 0.
    if (rowHeight < std::abs(d)) {
        currentScroll = targetScroll - s * rowHeight;
    } else if (std::abs(d) > 4) {
        currentScroll += 4 * s;
    } else {
        currentScroll = targetScroll;
    }
    if (scrollBar != nullptr) {
        // The silent flag keeps the bar from notifying the parent or setting its owner's scroll.
        scrollBar->SetPosition(static_cast<float>(currentScroll), true);
    }
    // Drawn again until the list has reached the target.
    if (currentScroll != targetScroll) {
        Invalidate();
    }
}

void CJListBox::DrawList(CFrameInterface* surface, bool raised) {
    if (surface == nullptr) {
        return;
    }
    // Dimming applies while the list is not enabled in its window tree.
    CScopedDimming dimming(!IsEnabledInTree());
    DrawBevel(GetFont(), surface, CRect(0, 0, GetContentWidth(), GetContentHeight()), raised, 15, 0);
    const int unit = Unit();
    const int g = unit + 1;
    const int rowHeight = GetRowHeight();
    // plainRows removes both the icons and the indentation. Icons are only used in tree mode.
    const int iconWidth = treeMode && !plainRows ? GetIconWidth() : 0;
    const int indent = plainRows ? 0 : GetIndent();
    const int count = GetRowCount();
    if (selectedRow >= 0 && selectedRow < count) {
        // This is the same y each row gets in the loop below: g + row*rowHeight - currentScroll.
        const int y = rowHeight * selectedRow + unit - currentScroll + 1;
        // With a single visible row, the band is only drawn when the list holds exactly one row.
        // The type-ahead highlight is drawn either way.
        if (visibleRows > 1 || count == 1) {
            DrawSelection(surface, y);
        }
        DrawTypeAheadHighlight(surface, y, iconWidth, indent);
    }
    // Requiring a positive row height protects both divisions below.
    if (rowHeight > 0) {
        // last is one past the final row that can show: (currentScroll + inner height) divided by
        // the row height, rounded up. For example, with currentScroll 30, height 106, g 3 and a
        // row height of 20, last = 149/20 = 7. Rows 1 to 6 are then drawn, starting at y = -7.
        const int last = (currentScroll + std::max(0, GetHeight() - 2 * g) + rowHeight - 1) / rowHeight;
        int y = g - currentScroll % rowHeight;
        for (int r = currentScroll / rowHeight; r < count && r < last; ++r, y += rowHeight) {
            DrawRow(surface, g, y, iconWidth + indent * rows[static_cast<size_t>(r)].depth,
                    static_cast<int>(textMargin / 2), r);
            if (treeMode && !plainRows) {
                DrawTreeDecoration(surface, r, y, iconWidth, indent);
            }
        }
    }
    // Child windows such as the scroll bar are drawn over the rows.
    CJWindow::Draw(surface);
    // The scroll step comes after drawing, so this frame shows the old position and Invalidate
    // brings the next one.
    StepSmoothScroll();
}

void CJListBox::Draw(CFrameInterface* surface) { DrawList(surface, false); }
